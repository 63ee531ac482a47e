// orrinwick-sheet --plan, run as a user would: its table, its JSON and its
// comma-separated values against the core's own plan of the same files, the
// JSON and CSV read back by Python's json and csv modules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "charfile/charfile.h"
#include "charfile/level_plan.h"
#include "recording.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "tool_test_util.h"
#include "tools/sheet_plan.h"

extern char** environ;

namespace orrinwick {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;
using namespace tool_testing;

// Thornwarden and 霧の術者 as in the other tool tests, and a class whose life
// per point of VIT (100) leaves 16 bits at 33 points.
const std::string kSettings =
    std::string(
        "[Class]\n"
        "Class-00=Thornwarden\n"
        "Class-01=霧の術者\n"
        "Class-02=Steep\n") +
    kTwoClasses +
    "[Steep]\n"
    "StartSTR=10\nStartDEX=10\nStartVIT=10\nStartENE=10\n"
    "StartSTAM=50\nStartLIFE=50\nStartMANA=10\n"
    "UpSTAM=1\nUpLIFE=1\nUpMANA=1\nVIT2STAM=1\nVIT2LIFE=100\nENE2MANA=1\n";

// A saved build: its level and points are the plan's to decide, so they are
// anything here.
std::string CharFile(int klass, const std::string& equip, const std::string& boxes) {
  return "[Quillmarsh]\nVersion=1\n[Class]\nClass=" + std::to_string(klass) +
         "\n[Status]\nLV=17\nSTR=3\nDEX=0\nVIT=9\nENE=2\n[Equip]\n" + equip + boxes;
}

class PlanToolTest : public ToolFolderTest {
 protected:
  void SetUp() override {
    MakeFolder("orrinwick-plan", kSettings);
    if (HasFatalFailure()) return;
  }

  // Runs a program with standard output and standard error to files.
  Output Spawn(std::vector<std::string> argv_text) {
    return tool_testing::Spawn(std::move(argv_text), (dir_ / "stdout").string(),
                               (dir_ / "stderr").string());
  }

  Output Tool(const std::vector<std::string>& args, const std::string& out_file = "") {
    std::vector<std::string> all{ORRINWICK_SHEET_EXE, "--settings", settings_};
    all.insert(all.end(), args.begin(), args.end());
    Output o = Spawn(all);
    if (!out_file.empty()) WriteBytes(out_file, o.out);
    return o;
  }

  // A Python script run on files of this test; what it prints.
  Output Python(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> all{"python3", "-c", script};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(all);
  }

