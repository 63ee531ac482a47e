// orrinwick-sheet --explain FIGURE: the breakdown of the figure the table
// names, for each file, ending in the text the table prints for it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charfile/charfile.h"
#include "profile/Mod_IniFile.h"
#include "rules/breakdown.h"
#include "rules/figures.h"
#include "tool_test_util.h"
#include "tools/sheet_tool.h"

namespace orrinwick {
namespace {

namespace fs = std::filesystem;
using namespace tool_testing;

constexpr const char* kSettings =
    "[Class]\nClass-00=Thornwarden\n"
    "[Thornwarden]\nStartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=10\n"
    "StartSTAM=90\nStartLIFE=60\nStartMANA=12\n"
    "UpSTAM=1\nUpLIFE=2.5\nUpMANA=1.1\nVIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n";

// A line with its runs of two or more blanks taken as cell borders, and the
// cells joined by one blank: "LIFE  (10 - 1) × 2.5  22.5" stays readable.
std::string JoinedCells(const std::string& line) {
  std::string out;
  for (const std::string& cell : Cells(line)) {
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

class SheetExplainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "orrinwick-explain-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    settings_ = (dir_ / "classes.ini").string();
    std::ofstream(settings_, std::ios::binary) << kSettings;
    Mod_IniFile::Ini_Init(settings_);
    // Two builds saved by the Load command's counterpart, as the window would.
    Sheet sheet(quiet_);
    sheet.StartUp();
    sheet.SetValue({Ctl::HScr_LV}, 12);
    for (int i = 0; i < 4; ++i) sheet.UserSetValue({Ctl::HScr_Status, 2}, kSpinUp);
    for (int i = 0; i < 3; ++i) sheet.UserSetValue({Ctl::HScr_Status, 3}, kSpinUp);
    sheet.UserSetValue({Ctl::HScr_Enchant, 0}, kSpinDown);
    sheet.UserSetValue({Ctl::HScr_Enchant, 2}, kSpinUp);
    sheet.UserSetValue({Ctl::HScr_ManaHeal}, kSpinUp);
    sheet.UserSetValue({Ctl::Chk_Life, 1}, 1);
    a_ = Save(sheet, "a.st");
    sheet.UserSetValue({Ctl::Chk_Bonus, 0}, 1);
    sheet.UserSetValue({Ctl::HScr_Status, 2}, kSpinUp);
    sheet.UserSetValue({Ctl::HScr_Enchant, 1}, kSpinUp);
    b_ = Save(sheet, "b.st");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Save(Sheet& sheet, const char* name) {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(SaveCharFile(sheet, path, quiet_));
    states_.push_back(sheet.Snapshot());
    return path;
  }

  Output Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    Output r;
    r.status = sheet_tool::Run(args, settings_, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // The text the tool's table prints for a figure of a file.
  std::string TableText(const std::string& file, const Figure& figure) {
    const Output r = Run({file});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string name = FigureName(figure);
    for (const std::string& line : Lines(r.out)) {
      if (line.rfind(name + "  ", 0) != 0 && line != name) continue;
      const size_t at = line.find_first_not_of(' ', name.size());
      return at == std::string::npos ? std::string() : line.substr(at);
    }
    ADD_FAILURE() << "no row " << name << " in\n" << r.out;
    return {};
  }

  Quiet quiet_;
  fs::path dir_;
  std::string settings_, a_, b_;
  std::vector<SheetState> states_;
};

// Every figure with a breakdown, named as in the table, for both files: a
// block per file, its lines those of the core's breakdown, the last one the
// figure's name and the text the table shows for it.
TEST_F(SheetExplainTest, EachFigureForEachFile) {
  int explained = 0;
  int ragged = 0;  // blocks whose values differ in width
  for (const Figure& figure : Figures()) {
    if (!HasBreakdown(figure.id)) continue;
    ++explained;
    const std::string name = FigureName(figure);
    const Output r = Run({"--explain", name, a_, b_});
    ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    size_t at = 0;
    const std::string files[] = {a_, b_};
    for (size_t k = 0; k < 2; ++k) {
      if (k > 0) {
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], "") << "a blank line between the files";
      }
      ASSERT_LT(at, lines.size()) << r.out;
      EXPECT_EQ(lines[at++], files[k] + ": " + name);
      const std::optional<Breakdown> b = ExplainFigure(states_[k], figure.id);
      ASSERT_TRUE(b.has_value());
      // The values stand right-aligned in their column: every line with a
      // value ends in the same column, whatever the value's width.
      std::optional<int> right_edge;
      std::set<int> value_widths;
      for (const BreakdownLine& l : b->lines) {
        ASSERT_LT(at, lines.size()) << r.out;
        std::string want = l.words;
        for (const std::string* cell : {&l.step, &l.value})
          if (!cell->empty()) want += " " + *cell;
        const std::string& line = lines[at++];
        EXPECT_EQ(JoinedCells(line), want) << r.out;
        if (l.value.empty()) continue;
        value_widths.insert(sheet_tool::DisplayWidth(l.value));
        if (!right_edge) right_edge = sheet_tool::DisplayWidth(line);
        EXPECT_EQ(sheet_tool::DisplayWidth(line), *right_edge) << "not right-aligned:\n" << r.out;
      }
      if (value_widths.size() > 1) ++ragged;
      const std::string shown = TableText(files[k], figure);
      EXPECT_EQ(b->shown, shown) << name;
      if (!shown.empty()) {
        const std::string& last = lines[at - 1];
        EXPECT_EQ(last.substr(last.size() - shown.size()), shown) << r.out;
      }
    }
    EXPECT_EQ(at, lines.size()) << r.out;
  }
  EXPECT_EQ(explained, 11);
  EXPECT_GT(ragged, 0) << "no block shows the values' alignment";
}

// A refused file is said on standard error; the others are still explained.
TEST_F(SheetExplainTest, RefusedFileLeavesTheOthers) {
  const std::string bad = (dir_ / "bad.st").string();
  std::ofstream(bad, std::ios::binary) << "[Other]\nkey=1\n";
  const Output r = Run({"--explain=LIFE", bad, b_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), b_ + ": LIFE");
  EXPECT_EQ(r.out.find(bad), std::string::npos);
}

class ExplainUsageTest : public SheetExplainTest,
                         public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ExplainUsageTest, ExitsWithTwoAndTheUsage) {
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args)
    if (a == "A") a = a_;
  ExpectUsage(Run(args));
}

