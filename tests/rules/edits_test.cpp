/*
 * Plays a user's edits on a Sheet and checks what becomes of its captions, state, view reports and
 * message boxes. An edit enters through UserSetValue; the sheet then carries it out or refuses it,
 * and spin bars come back to rest. The unspent points live in a caption, Lbl_Bonus, and are
 * checked against BudgetFormula, which computes them from the state. Snapshot shows that a refused
 * edit left no trace, and Restore reaches states that clicks cannot easily produce. Each test has
 * StartUp run before its first edit.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/numbers.h"
#include "rules/sheet.h"
#include "rules_test_util.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::SettingsFile;

// Expected figures further down come from these numbers: the first class starts with VIT 25 and
// LIFE 60 and gains 2.5 LIFE a level and 3 per added VIT point; the second starts with LIFE 40.
constexpr const char* kThreeClasses =
    "[Class]\nClass-00=剣士\nClass-01=巫女\nClass-02=狩人\n"
    "[剣士]\nStartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=10\nStartSTAM=80\nStartLIFE=60\n"
    "StartMANA=10\nUpSTAM=1\nUpLIFE=2.5\nUpMANA=1\nVIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n"
    "[巫女]\nStartSTR=10\nStartDEX=15\nStartVIT=15\nStartENE=30\nStartSTAM=70\nStartLIFE=40\n"
    "StartMANA=35\nUpSTAM=1\nUpLIFE=1.5\nUpMANA=2\nVIT2STAM=1\nVIT2LIFE=2\nENE2MANA=2\n"
    "[狩人]\nStartSTR=15\nStartDEX=25\nStartVIT=20\nStartENE=15\nStartSTAM=85\nStartLIFE=50\n"
    "StartMANA=15\nUpSTAM=1\nUpLIFE=2\nUpMANA=1.5\nVIT2STAM=1\nVIT2LIFE=2.5\nENE2MANA=1.5\n";

// Counts the view's change reports per control.
class RecordingView : public SheetView {
 public:
  void ControlChanged(ControlId id) override { ++reports[{static_cast<int>(id.ctl), id.index}]; }
  std::map<std::pair<int, int>, int> reports;
};

const ControlId kLV{Ctl::HScr_LV};
ControlId Status(int i) {
  return {Ctl::HScr_Status, i};
}
ControlId Enchant(int i) {
  return {Ctl::HScr_Enchant, i};
}
ControlId Bonus(int i) {
  return {Ctl::Chk_Bonus, i};
}
ControlId Life(int i) {
  return {Ctl::Chk_Life, i};
}
const ControlId kClass{Ctl::HScr_Class};
const ControlId kManaHeal{Ctl::HScr_ManaHeal};

class EditsTest : public ::testing::Test {
 protected:
  EditsTest() : settings_(kThreeClasses), sheet_(notify_) { sheet_.StartUp(); }

  std::string Cap(Ctl c, int i = 0) const { return sheet_.Caption({c, i}); }
  double Unspent() const { return NumVal(Cap(Ctl::Lbl_Bonus)); }
  // A spin bar is clicked by setting it to kSpinUp or kSpinDown; the sheet itself brings it back
  // to kSpinRest.
  void Click(ControlId bar, int16_t dir) { sheet_.UserSetValue(bar, dir); }
  void ExpectBudget() const {
    EXPECT_EQ(Unspent(), BudgetFormula(sheet_.State())) << "unspent " << Cap(Ctl::Lbl_Bonus);
  }

  // Members are built in this order and sheet_ is given notify_, so the notifier has to stand
  // before the sheet. The settings must be in place when the constructor body calls StartUp.
  SettingsFile settings_;
  RecordingNotifier notify_;
  Sheet sheet_;
};

TEST_F(EditsTest, StartUpShowsFirstClassAtLevelOne) {
  EXPECT_EQ(Cap(Ctl::Lbl_Class), "剣士");
  EXPECT_EQ(Cap(Ctl::Lbl_LV), "1");
  EXPECT_EQ(Cap(Ctl::Lbl_Bonus), "0");
  EXPECT_EQ(Cap(Ctl::Lbl_Status, 2), "25");
  EXPECT_EQ(Cap(Ctl::Lbl_LIFE), "60");
  EXPECT_EQ(Cap(Ctl::Lbl_Enchant, 1), "0");
  EXPECT_EQ(Cap(Ctl::Lbl_ManaHeal), "0");
  EXPECT_EQ(Cap(Ctl::Lbl_RealMana), "");
  EXPECT_TRUE(notify_.boxes.empty());
}

TEST_F(EditsTest, SpinStepSpendsAPointAndRestsTheBar) {
  RecordingView view;
  // Attached after StartUp, so the view counts only the edits made here.
  sheet_.SetView(&view);
  sheet_.UserSetValue(kLV, 2);
  ASSERT_EQ(Unspent(), 5);
  Click(Status(2), kSpinUp);
  EXPECT_EQ(Unspent(), 4);
  EXPECT_EQ(sheet_.State().AddStat[2], 1);
  EXPECT_EQ(Cap(Ctl::Lbl_Status, 2), "26");
  EXPECT_EQ(Cap(Ctl::Lbl_STAMINA), "82");  // 1 + 1 level
  EXPECT_EQ(Cap(Ctl::Lbl_LIFE), "65");     // floor(3 + 2.5) + 60
  EXPECT_EQ(sheet_.Value(Status(2)), kSpinRest);
  // The bar went to 2 and back: two value reports, and its handler did not
  // spend a second point when it re-entered at rest.
  EXPECT_EQ((view.reports[{static_cast<int>(Ctl::HScr_Status), 2}]), 2);
  Click(Status(2), kSpinDown);
  EXPECT_EQ(Unspent(), 5);
  EXPECT_EQ(sheet_.State().AddStat[2], 0);
  ExpectBudget();
}

// Both refusals are silent and complete. The snapshot holds the bars as well, so it also shows
// them back at rest.
TEST_F(EditsTest, RefusedAttributeStepsChangeNothing) {
  const SheetState before = sheet_.Snapshot();
  Click(Status(0), kSpinUp);    // unspent is exactly 0
  Click(Status(1), kSpinDown);  // nothing added
  EXPECT_EQ(sheet_.Snapshot(), before);
  EXPECT_TRUE(notify_.boxes.empty());
}

struct BudgetCase {
  const char* name;
  int boxes;
  int16_t level;
  double unspent;
};

// Rows print as their name in test listings.
void PrintTo(const BudgetCase& c, std::ostream* os) {
  *os << c.name;
}

class LevelBudgetTest : public EditsTest, public ::testing::WithParamInterface<BudgetCase> {};

// The budget is 5 points for each level above the first and 5 for each box: 98 x 5 + 3 x 5 = 505.
// The level jumps in a single set, so all the levels between have to be paid at once.
TEST_P(LevelBudgetTest, OneDragToLevelNinetyNine) {
  for (int q = 0; q < GetParam().boxes; ++q) sheet_.UserSetValue(Bonus(q), 1);
  sheet_.UserSetValue(kLV, GetParam().level);
  EXPECT_EQ(Unspent(), GetParam().unspent);
  EXPECT_EQ(Cap(Ctl::Lbl_LV), IntText(GetParam().level));
  ExpectBudget();
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelBudgetTest,
                         ::testing::Values(BudgetCase{"no_boxes", 0, 99, 490},
                                           BudgetCase{"three_boxes", 3, 99, 505},
                                           BudgetCase{"one_box_level_2", 1, 2, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditsTest, LoweringTheLevelKeepsPointsAndGoesNegative) {
  sheet_.UserSetValue(kLV, 10);
  // Level 10 gives 9 x 5 = 45 points, spent here as 12, 11, 11 and 11.
  for (int k = 0; k < 45; ++k) Click(Status(k % 4), kSpinUp);
  ASSERT_EQ(Unspent(), 0);
  sheet_.UserSetValue(kLV, 1);
  // Added points are not taken back when the levels that paid for them go: 45 spent with 0 granted
  // leaves -45.
  EXPECT_EQ(Unspent(), -45);
  const auto added = sheet_.State().AddStat;
  Click(Status(3), kSpinUp);  // refused while the count is negative
  EXPECT_EQ(sheet_.State().AddStat, added);
  Click(Status(3), kSpinDown);  // taking back still works
  EXPECT_EQ(Unspent(), -44);
  ExpectBudget();
}

// A box is worth 5 points. Clearing it once they are spent removes the 5 but leaves the added
// points in place.
TEST_F(EditsTest, ClearingABoxAtZeroGoesNegative) {
  sheet_.UserSetValue(Bonus(1), 1);
  for (int k = 0; k < 5; ++k) Click(Status(0), kSpinUp);
  ASSERT_EQ(Unspent(), 0);
  sheet_.UserSetValue(Bonus(1), 0);
  EXPECT_EQ(Unspent(), -5);
  ExpectBudget();
}

TEST_F(EditsTest, LifeRewardRecalculates) {
  // A Chk_Life box is worth 20 LIFE and no points.
  sheet_.UserSetValue(Life(2), 1);
  EXPECT_EQ(Cap(Ctl::Lbl_LIFE), "80");
  sheet_.UserSetValue(Life(0), 1);
  EXPECT_EQ(Cap(Ctl::Lbl_LIFE), "100");
  EXPECT_EQ(Unspent(), 0);
}

// Level, added points and figures start over for the new class, while boxes and bonus captions
// survive. The budget is therefore 0 from levels plus 5 from the kept box.
TEST_F(EditsTest, ClassStepResetsButKeepsBoxesAndBonusTexts) {
  sheet_.UserSetValue(Bonus(0), 1);
  sheet_.UserSetValue(Life(1), 1);
  sheet_.UserSetValue(kLV, 20);
  Click(Status(2), kSpinUp);
  Click(Enchant(0), kSpinUp);
  Click(kManaHeal, kSpinUp);
  Click(kClass, kSpinUp);
  EXPECT_EQ(Cap(Ctl::Lbl_Class), "巫女");
  EXPECT_EQ(sheet_.State().ClassIndex, 1);
  EXPECT_EQ(sheet_.Value(kLV), 1);
  EXPECT_EQ(Cap(Ctl::Lbl_LV), "1");
  EXPECT_EQ(sheet_.State().AddStat, (std::array<int16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Unspent(), 5);
  EXPECT_EQ(sheet_.Value(Bonus(0)), 1);
  EXPECT_EQ(sheet_.Value(Life(1)), 1);
  EXPECT_EQ(Cap(Ctl::Lbl_Enchant, 0), "+1");
  EXPECT_EQ(Cap(Ctl::Lbl_ManaHeal), "+1");
  EXPECT_EQ(Cap(Ctl::Lbl_LIFE), "60");  // 40 + 20 from the reward
  // The kept +1 of Enchant(0) still counts: 60 + 1.
  EXPECT_EQ(Cap(Ctl::Lbl_RealLife), "(61)");
  EXPECT_EQ(sheet_.Value(kClass), kSpinRest);
}

TEST_F(EditsTest, NoWrapAroundAtEitherEnd) {
  const SheetState first = sheet_.Snapshot();
  Click(kClass, kSpinDown);
  EXPECT_EQ(sheet_.Snapshot(), first);
  Click(kClass, kSpinUp);
  Click(kClass, kSpinUp);
  ASSERT_EQ(sheet_.State().ClassIndex, 2);
  const SheetState last = sheet_.Snapshot();
  Click(kClass, kSpinUp);
  EXPECT_EQ(sheet_.Snapshot(), last);
}

// start and after are captions because the bonus is kept as caption text; the bar carries only the
// direction of the click.
struct StepCase {
  const char* name;
  ControlId bar;
  const char* start;  // caption before the step
  int16_t direction;
  const char* after;
};

// Rows print as their name in test listings.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class BonusStepTest : public EditsTest, public ::testing::WithParamInterface<StepCase> {};

// Every step, refused or not, rewrites the caption and recalculates.
TEST_P(BonusStepTest, StepsWithinTheBounds) {
  const StepCase& c = GetParam();
  // ManaHeal has a single label, the Enchant bars one each under their own index.
  const ControlId label = c.bar.ctl == Ctl::HScr_ManaHeal
                              ? ControlId{Ctl::Lbl_ManaHeal}
                              : ControlId{Ctl::Lbl_Enchant, c.bar.index};
  // Set directly, since whole steps within the bounds could not reach +1500 or +2.5.
  sheet_.SetCaption(label, c.start);
  sheet_.SetCaption({Ctl::Lbl_Heal}, "stale");
  Click(c.bar, c.direction);
  EXPECT_EQ(sheet_.Caption(label), c.after);
  EXPECT_NE(Cap(Ctl::Lbl_Heal), "stale");
  EXPECT_EQ(sheet_.Value(c.bar), kSpinRest);
}

// The Enchant bars work on whole numbers: +2.5 counts as 2 and steps to +3 or +1. ManaHeal keeps
// its fraction. A bound is tested before the step, not after it, so +998.5 may become +999.5 and
// +0.5 may become -0.5, while -0.5 may not go lower. A value already beyond the bound can only
// step back, as +1500 does to +1499. 2.3 - 1 is 1.2999999999999998 as a double; at fifteen digits
// the caption shows 1.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, BonusStepTest,
    ::testing::Values(
        StepCase{"life_zero_up", Enchant(0), "0", kSpinUp, "+1"},
        StepCase{"life_one_down", Enchant(0), "+1", kSpinDown, "0"},
        StepCase{"life_zero_down", Enchant(0), "0", kSpinDown, "-1"},
        StepCase{"life_top_stays", Enchant(0), "+999", kSpinUp, "+999"},
        StepCase{"life_bottom_stays", Enchant(0), "-999", kSpinDown, "-999"},
        StepCase{"loaded_beyond_bound_steps_back", Enchant(1), "+1500", kSpinDown, "+1499"},
        StepCase{"loaded_beyond_bound_stays", Enchant(1), "+1500", kSpinUp, "+1500"},
        StepCase{"loaded_fraction_up", Enchant(2), "+2.5", kSpinUp, "+3"},
        StepCase{"loaded_fraction_down", Enchant(2), "+2.5", kSpinDown, "+1"},
        StepCase{"loaded_empty_up", Enchant(2), "", kSpinUp, "+1"},
        StepCase{"regen_zero_down_stays", kManaHeal, "0", kSpinDown, "0"},
        StepCase{"regen_top_stays", kManaHeal, "+999", kSpinUp, "+999"},
        StepCase{"regen_fraction_up", kManaHeal, "+2.5", kSpinUp, "+3.5"},
        StepCase{"regen_fraction_down", kManaHeal, "+2.5", kSpinDown, "+1.5"},
        StepCase{"regen_half_down_crosses_zero", kManaHeal, "+0.5", kSpinDown, "-0.5"},
        StepCase{"regen_negative_down_stays", kManaHeal, "-0.5", kSpinDown, "-0.5"},
        StepCase{"regen_negative_up", kManaHeal, "-0.5", kSpinUp, "+0.5"},
        StepCase{"regen_near_top_passes", kManaHeal, "+998.5", kSpinUp, "+999.5"},
        StepCase{"regen_keeps_fifteen_digits", kManaHeal, "+2.3", kSpinDown, "+1.3"}),
    [](const auto& info) { return std::string(info.param.name); });

// 99999 does not fit int16_t. The step is dropped in either direction, without the message that an
// overflowing recalculation brings.
TEST_F(EditsTest, CaptionBeyondSixteenBitsIsLeftAlone) {
  sheet_.SetCaption({Ctl::Lbl_Enchant, 0}, "+99999");
  const SheetState before = sheet_.Snapshot();
  Click(Enchant(0), kSpinUp);
  Click(Enchant(0), kSpinDown);
  EXPECT_EQ(sheet_.Snapshot(), before);
  EXPECT_TRUE(notify_.boxes.empty());
}

TEST_F(EditsTest, AttributeUpStepAt32767IsRefused) {
  sheet_.UserSetValue(kLV, 2);
  SheetState s = sheet_.Snapshot();
  s.AddStat[0] = 32767;
  // With the class's own 20 the sum would already pass 32767; at 0 the attribute sits exactly on
  // the limit.
  s.Params.BaseStat[0] = 0;
  // Points are left to spend, so the refusal comes from the limit and not from the budget.
  s.Lbl_Bonus = "5";
  sheet_.Restore(s);
  Click(Status(0), kSpinUp);
  // Lbl_Status still shows the figure from before the Restore, so an equal snapshot also means
  // that the refused click recalculated nothing.
  EXPECT_EQ(sheet_.Snapshot(), s);
  EXPECT_TRUE(notify_.boxes.empty());
}

TEST_F(EditsTest, RestoreReportsEachChangedControlOnce) {
  const SheetState start = sheet_.Snapshot();
  sheet_.UserSetValue(kLV, 30);
  sheet_.UserSetValue(Life(0), 1);
  // Attached only after the edits, so the counts are those of Restore alone.
  RecordingView view;
  sheet_.SetView(&view);
  sheet_.Restore(start);
  EXPECT_EQ(sheet_.Snapshot(), start);
  for (const auto& [key, count] : view.reports) EXPECT_EQ(count, 1);
  EXPECT_EQ((view.reports.count({static_cast<int>(Ctl::HScr_LV), 0})), 1u);
  EXPECT_EQ((view.reports.count({static_cast<int>(Ctl::Lbl_Class), 0})), 0u);
}

// Restore reports exactly the controls whose caption or value differs, each
// once; the fields behind them (class index, added points) are no control.
struct RestoreCase {
  const char* name;
  // Alters a copy of the starting state; a plain function pointer is enough, as the lambdas
  // capture nothing.
  void (*change)(SheetState&);
  std::vector<ControlId> reported;
  bool all = false;  // every control, in place of `reported`
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.name;
}

const RestoreCase kRestoreCases[] = {
    {"nothing", [](SheetState&) {}, {}},
    {"fields_only",
     [](SheetState& s) {
       s.ClassIndex = 2;
       s.AddStat[1] = 4;
     },
     {}},
    {"one_box", [](SheetState& s) { s.Chk_Life[2] = 1; }, {Life(2)}},
    {"one_bar_of_an_array", [](SheetState& s) { s.HScr_Enchant[1] = kSpinUp; }, {Enchant(1)}},
    {"one_caption_of_an_array",
     [](SheetState& s) { s.Lbl_Status[3] = "99"; },
     {{Ctl::Lbl_Status, 3}}},
    {"level_bar_and_its_caption",
     [](SheetState& s) {
       s.HScr_LV = 7;
       s.Lbl_LV = "7";
     },
     {kLV, {Ctl::Lbl_LV}}},
    {"every_control",
     [](SheetState& s) {
       // Appending changes a caption whatever it held, and the values set below differ from the
       // start, where bars rest, the level is 1 and boxes are clear. One that happened to match
       // would go unreported and fail the case.
       for (std::string* text :
            {&s.Lbl_Class, &s.Lbl_LV, &s.Lbl_Bonus, &s.Lbl_STAMINA, &s.Lbl_LIFE, &s.Lbl_RealLife,
             &s.Lbl_MANA, &s.Lbl_RealMana, &s.Lbl_ManaHeal, &s.Lbl_Heal})
         *text += "x";
       for (std::string& text : s.Lbl_Status) text += "x";
       for (std::string& text : s.Lbl_Enchant) text += "x";
       s.HScr_Class = kSpinUp;
       s.HScr_LV = 50;
       s.HScr_Status = {kSpinDown, kSpinUp, kSpinDown, kSpinUp};
       s.HScr_Enchant = {kSpinUp, kSpinDown, kSpinUp};
       s.HScr_ManaHeal = kSpinDown;
       s.Chk_Bonus = {1, 1, 1};
       s.Chk_Life = {1, 1, 1};
     },
     {},
     true},
};

class RestoreReports : public EditsTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreReports, ExactlyTheChangedControls) {
  const SheetState start = sheet_.Snapshot();
  SheetState target = start;
  GetParam().change(target);
  const std::vector<ControlId>& ids = GetParam().all ? AllControls() : GetParam().reported;
  // The maps are compared whole, so a missing control, an extra one and a second report each fail.
  std::map<std::pair<int, int>, int> want;
  for (const ControlId& id : ids) want[{static_cast<int>(id.ctl), id.index}] = 1;

  RecordingView view;
  sheet_.SetView(&view);
  sheet_.Restore(target);
  EXPECT_EQ(sheet_.Snapshot(), target);
  EXPECT_EQ(view.reports, want);
  // And back again: the same controls.
  view.reports.clear();
  sheet_.Restore(start);
  EXPECT_EQ(view.reports, want);
  EXPECT_TRUE(notify_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreReports, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditsTest, CopyIsIndependentAndSilent) {
  auto copy = sheet_.Copy();
  copy->UserSetValue(kLV, 50);
  EXPECT_EQ(sheet_.Value(kLV), 1);
  // 49 levels above the first, at 5 points each; the sheet it was copied from stays at level 1.
  EXPECT_EQ(copy->Caption({Ctl::Lbl_Bonus}), "245");
}

// A user's own settings file can make ordinary clicks overflow: 3.5 mana per
// ENE point at level 99 with +999 and +999 %.
constexpr const char* kOverflowingClass =
    "[Class]\nClass-00=魔\nClass-01=凡\n"
    "[魔]\nStartSTR=10\nStartDEX=10\nStartVIT=10\nStartENE=10\nStartSTAM=50\nStartLIFE=50\n"
    "StartMANA=100\nUpSTAM=1\nUpLIFE=1\nUpMANA=2\nVIT2STAM=1\nVIT2LIFE=1\nENE2MANA=3.5\n"
    "[凡]\nStartMANA=32767\n";

TEST(EditOverflow, RefusedAsAWholeWithOneMessage) {
  SettingsFile settings(kOverflowingClass);
  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  sheet.UserSetValue(kLV, 99);
  // 490 points are all that level 99 gives. They bring 490 x 3.5 = 1715 mana, which with 100 to
  // start and 98 x 2 from the levels makes 2011.
  for (int k = 0; k < 490; ++k) sheet.UserSetValue(Status(3), kSpinUp);
  SheetState s = sheet.Snapshot();
  // +999 makes 3010 mana, and +988 % gives 3010 x 10.88 = 32748.8, just below 32767. One more
  // percent would give 32778.9.
  s.Lbl_Enchant = {"0", "+999", "+988"};
  sheet.Restore(s);
  // Restore puts captions back as given and does not recalculate, so the figures are brought up to
  // date before the snapshot is taken.
  ASSERT_TRUE(sheet.Calc_Status());
  const SheetState before = sheet.Snapshot();
  ASSERT_TRUE(notify.boxes.empty());

  sheet.UserSetValue(Enchant(2), kSpinUp);  // 3010 mana x 10.89 leaves 16 bits
  EXPECT_EQ(sheet.Snapshot(), before);
  EXPECT_EQ(sheet.Value(Enchant(2)), kSpinRest);
  ASSERT_EQ(notify.boxes.size(), 1u);
  EXPECT_EQ(notify.boxes[0].text, kEditOverflowMessage);

  // A class whose figures overflow is refused too: the sheet stays on class 0.
  sheet.UserSetValue(kClass, kSpinUp);
  // The second class has 32767 mana from the start, and the kept +999 takes it over the limit. The
  // undo also covers the reset that a class step makes: level 99 and the 490 added points are
  // back.
  EXPECT_EQ(sheet.Snapshot(), before);
  EXPECT_EQ(notify.boxes.size(), 2u);

  // Stepping the other way is still possible.
  sheet.UserSetValue(Enchant(2), kSpinDown);
  // 3010 x 10.87 is 32718.7, which fits again.
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Enchant, 2}), "+987");
}

// With no settings the sheet still runs on one nameless class whose figures are zero, and a class
// step in either direction has nowhere to go.
TEST(StartUpWithoutSettings, EmptyClassAndZeroFigures) {
  SettingsFile settings = SettingsFile::Missing();
  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Class}), "");
  for (Ctl c : {Ctl::Lbl_STAMINA, Ctl::Lbl_LIFE, Ctl::Lbl_MANA}) EXPECT_EQ(sheet.Caption({c}), "0");
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Status, 3}), "0");
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Heal}), "0.0/s");
  const SheetState before = sheet.Snapshot();
  sheet.UserSetValue(kClass, kSpinUp);
  sheet.UserSetValue(kClass, kSpinDown);
  EXPECT_EQ(sheet.Snapshot(), before);
  EXPECT_TRUE(notify.boxes.empty());
}

// Random event sequences from the start-up state never break the budget and
// never crash. The seed is printed so a failure can be replayed.
TEST(EditProperty, BudgetHoldsOverRandomSequences) {
  SettingsFile settings(kThreeClasses);
  const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed() + 20261220u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int run = 0; run < 40; ++run) {
    // Each run starts from a fresh sheet while rng carries on, so the 40 runs follow different
    // sequences.
    Sheet sheet;
    sheet.StartUp();
    for (int step = 0; step < 300; ++step) {
      // Both ends are included, which makes seven kinds; two of them step attributes, so points
      // are spent more often.
      const int kind = std::uniform_int_distribution<int>(0, 6)(rng);
      const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
      const int16_t dir = pick(2) ? kSpinUp : kSpinDown;
      switch (kind) {
        case 0:
          sheet.UserSetValue(kClass, dir);
          break;
        case 1:
          sheet.UserSetValue(kLV, static_cast<int16_t>(1 + pick(99)));
          break;
        case 2:
        case 3:
          sheet.UserSetValue(Status(pick(4)), dir);
          break;
        case 4:
          sheet.UserSetValue(Bonus(pick(3)), static_cast<int16_t>(pick(2)));
          break;
        case 5:
          sheet.UserSetValue(Life(pick(3)), static_cast<int16_t>(pick(2)));
          break;
        default:
          // One draw in four goes to ManaHeal, the others to one of the three Enchant bars.
          sheet.UserSetValue(pick(4) == 3 ? kManaHeal : Enchant(pick(3)), dir);
          break;
      }
      const SheetState& s = sheet.State();
      // Checked after each step, so a failure names the first edit that broke the budget. The
      // count may be negative here, since a level drop or a cleared box does not take added points
      // back.
      ASSERT_EQ(NumVal(s.Lbl_Bonus), BudgetFormula(s)) << "run " << run << " step " << step;
      ASSERT_EQ(s.Lbl_LV, IntText(s.HScr_LV));
      // Even while the budget is negative, no attribute may be stepped below what the class gives.
      for (int16_t a : s.AddStat) ASSERT_GE(a, 0);
      for (int16_t v : s.HScr_Status) ASSERT_EQ(v, kSpinRest);
    }
  }
}

}  // namespace
}  // namespace orrinwick