  // The core's plan of a file: loaded as the tool loads it, then planned.
  LevelPlan CorePlan(const std::string& file, const std::string& order,
                     const std::optional<BoxLevels>& boxes) {
    Mod_IniFile::Ini_Init(settings_);
    Quiet quiet;
    Sheet sheet(quiet);
    sheet.StartUp();
    EXPECT_TRUE(LoadCharFile(sheet, file, quiet).ok);
    const std::optional<SpendingOrder> o = ReadSpendingOrder(order).order;
    EXPECT_TRUE(o);
    return PlanLevels(sheet, o.value_or(SpendingOrder{}),
                      boxes ? *boxes : BoxLevelsOf(sheet.State()), quiet);
  }
};

struct PlanFileCase {
  const char* name;
  int klass;
  const char* equip;  // the [Equip] section's keys
  const char* boxes;  // the [Bonus5] and [Life20] sections
  const char* order;
  const char* box_levels;           // the --box-levels argument, or nullptr
  std::optional<BoxLevels> levels;  // what it stands for
};

void PrintTo(const PlanFileCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kNoBoxes =
    "[Bonus5]\nNormal=0\nNightMare=0\nHell=0\n[Life20]\nNormal=0\nNightMare=0\nHell=0\n";
constexpr const char* kSomeBoxes =
    "[Bonus5]\nNormal=1\nNightMare=0\nHell=1\n[Life20]\nNormal=0\nNightMare=1\nHell=0\n";
constexpr const char* kPlainEquip = "AddLife=0\nAddMana=0\nAddMana_P=0\nManaHeal=0\n";
constexpr const char* kRichEquip = "AddLife=+30\nAddMana=+5\nAddMana_P=20\nManaHeal=+2.5\n";

const PlanFileCase kPlanFileCases[] = {
    {"PlainBuild", 0, kPlainEquip, kNoBoxes, "STR=30, VIT=*", nullptr, std::nullopt},
    {"TakenBoxesCountFromLevelOne", 1, kRichEquip, kSomeBoxes, "ENE=60, DEX=40", nullptr,
     std::nullopt},
    {"BoxLevelsGiven", 1, kRichEquip, kSomeBoxes, "DEX=30, ENE=*", "10,0,40,0,0,75",
     BoxLevels{10, std::nullopt, 40, std::nullopt, std::nullopt, 75}},
    {"LevelsRefusedBeyond16Bits", 2, kPlainEquip, kNoBoxes, "VIT=*", nullptr, std::nullopt},
    {"UnreachableTotal", 0, kPlainEquip, kNoBoxes, "STR=600, DEX=20", "0,0,0,0,0,0", BoxLevels{}},
    {"BoxFromTheHighestLevel", 0, kPlainEquip, kSomeBoxes, "VIT=*", "99,0,0,0,0,99",
     BoxLevels{99, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 99}},
};

// Reads the plan's JSON and the plain JSON of one file per level; prints, per
// level, whether the plan's object holds exactly the keys and values of the
// file's object beside "Level" and "refused" (or the refusal), then the
// steps' first levels.
constexpr const char* kJsonCheck = R"PY(
import json, sys
plan = json.load(open(sys.argv[1], encoding="utf-8"))
files = json.load(open(sys.argv[2], encoding="utf-8"))
assert len(plan) == 1 and plan[0]["ok"] is True, plan[0].keys()
levels = plan[0]["levels"]
print(len(levels))
files = iter(files)
for level in levels:
    if level["refused"]:
        print(level["Level"], "refused", level["reason"], sorted(level) == ["Level", "reason", "refused"])
        continue
    f = next(files)
    mine = {k: v for k, v in level.items() if k not in ("Level", "refused")}
    theirs = {k: v for k, v in f.items() if k not in ("file", "ok")}
    print(level["Level"], "same" if list(mine.items()) == list(theirs.items()) else "differs")
print(";".join("%s:%s" % (k, v) for k, v in plan[0]["reached"].items()))
)PY";

class PlanFileTest : public PlanToolTest, public ::testing::WithParamInterface<PlanFileCase> {};

TEST_P(PlanFileTest, JsonIsTheCoresPlanAndEachLevelIsItsFile) {
  const PlanFileCase& c = GetParam();
  const std::string file = File("build.st", CharFile(c.klass, c.equip, c.boxes));
  std::vector<std::string> args{"--json", "--plan", c.order};
  if (c.box_levels) args.insert(args.end(), {"--box-levels", c.box_levels});
  args.push_back(file);
  const std::string plan_json = (dir_ / "plan.json").string();
  const Output o = Tool(args, plan_json);
  ASSERT_EQ(o.status, 0) << o.err;

  // Each level the core plans, saved as a character file and shown by the
  // tool's plain --json.
  const LevelPlan plan = CorePlan(file, c.order, c.levels);
  std::vector<std::string> level_files;
  for (const PlanRow& row : plan.rows) {
    if (!row.state) continue;
    Sheet saved;
    saved.Restore(*row.state);
    const std::string path = (dir_ / ("L" + IntText(row.level) + ".st")).string();
    Quiet quiet;
    ASSERT_TRUE(SaveCharFile(saved, path, quiet));
    level_files.push_back(path);
  }
  std::vector<std::string> plain_args{"--json"};
  plain_args.insert(plain_args.end(), level_files.begin(), level_files.end());
  const std::string files_json = (dir_ / "files.json").string();
  ASSERT_EQ(Tool(plain_args, files_json).status, 0);

  const Output py = Python(kJsonCheck, {plan_json, files_json});
  ASSERT_EQ(py.status, 0) << py.err;
  std::string expected = "99\n";
  for (const PlanRow& row : plan.rows) {
    expected +=
        IntText(row.level) + (row.state ? " same\n" : " refused " + row.refusal + " True\n");
  }
  std::string reached;
  const SpendingOrder order = *ReadSpendingOrder(c.order).order;
  for (size_t i = 0; i < order.size(); ++i) {
    if (!order[i].total) continue;
    if (!reached.empty()) reached += ";";
    reached += StepText(order[i]) + ":" + (plan.reached[i] ? IntText(*plan.reached[i]) : "None");
  }
  EXPECT_EQ(py.out, expected + reached + "\n");
}

// Reads the CSV as RFC 4180 and prints its rows, fields joined by "|".
constexpr const char* kCsvCheck = R"PY(
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    for row in csv.reader(f, strict=True):
        print("|".join(row))
)PY";

