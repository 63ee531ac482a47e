// Texts that fit their labels, and texts that do not, at the scale factor
// this run was started with (QT_SCALE_FACTOR; ctest runs it at 1, 1.25, 1.5
// and 2). Widths are measured with the label's own font metrics.
#include <QAccessible>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "app/Frm_Main.h"
#include "app/fitting_label.h"
#include "test_support.h"

namespace orrinwick::testing {
namespace {

// Null when the id has no widget or its widget is not a FittingLabel, so pass only ids of controls
// shown in one.
FittingLabel* Figure(Harness& h, ControlId id) {
  return qobject_cast<FittingLabel*>(h.window().Control(id));
}

// "" when `text` is shown whole in the label, measured against its room.
QString FitProblem(const FittingLabel* label, const QString& text) {
  // Both widths are in the label's own logical pixels. A text exactly as wide as the room counts
  // as fitting.
  const int advance = label->fontMetrics().horizontalAdvance(text);
  const int room = label->contentsRect().width();
  if (advance > room)
    return QStringLiteral("%1: '%2' is %3 px wide, room %4 px")
        .arg(label->objectName(), text)
        .arg(advance)
        .arg(room);
  // Enough room is not all: the label must also keep the full text, show it unchanged and have no
  // tooltip, since a tooltip goes with an elided text.
  if (label->text() != text || label->ShownText() != text || !label->toolTip().isEmpty())
    return QStringLiteral("%1: '%2' shown as '%3'")
        .arg(label->objectName(), text, label->ShownText());
  return {};
}

// Maps object names to places, so that two windows can be compared widget by widget. The window
// itself enters with its size only, because where it stands on the screen may differ. Widgets
// without a name are left out, as they would all share one key.
QHash<QString, QRect> Geometries(Frm_Main& window) {
  QHash<QString, QRect> out;
  out.insert(window.objectName(), QRect(QPoint(), window.size()));
  for (const QWidget* w : window.findChildren<QWidget*>())
    if (!w->objectName().isEmpty()) out.insert(w->objectName(), w->geometry());
  return out;
}

// What a plain QLabel with the same settings paints for `text`.
QImage PlainLabelImage(const QLabel* like, const QString& text) {
  // Given the same parent so that it inherits the same font and colours. It is a local object and
  // leaves the parent again when the function returns.
  QLabel plain(text, like->parentWidget());
  // Keeps QLabel from guessing that a text is markup.
  plain.setTextFormat(Qt::PlainText);
  plain.setAlignment(like->alignment());
  plain.setGeometry(like->geometry());
  return plain.grab().toImage();
}

class FitTests final : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs this before the other tests and skips them if it fails, so no widths are measured
  // at a scale other than the one asked for. The compare expects a screen whose own ratio is 1,
  // because Qt multiplies the two.
  void initTestCase() {
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    Harness h;
    QVERIFY(h.Show());
    QCOMPARE(h.window().devicePixelRatioF(), scale);
    // QFontInfo names the font really in use, not the one requested. The measured widths depend on
    // it, so it belongs in the log.
    qInfo("scale %g, font %s", scale,
          qPrintable(QFontInfo(h.Label(QStringLiteral("Lbl_LIFE"))->font()).family()));
  }

