// What a screen reader gets from the window, read through Qt's accessibility
// interfaces as an assistive tool reads them, and the window's icon.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

#include "app/Frm_Main.h"
#include "app/entry_dialog.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

QAccessibleInterface* Accessible(QWidget* w) {
  return w != nullptr ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

QString AccessibleText(QWidget* w, QAccessible::Text t) {
  QAccessibleInterface* iface = Accessible(w);
  return iface != nullptr ? iface->text(t) : QStringLiteral("<no interface>");
}

// "" when every figure's accessible description is its caption now.
QString DescriptionMismatch(Frm_Main& window) {
  for (const ControlId& id : AllControls()) {
    if (!IsCaption(id.ctl)) continue;
    const QString want = QString::fromStdString(window.sheet().Caption(id));
    const QString have = AccessibleText(window.Control(id), QAccessible::Description);
    if (have != want)
      return QStringLiteral("%1 describes '%2', shows '%3'").arg(ControlObjectName(id), have, want);
  }
  return {};
}

class AccessibilityTests final : public QObject {
  Q_OBJECT

 private slots:
  void NamesComeFromTheRowLabels_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    const auto row = [](const char* control, const char* name) {
      QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(name);
    };
    row("Lbl_Class", "Class");
    row("HScr_Class", "Class");
    row("Lbl_LV", "Level");
    row("HScr_LV", "Level");
    row("Lbl_Bonus", "Bonus");
    row("Lbl_Status(0)", "STR");
    row("Lbl_Status(2)", "VIT");
    row("HScr_Status(2)", "VIT");
    row("HScr_Status(3)", "ENE");
    row("Lbl_STAMINA", "STAMINA");
    row("Lbl_LIFE", "LIFE");
    row("Lbl_RealLife", "LIFE 追加込み");
    row("Lbl_MANA", "MANA");
    row("Lbl_RealMana", "MANA 追加込み");
    row("Chk_Bonus(0)", "普通 Bonus+5");
    row("Chk_Bonus(2)", "地獄 Bonus+5");
    row("Chk_Life(1)", "悪夢 Life+20");
    row("Lbl_Enchant(0)", "追加 Life");
    row("HScr_Enchant(1)", "追加 Mana");
    row("Lbl_Enchant(2)", "追加 Mana %");
    row("HScr_Enchant(2)", "追加 Mana %");
    row("Lbl_ManaHeal", "ManaHeal");
    row("HScr_ManaHeal", "ManaHeal");
    row("Lbl_Heal", "ManaHeal /s");
  }
  void NamesComeFromTheRowLabels() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    Harness h;
    QWidget* w = h.window().findChild<QWidget*>(control);
    QVERIFY2(w != nullptr, qPrintable(control));
    QCOMPARE(AccessibleText(w, QAccessible::Name), name);
  }

  // A figure and the spin bar that steps it share their row's name; any
  // other repeat would leave a reader with two controls it cannot tell apart.
  void NoTwoControlsOfOneRoleShareAName() {
    Harness h;
    QSet<QString> seen;
    for (const ControlId& id : AllControls()) {
      QAccessibleInterface* iface = Accessible(h.window().Control(id));
      QVERIFY2(iface != nullptr, qPrintable(ControlObjectName(id)));
      const QString name = iface->text(QAccessible::Name);
      QVERIFY2(!name.isEmpty(), qPrintable(ControlObjectName(id)));
      const QString key = QString::number(iface->role()) + QLatin1Char('/') + name;
      QVERIFY2(!seen.contains(key),
               qPrintable(ControlObjectName(id) + QStringLiteral(": ") + name));
      seen.insert(key);
    }
  }

  // Real clicks change captions through the view; each description follows.
  void FiguresDescribeTheirCurrentText() {
    Harness h;
    QVERIFY(h.Show());
    QCOMPARE(DescriptionMismatch(h.window()), QString());
    const QString vit = h.Text(QStringLiteral("Lbl_Status(2)"));
    const QString life = h.Text(QStringLiteral("Lbl_LIFE"));

    ClickBarPart(h.Bar(QStringLiteral("HScr_Class")), QStyle::SC_ScrollBarAddLine);
    QCOMPARE(DescriptionMismatch(h.window()), QString());
    ClickBarPart(h.Bar(QStringLiteral("HScr_Class")), QStyle::SC_ScrollBarSubLine);
    QTest::mouseClick(h.Button(QStringLiteral("Chk_Bonus(0)")), Qt::LeftButton);
    ClickBarPart(h.Bar(QStringLiteral("HScr_Status(2)")), QStyle::SC_ScrollBarAddLine);
    ClickBarPart(h.Bar(QStringLiteral("HScr_Enchant(1)")), QStyle::SC_ScrollBarAddLine);
    QVERIFY(h.Text(QStringLiteral("Lbl_Status(2)")) != vit);
    QVERIFY(h.Text(QStringLiteral("Lbl_LIFE")) != life);
    QCOMPARE(DescriptionMismatch(h.window()), QString());
    // An empty caption (no equipment life bonus) is an empty description.
    QCOMPARE(AccessibleText(h.Label(QStringLiteral("Lbl_RealLife")), QAccessible::Description),
             QString());
  }

  // Spin bars take no keyboard focus, but an assistive tool can still step
  // one through its value interface: 2 is a step up, and the bar rests at 1.
  void AnAssistiveToolCanStepASpinBar() {
    Harness h;
    QVERIFY(h.Show());
    QScrollBar* bar = h.Bar(QStringLiteral("HScr_Status(2)"));
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    QCOMPARE(h.window().sheet().State().AddStat[2], int16_t{0});
    QTest::mouseClick(h.Button(QStringLiteral("Chk_Bonus(0)")), Qt::LeftButton);
    QAccessibleValueInterface* value = Accessible(bar)->valueInterface();
    QVERIFY(value != nullptr);
    const QString before = h.Text(QStringLiteral("Lbl_Status(2)"));
    value->setCurrentValue(2);
    QCOMPARE(h.window().sheet().State().AddStat[2], int16_t{1});
    QCOMPARE(value->currentValue().toInt(), 1);
    QCOMPARE(h.Text(QStringLiteral("Lbl_Status(2)")).toInt(), before.toInt() + 1);
    QCOMPARE(AccessibleText(bar, QAccessible::Value), QStringLiteral("1"));
  }

  // The entry dialog as a reader gets it: the live figures say their text,
  // each number field its value and range, the class list its label.
  void TheEntryDialogReadsAsItShows() {
    Harness h;
    QVERIFY(h.Show());
    QTest::keyClick(&h.window(), Qt::Key_E, Qt::ControlModifier);
    auto* dialog = h.window().findChild<EntryDialog*>();
    QVERIFY(dialog != nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    auto* level = static_cast<NumberField*>(dialog->Field(EntryField::Level));
    level->setFocus();
    QTest::keyClick(level, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(level, QStringLiteral("7"));

    auto* unspent = dialog->findChild<QLabel*>(QStringLiteral("Entry_Bonus"));
    QCOMPARE(unspent->text(), QStringLiteral("30"));
    QCOMPARE(AccessibleText(unspent, QAccessible::Name), QStringLiteral("Bonus"));
    QCOMPARE(AccessibleText(unspent, QAccessible::Description), QStringLiteral("30"));
    auto* life = dialog->findChild<QLabel*>(QStringLiteral("Entry_Lbl_LIFE"));
    QCOMPARE(AccessibleText(life, QAccessible::Name), QStringLiteral("LIFE"));
    QCOMPARE(AccessibleText(life, QAccessible::Description), life->text());
    QVERIFY(!life->text().isEmpty());

    struct Want {
      EntryField field;
      double value, lowest, highest;
    };
    const Want wants[] = {{EntryField::Level, 7, 1, 99},
                          {EntryField::VIT, 10, 10, 32767},
                          {EntryField::AddMana, 0, -32768, 32767}};
    for (const Want& w : wants) {
      QWidget* field = dialog->Field(w.field);
      QAccessibleInterface* iface = Accessible(field);
      QVERIFY(iface != nullptr);
      QCOMPARE(iface->role(), QAccessible::SpinBox);
      QAccessibleValueInterface* value = iface->valueInterface();
      QVERIFY2(value != nullptr, qPrintable(field->objectName()));
      QCOMPARE(value->currentValue().toDouble(), w.value);
      QCOMPARE(value->minimumValue().toDouble(), w.lowest);
      QCOMPARE(value->maximumValue().toDouble(), w.highest);
    }
    // Full-width digits read as the number they show.
    auto* vit = static_cast<NumberField*>(dialog->Field(EntryField::VIT));
    vit->SetText(QStringLiteral("２５"));
    QCOMPARE(Accessible(vit)->valueInterface()->currentValue().toDouble(), 25.0);

    // The class list is labelled by its row's label (Qt's Label relation: the
    // other one is the label of this one; AT-SPI's labelled-by).
    QAccessibleInterface* klass = Accessible(dialog->Field(EntryField::Class));
    QString labelled_by;
    for (const auto& [other, relation] : klass->relations(QAccessible::Label))
      if (relation & QAccessible::Label) labelled_by = other->text(QAccessible::Name);
    QCOMPARE(labelled_by, QStringLiteral("Class :"));
    QTest::keyClick(dialog, Qt::Key_Escape);
  }

  void TheWindowHasTheProgramsIcon() {
    Harness h;
    // Given once the window is shown, so that decoding it does not delay the map.
    QVERIFY(h.Show());
    QTRY_VERIFY(!h.window().windowIcon().isNull());
    const QIcon icon = h.window().windowIcon();
    QVERIFY(!icon.isNull());
    // The sizes handed to the window manager: 16 to 128, largest first.
    const QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(sizes, (QList<QSize>{{128, 128}, {64, 64}, {48, 48}, {32, 32}, {24, 24}, {16, 16}}));
    // A larger size asked for is still drawn from the largest picture.
    QCOMPARE(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
    // The picture itself was read: some pixel is not transparent.
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) != 0;
    QVERIFY(drawn);
  }
};

}  // namespace

QObject* MakeAccessibilityTests() {
  return new AccessibilityTests;
}

}  // namespace orrinwick::testing

#include "accessibility_tests.moc"
