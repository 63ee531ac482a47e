#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <map>
#include <string>

#include "rules/sheet.h"
#include "rules_test_util.h"

namespace orrinwick {
namespace {

using testing::With;
using testing::WorkedExample;

// A bare class: nothing but a starting mana, so M2 is chosen directly.
SheetState PlainMana(int16_t mana) {
  SheetState s;
  s.Params.BaseStat = {0, 0, 0, 0, 0, 0, mana};
  s.Lbl_Enchant = {"0", "0", "0"};
  s.Lbl_ManaHeal = "0";
  return s;
}

using Captions = std::map<Ctl, std::string>;

struct CalcCase {
  const char* name;
  std::function<SheetState()> state;
  Captions expected;
};

// Rows print as their name in test listings.
void PrintTo(const CalcCase& c, std::ostream* os) {
  *os << c.name;
}

class CalcStatusTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalcStatusTest, CaptionsToTheDigit) {
  Sheet sheet;
  sheet.Restore(GetParam().state());
  ASSERT_TRUE(sheet.Calc_Status());
  for (const auto& [ctl, text] : GetParam().expected)
    EXPECT_EQ(sheet.Caption({ctl}), text) << ControlName(ctl);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcStatusTest,
    ::testing::Values(
        CalcCase{"worked_example",
                 WorkedExample,
                 {{Ctl::Lbl_STAMINA, "96"},
                  {Ctl::Lbl_LIFE, "113"},
                  {Ctl::Lbl_RealLife, "(123)"},
                  {Ctl::Lbl_MANA, "38"},
                  {Ctl::Lbl_RealMana, "(52)"},
                  {Ctl::Lbl_Heal, "0.6/s"}}},
        CalcCase{"level_one_gives_starting_values",
                 [] {
                   return With(WorkedExample(), [](SheetState& s) {
                     s.HScr_LV = 1;
                     s.AddStat = {0, 0, 0, 0};
                     s.Chk_Life = {0, 0, 0};
                     s.Lbl_Enchant = {"0", "0", "0"};
                   });
                 },
                 {{Ctl::Lbl_STAMINA, "80"},
                  {Ctl::Lbl_LIFE, "50"},
                  {Ctl::Lbl_MANA, "20"},
                  {Ctl::Lbl_RealLife, ""},
                  {Ctl::Lbl_RealMana, ""}}},
        // 3 x 1.5 + 9 x 1.5 = 18, not 4 + 13.
        CalcCase{"fraction_dropped_once_from_the_sum", WorkedExample, {{Ctl::Lbl_MANA, "38"}}},
        CalcCase{"negative_growth_floors_down",
                 [] {
                   return With(PlainMana(0), [](SheetState& s) {
                     s.Params.BaseStat[5] = 50;
                     s.Params.UpLIFE10 = -5;
                     s.HScr_LV = 2;
                   });
                 },
                 {{Ctl::Lbl_LIFE, "49"}}},
        // -0.4 + 1.4 is 0.9999999999999999 in doubles: life grows by 0.
        CalcCase{"opposite_terms_added_before_floor",
                 [] {
                   return With(PlainMana(0), [](SheetState& s) {
                     s.Params.BaseStat[5] = 50;
                     s.Params.VIT2LIFE10 = 2;
                     s.Params.UpLIFE10 = 14;
                     s.AddStat[2] = -2;
                     s.HScr_LV = 2;
                   });
                 },
                 {{Ctl::Lbl_LIFE, "50"}}},
        CalcCase{"life_beyond_16_bits_is_shown",
                 [] {
                   return With(PlainMana(0), [](SheetState& s) {
                     s.Params.BaseStat[5] = 32767;
                     s.Params.UpLIFE10 = 5;
                     s.HScr_LV = 87;  // 86 levels x 0.5 = 43
                   });
                 },
                 {{Ctl::Lbl_LIFE, "32810"}}},
        CalcCase{"three_life_rewards_feed_life_with_equipment",
                 [] {
                   return With(WorkedExample(), [](SheetState& s) { s.Chk_Life = {1, 1, 1}; });
                 },
                 {{Ctl::Lbl_LIFE, "153"}, {Ctl::Lbl_RealLife, "(163)"}}},
        CalcCase{
            "life_bonus_zero_leaves_life_with_equipment_empty",
            [] { return With(WorkedExample(), [](SheetState& s) { s.Lbl_Enchant[0] = "0"; }); },
            {{Ctl::Lbl_RealLife, ""}, {Ctl::Lbl_RealMana, "(52)"}}},
        CalcCase{"fractional_life_bonus_rounds_to_even",
                 [] {
                   return With(WorkedExample(), [](SheetState& s) {
                     s.Lbl_Enchant = {"+2.5", "+2.5", "0"};
                   });
                 },
                 {{Ctl::Lbl_RealLife, "(115)"}, {Ctl::Lbl_RealMana, "(40)"}}},
        CalcCase{"minus_hundred_percent_mana",
                 [] {
                   return With(WorkedExample(), [](SheetState& s) {
                     s.Lbl_Enchant[2] = "-100";
                     s.Lbl_ManaHeal = "0";
                   });
                 },
                 {{Ctl::Lbl_RealMana, "(0)"}, {Ctl::Lbl_Heal, "0.0/s"}}},
        CalcCase{"negative_results_keep_their_sign",
                 [] {
                   return With(WorkedExample(), [](SheetState& s) {
                     s.Lbl_Enchant = {"-200", "+5", "-150"};
                     s.Lbl_ManaHeal = "0";
                   });
                 },
                 {{Ctl::Lbl_RealLife, "(-87)"},
                  {Ctl::Lbl_RealMana, "(-22)"},
                  {Ctl::Lbl_Heal, "-0.2/s"}}},
        CalcCase{"percentage_that_rounds_away_shows_nothing",
                 [] { return With(PlainMana(10), [](SheetState& s) { s.Lbl_Enchant[2] = "+4"; }); },
                 {{Ctl::Lbl_RealMana, ""}}},
        CalcCase{"empty_bonus_texts_count_as_zero",
                 [] {
                   return With(WorkedExample(), [](SheetState& s) {
                     s.Lbl_Enchant = {"", "", ""};
                     s.Lbl_ManaHeal = "";
                   });
                 },
                 {{Ctl::Lbl_RealLife, ""}, {Ctl::Lbl_RealMana, ""}, {Ctl::Lbl_Heal, "0.3/s"}}},
        CalcCase{
            "mana_60_regenerates_half", [] { return PlainMana(60); }, {{Ctl::Lbl_Heal, "0.5/s"}}},
        CalcCase{"mana_60_with_double_regeneration",
                 [] { return With(PlainMana(60), [](SheetState& s) { s.Lbl_ManaHeal = "+100"; }); },
                 {{Ctl::Lbl_Heal, "1.0/s"}}},
        // Ties of the regeneration rounding, exactly as evaluated in doubles.
        CalcCase{"mana_18_tie_to_even", [] { return PlainMana(18); }, {{Ctl::Lbl_Heal, "0.2/s"}}},
        CalcCase{"mana_30_tie_to_even", [] { return PlainMana(30); }, {{Ctl::Lbl_Heal, "0.2/s"}}},
        CalcCase{
            "mana_66_just_below_tie", [] { return PlainMana(66); }, {{Ctl::Lbl_Heal, "0.5/s"}}},
        CalcCase{"mana_120", [] { return PlainMana(120); }, {{Ctl::Lbl_Heal, "1.0/s"}}},
        CalcCase{"mana_0", [] { return PlainMana(0); }, {{Ctl::Lbl_Heal, "0.0/s"}}},
        CalcCase{
            "largest_regeneration_fits",
            [] { return With(PlainMana(32767), [](SheetState& s) { s.Lbl_ManaHeal = "+999"; }); },
            {{Ctl::Lbl_Heal, "3000.9/s"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalcStatus, TotalsAreStartPlusAdded) {
  Sheet sheet;
  sheet.Restore(WorkedExample());
  ASSERT_TRUE(sheet.Calc_Status());
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Status, 0}), "10");
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Status, 2}), "17");
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Status, 3}), "13");
}