TEST_P(PlanFileTest, CsvReadsBackAsTheCoresRows) {
  const PlanFileCase& c = GetParam();
  // A name with a comma and a quote, which the field must quote.
  const std::string file = File("a,\"b\".st", CharFile(c.klass, c.equip, c.boxes));
  std::vector<std::string> args{"--csv", "--plan", c.order};
  if (c.box_levels) args.insert(args.end(), {"--box-levels", c.box_levels});
  args.push_back(file);
  const std::string csv = (dir_ / "plan.csv").string();
  const Output o = Tool(args, csv);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.find('\n'), o.out.find("\r\n") + 1) << "records end in CRLF";

  const LevelPlan plan = CorePlan(file, c.order, c.levels);
  const SpendingOrder order = *ReadSpendingOrder(c.order).order;
  std::string expected =
      "file|Level|Bonus|STR|DEX|VIT|ENE|STAMINA|LIFE|LIFE 追加込み|MANA|"
      "MANA 追加込み|ManaHeal /s|reached|refused\n";
  for (const PlanRow& row : plan.rows) {
    expected += file + "|" + IntText(row.level);
    for (const Figure* f : PlanFigures()) expected += "|" + PlanCell(row, *f);
    std::string reached;
    for (size_t i = 0; i < order.size(); ++i)
      if (plan.reached[i] == row.level)
        reached += (reached.empty() ? "" : " ") + StepText(order[i]);
    expected += "|" + reached + "|" + row.refusal + "\n";
  }
  const Output py = Python(kCsvCheck, {csv});
  ASSERT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, PlanFileTest, ::testing::ValuesIn(kPlanFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanToolTest, TableShowsEachLevelAndEachStepsFirstLevel) {
  const std::string a = File("a.st", CharFile(0, kPlainEquip, kNoBoxes));
  const std::string b = File("b.st", CharFile(2, kPlainEquip, kNoBoxes));
  const Output o = Tool({"--plan", "str = 30 ,VIT=*", a, b});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  // A heading, a head and 99 rows, one line per step with a total, a blank
  // line, then the second file.
  ASSERT_EQ(lines.size(), 2 * (1 + 1 + 99 + 1) + 1);
  EXPECT_EQ(lines[0], a + ": STR=30, VIT=*");
  EXPECT_EQ(Cells(lines[1]), (std::vector<std::string>{"Level", "Bonus", "STR", "DEX", "VIT", "ENE",
                                                       "STAMINA", "LIFE", "LIFE 追加込み", "MANA",
                                                       "MANA 追加込み", "ManaHeal /s", "reached"}));
  // Thornwarden at level 1: nothing to spend; life and mana show no
  // equipment, mana 12 regains 0.1/s.
  EXPECT_EQ(Cells(lines[2]), (std::vector<std::string>{"1", "0", "20", "15", "25", "10", "90", "60",
                                                       "12", "0.1/s"}));
  // Level 3 grants the 10 points STR needs.
  EXPECT_EQ(Cells(lines[4]), (std::vector<std::string>{"3", "0", "30", "15", "25", "10", "92", "65",
                                                       "14", "0.1/s", "STR=30"}));
  EXPECT_EQ(lines[101], "STR=30: 3");
  EXPECT_EQ(lines[102], "");
  // The class that leaves 16 bits: a column of refusals, the level kept.
  EXPECT_EQ(lines[103], b + ": STR=30, VIT=*");
  EXPECT_EQ(Cells(lines[104]).back(), "refused");
  // Level 11 puts 30 points into VIT, level 12 35.
  EXPECT_EQ(Cells(lines[104 + 11])[0], "11");
  EXPECT_EQ(Cells(lines[104 + 11]).size(), 10U);
  EXPECT_EQ(Cells(lines[104 + 12]),
            (std::vector<std::string>{"12", "値が範囲を超えるため読み込めません"}));
  EXPECT_EQ(lines.back(), "STR=30: 5");
}

TEST_F(PlanToolTest, ARefusedFileIsReportedAndTheOthersStillPlan) {
  const std::string a = File("a.st", CharFile(0, kPlainEquip, kNoBoxes));
  const std::string bad = File("bad.st", "[Other]\nkey=1\n");
  const Output o = Tool({"--json", "--plan", "VIT=*", bad, a});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("bad.st"), std::string::npos) << o.err;
  const std::string path = (dir_ / "out.json").string();
  WriteBytes(path, o.out);
  const Output py = Python(R"PY(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
print(d[0]["ok"], sorted(d[0]), d[1]["ok"], len(d[1]["levels"]))
)PY",
                           {path});
  EXPECT_EQ(py.out, "False ['error', 'file', 'ok'] True 99\n") << py.err;
}

// Every level from 0 (never taken) to 99 is taken in every place of
// --box-levels, and stands for that box alone.
class BoxLevelsTest : public ::testing::TestWithParam<int> {};

