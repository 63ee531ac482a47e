// The window as it opens: start-up state, caption, font, layout, focus.
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// Every test builds a Harness of its own, so no build or focus carries over from one to the next.
// In the table-driven tests the row's tag is the objectName of the widget to look up, so a new row
// needs no new code.
class WindowTests : public QObject {
  Q_OBJECT

 private slots:
  void StartsOnTheFirstClassAtLevelOne() {
    Harness h;
    QCOMPARE(h.Text("Lbl_Class"), QStringLiteral("Fenwalker"));
    QCOMPARE(h.Text("Lbl_LV"), QStringLiteral("1"));
    QCOMPARE(h.Text("Lbl_Bonus"), QStringLiteral("0"));
    // Index 2 is VIT, here the first class's StartVIT.
    QCOMPARE(h.Text("Lbl_Status(2)"), QStringLiteral("10"));
    QCOMPARE(h.Text("Lbl_STAMINA"), QStringLiteral("80"));
    QCOMPARE(h.Text("Lbl_LIFE"), QStringLiteral("50"));
    QCOMPARE(h.Text("Lbl_MANA"), QStringLiteral("20"));
    QCOMPARE(h.Text("Lbl_Enchant(0)"), QStringLiteral("0"));
    QCOMPARE(h.Text("Lbl_ManaHeal"), QStringLiteral("0"));
    QCOMPARE(h.Text("Lbl_Heal"), QStringLiteral("0.2/s"));
    QCOMPARE(ViewMismatch(h.window()), QString());
    // Start-up with a good settings file raises no message.
    QVERIFY(h.notifier.boxes.empty());
  }

  // A null settings pointer makes the Harness write no file. Numbers then read 0, while the class
  // name and the two Real captions stay blank, and the missing file is not reported.
  void StartsEmptyWithoutASettingsFile() {
    Harness h(nullptr);
    QVERIFY(h.Show());
    QCOMPARE(h.Text("Lbl_Class"), QString());
    for (const char* name : {"Lbl_Status(0)", "Lbl_Status(1)", "Lbl_Status(2)", "Lbl_Status(3)",
                             "Lbl_STAMINA", "Lbl_LIFE", "Lbl_MANA", "Lbl_Bonus"})
      QCOMPARE(h.Text(name), QStringLiteral("0"));
    QCOMPARE(h.Text("Lbl_RealLife"), QString());
    QCOMPARE(h.Text("Lbl_RealMana"), QString());
    QCOMPARE(h.Text("Lbl_Heal"), QStringLiteral("0.0/s"));
    QVERIFY(h.notifier.boxes.empty());

    // With no class to step to, both arrows of the class bar do nothing.
    const SheetState before = h.window().sheet().Snapshot();
    QScrollBar* bar = h.Bar("HScr_Class");
    ClickBarPart(bar, QStyle::SC_ScrollBarAddLine);
    ClickBarPart(bar, QStyle::SC_ScrollBarSubLine);
    // The bar rests at 1 after a click each way, and the snapshot shows that the sheet did not
    // move either.
    QCOMPARE(bar->value(), 1);
    QVERIFY(h.window().sheet().Snapshot() == before);
    QCOMPARE(h.Text("Lbl_Class"), QString());
  }

  void CaptionCarriesTheBuildVersion() {
    Harness h;
    // The title is compared whole, with its two blanks before Ver, so a new version number must be
    // entered here too.
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Orrinwick  Ver0.03"));
  }

  void FontResolvesToIpaGothic() {
    Harness h;
    QVERIFY(h.Show());
    // Every control inherits the window's font.
    for (const char* name : {"Lbl_ClassLab", "Lbl_Status(0)", "Chk_Bonus(0)", "Fra_Status"}) {
      const QWidget* w = h.window().findChild<QWidget*>(name);
      QVERIFY2(w != nullptr, name);
      // QFontInfo tells which font was really matched, where w->font() tells what was asked for. A
      // machine without IPAGothic therefore fails here.
      const QFontInfo info(w->font());
      QCOMPARE(info.family(), QStringLiteral("IPAGothic"));
      QCOMPARE(info.pointSize(), 12);
      QVERIFY(!info.bold() && !info.italic());
    }
  }