struct OverflowCase {
  const char* name;
  std::function<void(SheetState&)> change;
};

// Rows print as their name in test listings.
void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.name;
}

class CalcOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

// An overflow is reported and no caption is half-written.
TEST_P(CalcOverflowTest, ReportsAndWritesNothing) {
  SheetState s = WorkedExample();
  GetParam().change(s);
  Sheet sheet;
  sheet.Restore(s);
  EXPECT_FALSE(sheet.Calc_Status());
  EXPECT_TRUE(sheet.OverflowSeen());
  EXPECT_EQ(sheet.Snapshot(), s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcOverflowTest,
    ::testing::Values(
        OverflowCase{"attribute_total", [](SheetState& s) { s.AddStat[0] = 32760; }},
        OverflowCase{"growth_product", [](SheetState& s) { s.AddStat[2] = 20000; }},
        OverflowCase{"mana_beyond_16_bits_fails_at_m1",
                     [](SheetState& s) { s.Params.BaseStat[6] = 32760; }},
        OverflowCase{"life_bonus", [](SheetState& s) { s.Lbl_Enchant[0] = "40000"; }},
        OverflowCase{"percentage", [](SheetState& s) { s.Lbl_Enchant[2] = "+99999"; }},
        OverflowCase{"regeneration", [](SheetState& s) { s.Lbl_ManaHeal = "+9999999"; }},
        OverflowCase{"infinite_text",
                     [](SheetState& s) { s.Lbl_ManaHeal = std::string(400, '9'); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalcStatus, StaminaAbove16BitsIsNoOverflow) {
  SheetState s = PlainMana(0);
  s.Params.BaseStat[4] = 32767;
  s.Params.UpSTAM10 = 100;
  s.HScr_LV = 99;
  Sheet sheet;
  sheet.Restore(s);
  ASSERT_TRUE(sheet.Calc_Status());
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_STAMINA}), "33747");
}

}  // namespace
}  // namespace orrinwick
