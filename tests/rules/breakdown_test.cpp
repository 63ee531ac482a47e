// Breakdowns of the figures: each ends in the figure's caption, and each
// source and step holds the value the rules give it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "rules/breakdown.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "rules_test_util.h"

namespace orrinwick {
namespace {

using testing::SettingsFile;
using testing::With;

// The worked example with its 35 unspent points on the budget caption.
SheetState WorkedExample() {
  return With(testing::WorkedExample(), [](SheetState& s) { s.Lbl_Bonus = "35"; });
}

// A bare class with nothing but a starting life and mana, at level 1.
SheetState Bare(int16_t life, int16_t mana) {
  SheetState s;
  s.Params.BaseStat = {0, 0, 0, 0, 0, life, mana};
  s.Lbl_LV = "1";
  s.Lbl_Bonus = "0";
  s.Lbl_Enchant = {"0", "0", "0"};
  s.Lbl_ManaHeal = "0";
  return s;
}

// The window's start-up with no settings file at all.
SheetState StartedWithoutSettings() {
  const SettingsFile none = SettingsFile::Missing();
  Sheet sheet;
  sheet.StartUp();
  return sheet.Snapshot();
}

std::string Word(ControlId id) {
  return FigureLabel(id);
}
std::string Added(int stat) {
  return Word({Ctl::Lbl_Status, stat}) + " 振り分け";
}

// A line a figure's breakdown must hold: its words and its value.
struct Expect {
  ControlId figure;
  std::string words;
  std::string value;
};

struct BreakdownCase {
  const char* name;
  std::function<SheetState()> state;
  // For each figure named, these lines in this order (others may lie
  // between them).
  std::vector<Expect> lines;
  bool all_zero = false;  // every value of every breakdown is 0 or empty
};

// Rows print as their name in test listings.
void PrintTo(const BreakdownCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ControlId> Explained() {
  std::vector<ControlId> ids;
  for (const Figure& f : Figures())
    if (HasBreakdown(f.id)) ids.push_back(f.id);
  return ids;
}

std::string Listing(const Breakdown& b) {
  std::string s;
  for (const BreakdownLine& l : b.lines)
    s += "  " + l.words + " | " + l.step + " | " + l.value + "\n";
  return s;
}

class BreakdownTest : public ::testing::TestWithParam<BreakdownCase> {};

TEST_P(BreakdownTest, EndsInTheCaptionAndListsTheRulesValues) {
  Sheet sheet;
  sheet.Restore(GetParam().state());
  ASSERT_TRUE(sheet.Calc_Status());
  const SheetState& s = sheet.State();
  ASSERT_EQ(Explained().size(), 11u);
  for (const ControlId& id : Explained()) {
    // Every digit, so that a value just below a whole number shows as such.
    const std::optional<Breakdown> b = ExplainFigure(s, id, BreakdownDigits::Exact);
    ASSERT_TRUE(b.has_value()) << Word(id);
    const std::string context = Word(id) + "\n" + Listing(*b);
    EXPECT_FALSE(b->overflow) << context;
    EXPECT_EQ(b->shown, sheet.Caption(id)) << context;
    ASSERT_FALSE(b->lines.empty());
    EXPECT_EQ(b->lines.back().words, Word(id)) << context;
    EXPECT_EQ(b->lines.back().value, sheet.Caption(id)) << context;

    size_t at = 0;
    for (const Expect& e : GetParam().lines) {
      if (!(e.figure == id)) continue;
      while (at < b->lines.size() &&
             !(b->lines[at].words == e.words && b->lines[at].value == e.value))
        ++at;
      EXPECT_LT(at, b->lines.size())
          << "no line '" << e.words << "' = " << e.value << " in its place in\n"
          << context;
    }
    if (GetParam().all_zero) {
      for (const BreakdownLine& l : b->lines)
        EXPECT_TRUE(l.value.empty() || NumberIn(l.value) == 0.0) << context;
    }
  }
}

const ControlId kBonus{Ctl::Lbl_Bonus};
const ControlId kVit{Ctl::Lbl_Status, 2};
const ControlId kStamina{Ctl::Lbl_STAMINA};
const ControlId kLife{Ctl::Lbl_LIFE};
const ControlId kRealLife{Ctl::Lbl_RealLife};
const ControlId kMana{Ctl::Lbl_MANA};
const ControlId kRealMana{Ctl::Lbl_RealMana};
const ControlId kHeal{Ctl::Lbl_Heal};

INSTANTIATE_TEST_SUITE_P(
    Builds, BreakdownTest,
    ::testing::Values(
        BreakdownCase{"worked_example",
                      WorkedExample,
                      {{kBonus, "Level", "45"},
                       {kBonus, Added(2), "38"},
                       {kBonus, Added(3), "35"},
                       {kVit, "初期値", "10"},
                       {kVit, "振り分け", "17"},
                       {kStamina, Added(2), "7"},
                       {kStamina, "Level", "9"},
                       {kStamina, "小数点以下切り捨て", "16"},
                       {kStamina, "初期値", "96"},
                       {kLife, Added(2), "21"},
                       {kLife, "Level", "22.5"},
                       {kLife, "合計", "43.5"},
                       {kLife, "小数点以下切り捨て", "43"},
                       {kLife, "初期値", "93"},
                       {kLife, Word({Ctl::Chk_Life, 0}), "113"},
                       {kRealLife, "LIFE", "113"},
                       {kRealLife, Word({Ctl::Lbl_Enchant, 0}), "10"},
                       {kRealLife, "合計", "123"},
                       // 3 x 1.5 + 9 x 1.5 = 18: the fraction is dropped once.
                       {kMana, Added(3), "4.5"},
                       {kMana, "Level", "13.5"},
                       {kMana, "合計", "18"},
                       {kMana, "小数点以下切り捨て", "18"},
                       {kMana, "初期値", "38"},
                       {kRealMana, "MANA", "38"},
                       {kRealMana, Word({Ctl::Lbl_Enchant, 1}), "5"},
                       {kRealMana, "合計", "43"},
                       {kRealMana, Word({Ctl::Lbl_Enchant, 2}), "8.6"},
                       {kRealMana, "合計", "51.6"},
                       {kRealMana, "四捨五入", "52"},
                       {kHeal, Word(kRealMana), "52"},
                       {kHeal, "四捨五入", "6"},
                       {kHeal, "毎秒の回復量", "0.6"}}},
        // -0.4 + 1.4 is 0.9999999999999999 in doubles: life grows by 0.
        BreakdownCase{"floor_takes_the_sum_one_lower",
                      [] {
                        return With(Bare(50, 0), [](SheetState& s) {
                          s.Params.VIT2LIFE10 = 2;
                          s.Params.UpLIFE10 = 14;
                          s.AddStat[2] = -2;
                          s.HScr_LV = 2;
                          s.Lbl_LV = "2";
                          s.Lbl_Bonus = "7";
                        });
                      },
                      {{kLife, Added(2), "-0.4"},
                       {kLife, "Level", "1.4"},
                       {kLife, "合計", "0.9999999999999999"},
                       {kLife, "小数点以下切り捨て", "0"},
                       {kLife, "初期値", "50"},
                       {kBonus, "Level", "5"},
                       {kBonus, Added(2), "7"}}},
        BreakdownCase{"negative_growth_floors_toward_minus_infinity",
                      [] {
                        return With(Bare(50, 0), [](SheetState& s) {
                          s.Params.UpLIFE10 = -5;
                          s.HScr_LV = 2;
                          s.Lbl_LV = "2";
                          s.Lbl_Bonus = "5";
                        });
                      },
                      {{kLife, "Level", "-0.5"},
                       {kLife, "小数点以下切り捨て", "-1"},
                       {kLife, "初期値", "49"}}},
        // +2.5 counts as 2 for life; 38 + 2.5 = 40.5 rounds to 40.
        BreakdownCase{"ties_round_to_even",
                      [] {
                        return With(WorkedExample(), [](SheetState& s) {
                          s.Lbl_Enchant = {"+2.5", "+2.5", "0"};
                        });
                      },
                      {{kRealLife, Word({Ctl::Lbl_Enchant, 0}), "2.5"},
                       {kRealLife, "四捨五入 (ちょうど .5 は偶数へ)", "2"},
                       {kRealLife, "合計", "115"},
                       {kRealMana, "合計", "40.5"},
                       {kRealMana, "四捨五入 (ちょうど .5 は偶数へ)", "40"},
                       {kRealMana, Word({Ctl::Lbl_Enchant, 2}), "0"}}},
        // M2 = 18 gives exactly 1.5 tenths, M2 = 66 a hair below 5.5.
        BreakdownCase{"regeneration_tie_rounds_to_even",
                      [] { return Bare(0, 18); },
                      {{kHeal, Word(kRealMana), "18"},
                       {kHeal, "0.1/s 単位", "1.5"},
                       {kHeal, "四捨五入 (ちょうど .5 は偶数へ)", "2"},
                       {kHeal, "毎秒の回復量", "0.2"}}},
        BreakdownCase{"regeneration_just_below_a_tie",
                      [] { return Bare(0, 66); },
                      {{kHeal, "0.1/s 単位", "5.499999999999999"},
                       {kHeal, "四捨五入", "5"},
                       {kHeal, "毎秒の回復量", "0.5"}}},
        BreakdownCase{"negative_equipment",
                      [] {
                        return With(WorkedExample(), [](SheetState& s) {
                          s.Lbl_Enchant = {"-200", "+5", "-150"};
                          s.Lbl_ManaHeal = "0";
                        });
                      },
                      {{kRealLife, Word({Ctl::Lbl_Enchant, 0}), "-200"},
                       {kRealLife, "合計", "-87"},
                       {kRealMana, "合計", "43"},
                       {kRealMana, Word({Ctl::Lbl_Enchant, 2}), "-64.5"},
                       {kRealMana, "合計", "-21.5"},
                       {kRealMana, "四捨五入 (ちょうど .5 は偶数へ)", "-22"},
                       {kHeal, Word(kRealMana), "-22"},
                       {kHeal, "四捨五入", "-2"},
                       {kHeal, "毎秒の回復量", "-0.2"}}},
        // Equipment that changes nothing: the bracketed figures stay empty.
        BreakdownCase{
            "equipment_that_shows_nothing",
            [] { return With(Bare(50, 10), [](SheetState& s) { s.Lbl_Enchant[2] = "+4"; }); },
            {{kRealLife, Word({Ctl::Lbl_Enchant, 0}), "0"},
             {kRealLife, Word(kRealLife), ""},
             {kRealMana, "合計", "10.4"},
             {kRealMana, "四捨五入", "10"},
             {kRealMana, Word(kRealMana), ""}}},
        BreakdownCase{"no_settings_file", StartedWithoutSettings, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The unspent count line by line: each attribute's line takes its points from
// the count the line before it left, and hands on what remains.
struct BudgetCase {
  const char* name;
  const char* level;
  std::array<int16_t, 3> boxes;  // Bonus+5 taken: Normal, NightMare, Hell
  std::array<int16_t, 4> added;  // STR, DEX, VIT, ENE
  std::vector<BreakdownLine> lines;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
  *os << c.name;
}

class BudgetBreakdownTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetBreakdownTest, CarriesTheCountFromLineToLine) {
  SheetState s;
  s.Lbl_LV = GetParam().level;
  s.Chk_Bonus = GetParam().boxes;
  s.AddStat = GetParam().added;
  const std::optional<Breakdown> b = ExplainFigure(s, kBonus);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->lines, GetParam().lines) << Listing(*b);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, BudgetBreakdownTest,
    ::testing::Values(BudgetCase{"rising_points",
                                 "20",
                                 {0, 0, 0},
                                 {1, 2, 3, 4},
                                 {{"Level", "5 × (20 - 1)", "95"},
                                  {"STR 振り分け", "95 - 1", "94"},
                                  {"DEX 振り分け", "94 - 2", "92"},
                                  {"VIT 振り分け", "92 - 3", "89"},
                                  {"ENE 振り分け", "89 - 4", "85"},
                                  {"Bonus", "", "85"}}},
                      BudgetCase{"falling_points_after_two_boxes",
                                 "30",
                                 {1, 0, 1},
                                 {40, 30, 20, 10},
                                 {{"Level", "5 × (30 - 1)", "145"},
                                  {"普通 Bonus+5", "145 + 5", "150"},
                                  {"地獄 Bonus+5", "150 + 5", "155"},
                                  {"STR 振り分け", "155 - 40", "115"},
                                  {"DEX 振り分け", "115 - 30", "85"},
                                  {"VIT 振り分け", "85 - 20", "65"},
                                  {"ENE 振り分け", "65 - 10", "55"},
                                  {"Bonus", "", "55"}}},
                      // An attribute without points has no line; the count goes past it.
                      BudgetCase{"one_attribute_without_points",
                                 "5",
                                 {0, 1, 0},
                                 {7, 0, 2, 9},
                                 {{"Level", "5 × (5 - 1)", "20"},
                                  {"悪夢 Bonus+5", "20 + 5", "25"},
                                  {"STR 振り分け", "25 - 7", "18"},
                                  {"VIT 振り分け", "18 - 2", "16"},
                                  {"ENE 振り分け", "16 - 9", "7"},
                                  {"Bonus", "", "7"}}},
                      // A loaded file may spend more than there is: the count goes below 0.
                      BudgetCase{"overspent",
                                 "2",
                                 {0, 0, 0},
                                 {3, 1, 4, 2},
                                 {{"Level", "5 × (2 - 1)", "5"},
                                  {"STR 振り分け", "5 - 3", "2"},
                                  {"DEX 振り分け", "2 - 1", "1"},
                                  {"VIT 振り分け", "1 - 4", "-3"},
                                  {"ENE 振り分け", "-3 - 2", "-5"},
                                  {"Bonus", "", "-5"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole breakdown of the worked example's life, as the tooltip lists it:
// the class's tenths as decimals, the floor named.
TEST(Breakdown, WorkedExampleLifeLineByLine) {
  Sheet sheet;
  sheet.Restore(WorkedExample());
  ASSERT_TRUE(sheet.Calc_Status());
  const std::optional<Breakdown> b = ExplainFigure(sheet.State(), kLife);
  ASSERT_TRUE(b.has_value());
  const std::vector<BreakdownLine> want = {
      {Added(2), "7 × 3", "21"},     {"Level", "(10 - 1) × 2.5", "22.5"},
      {"合計", "21 + 22.5", "43.5"}, {"小数点以下切り捨て", "43.5", "43"},
      {"初期値", "43 + 50", "93"},   {Word({Ctl::Chk_Life, 0}), "93 + 20", "113"},
      {"LIFE", "", "113"},
  };
  EXPECT_EQ(b->lines, want) << Listing(*b);
}

// As a player reads it: six significant digits at most, "≈" where cut, and
// a value just below a whole number stays below it, so that its floor reads
// right; a class rate the settings file gives with more digits than the
// rules keep shows both.
TEST(Breakdown, ReadableDigitsAndRoundedRates) {
  SheetState s = WorkedExample();
  // VIT2LIFE read as 2.75 and held as 28 tenths, as LoadClassParams reads it.
  s.Params.VIT2LIFE10 = 28;
  s.Params.Rates[4] = 2.75;
  Sheet sheet;
  sheet.Restore(s);
  ASSERT_TRUE(sheet.Calc_Status());
  const std::optional<Breakdown> life = ExplainFigure(sheet.State(), kLife);
  ASSERT_TRUE(life.has_value());
  EXPECT_EQ(life->lines[0].step, "7 × (2.75 → 2.8)") << Listing(*life);
  // The rules go on with the tenth: 7 × 2.8.
  EXPECT_EQ(life->lines[0].value, "19.6") << Listing(*life);
  // A rate without more digits shows alone.
  EXPECT_EQ(life->lines[1].step, "(10 - 1) × 2.5") << Listing(*life);
  // Tenths given without a value read (a sheet set up in code) show alone.
  s.Params.Rates[4] = 0;
  sheet.Restore(s);
  ASSERT_TRUE(sheet.Calc_Status());
  EXPECT_EQ(ExplainFigure(sheet.State(), kLife)->lines[0].step, "7 × 2.8");
}

TEST(Breakdown, EnteredFiguresAreOneLine) {
  const SheetState s = WorkedExample();
  const std::optional<Breakdown> level = ExplainEntered(s, {Ctl::Lbl_LV});
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->lines,
            (std::vector<BreakdownLine>{{"Level", "入力値", CaptionIn(s, {Ctl::Lbl_LV})}}));
  const std::optional<Breakdown> box = ExplainEntered(s, {Ctl::Chk_Life, 0});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->lines, (std::vector<BreakdownLine>{{"普通 Life+20", "入力値", "1"}}));
  EXPECT_FALSE(ExplainEntered(s, kLife).has_value());
  EXPECT_FALSE(ExplainEntered(s, {Ctl::HScr_LV}).has_value());
}

TEST(Breakdown, NegativeBonusIsSubtracted) {
  Sheet sheet;
  sheet.Restore(With(WorkedExample(), [](SheetState& s) { s.Lbl_Enchant[0] = "-200"; }));
  ASSERT_TRUE(sheet.Calc_Status());
  const std::optional<Breakdown> b = ExplainFigure(sheet.State(), kRealLife);
  ASSERT_TRUE(b.has_value());
  const std::vector<BreakdownLine> want = {
      {"LIFE", "", "113"},
      {Word({Ctl::Lbl_Enchant, 0}), "", "-200"},
      {"合計", "113 - 200", "-87"},
      {Word(kRealLife), "", "(-87)"},
  };
  EXPECT_EQ(b->lines, want) << Listing(*b);
}

// What the player enters (bars, boxes, bonuses, class, level) has no
// breakdown; everything else the window shows a number in has one.
TEST(Breakdown, OnlyFiguresTheRulesComputeHaveOne) {
  for (const ControlId& id : AllControls()) {
    const Figure* f = FindFigure(id);
    const bool entered = f == nullptr || !(f->id == id) || f->kind == FigureKind::Name ||
                         f->kind == FigureKind::Level || f->kind == FigureKind::Bonus ||
                         f->kind == FigureKind::Box;
    EXPECT_EQ(HasBreakdown(id), !entered) << ControlName(id.ctl) << id.index;
    EXPECT_EQ(ExplainFigure(WorkedExample(), id).has_value(), !entered);
  }
}

// A state whose steps overflow shows no figure; its breakdown says so.
TEST(Breakdown, OverflowIsNamed) {
  SheetState s = WorkedExample();
  s.AddStat[2] = 20000;
  const std::optional<Breakdown> b = ExplainFigure(s, kLife);
  ASSERT_TRUE(b.has_value());
  EXPECT_TRUE(b->overflow);
  EXPECT_EQ(b->shown, "");
}

constexpr const char* kOneClass =
    "[Class]\nClass-00=剣士\n"
    "[剣士]\nStartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=10\nStartSTAM=80\nStartLIFE=60\n"
    "StartMANA=10\nUpSTAM=1.25\nUpLIFE=2.5\nUpMANA=1.1\nVIT2STAM=1\nVIT2LIFE=3.5\n"
    "ENE2MANA=1.5\n";

// Through the edit handlers, level by level: every breakdown ends in the
// caption the handlers left, the unspent count included.
TEST(Breakdown, FollowsEveryEdit) {
  const SettingsFile settings(kOneClass);
  Sheet sheet;
  sheet.StartUp();
  for (int16_t lv = 2; lv <= 99; ++lv) {
    sheet.UserSetValue({Ctl::HScr_LV}, lv);
    sheet.UserSetValue({Ctl::HScr_Status, lv % 4}, kSpinUp);
    sheet.UserSetValue({Ctl::HScr_Status, 2}, kSpinUp);
    sheet.UserSetValue({Ctl::HScr_Enchant, lv % 3}, lv % 2 == 0 ? kSpinUp : kSpinDown);
    if (lv % 7 == 0) sheet.UserSetValue({Ctl::HScr_ManaHeal}, kSpinUp);
    if (lv % 11 == 0)
      sheet.UserSetValue({Ctl::Chk_Life, lv % 3},
                         sheet.Value({Ctl::Chk_Life, lv % 3}) == 1 ? 0 : 1);
    if (lv % 13 == 0) sheet.UserSetValue({Ctl::Chk_Bonus, lv % 3}, 1);
    for (const ControlId& id : Explained()) {
      const std::optional<Breakdown> b = ExplainFigure(sheet.State(), id);
      ASSERT_TRUE(b.has_value());
      ASSERT_EQ(b->shown, sheet.Caption(id)) << "level " << lv << " " << Word(id) << "\n"
                                             << Listing(*b);
    }
  }
}

}  // namespace
}  // namespace orrinwick