  // An empty parent stands for the central widget. The last column matters for labels; the other
  // widgets' value is not looked at.
  void ControlsSitWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("right_aligned");
    // Pixels are twips / 15, rounded; the frame's controls are relative to it.
    QTest::newRow("Lbl_ClassLab") << "" << QRect(8, 8, 57, 17) << false;
    QTest::newRow("Lbl_Class") << "" << QRect(72, 8, 113, 17) << false;
    QTest::newRow("HScr_Class") << "" << QRect(184, 8, 33, 17) << false;
    QTest::newRow("Lbl_LV") << "" << QRect(72, 32, 25, 17) << true;
    QTest::newRow("HScr_LV") << "" << QRect(104, 32, 113, 17) << false;
    QTest::newRow("Lbl_Bonus") << "" << QRect(304, 32, 25, 17) << true;
    QTest::newRow("Fra_Status") << "" << QRect(8, 56, 193, 201) << false;
    QTest::newRow("Lbl_StatusLab(3)") << "Fra_Status" << QRect(16, 96, 73, 17) << false;
    // Inside the frame at (8, 56), this label at (96, 72) lies at (104, 128) of the client area.
    QTest::newRow("Lbl_Status(2)") << "Fra_Status" << QRect(96, 72, 33, 17) << true;
    QTest::newRow("HScr_Status(1)") << "Fra_Status" << QRect(144, 48, 33, 17) << false;
    QTest::newRow("Lbl_RealMana") << "Fra_Status" << QRect(128, 176, 49, 17) << false;
    // 280 twips are 18.67 px: 19.
    QTest::newRow("Chk_Bonus(0)") << "" << QRect(264, 64, 81, 19) << false;
    QTest::newRow("Chk_Life(2)") << "" << QRect(352, 112, 81, 19) << false;
    QTest::newRow("Lbl_Enchant(2)") << "" << QRect(296, 192, 33, 17) << true;
    QTest::newRow("Lbl_Unit") << "" << QRect(328, 192, 9, 17) << false;
    QTest::newRow("HScr_ManaHeal") << "" << QRect(344, 216, 33, 17) << false;
    QTest::newRow("Lbl_Heal") << "" << QRect(384, 216, 49, 17) << true;
  }
  void ControlsSitWhereTheLayoutPutsThem() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(bool, right_aligned);
    Harness h;
    QVERIFY(h.Show());
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QWidget* w = h.window().findChild<QWidget*>(name);
    QVERIFY(w != nullptr);
    const QWidget* expected_parent =
        parent.isEmpty() ? h.window().centralWidget() : h.window().findChild<QWidget*>(parent);
    // A misspelled parent in the table gives null here and fails, as the widget's own parent is
    // not null.
    QCOMPARE(w->parentWidget(), expected_parent);
    QCOMPARE(w->geometry(), geometry);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      const Qt::Alignment want =
          (right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
      QCOMPARE(label->alignment(), want);
    }
  }

  // The captions that never change, blanks and all: the labels' colons line
  // up only because of them.
  void FixedCaptionsAreTheLayoutTexts_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("Lbl_ClassLab") << "Class :";
    QTest::newRow("Lbl_LVLab") << "Level :";
    QTest::newRow("Lbl_BonusLab") << "Bonus :";
    QTest::newRow("Fra_Status") << "Status";
    // The seven captions from here to MANA are padded to nine characters, STR with five blanks and
    // STAMINA with one, which puts the colons in one column in a fixed-width font.
    QTest::newRow("Lbl_StatusLab(0)") << "STR     :";
    QTest::newRow("Lbl_StatusLab(1)") << "DEX     :";
    QTest::newRow("Lbl_StatusLab(2)") << "VIT     :";
    QTest::newRow("Lbl_StatusLab(3)") << "ENE     :";
    QTest::newRow("Lbl_STAMINALab") << "STAMINA :";
    QTest::newRow("Lbl_LIFELab") << "LIFE    :";
    QTest::newRow("Lbl_MANALab") << "MANA    :";
    QTest::newRow("Lbl_Events(0)") << "普通 :";
    QTest::newRow("Lbl_Events(1)") << "悪夢 :";
    QTest::newRow("Lbl_Events(2)") << "地獄 :";
    for (int q = 0; q < 3; ++q) {
      // addRow formats its tag as printf does: q = 1 gives Chk_Bonus(1).
      QTest::addRow("Chk_Bonus(%d)", q) << "Bonus+5";
      QTest::addRow("Chk_Life(%d)", q) << "Life+20";
    }
    QTest::newRow("Lbl_EnchantLab(0)") << "追加 Life :";
    QTest::newRow("Lbl_EnchantLab(1)") << "追加 Mana :";
    // Both Mana rows have the same caption; the % of Lbl_Unit, beside Lbl_Enchant(2), tells them
    // apart.
    QTest::newRow("Lbl_EnchantLab(2)") << "追加 Mana :";
    QTest::newRow("Lbl_Unit") << "%";
    QTest::newRow("Lbl_ManaHealLab") << "ManaHeal  :";
    QTest::newRow("Lbl_ManaHealUnit") << "%";
  }
  void FixedCaptionsAreTheLayoutTexts() {
    QFETCH(QString, caption);
    Harness h;
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QWidget* w = h.window().findChild<QWidget*>(name);
    QVERIFY(w != nullptr);
    // The caption sits in a different property by widget type: text for labels and boxes, title
    // for the frame. A widget of another type fails at the frame check.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      QCOMPARE(label->text(), caption);
    } else if (const auto* box = qobject_cast<const QPushButton*>(w)) {
      QCOMPARE(box->text(), caption);
    } else {
      const auto* frame = qobject_cast<const QGroupBox*>(w);
      QVERIFY(frame != nullptr);
      QCOMPARE(frame->title(), caption);
    }
  }

  void WindowIsFixedCentredAndHasNoMaximize() {
    Harness h;
    QVERIFY(h.Show());
    Frm_Main& w = h.window();
    QCOMPARE(w.centralWidget()->size(), QSize(442, 264));
    QCOMPARE(w.centralWidget()->y(), w.menuBar()->height());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), w.minimumSize());
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The frame, title bar included, is measured against the whole screen, not the area that
    // panels leave free. QRect::center() rounds to whole pixels, so a sum of two pixels over both
    // axes is let through.
    const QPoint offset = w.frameGeometry().center() - w.screen()->geometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, "the window opens at the centre of the screen");
  }

  void EtchedLineRunsUnderTheMenuBar() {
    Harness h;
    QVERIFY(h.Show());
    QWidget* client = h.window().centralWidget();
    const QImage image = client->grab().toImage();
    const QColor dark = client->palette().color(QPalette::Dark);
    const QColor light = client->palette().color(QPalette::Light);
    // With equal colours the checks below could not tell the two lines apart or notice them
    // swapped.
    QVERIFY(dark != light);
    // Both edges and a point between them show that the line spans the full width. Rows 0 and 1
    // are image pixels, which equal widget pixels at a device pixel ratio of 1.
    for (int x : {0, 200, image.width() - 1}) {
      QCOMPARE(image.pixel(x, 0), dark.rgb());
      QCOMPARE(image.pixel(x, 1), light.rgb());
    }
    // The light line is one pixel high, so the next row must differ.
    QVERIFY(image.pixel(0, 2) != light.rgb());
  }

  void SetsNoColourAnywhere() {
    Harness h;
    const QList<QWidget*> widgets = h.window().findChildren<QWidget*>();
    // Guards the loop: with few or no widgets found it would pass without testing much.
    QVERIFY(widgets.size() > 50);
    for (const QWidget* w : widgets) {
      // Qt sets this attribute on a widget given a palette of its own; an inherited palette leaves
      // it clear.
      QVERIFY2(!w->testAttribute(Qt::WA_SetPalette), qPrintable(w->objectName()));
      QVERIFY2(w->styleSheet().isEmpty(), qPrintable(w->objectName()));
    }
    // findChildren leaves out the window itself, so it is checked apart.
    QVERIFY(!h.window().testAttribute(Qt::WA_SetPalette));
  }

  void FocusStartsOnTheLevelBarAndTabVisitsOnlyTheBoxes() {
    Harness h;
    QVERIFY(h.Show());
    QCOMPARE(QApplication::focusWidget(), h.Bar("HScr_LV"));
    // Six boxes and the level bar make a ring of seven; the eighth stop, Chk_Bonus(0) again,
    // proves that it closes. The other bars must not appear.
    const QStringList want{"Chk_Bonus(0)", "Chk_Bonus(1)", "Chk_Bonus(2)", "Chk_Life(0)",
                           "Chk_Life(1)",  "Chk_Life(2)",  "HScr_LV",      "Chk_Bonus(0)"};
    QStringList seen;
    for (int i = 0; i < want.size(); ++i) {
      // The target is read anew for each key, since the press before has moved the focus.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, want);
    // The loop ended on the first box, so one step back must cross the ring's seam to the level
    // bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), h.Bar("HScr_LV"));
  }
};

}  // namespace

// The object is made without a parent, so it belongs to the caller.
QObject* MakeWindowTests() {
  return new WindowTests;
}

}  // namespace orrinwick::testing

#include "window_tests.moc"
