// Real mouse and keyboard input on the bars and boxes: each change reaches the
// sheet, and the widgets show what the sheet then holds.
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// The user's events applied to a fresh headless sheet over the same settings:
// what the rules say every caption reads afterwards.
std::unique_ptr<Sheet> Replay(const std::vector<std::pair<ControlId, int16_t>>& events) {
  // The sheet must start up before it takes events, and the events go in as the user made them: a
  // point spent before the reward is taken would be refused for want of points. Nothing here
  // touches a widget, so a caption that differs from the window's points at the path from input to
  // sheet.
  auto sheet = std::make_unique<Sheet>();
  sheet->StartUp();
  for (const auto& [id, value] : events) sheet->UserSetValue(id, value);
  return sheet;
}

// Each test builds its own Harness, so no build carries over to the next one. It sends Qt events
// to a real widget, then reads the sheet and the captions back, and where Replay is used also
// compares them with a second sheet fed the same changes. A slot ending in _data fills the rows
// that QFETCH reads in the slot of the same name without that ending.
class InputTests : public QObject {
  Q_OBJECT

 private slots:
  // A box opened by a step whose arrow is still held (here an overflow, with
  // a user's own settings file): the arrow must not go on repeating behind
  // the box, one refused step and one more box every repeat.
  void HeldArrowStopsRepeatingWhenABoxOpens() {
    // 32767 is the largest int16_t, so one more point of mana would make 32768: the first step
    // already overflows and has to be refused.
    Harness h("[Class]\nClass-00=Brim\n[Brim]\nStartMANA=32767\n");
    QVERIFY(h.Show());
    QScrollBar* bar = h.Bar("HScr_Enchant(1)");
    const QPoint at = BarPart(bar, QStyle::SC_ScrollBarAddLine).center();
    // The press comes without its release, so the button counts as held while qWait runs the event
    // loop and lets the repeat timer fire.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(1000);  // well past the arrow's auto-repeat delay
    // Counted before the release and compared after it. A failing QCOMPARE returns from the test
    // at once, which would otherwise leave the button down for the tests that follow.
    const size_t boxes = h.notifier.boxes.size();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(boxes, size_t{1});
    QCOMPARE(h.notifier.boxes.front().text, std::string(kEditOverflowMessage));
    QCOMPARE(h.Text("Lbl_Enchant(1)"), QStringLiteral("0"));
    QCOMPARE(bar->value(), 1);
  }