TEST_P(BoxLevelsTest, EveryLevelIsTakenInEveryPlace) {
  const int level = GetParam();
  for (size_t place = 0; place < 6; ++place) {
    std::string text;
    for (size_t p = 0; p < 6; ++p)
      text += (p > 0 ? "," : "") + (p == place ? IntText(level) : std::string("0"));
    BoxLevels want{};
    if (level > 0) want[place] = level;
    EXPECT_EQ(ReadBoxLevels(text), std::optional<BoxLevels>(want)) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BoxLevelsTest, ::testing::Range(0, kPlanTopLevel + 1),
                         [](const auto& info) { return "Level" + IntText(info.param); });

TEST_F(PlanToolTest, BoxTakenAtTheHighestLevelCountsThereOnly) {
  const std::string a = File("a.st", CharFile(0, kPlainEquip, kNoBoxes));
  const Output o = Tool({"--plan", "VIT=*", "--box-levels", "99,0,0,0,0,0", a});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_GE(lines.size(), 2U + 99U);
  // Thornwarden's VIT 25 and every point: 485 at level 98; 490 and the
  // box's 5 at 99.
  EXPECT_EQ(Cells(lines[2 + 97])[4], "510");
  EXPECT_EQ(Cells(lines[2 + 98])[4], "520");
}

struct PlanUsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* reason;  // the first line on standard error; "A" is the file
};

void PrintTo(const PlanUsageCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanUsageTest : public PlanToolTest, public ::testing::WithParamInterface<PlanUsageCase> {};

TEST_P(PlanUsageTest, IsAUsageErrorNamingTheFault) {
  const std::string a = File("a.st", CharFile(0, kPlainEquip, kNoBoxes));
  std::vector<std::string> args;
  for (const std::string& s : GetParam().args) args.push_back(s == "A" ? a : s);
  const Output o = Tool(args);
  ExpectUsage(o);
  std::string reason = GetParam().reason;
  if (const size_t at = reason.find("A:"); at != std::string::npos) reason.replace(at, 1, a);
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), reason) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Usage, PlanUsageTest,
    ::testing::Values(
        PlanUsageCase{"NoOrder", {"A", "--plan"}, "orrinwick-sheet: --plan needs a spending order"},
        PlanUsageCase{"UnknownAttribute",
                      {"--plan", "STR=30, LUK=5", "A"},
                      "orrinwick-sheet: --plan: LUK=5: 能力値は STR, DEX, VIT, ENE のどれかです"},
        PlanUsageCase{
            "TheRestFirst",
            {"--plan=VIT=*, STR=30", "A"},
            "orrinwick-sheet: --plan: VIT=*: 「*」（残りすべて）は最後の手順にだけ書けます"},
        PlanUsageCase{"BelowTheFilesStartingValue",
                      {"--plan", "STR=19", "A"},
                      "orrinwick-sheet: --plan: A: STR=19: 開始値 20 より小さくできません"},
        PlanUsageCase{"FiveBoxLevels",
                      {"--plan", "VIT=*", "--box-levels", "1,0,0,0,0", "A"},
                      "orrinwick-sheet: --box-levels takes six levels from 0 (never) to 99, such "
                      "as 1,0,0,30,0,0; not '1,0,0,0,0'"},
        PlanUsageCase{"BoxLevelBeyond99",
                      {"--plan", "VIT=*", "--box-levels=1,0,0,0,0,100", "A"},
                      "orrinwick-sheet: --box-levels takes six levels from 0 (never) to 99, such "
                      "as 1,0,0,30,0,0; not '1,0,0,0,0,100'"},
        PlanUsageCase{"NoBoxLevels",
                      {"--plan", "VIT=*", "A", "--box-levels"},
                      "orrinwick-sheet: --box-levels needs six levels"},
        PlanUsageCase{"CsvWithoutPlan",
                      {"--csv", "A"},
                      "orrinwick-sheet: --box-levels and --csv go with --plan"},
        PlanUsageCase{"BoxLevelsWithoutPlan",
                      {"--box-levels", "0,0,0,0,0,0", "A"},
                      "orrinwick-sheet: --box-levels and --csv go with --plan"},
        PlanUsageCase{
            "PlanWithDiff",
            {"--plan", "VIT=*", "--diff", "A", "A"},
            "orrinwick-sheet: --plan prints a plan, not with --diff, --explain or --code"},
        PlanUsageCase{"JsonAndCsv",
                      {"--plan", "VIT=*", "--json", "--csv", "A"},
                      "orrinwick-sheet: --json and --csv are two outputs; give one"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick
