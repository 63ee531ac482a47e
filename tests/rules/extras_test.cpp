// Preview, summary and undo history: all of them built on copies of the sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "rules/history.h"
#include "rules/numbers.h"
#include "rules/preview.h"
#include "rules/summary.h"
#include "rules_test_util.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::SettingsFile;

// Checks the features that work on copies of the sheet, and the number helpers they read and print
// changes with. ExtrasTest starts a sheet from a two-class settings text, and its tests compare
// previews, tooltips and the summary with the exact words shown. Two of them take a snapshot
// before a preview and compare it afterwards, to prove that the sheet stayed as it was. The
// parameter tables pin down how a number is found in a shown text, how its decimals are counted
// and how a difference is rounded. The undo history is tested alone, on bare states.
constexpr const char* kTwoClasses =
    "[Class]\nClass-00=剣士\nClass-01=巫女\n"
    "[剣士]\nStartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=10\nStartSTAM=80\nStartLIFE=60\n"
    "StartMANA=10\nUpSTAM=1\nUpLIFE=2.5\nUpMANA=1\nVIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n"
    "[巫女]\nStartMANA=40\n";

struct NumberInCase {
  // Becomes part of the test's name, where GoogleTest accepts only ASCII letters, digits and
  // underscores, and must be unique within its table.
  const char* name;
  const char* text;
  std::optional<double> number;
};

// Rows print as their name in test listings.
void PrintTo(const NumberInCase& c, std::ostream* os) {
  *os << c.name;
}

class NumberInTest : public ::testing::TestWithParam<NumberInCase> {};

TEST_P(NumberInTest, FindsTheNumberInAShownText) {
  EXPECT_EQ(NumberIn(GetParam().text), GetParam().number);
}

// Brackets, a leading plus and a unit after the digits are passed over, but a minus inside the
// brackets counts: "(-22)" gives -22. A sign with no digit behind it gives no number, which is not
// the same as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberInTest,
    ::testing::Values(NumberInCase{"bracketed", "(123)", 123.0},
                      NumberInCase{"negative_bracketed", "(-22)", -22.0},
                      NumberInCase{"per_second", "0.6/s", 0.6}, NumberInCase{"signed", "+50", 50.0},
                      NumberInCase{"empty", "", std::nullopt},
                      NumberInCase{"name", "剣士", std::nullopt},
                      NumberInCase{"lone_sign", "+", std::nullopt},
                      NumberInCase{"negative_life_with_equipment", "(-87)", -87.0}),
    [](const auto& info) { return std::string(info.param.name); });

class ExtrasTest : public ::testing::Test {
 protected:
  // Level 2 leaves 5 points to spend and half a point of life: 60 + 2.5 = 62.5, shown as 62. One
  // VIT then makes 65.5, shown as 65, which is why the tooltips read LIFE +3.
  ExtrasTest() : settings_(kTwoClasses), sheet_(notify_) {
    sheet_.StartUp();
    sheet_.UserSetValue({Ctl::HScr_LV}, 2);
  }
  // Members are built in this order: the notifier must exist before the sheet that is given it,
  // and the settings file is in place before both. Destruction runs the other way, so the sheet
  // goes before the folder is removed.
  SettingsFile settings_;
  RecordingNotifier notify_;
  Sheet sheet_;
};

TEST_F(ExtrasTest, PreviewMatchesWhatTheStepThenDoes) {
  const SheetState before = sheet_.Snapshot();
  const std::unique_ptr<Sheet> untouched = sheet_.Copy();
  Preview p = PreviewChange(sheet_, {Ctl::HScr_Status, 2}, kSpinUp);
  EXPECT_EQ(sheet_.Snapshot(), before);  // the real sheet is not touched
  ASSERT_FALSE(p.refused);
  ASSERT_FALSE(p.changes.empty());
  sheet_.UserSetValue({Ctl::HScr_Status, 2}, kSpinUp);
  // Walks the captions of all controls, not just the listed changes, so a figure that moved
  // without being listed fails as well.
  for (const ControlId& id : AllControls()) {
    if (!IsCaption(id.ctl)) continue;
    const FigureChange* listed = nullptr;
    for (const FigureChange& c : p.changes)
      if (c.id == id) listed = &c;
    if (listed) {
      EXPECT_EQ(untouched->Caption(id), listed->before) << listed->label;
      EXPECT_EQ(sheet_.Caption(id), listed->after) << listed->label;
    } else {
      EXPECT_EQ(sheet_.Caption(id), untouched->Caption(id)) << ControlName(id.ctl);
    }
  }
}

