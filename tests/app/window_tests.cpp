// The window as it opens: start-up state, caption, font, layout, focus.
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "rules/layout.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// Every control's rectangle in twips as the window has always had it,
// written out apart from the layout table, so that a change of the table
// shows here as a moved control.
struct Golden {
  // The control's objectName, with the index of an array member in parentheses, as in
  // "Lbl_Status(2)". The layout test looks rows up by this text, so it must match exactly.
  const char* name;
  // Left, top, width and height, measured from the control's parent. Lbl_StatusLab(0) at top 360
  // lies inside Fra_Status, whose own top is 840, so it is drawn 1200 twips below the top of the
  // client area.
  TwipsRect rect;
};
// Rows are found by name, so their order is free, but their number must equal that of the layout
// table. A control added to the window needs a row here as well as one in the table.
const Golden kGoldenLayout[] = {
    {"Lbl_ClassLab", {120, 120, 855, 255}},
    {"Lbl_Class", {1080, 120, 1695, 255}},
    {"HScr_Class", {2760, 120, 495, 255}},
    {"Lbl_LVLab", {120, 480, 855, 255}},
    {"Lbl_LV", {1080, 480, 375, 255}},
    {"HScr_LV", {1560, 480, 1695, 255}},
    {"Lbl_BonusLab", {3600, 480, 855, 255}},
    {"Lbl_Bonus", {4560, 480, 375, 255}},
    {"Lbl_STAMINALab", {240, 1920, 1095, 255}},
    {"Lbl_STAMINA", {1440, 1920, 495, 255}},
    {"Lbl_LIFELab", {240, 2280, 1095, 255}},
    {"Lbl_LIFE", {1440, 2280, 495, 255}},
    {"Lbl_RealLife", {1920, 2280, 735, 255}},
    {"Lbl_MANALab", {240, 2640, 1095, 255}},
    {"Lbl_MANA", {1440, 2640, 495, 255}},
    {"Lbl_RealMana", {1920, 2640, 735, 255}},
    {"Lbl_ManaHealLab", {3120, 3240, 1335, 255}},
    {"Lbl_ManaHeal", {4440, 3240, 495, 255}},
    {"Lbl_ManaHealUnit", {4920, 3240, 135, 255}},
    {"HScr_ManaHeal", {5160, 3240, 495, 255}},
    {"Lbl_Heal", {5760, 3240, 735, 255}},
    {"Lbl_Unit", {4920, 2880, 135, 255}},
    {"Lbl_StatusLab(0)", {240, 360, 1095, 255}},
    {"Lbl_Status(0)", {1440, 360, 495, 255}},
    {"HScr_Status(0)", {2160, 360, 495, 255}},
    {"Lbl_StatusLab(1)", {240, 720, 1095, 255}},
    {"Lbl_Status(1)", {1440, 720, 495, 255}},
    {"HScr_Status(1)", {2160, 720, 495, 255}},
    {"Lbl_StatusLab(2)", {240, 1080, 1095, 255}},
    {"Lbl_Status(2)", {1440, 1080, 495, 255}},
    {"HScr_Status(2)", {2160, 1080, 495, 255}},
    {"Lbl_StatusLab(3)", {240, 1440, 1095, 255}},
    {"Lbl_Status(3)", {1440, 1440, 495, 255}},
    {"HScr_Status(3)", {2160, 1440, 495, 255}},
    {"Lbl_Events(0)", {3120, 960, 735, 255}},
    {"Chk_Bonus(0)", {3960, 960, 1215, 280}},
    {"Chk_Life(0)", {5280, 960, 1215, 280}},
    {"Lbl_Events(1)", {3120, 1320, 735, 255}},
    {"Chk_Bonus(1)", {3960, 1320, 1215, 280}},
    {"Chk_Life(1)", {5280, 1320, 1215, 280}},
    {"Lbl_Events(2)", {3120, 1680, 735, 255}},
    {"Chk_Bonus(2)", {3960, 1680, 1215, 280}},
    {"Chk_Life(2)", {5280, 1680, 1215, 280}},
    {"Lbl_EnchantLab(0)", {3120, 2160, 1335, 255}},
    {"Lbl_Enchant(0)", {4440, 2160, 495, 255}},
    {"HScr_Enchant(0)", {5160, 2160, 495, 255}},
    {"Lbl_EnchantLab(1)", {3120, 2520, 1335, 255}},
    {"Lbl_Enchant(1)", {4440, 2520, 495, 255}},
    {"HScr_Enchant(1)", {5160, 2520, 495, 255}},
    {"Lbl_EnchantLab(2)", {3120, 2880, 1335, 255}},
    {"Lbl_Enchant(2)", {4440, 2880, 495, 255}},
    {"HScr_Enchant(2)", {5160, 2880, 495, 255}},
    {"Fra_Status", {120, 840, 2895, 3015}},
};

