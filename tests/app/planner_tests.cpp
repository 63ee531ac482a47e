// Undo and redo, the step previews and copying the build, driven with real
// key presses, clicks and hover events on the window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <functional>

#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "rules/numbers.h"
#include "rules/preview.h"
#include "rules/summary.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// The walk test uses this for even steps and Redo for odd ones, so both inputs must move through
// the same history.
void RedoShiftZ(Harness& h) {
  Press(h, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// One named action on a harness. The action is a std::function because the Load step in the walk
// test captures the path of its file.
struct Step {
  const char* name;
  // Takes the harness as an argument, so the static kRefused table can be built before any harness
  // exists.
  std::function<void(Harness&)> act;
};

// Refused or cancelled actions: each leaves the sheet as it was.
const Step kRefused[] = {
    {"STR step up with no unspent points", [](Harness& h) { Spin(h, "HScr_Status(0)", true); }},
    {"STR step down with nothing added", [](Harness& h) { Spin(h, "HScr_Status(0)", false); }},
    {"class step down at the first class", [](Harness& h) { Spin(h, "HScr_Class", false); }},
    {"cancelled Load",
     [](Harness& h) { h.window().findChild<QAction*>(QStringLiteral("M_LOAD"))->trigger(); }},
    {"Load of a file that is no character file",
     [](Harness& h) { Load(h, h.PathUtf8(QStringLiteral("nosuch.st"))); }},
};

// A hovered control, and the input that then takes the step it previews.
enum class Input { SpinDown, SpinUp, NextLevel, Toggle };
// The control is an object name that IdByName resolves. The input decides three things together:
// the value previewed, the spot hovered and the gesture that takes the step.
struct Hover {
  const char* name;
  const char* control;
  Input input;
};
// The row names hold only for the build TooltipPreviewsTheStep sets up. STR and life each have one
// point to take back, ENE has none and so is refused, and Chk_Life(2) is already taken, so
// toggling clears it.
const Hover kHovers[] = {
    {"VIT step up", "HScr_Status(2)", Input::SpinUp},
    {"STR step down", "HScr_Status(0)", Input::SpinDown},
    {"ENE step down refused", "HScr_Status(3)", Input::SpinDown},
    {"flat mana step up", "HScr_Enchant(1)", Input::SpinUp},
    {"life step down", "HScr_Enchant(0)", Input::SpinDown},
    {"regeneration step up", "HScr_ManaHeal", Input::SpinUp},
    {"class step up", "HScr_Class", Input::SpinUp},
    {"next level", "HScr_LV", Input::NextLevel},
    {"take a points reward", "Chk_Bonus(0)", Input::Toggle},
    {"clear a life reward", "Chk_Life(2)", Input::Toggle},
};

// Each test builds its own Harness, so no history carries over from one to the next. Expected
// builds are snapshots taken on the way, and Differs returns an empty string when the window's
// build equals one.
class PlannerTests : public QObject {
  Q_OBJECT

 private slots:
  // Records a snapshot after each action, then walks the list backwards by undo and forwards by
  // redo. states[0] is the start and states[k] the build after steps[k - 1], so 8 steps give 9
  // states.
  void UndoAndRedoWalkEveryStep() {
    Harness h;
    QVERIFY(h.Show());
    // Must be declared before the steps, since the Load lambda keeps a reference to it.
    const QString saved = h.Path(QStringLiteral("saved.st"));
    const Step steps[] = {
        {"level up", [](Harness& h) { LevelUp(h); }},
        {"STR step up", [](Harness& h) { Spin(h, "HScr_Status(0)", true); }},
        {"VIT step up", [](Harness& h) { Spin(h, "HScr_Status(2)", true); }},
        {"life step up", [](Harness& h) { Spin(h, "HScr_Enchant(0)", true); }},
        {"points reward", [](Harness& h) { ClickBox(h, "Chk_Bonus(1)"); }},
        {"life reward", [](Harness& h) { ClickBox(h, "Chk_Life(0)"); }},
        {"class step up", [](Harness& h) { Spin(h, "HScr_Class", true); }},
        // Back to the build saved after the life step.
        {"Load", [&saved](Harness& h) { Load(h, saved.toStdString()); }},
    };
    std::vector<SheetState> states{h.window().sheet().Snapshot()};
    for (const Step& step : steps) {
      step.act(h);
      const SheetState now = h.window().sheet().Snapshot();
      // Neighbouring states must differ, or an undo that did nothing would pass unnoticed further
      // down.
      QVERIFY2(!(now == states.back()), step.name);
      states.push_back(now);
      // Size 5 is the start plus four steps, so the file holds the build after the life step. The
      // three later edits move away from it, which gives the final Load something to change.
      if (states.size() == 5)
        QVERIFY(SaveCharFile(h.window().sheet(), saved.toStdString(), h.notifier));
    }
    QCOMPARE(h.notifier.boxes.size(), size_t{0});

    // The condition lowers k before the body runs: with 9 states the body sees 7 down to 0 and the
    // unsigned index stops in time. steps[k] led from states[k] to states[k + 1], so it is the
    // step just undone.
    for (size_t k = states.size() - 1; k-- > 0;) {
      Undo(h);
      const QString diff = Differs(h, states[k]);
      QVERIFY2(diff.isEmpty(),
               qPrintable(QStringLiteral("undo of %1: %2").arg(steps[k].name, diff)));
    }
    Undo(h);  // nothing left to undo
    QCOMPARE(Differs(h, states.front()), QString());

    // Starts at 1 because the undo walk ended on states[0]; the step being redone is therefore
    // steps[k - 1].
    for (size_t k = 1; k < states.size(); ++k) {
      if (k % 2 == 1)
        Redo(h);
      else
        RedoShiftZ(h);
      const QString diff = Differs(h, states[k]);
      QVERIFY2(diff.isEmpty(),
               qPrintable(QStringLiteral("redo of %1: %2").arg(steps[k - 1].name, diff)));
    }
    Redo(h);  // nothing left to redo
    QCOMPARE(Differs(h, states.back()), QString());
  }

  // Undoes an Enchant(1) step, then makes a different edit in its place, so a redo that still
  // brought the old step back would show as a difference.
  void NewEditClearsRedo() {
    Harness h;
    QVERIFY(h.Show());
    const SheetState start = h.window().sheet().Snapshot();
    LevelUp(h);
    const SheetState levelled = h.window().sheet().Snapshot();
    Spin(h, "HScr_Enchant(1)", true);
    Undo(h);
    QCOMPARE(Differs(h, levelled), QString());
    Spin(h, "HScr_Enchant(2)", true);
    const SheetState edited = h.window().sheet().Snapshot();
    Redo(h);
    QCOMPARE(Differs(h, edited), QString());
    // Two undos must lead through the levelled build to the start, which shows that the replaced
    // step left nothing between them.
    Undo(h);
    QCOMPARE(Differs(h, levelled), QString());
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
  }

  // The data row carries just an index into kRefused, which keeps the std::function out of the
  // test table.
  void RefusedActionAddsNoStep_data() {
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(kRefused); ++i) QTest::newRow(kRefused[i].name) << int(i);
  }
  void RefusedActionAddsNoStep() {
    QFETCH(int, row);
    Harness h;
    QVERIFY(h.Show());
    const SheetState start = h.window().sheet().Snapshot();
    LevelUp(h);
    const SheetState levelled = h.window().sheet().Snapshot();
    // Leaves one step waiting to be redone. Without it the test could not tell whether a refused
    // action cuts off the redo steps.
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
    // At the start: no unspent points, nothing added, the first class.
    kRefused[row].act(h);
    QCOMPARE(Differs(h, start), QString());
    // Neither a step of its own nor the end of the redo steps.
    RedoShiftZ(h);
    QCOMPARE(Differs(h, levelled), QString());
    // The history holds one step: the first undo returns to the start and the second must change
    // nothing.
    Undo(h);
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
  }

  void TooltipPreviewsTheStep_data() {
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(kHovers); ++i) QTest::newRow(kHovers[i].name) << int(i);
  }
  // Checks the tooltip against the preview, then takes the step for real and checks the window's
  // captions against that same preview.
  void TooltipPreviewsTheStep() {
    QFETCH(int, row);
    const Hover& hover = kHovers[row];
    Harness h;
    QVERIFY(h.Show());
    // Level 3 with one point in STR and in life, the last life reward taken.
    LevelUp(h);
    LevelUp(h);
    Spin(h, "HScr_Status(0)", true);
    Spin(h, "HScr_Enchant(0)", true);
    ClickBox(h, "Chk_Life(2)");
    const Sheet& sheet = h.window().sheet();
    const QString name = QString::fromLatin1(hover.control);
    const std::optional<ControlId> id = IdByName(name);
    QVERIFY(id.has_value());
    QWidget* w = h.window().Control(*id);
    QVERIFY(w != nullptr);

    // The value PreviewChange is asked about: a direction for spin bars, the current level plus
    // one for the level bar (3 gives 4), and the opposite state for a box (1 gives 0).
    const int16_t value = hover.input == Input::SpinDown ? kSpinDown
                          : hover.input == Input::SpinUp ? kSpinUp
                          : hover.input == Input::NextLevel
                              ? static_cast<int16_t>(sheet.Value(*id) + 1)
                              : static_cast<int16_t>(sheet.Value(*id) == 1 ? 0 : 1);
    // A spin bar has two arrows, so the pointer goes to the centre of the one clicked later; other
    // controls are hovered at their own centre.
    const bool spin = hover.input == Input::SpinDown || hover.input == Input::SpinUp;
    const QPoint pos = spin ? BarPart(static_cast<QScrollBar*>(w),
                                      hover.input == Input::SpinUp ? QStyle::SC_ScrollBarAddLine
                                                                   : QStyle::SC_ScrollBarSubLine)
                                  .center()
                            : w->rect().center();

    // A tip left from before would satisfy the visibility wait below.
    QToolTip::hideText();
    const SheetState before = sheet.Snapshot();
    QHelpEvent help(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    QCOMPARE(tip, QString::fromStdString(PreviewTooltip(sheet, *id)));
    // Hovering changed nothing and said nothing.
    QCOMPARE(Differs(h, before), QString());
    QCOMPARE(h.notifier.boxes.size(), size_t{0});

    const QStringList lines = tip.split(QLatin1Char('\n'));
    QVERIFY(lines.size() <= 2);
    // A spin bar's up step is on the second line, and other steps are read from the first. value()
    // gives an empty string for a missing line, so the checks below fail instead of reading out of
    // range.
    const QString line = lines.value(spin && hover.input == Input::SpinUp ? 1 : 0);
    // Must be worked out before the step is taken, because sheet refers to the window's live
    // sheet.
    const Preview p = PreviewChange(sheet, *id, value);
    if (p.refused) QVERIFY2(line.contains(QStringLiteral("変化なし")), qPrintable(line));
    if (!p.class_after.empty())
      QVERIFY2(line.contains(QString::fromStdString(p.class_after)), qPrintable(line));
    for (const FigureChange& c : p.changes) {
      // A figure with a numeric change is shown by its signed difference, and one without by its
      // new text.
      const std::string shown = c.label + " " + (c.delta ? SignedNumText(*c.delta) : c.after);
      QVERIFY2(
          line.contains(QString::fromStdString(shown)),
          qPrintable(QStringLiteral("'%1' not in '%2'").arg(QString::fromStdString(shown), line)));
    }

    // Now take the step: the listed figures move by as much, and no other.
    switch (hover.input) {
      case Input::SpinDown:
      case Input::SpinUp:
        ClickBarPart(static_cast<QScrollBar*>(w), hover.input == Input::SpinUp
                                                      ? QStyle::SC_ScrollBarAddLine
                                                      : QStyle::SC_ScrollBarSubLine);
        break;
      case Input::NextLevel:
        QTest::keyClick(w, Qt::Key_Right);
        break;
      case Input::Toggle:
        QTest::mouseClick(w, Qt::LeftButton);
        break;
    }
    if (p.refused) {
      QCOMPARE(Differs(h, before), QString());
      return;
    }
    QCOMPARE(ViewMismatch(h.window()), QString());
    // The window shows the new captions by now, so a second sheet restored from the snapshot
    // supplies the old ones.
    Sheet ref;  // the captions as they were
    ref.Restore(before);
    for (const ControlId& cid : AllControls()) {
      if (!IsCaption(cid.ctl) || cid.ctl == Ctl::Lbl_LV) continue;
      const QString cname = ControlObjectName(cid);
      const std::string& was = ref.Caption(cid);
      const std::string now = h.Text(cname).toStdString();
      // The class caption is a name, not a number. An empty class_after means the class stays, so
      // the old caption is expected.
      if (cid.ctl == Ctl::Lbl_Class) {
        QCOMPARE(QString::fromStdString(now),
                 QString::fromStdString(p.class_after.empty() ? was : p.class_after));
        continue;
      }
      const auto listed = std::find_if(p.changes.begin(), p.changes.end(),
                                       [&](const FigureChange& c) { return c.id == cid; });
      if (listed == p.changes.end()) {
        // Only a rewrite that moves no number goes unlisted ("+0" for "0").
        if (now != was) {
          const auto a = NumberIn(was), b = NumberIn(now);
          QVERIFY2(a && b && *a == *b, qPrintable(cname + QStringLiteral(" moved unlisted")));
        }
        continue;
      }
      QCOMPARE(QString::fromStdString(now), QString::fromStdString(listed->after));
      // Recomputes the difference from the two captions, so a correct new text with a wrong delta
      // still fails: 10 becoming 11 needs a delta of 1.
      if (listed->delta) {
        const auto a = NumberIn(was), b = NumberIn(now);
        QVERIFY(a && b);
        QCOMPARE(*b - *a, *listed->delta);
      }
    }
  }

  // Ctrl pressed (as for Ctrl+V) while the mouse holds a spin bar's arrow
  // and the level bar has the keyboard: a modifier is no key hold of the
  // level bar, so the whole hold stays one undo step.
  void ModifierDuringAHeldArrowKeepsOneStep() {
    Harness h;
    QVERIFY(h.Show());
    QScrollBar* level = h.Bar(QStringLiteral("HScr_LV"));
    // The case depends on the level bar having the keyboard while the mouse works another bar;
    // this is checked again after the release.
    QCOMPARE(QApplication::focusWidget(), level);
    LevelUp(h, 2);  // 10 points, VIT 10 to 20
    const SheetState start = h.window().sheet().Snapshot();
    QCOMPARE(h.Text(QStringLiteral("Lbl_Status(2)")), QStringLiteral("10"));

    QScrollBar* vit = h.Bar(QStringLiteral("HScr_Status(2)"));
    const QPoint at = BarPart(vit, QStyle::SC_ScrollBarAddLine).center();
    const auto vit_total = [&h] { return h.Text(QStringLiteral("Lbl_Status(2)")).toInt(); };
    QTest::mousePress(vit, Qt::LeftButton, Qt::NoModifier, at);
    // Waiting for 13 from 10 means the arrow has stepped at least three times, so the hold is well
    // under way before Ctrl arrives.
    QTRY_VERIFY_WITH_TIMEOUT(vit_total() >= 13, 10000);
    QTest::keyPress(level, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(level, Qt::Key_Control, Qt::NoModifier);
    // Points must still be left here, or Ctrl would have come after the last repeat and the test
    // would show nothing.
    QVERIFY(vit_total() < 20);
    // The arrow goes on repeating until the points run out.
    QTRY_COMPARE_WITH_TIMEOUT(vit_total(), 20, 10000);
    QTest::mouseRelease(vit, Qt::LeftButton, Qt::NoModifier, at);
    const SheetState held = h.window().sheet().Snapshot();
    QCOMPARE(QApplication::focusWidget(), level);

    // One undo must go from 20 straight back to 10; a hold split by Ctrl would stop at a total in
    // between.
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
    Redo(h);
    QCOMPARE(Differs(h, held), QString());
  }

  void CtrlCCopiesTheSummary() {
    Harness h;
    QVERIFY(h.Show());
    LevelUp(h);
    Spin(h, "HScr_Status(1)", true);
    ClickBox(h, "Chk_Life(1)");
    // The build before the last edit, which the closing undo must reach. Had copying added a step,
    // that undo would stop short of it.
    const SheetState earlier = h.window().sheet().Snapshot();
    Spin(h, "HScr_Enchant(2)", true);
    const SheetState before = h.window().sheet().Snapshot();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Known text put there first, so the comparison cannot pass on what the clipboard held before.
    clipboard->setText(QStringLiteral("stale"));
    Press(h, Qt::Key_C, Qt::ControlModifier);
    const QString text = clipboard->text();
    // The summary, then the build's code as its last line.
    QCOMPARE(text, QString::fromStdString(BuildSummary(before) + BuildCodeOf(before) + "\n"));
    // In the window's own words, as it shows them now.
    QVERIFY(text.contains(QStringLiteral("Class : ") + h.Text(QStringLiteral("Lbl_Class"))));
    QVERIFY(text.contains(QStringLiteral("DEX : ") + h.Text(QStringLiteral("Lbl_Status(1)")) +
                          QStringLiteral(" (+1)")));
    QVERIFY(text.contains(QStringLiteral("悪夢 : Life+20")));
    // Copying is no step of the build.
    QCOMPARE(Differs(h, before), QString());
    Undo(h);
    QCOMPARE(Differs(h, earlier), QString());
  }
};

}  // namespace

// Created without a parent, so no Qt parent will delete it.
QObject* MakePlannerTests() {
  return new PlannerTests;
}

}  // namespace orrinwick::testing

#include "planner_tests.moc"