  // The widest texts each figure takes in play.
  void WidestFiguresFit_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // The text is part of the row's name because some controls come with more than one text.
    const auto row = [](const QString& control, const char* text) {
      QTest::newRow(qPrintable(control + QLatin1Char(' ') + QLatin1String(text)))
          << control << QString::fromLatin1(text);
    };
    for (int i = 0; i < 4; ++i) row(QStringLiteral("Lbl_Status(%1)").arg(i), "9999");
    for (const char* c : {"Lbl_STAMINA", "Lbl_LIFE", "Lbl_MANA"}) row(QLatin1String(c), "9999");
    for (const char* c : {"Lbl_RealLife", "Lbl_RealMana"}) row(QLatin1String(c), "(9999)");
    row(QStringLiteral("Lbl_Heal"), "99.9/s");
    for (int i = 0; i < 3; ++i) {
      // Both signs are tried, as they need not be equally wide in every font.
      row(QStringLiteral("Lbl_Enchant(%1)").arg(i), "+999");
      row(QStringLiteral("Lbl_Enchant(%1)").arg(i), "-999");
    }
    row(QStringLiteral("Lbl_ManaHeal"), "+999");
    row(QStringLiteral("Lbl_ManaHeal"), "-999");
    row(QStringLiteral("Lbl_LV"), "99");
    row(QStringLiteral("Lbl_Bonus"), "999");
    row(QStringLiteral("Lbl_Bonus"), "-99");
  }
  void WidestFiguresFit() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    Harness h;
    QVERIFY(h.Show());
    const std::optional<ControlId> id = IdByName(control);
    QVERIFY(id.has_value());
    // Sets the caption directly, so the text does not have to be reachable by any build.
    h.window().sheet().SetCaption(*id, text.toStdString());
    QCOMPARE(FitProblem(Figure(h, *id), text), QString());
  }

  // Every class of the sample settings file, shown by stepping the class
  // bar, and a seven-character name of full-width letters.
  void ClassNamesFit() {
    QFile sample(QStringLiteral(ORRINWICK_SAMPLE_INI));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray settings = sample.readAll();
    Harness h(settings.constData());
    QVERIFY(h.Show());
    const std::vector<std::string>& classes = h.window().sheet().State().ClassList;
    // Keeps the loop below from passing on a list that came out empty or short.
    QVERIFY(classes.size() >= 7);
    FittingLabel* label = Figure(h, {Ctl::Lbl_Class});
    for (size_t i = 0; i < classes.size(); ++i) {
      // The window starts on the first class, so class i is reached after i clicks and the first
      // round clicks nothing.
      if (i > 0) ClickBarPart(h.Bar(QStringLiteral("HScr_Class")), QStyle::SC_ScrollBarAddLine);
      const QString name = QString::fromStdString(classes[i]);
      // Checked before the fit, so that a click which moved to the wrong class is not mistaken for
      // a problem with the width.
      QCOMPARE(label->text(), name);
      QCOMPARE(FitProblem(label, name), QString());
    }
    const QString seven = QStringLiteral("夜更けの錬金師");
    h.window().sheet().SetCaption({Ctl::Lbl_Class}, seven.toStdString());
    QCOMPARE(FitProblem(label, seven), QString());
  }

  // A class name longer than the label: elided at its end, whole in the
  // tooltip and for the screen reader, the sheet and the layout unchanged.
  void AnOverlongClassNameIsElided() {
    const QString name = QStringLiteral("霧沼の剣士と灯守りの巫女の旅");
    // A single class. Its name fills both places marked %1, the entry in the class list and the
    // heading of its own section, which have to agree.
    const QByteArray settings = QStringLiteral(
                                    "[Class]\nClass-00=%1\n[%1]\n"
                                    "StartSTR=10\nStartDEX=10\nStartVIT=10\nStartENE=10\n"
                                    "StartSTAM=80\nStartLIFE=50\nStartMANA=20\n"
                                    "UpSTAM=1\nUpLIFE=2\nUpMANA=1\n"
                                    "VIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n")
                                    .arg(name)
                                    .toUtf8();
    // A window with the default settings, whose layout shows how the other should look.
    Harness reference;
    Harness h(settings.constData());
    QVERIFY(reference.Show());
    QVERIFY(h.Show());
    FittingLabel* label = Figure(h, {Ctl::Lbl_Class});
    QCOMPARE(QString::fromStdString(h.window().sheet().Caption({Ctl::Lbl_Class})), name);
    QCOMPARE(label->text(), name);
    QVERIFY(label->Elided());
    const QString shown = label->ShownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // Without the ellipsis, what is left must be the beginning of the name, so the cut is at the
    // end and nowhere else.
    QVERIFY(name.startsWith(shown.chopped(1)));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), name);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(iface->text(QAccessible::Description), name);
    // The accessible name goes on saying what the field is, while the description carries the full
    // text.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Class"));
    // A long name must not move or resize any named widget.
    QCOMPARE(Geometries(h.window()), Geometries(reference.window()));
  }

  // A caption exactly as wide as its label's room is shown whole; one pixel
  // less room and it is elided, whole in the tooltip.
  void ACaptionThatJustFitsIsWhole_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("class name") << QStringLiteral("Lbl_Class") << QStringLiteral("霧の番人");
    QTest::newRow("Latin class name") << QStringLiteral("Lbl_Class") << QStringLiteral("Fenwalker");
    QTest::newRow("figure") << QStringLiteral("Lbl_LIFE") << QStringLiteral("1234");
    QTest::newRow("bracketed figure") << QStringLiteral("Lbl_RealMana") << QStringLiteral("(987)");
  }
  void ACaptionThatJustFitsIsWhole() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    Harness h;
    QVERIFY(h.Show());
    const ControlId id = *IdByName(control);
    FittingLabel* label = Figure(h, id);
    h.window().sheet().SetCaption(id, text.toStdString());
    const int advance = label->fontMetrics().horizontalAdvance(text);
    // The part of the label's width that its text cannot use. With a text 40 wide and 2 lost, a
    // width of 42 leaves a room of exactly 40, and 41 leaves 39, which is too little.
    const int frame = label->width() - label->contentsRect().width();
    label->resize(advance + frame, label->height());
    QCOMPARE(label->contentsRect().width(), advance);
    QVERIFY2(!label->Elided(), qPrintable(label->ShownText()));
    QCOMPARE(label->ShownText(), text);
    QCOMPARE(label->toolTip(), QString());
    label->resize(advance + frame - 1, label->height());
    QVERIFY2(label->Elided(), qPrintable(label->ShownText()));
    QCOMPARE(label->toolTip(), text);
  }

  // What is painted is the elided text, aligned as the label is; once the
  // text fits again it is whole and the tooltip goes.
  void ElidedTextIsWhatIsPainted_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("left-aligned class name")
        << QStringLiteral("Lbl_Class") << QStringLiteral("とても長い名前の職業です、本当に");
    QTest::newRow("right-aligned figure")
        << QStringLiteral("Lbl_LIFE") << QStringLiteral("1234567");
    QTest::newRow("bracketed figure")
        << QStringLiteral("Lbl_RealMana") << QStringLiteral("(1234567)");
  }
  void ElidedTextIsWhatIsPainted() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    Harness h;
    QVERIFY(h.Show());
    const ControlId id = *IdByName(control);
    FittingLabel* label = Figure(h, id);
    // A text known to fit, put back at the end.
    const QString before = label->text();
    h.window().sheet().SetCaption(id, text.toStdString());
    QVERIFY(label->Elided());
    QCOMPARE(label->toolTip(), text);
    const QImage painted = label->grab().toImage();
    QCOMPARE(painted, PlainLabelImage(label, label->ShownText()));
    // Shows that the compare above can tell the elided text from the full one, which a plain label
    // would simply cut off.
    QVERIFY(painted != PlainLabelImage(label, text));

    // The label has to recover by itself when its caption changes, without a resize.
    h.window().sheet().SetCaption(id, before.toStdString());
    QVERIFY(!label->Elided());
    QCOMPARE(label->toolTip(), QString());
    QCOMPARE(label->grab().toImage(), PlainLabelImage(label, before));
  }
};

}  // namespace
}  // namespace orrinwick::testing

// A program of its own, since Qt reads the scale factor when the application starts and each scale
// therefore needs a separate run.
QTEST_MAIN(orrinwick::testing::FitTests)
#include "fit_tests.moc"