// Qt Test runs the private slots as test functions and calls a slot named with _data first, to
// supply the rows of its namesake. Every test function builds its own Harness, so no window,
// settings folder or recorded box carries over from one to the next. Tests that need real
// geometry, focus or mouse input call Show() first; those that only read captions and properties
// can do without it.
class WindowTests : public QObject {
  Q_OBJECT

 private slots:
  // The window lays itself out from the layout table, and the table holds
  // every control where it has always been.
  void ControlsStandWhereTheLayoutTableHasThem() {
    Harness h;
    QVERIFY(h.Show());
    // The loop below walks the layout table alone, so it would not notice a control dropped from
    // it. Comparing the counts first catches that.
    QCOMPARE(Layout().size(), std::size(kGoldenLayout));
    auto* client = h.window().centralWidget();
    QCOMPARE(client->size(), QSize(Twips(kClientWidthTwips), Twips(kClientHeightTwips)));
    auto* frame = h.window().findChild<QGroupBox*>(QStringLiteral("Fra_Status"));
    QVERIFY(frame != nullptr);
    for (const ControlPlace& p : Layout()) {
      QString name = QString::fromLatin1(p.name);
      // A negative index marks a control that stands alone and keeps its plain name; otherwise
      // index 2 of Lbl_Status gives "Lbl_Status(2)".
      if (p.index >= 0) name += QStringLiteral("(%1)").arg(p.index);
      auto* w = h.window().findChild<QWidget*>(name);
      QVERIFY2(w != nullptr, qPrintable(name));
      const TwipsRect& r = p.rect;
      QCOMPARE(w->geometry(), QRect(Twips(r.left), Twips(r.top), Twips(r.width), Twips(r.height)));
      // geometry() is relative to the parent, so the rectangle compared above proves the position
      // only together with this check of which parent it is.
      QCOMPARE(w->parentWidget(), p.within == Within::StatusFrame ? frame : client);
      if (auto* label = qobject_cast<QLabel*>(w)) {
        // Masking the alignment gives a QFlags value; the cast makes both sides bool, as QCOMPARE
        // wants two values of one type.
        QCOMPARE(bool(label->alignment() & Qt::AlignRight), p.align == TextAlign::Right);
      }
      const auto golden = std::find_if(std::begin(kGoldenLayout), std::end(kGoldenLayout),
                                       [&](const Golden& g) { return name == g.name; });
      // This must come before the rectangle is read: for a name without a row the search returns
      // the end of the array, which must not be dereferenced. QVERIFY2 leaves the function when it
      // fails.
      QVERIFY2(golden != std::end(kGoldenLayout), qPrintable(name));
      QVERIFY2(golden->rect == r, qPrintable(name));
    }
  }

  // The window is not shown here, so these values must be in place once it is constructed. The
  // expected texts follow from the first class in kSettings and have to change with it.
  void StartsOnTheFirstClassAtLevelOne() {
    Harness h;
    QCOMPARE(h.Text("Lbl_Class"), QStringLiteral("Fenwalker"));
    QCOMPARE(h.Text("Lbl_LV"), QStringLiteral("1"));
    QCOMPARE(h.Text("Lbl_Bonus"), QStringLiteral("0"));
    QCOMPARE(h.Text("Lbl_Status(2)"), QStringLiteral("10"));
    QCOMPARE(h.Text("Lbl_STAMINA"), QStringLiteral("80"));
    QCOMPARE(h.Text("Lbl_LIFE"), QStringLiteral("50"));
    QCOMPARE(h.Text("Lbl_MANA"), QStringLiteral("20"));
    QCOMPARE(h.Text("Lbl_Enchant(0)"), QStringLiteral("0"));
    QCOMPARE(h.Text("Lbl_ManaHeal"), QStringLiteral("0"));
    QCOMPARE(h.Text("Lbl_Heal"), QStringLiteral("0.2/s"));
    // The lines above sample some captions against literal values; this one compares the widgets
    // with the sheet behind them.
    QCOMPARE(ViewMismatch(h.window()), QString());
    QVERIFY(h.notifier.boxes.empty());
  }

