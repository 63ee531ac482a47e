// The figure table: its names, and the shape every list read from it relies
// on (each shown control once, one owner per row, arrays kept together).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "rules/figures.h"
#include "rules/numbers.h"
#include "rules_test_util.h"

namespace orrinwick {
namespace {

// Checks the table returned by Figures(), which ties the sheet's captions and boxes to a name, a
// JSON key, a row and a number of decimals. The FigureTable tests mostly walk the whole table, so
// a new row is covered without touching them, while the parameter tables pick single figures and
// give the expected words or changes. Lookups go through FindFigure, which accepts the id of a
// figure or of the bar that steps it. FigureDelta computes a change from two states and
// MarkedChange writes it as text. The last test runs the real calculation and compares its
// captions with the table's decimals.
struct NameCase {
  const char* name;
  ControlId id;
  const char* row_word;
  const char* figure_name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; otherwise a failing row would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class FigureNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FigureNameTest, IsTheWindowsOwnWords) {
  const Figure* f = FindFigure(GetParam().id);
  // ASSERT leaves the test here, so a failed lookup is reported and the null pointer is not
  // dereferenced below.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(RowWord(*f), GetParam().row_word);
  EXPECT_EQ(FigureName(*f), GetParam().figure_name);
}

// Covers names that need more than the row's label: the unit added where two rows share a word (追加
// Mana and 追加 Mana %), the suffix for a second figure on a row, and the reward appended to a box's
// difficulty.
INSTANTIATE_TEST_SUITE_P(
    Figures, FigureNameTest,
    ::testing::Values(
        NameCase{"Class", {Ctl::Lbl_Class}, "Class", "Class"},
        NameCase{"StatusPaddingDropped", {Ctl::Lbl_Status, 2}, "VIT", "VIT"},
        NameCase{"StaminaOneBlank", {Ctl::Lbl_STAMINA}, "STAMINA", "STAMINA"},
        NameCase{"LifeWithEquipmentBesideLife", {Ctl::Lbl_RealLife}, "LIFE", "LIFE 追加込み"},
        NameCase{"ManaWithEquipmentBesideMana", {Ctl::Lbl_RealMana}, "MANA", "MANA 追加込み"},
        NameCase{"FlatManaBonus", {Ctl::Lbl_Enchant, 1}, "追加 Mana", "追加 Mana"},
        NameCase{
            "PercentManaBonusCarriesItsUnit", {Ctl::Lbl_Enchant, 2}, "追加 Mana", "追加 Mana %"},
        NameCase{"RegenerationAsTheWindowLabelsIt", {Ctl::Lbl_ManaHeal}, "ManaHeal", "ManaHeal"},
        NameCase{"ManaPerSecond", {Ctl::Lbl_Heal}, "ManaHeal", "ManaHeal /s"},
        NameCase{"PointsBox", {Ctl::Chk_Bonus, 0}, "普通", "普通 Bonus+5"},
        NameCase{"LifeBoxOnTheDifficultysRow", {Ctl::Chk_Life, 1}, "悪夢", "悪夢 Life+20"},
        NameCase{"SpinBarNamedAsItsFigure", {Ctl::HScr_Status, 3}, "ENE", "ENE"},
        NameCase{"LevelBar", {Ctl::HScr_LV}, "Level", "Level"},
        NameCase{"PercentBonusBar", {Ctl::HScr_Enchant, 2}, "追加 Mana", "追加 Mana %"}));

// Counts how often each id appears in the table, then demands exactly one for every control, so a
// missing row and a doubled row both fail.
TEST(FigureTable, EveryCaptionAndBoxIsOneFigureAndEveryBarStepsOne) {
  std::map<std::string, int> shown, stepped;
  for (const Figure& f : Figures()) {
    ++shown[std::string(ControlName(f.id.ctl)) + std::to_string(f.id.index)];
    EXPECT_TRUE(IsCaption(f.id.ctl) || IsCheck(f.id.ctl)) << f.json_key;
    if (f.bar) {
      EXPECT_TRUE(IsBar(f.bar->ctl)) << f.json_key;
      ++stepped[std::string(ControlName(f.bar->ctl)) + std::to_string(f.bar->index)];
    }
  }
  for (const ControlId& id : AllControls()) {
    const std::string key = std::string(ControlName(id.ctl)) + std::to_string(id.index);
    // operator[] creates a missing key with 0, so an absent control fails as 0 against 1, with its
    // key printed.
    EXPECT_EQ((IsBar(id.ctl) ? stepped : shown)[key], 1) << key;
  }
}

TEST(FigureTable, NoTwoFiguresShareAName) {
  std::set<std::string> names;
  for (const Figure& f : Figures())
    EXPECT_TRUE(names.insert(FigureName(f)).second) << FigureName(f);
}

// A row's label belongs to one figure; the others on the row point to it.
TEST(FigureTable, EveryRowHasOneLabelledOwner) {
  for (const Figure& f : Figures()) {
    const Figure* owner = FindFigure(f.row);
    ASSERT_NE(owner, nullptr) << f.json_key;
    // FindFigure also answers to a bar's id, so this equality makes sure that the row names the
    // owning figure itself and not its bar.
    EXPECT_EQ(owner->id, f.row) << f.json_key;
    EXPECT_NE(std::string(owner->label), "") << f.json_key;
    // Label and ownership go together both ways: a figure that is its own row has a label, and one
    // that points to another row has an empty one.
    EXPECT_EQ(std::string(f.label).empty(), !(f.row == f.id)) << f.json_key;
  }
}

// The JSON writes a control array as one array member: its elements must
// follow each other in index order under one key, and no other row may use
// the key.
TEST(FigureTable, ArraysAreWholeAndInOrder) {
  // Holds the JSON key of each run of rows begun so far; a key that turns up again for a later run
  // fails to insert.
  std::set<std::string> closed;
  const auto figures = Figures();
  for (size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    // Only neighbouring rows of the same control form a run. An array split in two therefore
    // starts a new run at its second part, and fails because that part's index is not 0.
    const bool continues = i > 0 && figures[i - 1].id.ctl == f.id.ctl;
    EXPECT_EQ(f.id.index, continues ? figures[i - 1].id.index + 1 : 0) << f.json_key;
    if (continues) {
      // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
      // addresses.
      EXPECT_STREQ(f.json_key, figures[i - 1].json_key);
    } else {
      EXPECT_TRUE(closed.insert(f.json_key).second) << f.json_key;
    }
  }
}

TEST(FigureTable, TextIsTheCaptionOrTheBoxValue) {
  SheetState s;
  s.Lbl_RealLife = "(123)";
  s.Chk_Life[2] = 1;
  EXPECT_EQ(FigureText(s, *FindFigure({Ctl::Lbl_RealLife})), "(123)");
  EXPECT_EQ(FigureText(s, *FindFigure({Ctl::Chk_Life, 2})), "1");
  // A box is shown as its value, so one that was never set reads "0" and not an empty text.
  EXPECT_EQ(FigureText(s, *FindFigure({Ctl::Chk_Life, 1})), "0");
  // A bar steps a figure but shows none of its own.
  EXPECT_EQ(FigureLabel({Ctl::HScr_Status, 2}), "");
  EXPECT_EQ(FigureLabel({Ctl::Lbl_Status, 2}), "VIT");
}

// The change a comparison shows for a figure between two builds.
struct DeltaCase {
  const char* name;
  ControlId figure;
  // Both edits start from a default state, so whatever neither of them touches is equal on the two
  // sides.
  std::function<void(SheetState&)> before;
  std::function<void(SheetState&)> after;
  std::optional<double> change;
};

void PrintTo(const DeltaCase& c, std::ostream* os) {
  *os << c.name;
}

class FigureDeltaTest : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(FigureDeltaTest, IsTheChangeTheComparisonShows) {
  SheetState before, after;
  GetParam().before(before);
  GetParam().after(after);
  const Figure* f = FindFigure(GetParam().figure);
  ASSERT_NE(f, nullptr);
  // The doubles are compared exactly, which can hold only because the raw difference is rounded to
  // the figure's places first.
  EXPECT_EQ(FigureDelta(*f, before, after), GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(Figures, FigureDeltaTest,
                         ::testing::Values(
                             // A class is a name, whatever digits it holds: "Guard 10" is not 8
                             // more than "Guard 2".
                             DeltaCase{"ClassNamesWithDigits",
                                       {Ctl::Lbl_Class},
                                       [](SheetState& s) { s.Lbl_Class = "Guard 2"; },
                                       [](SheetState& s) { s.Lbl_Class = "Guard 10"; },
                                       std::nullopt},
                             DeltaCase{"SameClassName",
                                       {Ctl::Lbl_Class},
                                       [](SheetState& s) { s.Lbl_Class = "Guard 2"; },
                                       [](SheetState& s) { s.Lbl_Class = "Guard 2"; },
                                       std::nullopt},
                             DeltaCase{"BracketedFigure",
                                       {Ctl::Lbl_RealLife},
                                       [](SheetState& s) { s.Lbl_RealLife = "(96)"; },
                                       [](SheetState& s) { s.Lbl_RealLife = "(609)"; },
                                       513.0},
                             DeltaCase{"BracketedFigureGone",
                                       {Ctl::Lbl_RealLife},
                                       [](SheetState& s) { s.Lbl_RealLife = "(152)"; },
                                       [](SheetState& s) { s.Lbl_RealLife = ""; },
                                       std::nullopt},
                             DeltaCase{"BoxTaken",
                                       {Ctl::Chk_Life, 1},
                                       [](SheetState&) {},
                                       [](SheetState& s) { s.Chk_Life[1] = 1; },
                                       1.0},
                             DeltaCase{"BoxCleared",
                                       {Ctl::Chk_Bonus, 2},
                                       [](SheetState& s) { s.Chk_Bonus[2] = 1; },
                                       [](SheetState&) {},
                                       -1.0},
                             // Changes read to the figure's own places, without
                             // the noise of the binary difference
                             // (12.3 - 12.0 is 0.3000000000000007).
                             DeltaCase{"ManaPerSecondToItsTenth",
                                       {Ctl::Lbl_Heal},
                                       [](SheetState& s) { s.Lbl_Heal = "12.0/s"; },
                                       [](SheetState& s) { s.Lbl_Heal = "12.3/s"; },
                                       0.3},
                             DeltaCase{"ManaPerSecondFalls",
                                       {Ctl::Lbl_Heal},
                                       [](SheetState& s) { s.Lbl_Heal = "100.7/s"; },
                                       [](SheetState& s) { s.Lbl_Heal = "0.4/s"; },
                                       -100.3},
                             DeltaCase{"BonusToThePlacesItIsWrittenWith",
                                       {Ctl::Lbl_ManaHeal},
                                       [](SheetState& s) { s.Lbl_ManaHeal = "+500"; },
                                       [](SheetState& s) { s.Lbl_ManaHeal = "+500.3"; },
                                       0.3},
                             DeltaCase{"BonusToTheMorePlacesOfTheTwo",
                                       {Ctl::Lbl_Enchant, 2},
                                       [](SheetState& s) { s.Lbl_Enchant[2] = "+1.05"; },
                                       [](SheetState& s) { s.Lbl_Enchant[2] = "+1000.5"; },
                                       999.45},
                             DeltaCase{"BonusOfManyPlacesKeepsThem",
                                       {Ctl::Lbl_Enchant, 0},
                                       [](SheetState& s) { s.Lbl_Enchant[0] = "0.0001"; },
                                       [](SheetState& s) { s.Lbl_Enchant[0] = "0.0003"; },
                                       0.0002}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MarkCase {
  const char* name;
  ControlId figure;
  const char* before;  // the figure's caption in the two builds
  const char* after;
  const char* shown;  // the change as a comparison writes it
};

void PrintTo(const MarkCase& c, std::ostream* os) {
  *os << c.name;
}

class MarkedChangeTest : public ::testing::TestWithParam<MarkCase> {};

// The text a comparison shows, mark and all: an unchanged figure is "0" with
// no mark, whichever way the binary difference of its texts leans.
TEST_P(MarkedChangeTest, IsTheChangeAsShown) {
  const MarkCase& c = GetParam();
  const Figure* f = FindFigure(c.figure);
  ASSERT_NE(f, nullptr);
  // Whole sheets are used because SetCaption reaches a caption by its id. StartUp is not called,
  // as the change depends on the two captions alone.
  Sheet before, after;
  before.SetCaption(c.figure, c.before);
  after.SetCaption(c.figure, c.after);
  const std::optional<double> change = FigureDelta(*f, before.State(), after.State());
  ASSERT_TRUE(change);
  EXPECT_EQ(MarkedChange(*change), c.shown);
}

// +2.50 and +2.5 differ as texts but not as numbers, so that row gets no mark. 999 - 998.7 is not
// exactly 0.3 in binary, so BonusRise also depends on the rounding.
INSTANTIATE_TEST_SUITE_P(
    Figures, MarkedChangeTest,
    ::testing::Values(MarkCase{"Rise", {Ctl::Lbl_LIFE}, "248", "260", "▲+12"},
                      MarkCase{"Fall", {Ctl::Lbl_RealLife}, "(1098)", "(260)", "▼-838"},
                      MarkCase{"Unchanged", {Ctl::Lbl_Status, 0}, "20", "20", "0"},
                      MarkCase{"UnchangedNegative", {Ctl::Lbl_Bonus}, "-45", "-45", "0"},
                      MarkCase{"ManaPerSecondRise", {Ctl::Lbl_Heal}, "12.0/s", "12.3/s", "▲+0.3"},
                      MarkCase{"ManaPerSecondFall", {Ctl::Lbl_Heal}, "25.6/s", "25.3/s", "▼-0.3"},
                      MarkCase{"BonusRise", {Ctl::Lbl_ManaHeal}, "+998.7", "+999", "▲+0.3"},
                      MarkCase{
                          "BonusSameWrittenOtherwise", {Ctl::Lbl_ManaHeal}, "+2.50", "+2.5", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A figure's places are what the sheet shows it with: the digits after the
// point in its caption, whatever the build (bonuses with fractions, a
// negative mana, life with equipment).
TEST(FigureTable, PlacesAreWhatTheSheetShows) {
  // Edits laid over the worked example; the first changes nothing, so the example itself is one of
  // the builds.
  const std::function<void(SheetState&)> builds[] = {
      [](SheetState&) {},
      [](SheetState& s) {
        s.Lbl_Enchant = {"+2.5", "+7.25", "+33.3"};
        s.Lbl_ManaHeal = "+12.75";
      },
      [](SheetState& s) {
        // Life before equipment is 50 + 22.5 + 21 + 20 = 113.5, so -200 takes the bracketed life
        // below zero and its text carries a minus.
        s.Lbl_Enchant = {"-200", "+5", "-150"};
        s.Lbl_ManaHeal = "0";
      },
      [](SheetState& s) {
        // The state holds the level twice, as the bar's value and as the caption, and an edit made
        // directly on the state has to set both.
        s.HScr_LV = 99;
        s.Lbl_LV = "99";
        s.AddStat = {100, 90, 200, 100};
      },
  };
  for (const auto& build : builds) {
    SheetState state = testing::WorkedExample();
    build(state);
    Sheet sheet;
    // Restore brings in the inputs and Calc_Status works out the captions that depend on them,
    // such as life and mana, which the example leaves unset.
    sheet.Restore(state);
    ASSERT_TRUE(sheet.Calc_Status());
    for (const Figure& f : Figures()) {
      // The decimals of a kAsWritten figure depend on the text put in, so there is no fixed count
      // to check, and a name is not a number at all.
      if (f.places == kAsWritten || f.kind == FigureKind::Name) continue;
      const std::string text = FigureText(sheet.State(), f);
      // A caption can be empty, as the bracketed life is without equipment, and then has no
      // decimals to compare.
      if (text.empty()) continue;
      EXPECT_EQ(DecimalsIn(text), f.places) << FigureName(f) << " shows " << text;
    }
  }
  // A bonus shows what was written, with as many places as that has.
  for (const Figure& f : Figures())
    EXPECT_EQ(f.places == kAsWritten, f.kind == FigureKind::Bonus) << FigureName(f);
}

}  // namespace
}  // namespace orrinwick