  void SpinArrowClickStepsOnceAndRests_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("right_arrow");
    QTest::addColumn<bool>("take_points_reward");  // Chk_Bonus(0) first: 5 points to spend
    QTest::addColumn<QStringList>("expected");     // "control=caption"
    // The reward gives 5 points and the step spends one, so 4 remain; life goes from the 50 of a
    // fresh sheet to 53.
    QTest::newRow("VIT right arrow spends a point")
        << "HScr_Status(2)" << true << true
        << QStringList{"Lbl_Bonus=4", "Lbl_Status(2)=11", "Lbl_STAMINA=81", "Lbl_LIFE=53"};
    QTest::newRow("ENE right arrow without points is refused")
        << "HScr_Status(3)" << true << false
        << QStringList{"Lbl_Bonus=0", "Lbl_Status(3)=10", "Lbl_MANA=20"};
    QTest::newRow("STR left arrow with nothing added is refused")
        << "HScr_Status(0)" << false << true << QStringList{"Lbl_Bonus=5", "Lbl_Status(0)=10"};
    QTest::newRow("life bonus right arrow adds one")
        << "HScr_Enchant(0)" << true << false
        << QStringList{"Lbl_Enchant(0)=+1", "Lbl_RealLife=(51)"};
    // Mana starts at 20, so a bonus of -1 shows (19). The regeneration row below takes the same
    // click but has its floor at zero.
    QTest::newRow("mana bonus left arrow goes below zero")
        << "HScr_Enchant(1)" << false << false
        << QStringList{"Lbl_Enchant(1)=-1", "Lbl_RealMana=(19)"};
    QTest::newRow("regeneration left arrow stays at zero")
        << "HScr_ManaHeal" << false << false << QStringList{"Lbl_ManaHeal=0", "Lbl_Heal=0.2/s"};
    // The reward is taken under the first class, and its 5 points must still be there after the
    // class changes.
    QTest::newRow("class right arrow selects the next class")
        << "HScr_Class" << true << true
        << QStringList{"Lbl_Class=霧の番人", "Lbl_Status(2)=25", "Lbl_Bonus=5", "Lbl_LIFE=70"};
    QTest::newRow("class left arrow at the first class does nothing")
        << "HScr_Class" << false << false << QStringList{"Lbl_Class=Fenwalker"};
  }
  void SpinArrowClickStepsOnceAndRests() {
    QFETCH(QString, bar);
    QFETCH(bool, right_arrow);
    QFETCH(bool, take_points_reward);
    QFETCH(QStringList, expected);
    Harness h;
    QVERIFY(h.Show());
    std::vector<std::pair<ControlId, int16_t>> events;
    if (take_points_reward) {
      // The click and its entry in events belong together: without the entry, Replay would build a
      // sheet lacking the 5 points and the captions would differ.
      QTest::mouseClick(h.Button("Chk_Bonus(0)"), Qt::LeftButton);
      events.push_back({{Ctl::Chk_Bonus, 0}, 1});
    }
    QScrollBar* spin = h.Bar(bar);
    QVERIFY(spin != nullptr);
    const QRect arrow =
        BarPart(spin, right_arrow ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
    // Both arrows are drawn inside the short bar.
    QVERIFY(!arrow.isEmpty() && spin->rect().contains(arrow));
    // The left arrow has to end before the right one begins, so that a click at the centre of
    // either can hit only that one.
    QVERIFY(BarPart(spin, QStyle::SC_ScrollBarSubLine).right() <
            BarPart(spin, QStyle::SC_ScrollBarAddLine).left());

    // With no focus at all, the comparison at the end would match null with null and prove
    // nothing, so a focused widget is required first.
    QWidget* focus_before = QApplication::focusWidget();
    QVERIFY(focus_before != nullptr);
    QSignalSpy changes(spin, &QScrollBar::valueChanged);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, arrow.center());
    // To the step value and back to rest (the spy hears the nested reset
    // first, as it was connected after the window).
    QCOMPARE(changes.size(), 2);
    // A spin bar rests at 1 and steps to 2 or 0. The sum ignores the order in which the spy hears
    // the two values: 2 + 1 = 3 for the right arrow, 0 + 1 = 1 for the left.
    QCOMPARE(changes.at(0).at(0).toInt() + changes.at(1).at(0).toInt(), right_arrow ? 3 : 1);
    QCOMPARE(spin->value(), 1);
    QCOMPARE(h.window().sheet().Value(*IdByName(bar)), int16_t{1});
    // Replay gets the step value and not the bar's present value, which is back at 1 after either
    // arrow and no longer tells the direction.
    events.push_back({*IdByName(bar), right_arrow ? kSpinUp : kSpinDown});

    // "Lbl_Bonus=4" splits into the control's name and its caption. The name is put back in front
    // of the text read from the window, so a failure message says which control is wrong.
    for (const QString& e : expected) {
      const QStringList kv = e.split('=');
      QCOMPARE(kv.at(0) + "=" + h.Text(kv.at(0)), e);
    }
    // The rows name only a few captions; this comparison with the replayed sheet catches a side
    // effect on the others.
    QCOMPARE(CaptionMismatch(*Replay(events), h.window().sheet()), QString());
    QCOMPARE(ViewMismatch(h.window()), QString());
    // A spin bar takes no focus from a click.
    QCOMPARE(QApplication::focusWidget(), focus_before);
  }

  void PushButtonTakesAndGivesBackTheReward_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("given_back");
    // A fresh sheet has no unspent points, so the label goes 0, 5 and back to 0; in the life row
    // it goes 50, 70, 50.
    QTest::newRow("Bonus+5 adds five unspent points") << "Chk_Bonus(1)"
                                                      << "Lbl_Bonus"
                                                      << "5"
                                                      << "0";
    QTest::newRow("Life+20 adds twenty life") << "Chk_Life(2)"
                                              << "Lbl_LIFE"
                                              << "70"
                                              << "50";
  }
  void PushButtonTakesAndGivesBackTheReward() {
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QString, taken);
    QFETCH(QString, given_back);
    Harness h;
    QVERIFY(h.Show());
    QPushButton* box = h.Button(button);
    QVERIFY(box != nullptr && box->isCheckable());
    const ControlId id = *IdByName(button);

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QCOMPARE(h.window().sheet().Value(id), int16_t{1});
    QCOMPARE(h.Text(label), taken);

    // A second click on the same button unchecks it. The sheet must then hold 0 and the label its
    // old number, so the reward is taken off by exactly what it added.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QCOMPARE(h.window().sheet().Value(id), int16_t{0});
    QCOMPARE(h.Text(label), given_back);
    QCOMPARE(ViewMismatch(h.window()), QString());
  }

  void LevelBarInputChangesTheLevel_data() {
    QTest::addColumn<int>("input");  // 0 arrow click, 1 click right of the thumb, else a key
    QTest::addColumn<int>("level");
    QTest::newRow("right arrow") << 0 << 2;
    // From level 1 a page of 5 leads to level 6.
    QTest::newRow("page click") << 1 << 6;
    QTest::newRow("Right key") << int(Qt::Key_Right) << 2;
    QTest::newRow("Down key") << int(Qt::Key_Down) << 2;
    QTest::newRow("End key") << int(Qt::Key_End) << 99;
  }
  void LevelBarInputChangesTheLevel() {
    QFETCH(int, input);
    QFETCH(int, level);
    Harness h;
    QVERIFY(h.Show());
    QScrollBar* bar = h.Bar("HScr_LV");
    if (input == 0) {
      ClickBarPart(bar, QStyle::SC_ScrollBarAddLine);
    } else if (input == 1) {
      ClickBarPart(bar, QStyle::SC_ScrollBarAddPage);
    } else {
      QTest::keyClick(bar, static_cast<Qt::Key>(input));
    }
    QCOMPARE(bar->value(), level);
    QCOMPARE(h.Text("Lbl_LV"), QString::number(level));
    // Each level above the first brings 5 points: level 2 gives 5, level 6 gives 25 and level 99
    // gives 490.
    QCOMPARE(h.Text("Lbl_Bonus"), QString::number(5 * (level - 1)));
    // The replay jumps to the level in one event, so the result may not depend on whether an
    // arrow, a page click or a key led there.
    QCOMPARE(CaptionMismatch(*Replay({{{Ctl::HScr_LV}, static_cast<int16_t>(level)}}),
                             h.window().sheet()),
             QString());
  }

  void DraggedLevelThumbRecalculatesOnceOnRelease() {
    Harness h;
    QVERIFY(h.Show());
    QScrollBar* bar = h.Bar("HScr_LV");
    const SheetState before = h.window().sheet().Snapshot();
    QSignalSpy changes(bar, &QScrollBar::valueChanged);
    QSignalSpy moves(bar, &QScrollBar::sliderMoved);

    const QRect thumb = BarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = BarPart(bar, QStyle::SC_ScrollBarGroove);
    QPoint at = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    const int steps = 5;
    // Five moves of a tenth of the free room each bring the thumb about halfway: with 100 pixels
    // to its right, dx is 10 and the drag covers 50. The division drops the remainder, so less
    // than 10 pixels of room gives 0 and fails the check below.
    const int dx = (groove.right() - thumb.right()) / (2 * steps);
    QVERIFY(dx > 0);
    for (int i = 0; i < steps; ++i) {
      at.rx() += dx;
      // A move names no button of its own but must list the left one as held, or the scroll bar
      // does not treat it as a drag.
      QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(bar, &move);
    }
    QVERIFY(moves.size() > 0);
    // Shows that the thumb really moved; otherwise the zero changes below would hold for a drag
    // that never happened.
    QVERIFY(bar->sliderPosition() > 1);
    // Nothing is recalculated while the thumb is held.
    QCOMPARE(changes.size(), 0);
    QVERIFY(h.window().sheet().Snapshot() == before);
    QCOMPARE(h.Text("Lbl_LV"), QStringLiteral("1"));

    // The level reached depends on the bar's size in pixels, so it is read from the bar instead of
    // being written into the test. It is read before the release, which must keep it.
    const int dropped = bar->sliderPosition();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(bar->value(), dropped);
    QCOMPARE(h.window().sheet().Value({Ctl::HScr_LV}), static_cast<int16_t>(dropped));
    QCOMPARE(h.Text("Lbl_LV"), QString::number(dropped));
    QCOMPARE(h.Text("Lbl_Bonus"), QString::number(5 * (dropped - 1)));
    QCOMPARE(CaptionMismatch(*Replay({{{Ctl::HScr_LV}, static_cast<int16_t>(dropped)}}),
                             h.window().sheet()),
             QString());
  }
};

}  // namespace

// The class is local to this file, so this factory is the way to reach it. The object has no
// parent and belongs to the caller; main holds it in a unique_ptr.
QObject* MakeInputTests() {
  return new InputTests;
}

}  // namespace orrinwick::testing

#include "input_tests.moc"