TEST_F(ExtrasTest, TooltipsNameTheChangesAndRefusals) {
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::HScr_Status, 2}),
            "◀ 変化なし\n▶ Bonus -1, VIT +1, STAMINA +1, LIFE +3");
  // The settings give 巫女 only StartMANA, so its other start values and its mana per level count as
  // 0: mana goes from 10 + 1 = 11 to 40, hence +29, and STAMINA loses its whole 81.
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::HScr_Class}),
            "◀ 変化なし\n▶ 巫女, Bonus -5, STR -20, "
            "DEX -15, VIT -25, ENE -10, STAMINA -81, "
            "LIFE -62, MANA +29, ManaHeal /s +0.2");
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::Chk_Bonus, 0}), "取ると: Bonus +5");
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::Chk_Life, 1}), "取ると: LIFE +20");
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::HScr_LV}),
            "次のレベル: Bonus +5, STAMINA +1, LIFE +3, MANA +1");
  // Without equipment the bracketed life is empty, so there is no old number to subtract and the
  // new text is shown instead: 62 - 1 gives (61), 62 + 1 gives (63).
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::HScr_Enchant, 0}),
            "◀ 追加 Life -1, LIFE 追加込み (61)\n▶ 追加 Life +1, LIFE 追加込み (63)");
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::Lbl_LIFE}), "");
  EXPECT_TRUE(notify_.boxes.empty());
}

// A step's preview reads its changes as the figures do: mana per second to
// its tenth (13.0 - 12.9 is 0.09999999999999964 in binary).
TEST_F(ExtrasTest, PreviewReadsChangesToTheFiguresPlaces) {
  sheet_.UserSetValue({Ctl::HScr_LV}, 99);
  // Index 3 is ENE: 10 + 98 + 100 x 1.5 gives 258 mana, enough for one more percent of
  // regeneration to move the rate to the next tenth, while one percent less leaves it at 12.9.
  sheet_.SetAddStat(3, 100);
  sheet_.SetCaption({Ctl::Lbl_ManaHeal}, "+502");
  ASSERT_TRUE(sheet_.Calc_Status());
  ASSERT_EQ(sheet_.State().Lbl_Heal, "12.9/s");
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::HScr_ManaHeal}),
            "◀ ManaHeal -1\n▶ ManaHeal +1, ManaHeal /s +0.1");
}

struct LevelTipCase {
  const char* name;
  int16_t level;
  const char* tip;
};
void PrintTo(const LevelTipCase& c, std::ostream* os) {
  *os << c.name;
}

// ExtrasTest already is a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LevelTipTest : public ExtrasTest, public ::testing::WithParamInterface<LevelTipCase> {};