  void StartsEmptyWithoutASettingsFile() {
    // A null pointer means that no settings file is written at all, which differs from passing an
    // empty text.
    Harness h(nullptr);
    QVERIFY(h.Show());
    // QString treats null and empty strings as equal, so this accepts either form of an empty
    // caption.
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
    QCOMPARE(bar->value(), 1);
    // An unmoved bar alone would not show that the build stayed as it was, so the whole sheet is
    // compared with the snapshot taken before the clicks.
    QVERIFY(h.window().sheet().Snapshot() == before);
    QCOMPARE(h.Text("Lbl_Class"), QString());
  }

  void CaptionCarriesTheBuildVersion() {
    Harness h;
    // The comparison is exact, including the two blanks before "Ver".
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Orrinwick  Ver0.03"));
  }

  void FontResolvesToIpaGothic() {
    Harness h;
    QVERIFY(h.Show());
    // Every control inherits the window's font.
    for (const char* name : {"Lbl_ClassLab", "Lbl_Status(0)", "Chk_Bonus(0)", "Fra_Status"}) {
      const QWidget* w = h.window().findChild<QWidget*>(name);
      QVERIFY2(w != nullptr, name);
      // QFontInfo reports the font that was really matched, while QFont only repeats what was
      // asked for. The test therefore fails on a machine where IPAGothic is not installed and
      // another family takes its place.
      const QFontInfo info(w->font());
      QCOMPARE(info.family(), QStringLiteral("IPAGothic"));
      QCOMPARE(info.pointSize(), 12);
      QVERIFY(!info.bold() && !info.italic());
    }
  }