INSTANTIATE_TEST_SUITE_P(
    Usage, ExplainUsageTest,
    ::testing::Values(UsageCase{"NoFigure", {"--explain"}},
                      UsageCase{"UnknownFigure", {"--explain", "HP", "A"}},
                      // Named as the table names it, blanks included.
                      UsageCase{"NoBlank", {"--explain", "LIFE追加込み", "A"}},
                      UsageCase{"TwoBlanks", {"--explain", "LIFE  追加込み", "A"}},
                      UsageCase{"EmptyJoined", {"--explain=", "A"}},
                      UsageCase{"ExactAlone", {"--exact", "A"}},
                      UsageCase{"ExactWithJson", {"--json", "--exact", "A"}},
                      UsageCase{"WithJson", {"--json", "--explain", "LIFE", "A"}},
                      UsageCase{"WithDiff", {"--diff", "--explain", "LIFE", "A", "A"}},
                      UsageCase{"NoFile", {"--explain", "LIFE"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every name of the table's first column is taken, in any case of its
// letters: a figure with a breakdown gives it, one the player enters its one
// line, the value as the table prints it.
struct NameCase {
  const char* name;
  const char* given;   // as typed after --explain
  const char* figure;  // the table's name for it
  bool entered;        // a figure the player enters: one line
};

class ExplainNameTest : public SheetExplainTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExplainNameTest, TakesTheNameInAnyCase) {
  const NameCase& c = GetParam();
  const Output r = Run({"--explain", c.given, a_});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], a_ + ": " + c.figure);
  const Figure* figure = nullptr;
  for (const Figure& f : Figures())
    if (FigureName(f) == c.figure) figure = &f;
  ASSERT_NE(figure, nullptr);
  const std::string shown = TableText(a_, *figure);
  if (c.entered) {
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(JoinedCells(lines[1]), std::string(c.figure) + " 入力値 " + shown) << r.out;
  } else {
    EXPECT_GT(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines.back().substr(lines.back().size() - shown.size()), shown) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExplainNameTest,
    ::testing::Values(NameCase{"Class", "Class", "Class", true},
                      NameCase{"ClassInCapitals", "CLASS", "Class", true},
                      NameCase{"Level", "level", "Level", true},
                      NameCase{"LifeBonus", "追加 life", "追加 Life", true},
                      NameCase{"ManaPercent", "追加 MANA %", "追加 Mana %", true},
                      NameCase{"Regeneration", "manaheal", "ManaHeal", true},
                      NameCase{"Box", "地獄 bonus+5", "地獄 Bonus+5", true},
                      NameCase{"LifeBox", "悪夢 Life+20", "悪夢 Life+20", true},
                      NameCase{"LifeSmall", "life", "LIFE", false},
                      NameCase{"WithEquipment", "Life 追加込み", "LIFE 追加込み", false},
                      NameCase{"PerSecond", "MANAHEAL /S", "ManaHeal /s", false},
                      NameCase{"Unspent", "bonus", "Bonus", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The usual breakdown is cut to six significant digits after "≈"; --exact
// keeps every digit, the shortest text that reads back as the same value.
TEST_F(SheetExplainTest, ExactKeepsEveryDigit) {
  const Output readable = Run({"--explain", "ManaHeal /s", a_});
  const Output exact = Run({"--explain", "ManaHeal /s", "--exact", a_});
  ASSERT_EQ(readable.status, 0) << readable.err;
  ASSERT_EQ(exact.status, 0) << exact.err;
  const std::optional<Breakdown> short_form =
      ExplainFigure(states_[0], {Ctl::Lbl_Heal}, BreakdownDigits::Readable);
  const std::optional<Breakdown> long_form =
      ExplainFigure(states_[0], {Ctl::Lbl_Heal}, BreakdownDigits::Exact);
  ASSERT_TRUE(short_form && long_form);
  const auto joined = [](const Breakdown& b) {
    std::vector<std::string> lines;
    for (const BreakdownLine& l : b.lines) {
      std::string want = l.words;
      for (const std::string* cell : {&l.step, &l.value})
        if (!cell->empty()) want += " " + *cell;
      lines.push_back(want);
    }
    return lines;
  };
  std::vector<std::string> got_readable, got_exact;
  for (size_t i = 1; i < Lines(readable.out).size(); ++i)
    got_readable.push_back(JoinedCells(Lines(readable.out)[i]));
  for (size_t i = 1; i < Lines(exact.out).size(); ++i)
    got_exact.push_back(JoinedCells(Lines(exact.out)[i]));
  EXPECT_EQ(got_readable, joined(*short_form));
  EXPECT_EQ(got_exact, joined(*long_form));
  // This build's regeneration has a step with more than six digits.
  EXPECT_NE(readable.out.find("≈"), std::string::npos) << readable.out;
  EXPECT_EQ(exact.out.find("≈"), std::string::npos) << exact.out;
  EXPECT_NE(readable.out, exact.out);
}

}  // namespace
}  // namespace orrinwick