// The level bar previews one more level, up to the last; at the last there is
// no step to preview.
TEST_P(LevelTipTest, PreviewsTheNextLevelUpToTheLast) {
  sheet_.UserSetValue({Ctl::HScr_LV}, GetParam().level);
  const SheetState before = sheet_.Snapshot();
  EXPECT_EQ(PreviewTooltip(sheet_, {Ctl::HScr_LV}), GetParam().tip);
  EXPECT_EQ(sheet_.Snapshot(), before);
  EXPECT_TRUE(notify_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelTipTest,
    ::testing::Values(LevelTipCase{"one_below_the_last", 98,
                                   "次のレベル: Bonus +5, STAMINA +1, LIFE +3, MANA +1"},
                      LevelTipCase{"last", 99, "最高レベル"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.6 - 0.5 is 0.09999999999999998 in binary and has to read as +0.1; zero takes no sign.
TEST(SignedNumText, ChangesAsTheComparisonShowsThem) {
  EXPECT_EQ(SignedNumText(0.3 - 0.6), "-0.3");
  EXPECT_EQ(SignedNumText(12), "+12");
  EXPECT_EQ(SignedNumText(0), "0");
  EXPECT_EQ(SignedNumText(0.6 - 0.5), "+0.1");
}

struct ShownChangeCase {
  const char* name;
  const char* before;
  const char* after;
  std::optional<double> change;
};

void PrintTo(const ShownChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ShownChangeTest : public ::testing::TestWithParam<ShownChangeCase> {};

TEST_P(ShownChangeTest, ReadsTheChangeOfTwoShownTexts) {
  EXPECT_EQ(ShownChange(GetParam().before, GetParam().after), GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownChangeTest,
    ::testing::Values(ShownChangeCase{"bracketed", "(96)", "(609)", 513.0},
                      ShownChangeCase{"per_second", "2.5/s", "0.5/s", -2.0},
                      ShownChangeCase{"fraction_caption", "+2.5", "+40", 37.5},
                      ShownChangeCase{"empty_before", "", "(152)", std::nullopt},
                      ShownChangeCase{"empty_after", "(152)", "", std::nullopt},
                      ShownChangeCase{"names", "剣士", "巫女", std::nullopt},
                      ShownChangeCase{"same", "-5", "-5", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlacesCase {
  const char* name;
  const char* text;
  int decimals;  // DecimalsIn(text)
};

void PrintTo(const PlacesCase& c, std::ostream* os) {
  *os << c.name;
}

class DecimalsInTest : public ::testing::TestWithParam<PlacesCase> {};

// Only digits right after the point of the first number count: "5." has none, "-.25" has two
// although no digit stands before the point, and "(7) 1.25" is settled by the 7.
TEST_P(DecimalsInTest, CountsTheDigitsAfterThePointOfTheFirstNumber) {
  EXPECT_EQ(DecimalsIn(GetParam().text), GetParam().decimals);
}

INSTANTIATE_TEST_SUITE_P(Texts, DecimalsInTest,
                         ::testing::Values(PlacesCase{"whole", "(123)", 0},
                                           PlacesCase{"per_second", "12.3/s", 1},
                                           PlacesCase{"trailing_zero_counts", "+2.50", 2},
                                           PlacesCase{"point_without_digits", "5.", 0},
                                           PlacesCase{"point_first", "-.25", 2},
                                           PlacesCase{"second_number_not_read", "(7) 1.25", 0},
                                           PlacesCase{"no_number", "剣士", 0},
                                           PlacesCase{"empty", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundCase {
  const char* name;
  double value;
  int places;
  double rounded;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << c.name;
}

class RoundedToPlacesTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundedToPlacesTest, IsTheNearestDoubleToTheRoundedDecimal) {
  const double got = RoundedToPlaces(GetParam().value, GetParam().places);
  EXPECT_EQ(got, GetParam().rounded);
  // -0.0 == 0.0 is true, so the sign of a zero needs its own check.
  EXPECT_EQ(std::signbit(got), std::signbit(GetParam().rounded));
}

// Ten to the power of 2000 is beyond a double's range, so that row demands the value back
// unchanged, as the infinity row does.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RoundedToPlacesTest,
    ::testing::Values(RoundCase{"tenth_of_mana_per_second", 12.3 - 12.0, 1, 0.3},
                      RoundCase{"fall_of_a_large_figure", 0.4 - 100.7, 1, -100.3},
                      RoundCase{"bonus_with_many_places", 1000.0 - 1.05, 2, 998.95},
                      RoundCase{"whole_stays_whole", 513.0, 0, 513.0},
                      RoundCase{"noise_of_no_change", 1e-13, 1, 0.0},
                      RoundCase{"negative_noise_is_negative_zero", -1e-13, 1, -0.0},
                      RoundCase{"beyond_every_place", 0.1, 2000, 0.1},
                      RoundCase{"infinity_kept", HUGE_VAL, 1, HUGE_VAL}),
    [](const auto& info) { return std::string(info.param.name); });

// The level caption serves as a tag to tell the states apart. After the fourth Record the undo
// steps are b, c, a, since the first a fell out at the limit of 3.
TEST(History, UndoRedoWalksBothWays) {
  History h(3);
  SheetState a, b, c, d;
  a.Lbl_LV = "1";
  b.Lbl_LV = "2";
  c.Lbl_LV = "3";
  d.Lbl_LV = "4";
  h.Record(a);
  h.Record(b);
  h.Record(c);
  h.Record(a);  // beyond the limit: the oldest step goes
  EXPECT_EQ(h.UndoCount(), 3u);
  // Undo takes the state being left and keeps it for Redo: leaving d returns a, leaving a returns
  // c, and Redo then hands a back with d still waiting.
  EXPECT_EQ(h.Undo(d)->Lbl_LV, "1");
  EXPECT_EQ(h.Undo(a)->Lbl_LV, "3");
  EXPECT_EQ(h.Redo(c)->Lbl_LV, "1");
  EXPECT_EQ(h.RedoCount(), 1u);
  h.Record(b);  // a new edit clears what could be redone
  EXPECT_EQ(h.RedoCount(), 0u);
  EXPECT_FALSE(h.Redo(b));
}

TEST_F(ExtrasTest, SummaryUsesTheWindowsWords) {
  sheet_.UserSetValue({Ctl::HScr_Status, 2}, kSpinUp);
  sheet_.UserSetValue({Ctl::Chk_Life, 2}, 1);
  sheet_.UserSetValue({Ctl::HScr_Enchant, 0}, kSpinUp);
  // LIFE is 60 + 2.5 + 3 + 20 = 85.5, shown as 85, and the bracket adds the 1 from equipment. One
  // of the 5 points went into VIT, which leaves Bonus at 4.
  EXPECT_EQ(BuildSummary(sheet_.State()),
            "Class : 剣士\n"
            "Level : 2   Bonus : 4\n"
            "STR : 20 (0)\nDEX : 15 (0)\nVIT : 26 (+1)\nENE : 10 (0)\n"
            "STAMINA : 82\n"
            "LIFE : 85 (86)\n"
            "MANA : 11\n"
            "ManaHeal : 0 % (0.1/s)\n"
            "追加 Life : +1   追加 Mana : 0   追加 Mana : 0 %\n"
            "普通 : -\n悪夢 : -\n地獄 : Life+20\n");
}

}  // namespace
}  // namespace orrinwick