  // Each row's tag is the objectName of the control, which the test reads back with
  // currentDataTag(). An empty parent stands for the client area.
  void ControlsSitWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("right_aligned");
    // Pixels are twips / 15, rounded; the frame's controls are relative to it.
    QTest::newRow("Lbl_ClassLab") << "" << QRect(8, 8, 57, 17) << false;
    // From the twips 1080, 120, 1695 and 255: 1080 / 15 = 72, 120 / 15 = 8, 1695 / 15 = 113 and
    // 255 / 15 = 17.
    QTest::newRow("Lbl_Class") << "" << QRect(72, 8, 113, 17) << false;
    QTest::newRow("HScr_Class") << "" << QRect(184, 8, 33, 17) << false;
    QTest::newRow("Lbl_LV") << "" << QRect(72, 32, 25, 17) << true;
    QTest::newRow("HScr_LV") << "" << QRect(104, 32, 113, 17) << false;
    QTest::newRow("Lbl_Bonus") << "" << QRect(304, 32, 25, 17) << true;
    QTest::newRow("Fra_Status") << "" << QRect(8, 56, 193, 201) << false;
    // The frame itself is at (8, 56), so this label appears at (8 + 16, 56 + 96) = (24, 152) in
    // the client area.
    QTest::newRow("Lbl_StatusLab(3)") << "Fra_Status" << QRect(16, 96, 73, 17) << false;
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
    QCOMPARE(w->parentWidget(), expected_parent);
    QCOMPARE(w->geometry(), geometry);
    // Only labels have their alignment checked; in the rows for bars, boxes and the frame the
    // right_aligned column has no effect.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      const Qt::Alignment want =
          (right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
      // The whole alignment value is compared, so a label that lost its vertical centring fails
      // here even if its left or right side is correct.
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
    // Three letters and five blanks put the colon in the ninth column, the same as seven letters
    // and one blank in "STAMINA :". This works because the font gives these characters equal
    // widths.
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
      // addRow formats its tag as printf does, giving "Chk_Bonus(0)" to "Chk_Bonus(2)"; newRow
      // would take the text as it stands.
      QTest::addRow("Chk_Bonus(%d)", q) << "Bonus+5";
      QTest::addRow("Chk_Life(%d)", q) << "Life+20";
    }
    QTest::newRow("Lbl_EnchantLab(0)") << "追加 Life :";
    QTest::newRow("Lbl_EnchantLab(1)") << "追加 Mana :";
    // The same caption as the row above is intended: this line is the one with Lbl_Unit's "%"
    // beside its value, both at top 2880.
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
    // The captions sit in different properties, text for labels and buttons but title for a group
    // box, so the widget's type decides which is read. The boxes are push buttons, and any other
    // type fails at the null check below.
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
    // frameGeometry() includes the title bar and borders that the platform adds, so it is the
    // whole window that must be centred, not its client area.
    const QPoint offset = w.frameGeometry().center() - w.screen()->geometry().center();
    // Centres are whole pixels, so odd and even sizes cannot always meet exactly. The limit allows
    // one pixel of difference on both axes, 1 + 1 = 2.
    QVERIFY2(offset.manhattanLength() <= 2, "the window opens at the centre of the screen");
  }

  void EtchedLineRunsUnderTheMenuBar() {
    Harness h;
    QVERIFY(h.Show());
    QWidget* client = h.window().centralWidget();
    const QImage image = client->grab().toImage();
    const QColor dark = client->palette().color(QPalette::Dark);
    const QColor light = client->palette().color(QPalette::Light);
    // If the palette gave both colours the same value, the row checks below could not tell the two
    // halves of the line apart.
    QVERIFY(dark != light);
    // The first column, one near the middle and the last column together show that the line spans
    // the full width.
    for (int x : {0, 200, image.width() - 1}) {
      QCOMPARE(image.pixel(x, 0), dark.rgb());
      QCOMPARE(image.pixel(x, 1), light.rgb());
    }
    // The third row must no longer be light, which limits the line to two pixels in height.
    QVERIFY(image.pixel(0, 2) != light.rgb());
  }

  void SetsNoColourAnywhere() {
    Harness h;
    const QList<QWidget*> widgets = h.window().findChildren<QWidget*>();
    // Without a lower bound the loop would pass on an empty list and prove nothing.
    QVERIFY(widgets.size() > 50);
    for (const QWidget* w : widgets) {
      // Qt sets this attribute when a widget is given a palette of its own, so it must stay clear
      // for the desktop's colours to reach every control.
      QVERIFY2(!w->testAttribute(Qt::WA_SetPalette), qPrintable(w->objectName()));
      QVERIFY2(w->styleSheet().isEmpty(), qPrintable(w->objectName()));
    }
    // findChildren() returns the descendants without the window itself, which is why it is checked
    // separately.
    QVERIFY(!h.window().testAttribute(Qt::WA_SetPalette));
  }

  void FocusStartsOnTheLevelBarAndTabVisitsOnlyTheBoxes() {
    Harness h;
    QVERIFY(h.Show());
    QCOMPARE(QApplication::focusWidget(), h.Bar("HScr_LV"));
    // Eight presses for seven stops: focus starts on HScr_LV, so the first Tab reaches
    // Chk_Bonus(0), the seventh returns to the bar and the eighth shows that the ring starts
    // again.
    const QStringList want{"Chk_Bonus(0)", "Chk_Bonus(1)", "Chk_Bonus(2)", "Chk_Life(0)",
                           "Chk_Life(1)",  "Chk_Life(2)",  "HScr_LV",      "Chk_Bonus(0)"};
    QStringList seen;
    for (int i = 0; i < want.size(); ++i) {
      // The focus is asked for anew on each pass, since the key must go to the widget that the
      // previous Tab reached.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, want);
    // Focus is on Chk_Bonus(0) after the loop, so one step back has to cross the ring's join to
    // the level bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), h.Bar("HScr_LV"));
  }
};

}  // namespace

// The class is local to this source file, so this function is the way to reach it from outside.
// The object is created without a parent, so no QObject parent will delete it.
QObject* MakeWindowTests() {
  return new WindowTests;
}

}  // namespace orrinwick::testing

#include "window_tests.moc"
