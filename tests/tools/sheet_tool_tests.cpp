// Runs the built orrinwick-sheet as a user would and checks what it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "recording.h"
#include "rules/numbers.h"
#include "tool_test_util.h"
#include "tools/sheet_tool.h"
#include "torn_save.h"

extern char** environ;

namespace orrinwick {
namespace {

namespace fs = std::filesystem;
using sheet_tool::DisplayWidth;
using sheet_tool::JsonString;
using testing::ReadBytes;
using testing::WriteBytes;
using namespace tool_testing;

// Three invented classes: ASCII, full-width and half-width katakana names.
const std::string kSettings =
    std::string(
        "[Class]\n"
        "Class-00=Thornwarden\n"
        "Class-01=霧の術者\n"
        "Class-02=ｶｹﾞﾛｳ\n") +
    kTwoClasses +
    "[ｶｹﾞﾛｳ]\n"
    "StartSTR=25\nStartDEX=25\nStartVIT=20\nStartENE=15\n"
    "StartSTAM=85\nStartLIFE=50\nStartMANA=18\n"
    "UpSTAM=1\nUpLIFE=2\nUpMANA=1.5\nVIT2STAM=1\nVIT2LIFE=2.5\nENE2MANA=1.5\n";

// Four values vary between builds besides the class; the rest is fixed and the tests lean on it:
// STR=1, DEX=0 and ENE=2 are points added to the class's starting values, ManaHeal is +30, and the
// Normal box of Life20 is ticked. Changing one of these moves expected texts elsewhere, such as
// AddStat [1, 0, 6, 2] for b.st or the strings that ChangesReadAsTheFiguresDo searches for and
// replaces.
std::string CharFile(int klass, int lv, const std::string& add_life, int vit, int normal_box) {
  return "[Quillmarsh]\nVersion=1\n[Class]\nClass=" + std::to_string(klass) +
         "\n[Status]\nLV=" + std::to_string(lv) + "\nSTR=1\nDEX=0\nVIT=" + std::to_string(vit) +
         "\nENE=2\n[Equip]\nAddLife=" + add_life +
         "\nAddMana=0\nAddMana_P=10\nManaHeal=+30\n[Bonus5]\nNormal=" + std::to_string(normal_box) +
         "\nNightMare=0\nHell=0\n[Life20]\nNormal=1\nNightMare=0\nHell=0\n";
}

// Gives a test its own folder with a settings file, three readable builds and one that is refused.
// Expected figures come from LoadedState, which asks the core in this process, while Run starts
// the built program, so a test compares two separate routes to the same texts.
class SheetToolTest : public ToolFolderTest {
 protected:
  void SetUp() override {
    MakeFolder("orrinwick-tool", kSettings);
    // A fatal assertion inside MakeFolder ends that function but not this one. Without the check
    // the files below would be written into a folder that may not exist.
    if (HasFatalFailure()) return;
    // The three builds differ on purpose. The first adds no life, so its life with equipment is
    // blank; the second has a name outside ASCII and a ticked box; the third has a negative bonus
    // and a class name in half-width letters.
    a_ = File("a.st", CharFile(0, 10, "0", 4, 0));
    b_ = File("霧.st", CharFile(1, 22, "+10", 6, 1));
    c_ = File("c.st", CharFile(2, 5, "-3", 0, 0));
    // Lacks the [Quillmarsh] section, so it is readable as a file but refused as a character file.
    bad_ = File("bad.st", "[Other]\nkey=1\n");
  }

  // Runs exe (the built tool unless told) with standard output to out_path
  // (a file that is read back unless told).
  Output Run(const std::vector<std::string>& args, std::string out_path = "",
             const std::string& exe = ORRINWICK_SHEET_EXE) {
    // Must be settled before out_path gets its default, because afterwards the path is filled in
    // either case. A caller that names a path, such as /dev/full, gets no text back in
    // Output::out.
    const bool read_out = out_path.empty();
    if (read_out) out_path = (dir_ / "stdout").string();
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(std::move(all), out_path, (dir_ / "stderr").string(), read_out);
  }

  // What the window's Load command makes of a file, from the core itself.
  SheetState LoadedState(const std::string& file, const std::string& settings) {
    // The settings are named before the sheet starts up, and the call is not tied to that sheet.
    // So the file is named again on every call, and a test may ask for different settings from one
    // call to the next.
    Mod_IniFile::Ini_Init(settings);
    Quiet quiet;
    Sheet sheet(quiet);
    sheet.StartUp();
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. A
    // failed load is recorded and the state is still returned.
    EXPECT_TRUE(LoadCharFile(sheet, file, quiet).ok);
    return sheet.Snapshot();
  }

  std::string a_, b_, c_, bad_;
};

// The row of the plain table that starts with `label`.
std::vector<std::string> Row(const std::string& out, const std::string& label) {
  // The two spaces after the label mark the end of its cell. They keep "LIFE" from matching the
  // row "LIFE 追加込み", and "ManaHeal" from matching "ManaHeal /s", where a single space follows the
  // shorter word.
  for (const std::string& line : Lines(out))
    if (line.rfind(label + "  ", 0) == 0) return Cells(line);
  // Records the failure with the whole output and hands back no cells, so the caller's comparison
  // fails as well but the test runs on to its other rows.
  ADD_FAILURE() << "no row " << label << " in\n" << out;
  return {};
}

TEST_F(SheetToolTest, PlainTableShowsTheWindowsTextsSideBySide) {
  const Output o = Run({"--settings", settings_, a_, b_, c_});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const SheetState sa = LoadedState(a_, settings_);
  const SheetState sb = LoadedState(b_, settings_);
  const SheetState sc = LoadedState(c_, settings_);

  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_FALSE(lines.empty());
  // The head has no label of its own, so its cells are just the file names in the order given.
  EXPECT_EQ(Cells(lines[0]), (std::vector<std::string>{a_, b_, c_}));
  EXPECT_EQ(Row(o.out, "Class"),
            (std::vector<std::string>{"Class", "Thornwarden", "霧の術者", "ｶｹﾞﾛｳ"}));
  EXPECT_EQ(Row(o.out, "Level"), (std::vector<std::string>{"Level", "10", "22", "5"}));
  EXPECT_EQ(Row(o.out, "Bonus"),
            (std::vector<std::string>{"Bonus", sa.Lbl_Bonus, sb.Lbl_Bonus, sc.Lbl_Bonus}));
  EXPECT_EQ(Row(o.out, "LIFE"),
            (std::vector<std::string>{"LIFE", sa.Lbl_LIFE, sb.Lbl_LIFE, sc.Lbl_LIFE}));
  // The first file shows no life with equipment: its cell is blank.
  EXPECT_EQ(sa.Lbl_RealLife, "");
  // Cells leaves out a blank cell, so this row gives the label and two values for three files.
  // That the values stand under the right files is not seen here.
  EXPECT_EQ(Row(o.out, "LIFE 追加込み"),
            (std::vector<std::string>{"LIFE 追加込み", sb.Lbl_RealLife, sc.Lbl_RealLife}));
  EXPECT_EQ(Row(o.out, "ManaHeal /s"),
            (std::vector<std::string>{"ManaHeal /s", sa.Lbl_Heal, sb.Lbl_Heal, sc.Lbl_Heal}));
  EXPECT_EQ(Row(o.out, "普通 Bonus+5"), (std::vector<std::string>{"普通 Bonus+5", "0", "1", "0"}));
  EXPECT_EQ(Lines(o.out).size(), 24u);  // the header and 23 figures
}

// Measures whole lines in display columns instead of bytes. The byte length of a line with
// Japanese text says nothing about where its last column ends.
TEST_F(SheetToolTest, PlainColumnsAlignInDisplayColumns) {
  const Output o = Run({"--settings", settings_, a_, b_, c_});
  ASSERT_EQ(o.status, 0) << o.err;
  // Right-aligned columns end at the same display column on every line whose
  // last cell is filled; a wrongly counted name shifts its line.
  int width = -1;
  int checked = 0;
  for (const std::string& line : Lines(o.out)) {
    // A figure row filled for all three files has four cells, the label included. The head has
    // three but begins with blanks, so it is let through as well. Rows with a blank cell, such as
    // the first file's life with equipment, are passed over.
    if (Cells(line).size() != 4 && line.rfind(" ", 0) != 0) continue;
    // The first line measured sets the width that the others must match.
    if (width < 0) width = DisplayWidth(line);
    EXPECT_EQ(DisplayWidth(line), width) << line;
    ++checked;
  }
  // Guards the filter above. The table has 24 lines, and if nearly all of them were skipped the
  // loop would pass without having compared anything.
  EXPECT_GT(checked, 20);
  // The class row comes straight after the head. It holds wide, half-width and ASCII names side by
  // side, so it is the line most easily shifted by a wrong count.
  const std::string class_line = Lines(o.out)[1];
  EXPECT_NE(class_line.find("ｶｹﾞﾛｳ"), std::string::npos);
  EXPECT_NE(class_line.back(), ' ') << "no trailing blanks";
}

TEST_F(SheetToolTest, JsonCarriesTheExactTexts) {
  // The refused file comes second, to show that it keeps its place in the array and turns the exit
  // status to 1 without spoiling the first object.
  const Output o = Run({"--settings", settings_, "--json", b_, bad_});
  EXPECT_EQ(o.status, 1);
  const SheetState sb = LoadedState(b_, settings_);
  // Non-ASCII text stays UTF-8, never \u escapes.
  EXPECT_EQ(o.out.find("\\u"), std::string::npos) << o.out;
  const std::vector<std::string> lines = Lines(o.out);
  // The brackets stand on lines of their own and an object takes one line, so two files give four
  // lines. Other tests index into the lines on the same footing.
  ASSERT_EQ(lines.size(), 4u) << o.out;
  EXPECT_EQ(lines[0], "[");
  EXPECT_EQ(lines[3], "]");
  const std::string& obj = lines[1];
  // Looks for the key followed by the value as JSON text. The caller writes the quotes, so a
  // string and a number are told apart: Lbl_LV is "22" in quotes, HScr_LV a bare 22.
  auto member = [&](const std::string& key, const std::string& literal) {
    EXPECT_NE(obj.find(JsonString(key) + ": " + literal), std::string::npos)
        << key << " " << literal << "\n"
        << obj;
  };
  member("file", JsonString(b_));
  member("ok", "true");
  member("Lbl_Class", "\"霧の術者\"");
  member("Lbl_LV", "\"22\"");
  member("Lbl_Bonus", JsonString(sb.Lbl_Bonus));
  member("Lbl_Status", "[" + JsonString(sb.Lbl_Status[0]) + ", " + JsonString(sb.Lbl_Status[1]) +
                           ", " + JsonString(sb.Lbl_Status[2]) + ", " +
                           JsonString(sb.Lbl_Status[3]) + "]");
  member("Lbl_RealLife", JsonString(sb.Lbl_RealLife));
  member("Lbl_RealMana", JsonString(sb.Lbl_RealMana));
  // The captions keep the spelling of the file: +10 with its sign from AddLife, 0 from AddMana,
  // and 10 without a sign from AddMana_P.
  member("Lbl_Enchant", "[\"+10\", \"0\", \"10\"]");
  member("Lbl_ManaHeal", "\"+30\"");
  member("Lbl_Heal", JsonString(sb.Lbl_Heal));
  member("ClassIndex", "1");
  member("HScr_LV", "22");
  // The points added in the order STR, DEX, VIT, ENE, as the file has them, and not the totals
  // that Lbl_Status shows.
  member("AddStat", "[1, 0, 6, 2]");
  member("Chk_Bonus", "[1, 0, 0]");
  member("Chk_Life", "[1, 0, 0]");
  EXPECT_EQ(obj.find("\"error\""), std::string::npos);
  EXPECT_EQ(lines[2], "  {\"file\": " + JsonString(bad_) +
                          ", \"ok\": false, \"error\": \"キャラデータファイルではありません\"}");
}

// A build's name and note: rows after the head and members after "ok", only
// where a file has them; without them the output is what it always was.
TEST_F(SheetToolTest, NameAndNoteShowOnlyWhereAFileHasThem) {
  const std::string unnamed = CharFile(1, 22, "+10", 6, 1);
  // The name holds quotes, which JSON must escape, and the note holds an equals sign, which must
  // stay part of the value: Note=VIT=40 まで reads as "VIT=40 まで".
  const std::string path = File("b2.st", unnamed + "[Build]\nName=終盤 \"A\"\nNote=VIT=40 まで\n");
  const Output named = Run({"--settings", settings_, a_, path});
  ASSERT_EQ(named.status, 0) << named.err;
  const std::vector<std::string> lines = Lines(named.out);
  // The 24 lines of a plain table and the two rows for name and note. The first file has neither,
  // so its cells in those rows are blank and each row shows two cells.
  ASSERT_EQ(lines.size(), 26u) << named.out;
  EXPECT_EQ(Cells(lines[1]), (std::vector<std::string>{"name", "終盤 \"A\""}));
  EXPECT_EQ(Cells(lines[2]), (std::vector<std::string>{"note", "VIT=40 まで"}));
  // Right-aligned in the second file's column, as every figure is.
  EXPECT_EQ(DisplayWidth(lines[1]), DisplayWidth(lines[0])) << named.out;
  // The files swap places here, so the named build is objects[1] and the one without a name
  // objects[2].
  const Output json = Run({"--settings", settings_, "--json", path, a_});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), 4u) << json.out;
  EXPECT_NE(
      objects[1].find("\"ok\": true, \"name\": \"終盤 \\\"A\\\"\", \"note\": \"VIT=40 まで\", "
                      "\"Lbl_Class\": "),
      std::string::npos)
      << objects[1];
  EXPECT_EQ(objects[2].find("\"name\""), std::string::npos) << objects[2];
  EXPECT_EQ(objects[2].find("\"note\""), std::string::npos) << objects[2];

  // The same file without them: the same lines but for the two rows.
  WriteBytes(path, unnamed);
  // The path is the same as before, so the head is the same too, and the two tables can be
  // compared line by line.
  const Output plain = Run({"--settings", settings_, a_, path});
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> without = lines;
  without.erase(without.begin() + 1, without.begin() + 3);
  EXPECT_EQ(Lines(plain.out), without);
  const Output plain_json = Run({"--settings", settings_, "--json", path, a_});
  EXPECT_EQ(plain_json.out.find("\"name\""), std::string::npos) << plain_json.out;
}

// Two files are refused for different reasons between two good ones. The messages follow the order
// of the arguments, and the table closes up to the two files that loaded.
TEST_F(SheetToolTest, RefusedFileIsReportedAndTheOthersStillPrint) {
  const std::string newer = File("newer.st", "[Quillmarsh]\nVersion=2\n");
  const Output o = Run({"--settings", settings_, a_, bad_, newer, c_});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orrinwick-sheet: " + bad_ + ": キャラデータファイルではありません\n" +
                       "orrinwick-sheet: " + newer + ": PGのVersionが古い為読めません\n");
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(Cells(Lines(o.out)[0]), (std::vector<std::string>{a_, c_}));
}

TEST_F(SheetToolTest, DefaultSettingsAreTheWindowsBesideTheProgram) {
  const std::string beside =
      (fs::path(ORRINWICK_SHEET_EXE).parent_path() / "orrinwick.ini").string();
  // Checked first, so that a build without the settings file fails here with a plain cause and not
  // later in a comparison of figures.
  ASSERT_TRUE(fs::exists(beside));
  const std::string first = File("first.st", CharFile(0, 3, "0", 0, 0));
  // The class table beside the program is the project's own, not kSettings, so the expected class
  // and life are taken from the core and not written out. The comma after each value in the
  // searches below makes the whole value match, not just its beginning.
  const SheetState expected = LoadedState(first, beside);
  const Output o = Run({"--json", first});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("\"Lbl_Class\": " + JsonString(expected.Lbl_Class) + ","), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\"Lbl_LIFE\": " + JsonString(expected.Lbl_LIFE) + ","), std::string::npos);
}

class UsageTest : public SheetToolTest, public ::testing::WithParamInterface<UsageCase> {};

// The cases are built before any test folder exists, so they cannot hold real paths. "A" and "B"
// are swapped for the fixture's files here, and other words go through unchanged.
TEST_P(UsageTest, ExitsWithTwoAndTheUsage) {
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "A" ? a_ : a == "B" ? b_ : a);
  ExpectUsage(Run(args));
}

// Settings that are missing, empty as a separate word and empty after the equals sign are three
// cases, since they reach the tool in three forms. An empty name given as a character file is
// treated otherwise: see AnEmptyNameIsNoFile.
INSTANTIATE_TEST_SUITE_P(
    Usage, UsageTest,
    ::testing::Values(UsageCase{"NoFile", {}}, UsageCase{"OnlyOptions", {"--json"}},
                      UsageCase{"UnknownOption", {"--tsv", "A"}},
                      UsageCase{"SettingsWithoutFile", {"A", "--settings"}},
                      UsageCase{"SettingsEmpty", {"--settings", "", "A"}},
                      UsageCase{"SettingsEqualsEmpty", {"--settings=", "A"}},
                      UsageCase{"DiffOfOne", {"--diff", "A"}},
                      UsageCase{"DiffOfThree", {"--diff", "A", "B", "A"}},
                      UsageCase{"CodeWithJson", {"--code", "--json", "A"}},
                      UsageCase{"CodeWithDiff", {"--code", "--diff", "A", "B"}},
                      UsageCase{"NoCode", {"--from-code"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Options that cannot go together, each pair in either order, with files
// that would do for each option alone: a usage error naming the clash.
struct ClashCase {
  const char* name;
  // "A" and "B" stand for the fixture's files, as in UsageTest.
  std::vector<std::string> args;
  const char* reason;  // the first line on standard error
};

// GoogleTest finds this function by its argument type and prints the case by name in messages, in
// place of the bytes of the struct. The other PrintTo functions serve the same end.
void PrintTo(const ClashCase& c, std::ostream* os) {
  *os << c.name;
}

class ClashTest : public SheetToolTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(ClashTest, IsAUsageError) {
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "A" ? a_ : a == "B" ? b_ : a);
  const Output o = Run(args);
  ExpectUsage(o);
  // The usage text follows the reason, so just the part before the first line break is compared.
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), GetParam().reason) << o.err;
}

constexpr const char* kExplainAlone = "orrinwick-sheet: --explain prints text for each file alone";
// With --code and --explain together this is the message in both orders, so a clash with --code is
// reported ahead of one with --explain.
constexpr const char* kCodeOnly = "orrinwick-sheet: --code prints codes only";

INSTANTIATE_TEST_SUITE_P(
    Pairs, ClashTest,
    ::testing::Values(
        ClashCase{"ExplainThenJson", {"--explain", "LIFE", "--json", "A"}, kExplainAlone},
        ClashCase{"JsonThenExplain", {"--json", "--explain", "LIFE", "A"}, kExplainAlone},
        ClashCase{"ExplainThenDiff", {"--explain", "LIFE", "--diff", "A", "B"}, kExplainAlone},
        ClashCase{"DiffThenExplain", {"--diff", "--explain", "LIFE", "A", "B"}, kExplainAlone},
        ClashCase{"CodeThenJson", {"--code", "--json", "A"}, kCodeOnly},
        ClashCase{"JsonThenCode", {"--json", "--code", "A"}, kCodeOnly},
        ClashCase{"CodeThenDiff", {"--code", "--diff", "A", "B"}, kCodeOnly},
        ClashCase{"DiffThenCode", {"--diff", "--code", "A", "B"}, kCodeOnly},
        ClashCase{"CodeThenExplain", {"--code", "--explain", "LIFE", "A"}, kCodeOnly},
        ClashCase{"ExplainThenCode", {"--explain", "LIFE", "--code", "A"}, kCodeOnly}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetToolTest, DiffGivesTheChangeOfEveryNumber) {
  const Output o = Run({"--settings", settings_, "--diff", a_, b_});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Cells(Lines(o.out)[0]), (std::vector<std::string>{a_, b_, "change"}));
  // A rise carries a plus sign, a fall a minus, and no change is a bare 0, as the rows below show.
  EXPECT_EQ(Row(o.out, "Level"), (std::vector<std::string>{"Level", "10", "22", "+12"}));
  EXPECT_EQ(Row(o.out, "追加 Life"), (std::vector<std::string>{"追加 Life", "0", "+10", "+10"}));
  EXPECT_EQ(Row(o.out, "追加 Mana"), (std::vector<std::string>{"追加 Mana", "0", "0", "0"}));
  EXPECT_EQ(Row(o.out, "普通 Bonus+5"), (std::vector<std::string>{"普通 Bonus+5", "0", "1", "+1"}));
  // A class name is no figure.
  EXPECT_EQ(Row(o.out, "Class"), (std::vector<std::string>{"Class", "Thornwarden", "霧の術者"}));
  // A shows no life with equipment (it has none): its plain life stands in,
  // as in the compare window.
  const SheetState sa = LoadedState(a_, settings_);
  const SheetState sb = LoadedState(b_, settings_);
  ASSERT_EQ(sa.Lbl_RealLife, "");
  ASSERT_NE(sb.Lbl_RealLife, "");
  // The same rule worked out from the core's texts: the second build's life with equipment less
  // the first build's plain life. NumberIn gives an optional, which is why the text is first
  // asserted not to be empty.
  const double with_equipment = *NumberIn(sb.Lbl_RealLife) - NumVal(sa.Lbl_LIFE);
  EXPECT_EQ(Row(o.out, "LIFE 追加込み"), (std::vector<std::string>{"LIFE 追加込み", sb.Lbl_RealLife,
                                                                   SignedNumText(with_equipment)}));
  // Strength: 20 + 1 against 10 + 1.
  EXPECT_EQ(Row(o.out, "STR"), (std::vector<std::string>{"STR", "21", "11", "-10"}));
}

TEST_F(SheetToolTest, DiffInJsonIsCarriedByTheSecondBuild) {
  const Output o = Run({"--settings", settings_, "--json", "--diff", a_, b_});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 4u) << o.out;
  // The first build is the one measured from, so its object has no change to carry.
  EXPECT_EQ(lines[1].find("\"diff\""), std::string::npos);
  const size_t at = lines[2].find("\"diff\": {");
  ASSERT_NE(at, std::string::npos) << lines[2];
  // The same member names stand earlier in this object with the build's own values. Cutting at
  // "diff" keeps the searches below from finding those.
  const std::string diff = lines[2].substr(at);
  EXPECT_NE(diff.find("\"Lbl_LV\": 12,"), std::string::npos) << diff;
  // These are changes of the totals, the class's starting values included. VIT falls by 8 although
  // two more points were added (4 against 6), because the second class starts 10 lower: -10 + 2 =
  // -8. AddStat below shows the added points alone.
  EXPECT_NE(diff.find("\"Lbl_Status\": [-10, 5, -8, 20]"), std::string::npos) << diff;
  // In JSON the changes are numbers, so +10 in the table is a bare 10 here.
  EXPECT_NE(diff.find("\"Lbl_Enchant\": [10, 0, 0]"), std::string::npos) << diff;
  // The class as its two names, not a difference of class numbers.
  EXPECT_NE(diff.find("{\"Lbl_Class\": [\"Thornwarden\", \"霧の術者\"], "), std::string::npos)
      << diff;
  EXPECT_EQ(diff.find("ClassIndex"), std::string::npos) << diff;
  EXPECT_NE(diff.find("\"AddStat\": [0, 0, 2, 0]"), std::string::npos) << diff;
  EXPECT_NE(diff.find("\"Chk_Bonus\": [1, 0, 0]"), std::string::npos) << diff;
  // A has no life with equipment: against its plain life, as in the table.
  const SheetState sa = LoadedState(a_, settings_);
  const SheetState sb = LoadedState(b_, settings_);
  // NumText, not SignedNumText as in the table test, since a JSON number may not begin with a plus
  // sign.
  const std::string life =
      "\"Lbl_RealLife\": " + NumText(*NumberIn(sb.Lbl_RealLife) - NumVal(sa.Lbl_LIFE)) + ",";
  EXPECT_NE(diff.find(life), std::string::npos) << life << "\n" << diff;
}

// A change reads as its figure does: to the tenth for mana per second, to
// the places the bonus is written with; the binary differences (20.6 - 20.4,
// 500.3 - 500) carry noise in their fifteenth digit.
TEST_F(SheetToolTest, ChangesReadAsTheFiguresDo) {
  // Builds on CharFile by replacing two of its fixed values. The lengths 5 and 12 are those of the
  // texts searched for, so both must be kept in step with CharFile; if a text were not found,
  // replace would throw std::out_of_range.
  const auto file = [this](const std::string& name, int ene, const std::string& heal) {
    std::string text = CharFile(0, 60, "0", 4, 0);
    text.replace(text.find("ENE=2"), 5, "ENE=" + std::to_string(ene));
    text.replace(text.find("ManaHeal=+30"), 12, "ManaHeal=" + heal);
    return File(name, text);
  };
  const std::string a = file("heal-a.st", 200, "+500");
  const std::string b = file("heal-b.st", 202, "+500.3");
  const Output plain = Run({"--settings", settings_, "--diff", a, b});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Row(plain.out, "ManaHeal /s"),
            (std::vector<std::string>{"ManaHeal /s", "20.4/s", "20.6/s", "+0.2"}));
  EXPECT_EQ(Row(plain.out, "ManaHeal"),
            (std::vector<std::string>{"ManaHeal", "+500", "+500.3", "+0.3"}));
  const Output json = Run({"--settings", settings_, "--json", "--diff", a, b});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> lines = Lines(json.out);
  ASSERT_EQ(lines.size(), 4u) << json.out;
  // The changes must be written as short numbers, 0.3 and 0.2. Printing the raw differences at
  // full precision would show the noise and fail here.
  EXPECT_NE(lines[2].find("\"Lbl_ManaHeal\": 0.3, \"Lbl_Heal\": 0.2, "), std::string::npos)
      << lines[2];
}

// Wide characters take two columns and half-width ones one, so "ＡＢ+1" is 2 + 2 + 1 + 1 = 6. A
// combining accent adds none to the letter before it.
TEST(DisplayWidth, CountsEastAsianWidths) {
  EXPECT_EQ(DisplayWidth("Class"), 5);
  EXPECT_EQ(DisplayWidth("霧の術者"), 8);
  EXPECT_EQ(DisplayWidth("ｶｹﾞﾛｳ"), 5);      // half-width katakana, voiced mark included
  EXPECT_EQ(DisplayWidth("ＡＢ+1"), 6);     // full-width Latin letters
  EXPECT_EQ(DisplayWidth("e\xCC\x81"), 1);  // combining accent
  EXPECT_EQ(DisplayWidth("\xFF\xFE"), 2);   // stray bytes count one each
}

TEST(JsonString, EscapesOnlyWhatJsonRequires) {
  // The slash stays as it is, while quotes and the backslash get a backslash before them. JSON
  // permits escaping the slash but does not ask for it.
  EXPECT_EQ(JsonString("霧 \"a\\b\"/"), "\"霧 \\\"a\\\\b\\\"/\"");
  EXPECT_EQ(JsonString("a\nb\tc\x01"), "\"a\\nb\\tc\\u0001\"");
  // JSON text must be valid Unicode, so the stray byte is replaced by U+FFFD and the letters
  // around it are kept.
  EXPECT_EQ(JsonString("x\xFFy"), "\"x\xEF\xBF\xBDy\"");
}

// Every failed write to standard output is a failure of the run: one
// message, exit status 1, whatever the files were.
struct OutputCase {
  const char* name;
  std::vector<std::string> args;  // "A", "B", "BAD" stand for the fixture's files
  // A short output fits in a buffer and meets the error when that buffer is flushed; a long one
  // meets it midway, with more still to be written. Both must end in a single message.
  int copies = 1;                 // the arguments repeated, for output beyond one buffer
  const char* also = "";          // the refusal of BAD, reported before the output
};

void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

class OutputErrorTest : public SheetToolTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputErrorTest, FullDiskIsReportedOnceWithStatusOne) {
  const OutputCase& c = GetParam();
  std::vector<std::string> args;
  // Options are repeated along with the files, so the tool is given --json 60 times in one case
  // and must take that as one request.
  for (int k = 0; k < c.copies; ++k)
    for (const std::string& a : c.args)
      args.push_back(a == "A" ? a_ : a == "B" ? b_ : a == "BAD" ? bad_ : a);
  args.insert(args.begin(), {"--settings", settings_});
  // On Linux every write to /dev/full fails with ENOSPC, which gives a full disk without filling
  // one.
  const Output o = Run(args, "/dev/full");
  EXPECT_EQ(o.status, 1);
  // The refusal is expected ahead of the write error, so both lines must appear and in this order.
  const std::string also = *c.also ? "orrinwick-sheet: " + bad_ + ": " + c.also + "\n" : "";
  EXPECT_EQ(o.err, also + "orrinwick-sheet: standard output: " + std::strerror(ENOSPC) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Output, OutputErrorTest,
    ::testing::Values(OutputCase{"Table", {"A"}}, OutputCase{"Json", {"--json", "A"}},
                      OutputCase{"Diff", {"--diff", "A", "B"}},
                      OutputCase{"JsonDiff", {"--json", "--diff", "A", "B"}},
                      OutputCase{"TableBeyondABuffer", {"A", "B"}, 60},
                      OutputCase{"JsonBeyondABuffer", {"--json", "A", "B"}, 60},
                      OutputCase{"RefusedFileToo", {"A", "BAD"}, 1, kNotCharFileMessage},
                      OutputCase{"Help", {"--help"}}, OutputCase{"Version", {"--version"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Output past the file size limit fails as a full disk does, rather than
// ending the tool by SIGXFSZ.
TEST_F(SheetToolTest, FileSizeLimitIsReportedWithStatusOne) {
  std::vector<std::string> args{"--settings", settings_};
  // 120 columns make the table far longer than the 4096 bytes allowed below.
  for (int k = 0; k < 60; ++k) args.insert(args.end(), {a_, b_});
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // A child process inherits the limit, so setting it here sets it for the tool. The soft limit
  // alone is lowered; the hard one stays, which lets an ordinary user raise the soft one again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Only the tool writes meanwhile, into its own files.
  const Output o = Run(args, (dir_ / "limited").string());
  // Put back before anything is checked, so that a failed expectation cannot leave this process
  // and the tests after it under the small limit.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(o.status, 1) << "ended by a signal when -1";
  EXPECT_EQ(o.err, "orrinwick-sheet: standard output: " + std::string(std::strerror(EFBIG)) + "\n");
}

// A file beside which a save in place was cut short may hold parts of two
// builds: one line naming the copy, status 1, and neither file touched.
TEST_F(SheetToolTest, TornFileIsReportedNamingItsCopy) {
  Mod_IniFile::Ini_Init(settings_);
  // Performs a real save that is cut short, so the folder is left as an interrupted save leaves
  // it. The save itself must report failure, and the name of the copy it made is returned.
  const std::string copy = testing::TearWhileSaving(a_, [&] {
    EXPECT_FALSE(Mod_IniFile::Ini_WriteAll({{"Equip", "AddLife", std::string(500, '1')}}, a_).ok);
  });
  // Without a copy, or with a file equal to it, nothing was torn and the checks below would prove
  // nothing. The two assertions rule that out.
  ASSERT_FALSE(copy.empty());
  const std::string torn = ReadBytes(a_);
  const std::string old = ReadBytes(copy);
  ASSERT_NE(torn, old);

  const Output o = Run({"--settings", settings_, a_, c_});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orrinwick-sheet: " + a_ + ": " + texts::InterruptedSave(a_, copy) + "\n");
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(Cells(Lines(o.out)[0]), (std::vector<std::string>{c_}));
  // Showing a build does not repair it. Both files stay byte for byte as they were, so the user
  // still has both to choose from.
  EXPECT_EQ(ReadBytes(a_), torn);
  EXPECT_EQ(ReadBytes(copy), old);
}

// Beside the file, entries named like the copy an interrupted save leaves
// but that are none (a link, a file that holds no character file): the file
// prints, each stranger is named in one line on standard error, status 0.
TEST_F(SheetToolTest, StrangerNamedLikeACopyIsNamedAndTheFilePrints) {
  Mod_IniFile::Ini_Init(settings_);
  const std::string before = ReadBytes(a_);
  // The save is torn here just to learn how a copy of this file is named. The rename below moves
  // the copy back over the file, which leaves a whole file and no true copy beside it.
  const std::string copy = testing::TearWhileSaving(a_, [&] {
    EXPECT_FALSE(Mod_IniFile::Ini_WriteAll({{"Equip", "AddLife", std::string(500, '1')}}, a_).ok);
  });
  ASSERT_FALSE(copy.empty());
  std::filesystem::rename(copy, a_);
  ASSERT_EQ(ReadBytes(a_), before);
  // Cuts the last 16 characters, twelve and ".bak", so that the two names made below have the same
  // length and form as a real copy's.
  const std::string stem = copy.substr(0, copy.size() - 16);
  const std::string link = stem + "00000000000a.bak";
  const std::string other = stem + "00000000000b.bak";
  // The link leads to a character file in good order, so it has to be turned down for being a link
  // and not for what it holds.
  std::filesystem::create_symlink(c_, link);
  WriteBytes(other, "[Notes]\r\nx=1\r\n");
  // Files made in quick succession may carry the same time. Setting this one a minute back fixes
  // the order in which the two are named.
  std::filesystem::last_write_time(
      other, std::filesystem::last_write_time(other) - std::chrono::minutes(1));

  const Output o = Run({"--settings", settings_, a_});
  EXPECT_EQ(o.status, 0);
  // Newest first.
  EXPECT_EQ(o.err, "orrinwick-sheet: " + a_ + ": " + texts::NotASaveCopy(a_, link) + "\n" +
                       "orrinwick-sheet: " + a_ + ": " + texts::NotASaveCopy(a_, other) + "\n");
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(Cells(Lines(o.out)[0]), (std::vector<std::string>{a_}));
  EXPECT_EQ(ReadBytes(other), "[Notes]\r\nx=1\r\n");
}

TEST_F(SheetToolTest, VersionIsTheProjectsVersion) {
  // The version is printed whatever stands beside the option: alone, after --json, or after a
  // file, whose figures are then left out.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--json", "--version"}, {a_, "--version"}}) {
    const Output o = Run(args);
    EXPECT_EQ(o.status, 0) << args[0];
    EXPECT_EQ(o.out, std::string("orrinwick-sheet ") + ORRINWICK_VERSION + "\n") << args[0];
    EXPECT_EQ(o.err, "") << args[0];
  }
}

// What stands in a file's place: nothing, a folder, a link to nothing, a link
// to itself, a plain file where a folder of the path should be, a FIFO, a
// file this user may not read, or a readable file.
enum class Put { Nothing, Folder, DanglingLink, LinkLoop, UnderAFile, Fifo, Unreadable, Copy };

// Makes `path` hold what `put` says; a file gets the bytes of `copy_of`.
void Place(Put put, const fs::path& path, const std::string& copy_of = "") {
  switch (put) {
    case Put::Nothing:
      break;
    case Put::Folder:
      fs::create_directory(path);
      break;
    case Put::DanglingLink:
      // Nothing named "nowhere" is made, so following the link finds no file.
      fs::create_symlink(path.parent_path() / "nowhere", path);
      break;
    case Put::LinkLoop:
      fs::create_symlink(path, path);
      break;
    case Put::UnderAFile:
      // Writes a file where the parent folder would be, so `path` itself cannot exist. The caller
      // must not have made that folder beforehand.
      WriteBytes(path.parent_path(), "not a folder");
      break;
    case Put::Fifo:
      // Nobody opens the other end. An ordinary blocking open for reading would wait for a writer,
      // so a tool that did so would hang here instead of reporting a fault.
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Put::Unreadable:
      WriteBytes(path, ReadBytes(copy_of));
      // Has no effect for root, who may read the file all the same. That is why the tests using
      // this case skip when the user id is 0.
      fs::permissions(path, fs::perms::none);
      break;
    case Put::Copy:
      WriteBytes(path, ReadBytes(copy_of));
      break;
  }
}

// The system's words for a fault; nullptr for the profile module's own.
const char* Reason(Put put) {
  switch (put) {
    case Put::Nothing:
    case Put::DanglingLink:
      // Opening a link follows it, so a link to nothing gives the same error as no file.
      return std::strerror(ENOENT);
    case Put::Folder:
      return std::strerror(EISDIR);
    case Put::LinkLoop:
      return std::strerror(ELOOP);
    case Put::UnderAFile:
      return std::strerror(ENOTDIR);
    case Put::Unreadable:
      return std::strerror(EACCES);
    case Put::Fifo:
    // A FIFO sets no system error of its own, and a copy can be read. For the FIFO the tests check
    // the start of the message and that it is one line, not its words.
    case Put::Copy:
      break;
  }
  return nullptr;
}

struct SettingsCase {
  const char* name;
  Put put;
  bool named = false;  // given with --settings instead of beside the program
  bool json = false;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

// The tool copied into a folder of its own, with or without its settings file.
class SettingsFileTest : public SheetToolTest, public ::testing::WithParamInterface<SettingsCase> {
 protected:
  void SetUp() override {
    SheetToolTest::SetUp();
    // Reading is needed as well as running, because the program is copied below. A skip in SetUp
    // also keeps the test body from running.
    if (::access(ORRINWICK_SHEET_EXE, R_OK | X_OK) != 0)
      GTEST_SKIP() << "this user cannot run " << ORRINWICK_SHEET_EXE;
    // The expected messages spell out the settings path from this folder and are compared letter
    // by letter. Resolving links first gives the folder one spelling, even where the temporary
    // folder is reached through a link.
    folder_ = fs::canonical(dir_) / "lib";
    fs::create_directory(folder_);
    tool_ = (folder_ / "orrinwick-sheet").string();
    // Without --settings the tool looks beside itself. A copy in a folder of its own lets that
    // file be absent, a link or unreadable while the one beside the built tool is left alone.
    fs::copy_file(ORRINWICK_SHEET_EXE, tool_);
    fs::permissions(tool_, fs::perms::owner_all);
  }
  fs::path folder_;
  std::string tool_;
};

TEST_P(SettingsFileTest, NoFiguresWithoutTheClassTable) {
  const SettingsCase& c = GetParam();
  if (c.put == Put::Unreadable && geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path ini = c.named ? folder_ / "named" / "classes.ini" : folder_ / "orrinwick.ini";
  // For UnderAFile the folder "named" must not be made, since Place writes a plain file under that
  // name. Then "named/classes.ini" runs through a file and opening it fails with ENOTDIR.
  if (c.put != Put::UnderAFile) fs::create_directories(ini.parent_path());
  Place(c.put, ini, settings_);
  std::vector<std::string> args{a_};
  if (c.json) args.insert(args.begin(), "--json");
  // Put in front after --json was, so the command line becomes --settings, the path, --json, the
  // file.
  if (c.named) args.insert(args.begin(), {"--settings", ini.string()});
  const Output o = Run(args, "", tool_);

  // The counterpart to the faults: the same copied tool with a good settings file shows figures,
  // so the failures below come from the settings and not from the copying.
  if (c.put == Put::Copy) {
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Row(o.out, "Class"), (std::vector<std::string>{"Class", "Thornwarden"}));
    return;
  }
  // Status 2 and no output, not even an empty JSON array, since no file can be shown without
  // classes. A faulty character file gives status 1 and the others still print.
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  const std::string lead = "orrinwick-sheet: " + ini.string() + ": ";
  if (const char* reason = Reason(c.put)) {
    EXPECT_EQ(o.err, lead + reason + "\n");
  } else {
    EXPECT_EQ(o.err.rfind(lead, 0), 0u) << o.err;
    EXPECT_EQ(Lines(o.err).size(), 1u) << o.err;
  }
}

// UnderAFile appears just with a named file: the folder beside the program holds the program, so
// it cannot be a plain file.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SettingsFileTest,
    ::testing::Values(SettingsCase{"Beside", Put::Copy}, SettingsCase{"Named", Put::Copy, true},
                      SettingsCase{"Missing", Put::Nothing},
                      SettingsCase{"MissingJson", Put::Nothing, false, true},
                      SettingsCase{"Folder", Put::Folder},
                      SettingsCase{"DanglingLink", Put::DanglingLink},
                      SettingsCase{"LinkLoop", Put::LinkLoop}, SettingsCase{"Fifo", Put::Fifo},
                      SettingsCase{"NoPermission", Put::Unreadable},
                      SettingsCase{"NamedMissing", Put::Nothing, true},
                      SettingsCase{"NamedFolder", Put::Folder, true},
                      SettingsCase{"NamedUnderAFile", Put::UnderAFile, true},
                      SettingsCase{"NamedNoPermission", Put::Unreadable, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct CharFileCase {
  const char* name;
  Put put;
  const char* content = "";  // for Copy: the file's bytes
  const char* reason = "";   // for Copy: the refusal
};

void PrintTo(const CharFileCase& c, std::ostream* os) {
  *os << c.name;
}

class CharFileFaultTest : public SheetToolTest,
                          public ::testing::WithParamInterface<CharFileCase> {};

TEST_P(CharFileFaultTest, TheRealFaultOnceAndTheOtherFilesStillPrint) {
  const CharFileCase& c = GetParam();
  if (c.put == Put::Unreadable && geteuid() == 0) GTEST_SKIP() << "root reads every file";
  if (::access(ORRINWICK_SHEET_EXE, X_OK) != 0)
    GTEST_SKIP() << "this user cannot run " << ORRINWICK_SHEET_EXE;
  // Under a file, the parent has to be a name that Place can turn into a plain file; the fixture's
  // folder itself cannot serve. The other faults stand directly in that folder.
  const fs::path path = c.put == Put::UnderAFile ? dir_ / "plain.st" / "x.st" : dir_ / "x.st";
  const std::string source = File("source.st", c.content);
  Place(c.put, path, source);
  // Three sources in turn: the refusal given with the case for a readable file, else the system's
  // words, else empty for a FIFO, where the exact words are left open.
  const std::string reason = c.put == Put::Copy ? c.reason : Reason(c.put) ? Reason(c.put) : "";

  const Output plain = Run({"--settings", settings_, a_, path.string()});
  EXPECT_EQ(plain.status, 1);
  const std::string lead = "orrinwick-sheet: " + path.string() + ": ";
  if (!reason.empty()) {
    EXPECT_EQ(plain.err, lead + reason + "\n");
  } else {
    EXPECT_EQ(plain.err.rfind(lead, 0), 0u) << plain.err;
    EXPECT_EQ(Lines(plain.err).size(), 1u) << plain.err;
  }
  ASSERT_FALSE(plain.out.empty());
  EXPECT_EQ(Cells(Lines(plain.out)[0]), (std::vector<std::string>{a_}));

  // The JSON object of the file carries the same reason as its error.
  const Output json = Run({"--settings", settings_, "--json", path.string()});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err, plain.err);
  // What follows the lead is the reason. The min keeps substr from throwing if the message is
  // shorter than expected, so the test fails by comparison instead.
  const std::string error = plain.err.substr(std::min(lead.size(), plain.err.size()));
  EXPECT_EQ(json.out, "[\n  {\"file\": " + JsonString(path.string()) +
                          ", \"ok\": false, \"error\": " +
                          JsonString(error.substr(0, error.size() - 1)) + "}\n]\n");
}

INSTANTIATE_TEST_SUITE_P(
    CharFile, CharFileFaultTest,
    ::testing::Values(CharFileCase{"Missing", Put::Nothing}, CharFileCase{"Folder", Put::Folder},
                      CharFileCase{"DanglingLink", Put::DanglingLink},
                      CharFileCase{"LinkLoop", Put::LinkLoop},
                      CharFileCase{"UnderAFile", Put::UnderAFile}, CharFileCase{"Fifo", Put::Fifo},
                      CharFileCase{"NoPermission", Put::Unreadable, "[Quillmarsh]\nVersion=1\n"},
                      CharFileCase{"OtherKind", Put::Copy, "[Other]\nkey=1\n", kNotCharFileMessage},
                      CharFileCase{"Empty", Put::Copy, "", kNotCharFileMessage},
                      CharFileCase{"Newer", Put::Copy, "[Quillmarsh]\nVersion=2\n",
                                   kNewerVersionMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty word is taken as a file name that leads nowhere: it is refused with status 1 beside the
// good file, and the name shows as nothing between the two colons.
TEST_F(SheetToolTest, AnEmptyNameIsNoFile) {
  const Output o = Run({"--settings", settings_, a_, ""});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, std::string("orrinwick-sheet: : ") + std::strerror(ENOENT) + "\n");
  EXPECT_EQ(Cells(Lines(o.out).at(0)), (std::vector<std::string>{a_}));
}

// Invalid UTF-8 by the profile module's strict rule: each byte of a sequence
// that is not a character counts one column and becomes one U+FFFD.
struct Utf8Case {
  const char* name;
  std::string text;
  int width;
  std::string json;  // without the quotes
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
  *os << c.name;
}

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

// Both functions get the same text, so a change in how one of them splits faulty bytes shows as a
// mismatch between columns counted and characters written.
TEST_P(Utf8Test, WidthAndJsonShareOneDecoder) {
  EXPECT_EQ(DisplayWidth(GetParam().text), GetParam().width);
  EXPECT_EQ(JsonString(GetParam().text), "\"" + GetParam().json + "\"");
}

// A macro, not a constant, because neighbouring string literals join into one. "Cut" is then the
// letter a and two replacements, three columns wide.
#define FFFD "\xEF\xBF\xBD"
// The cases sit at the edges of UTF-8: F4 8F BF BF is U+10FFFF, the last code point, and is kept,
// while F4 90 80 80 would be the next one and turns into four replacements. C0 AF and E0 80 AF are
// overlong forms of the slash, and ED A0 80 is a surrogate.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8Test,
    ::testing::Values(Utf8Case{"Overlong", "\xC0\xAF", 2, FFFD FFFD},
                      Utf8Case{"OverlongThree", "\xE0\x80\xAF", 3, FFFD FFFD FFFD},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", 3, FFFD FFFD FFFD},
                      Utf8Case{"AboveTheLast", "\xF4\x90\x80\x80", 4, FFFD FFFD FFFD FFFD},
                      Utf8Case{"Cut", "a\xE9\x9C", 3, "a" FFFD FFFD},
                      Utf8Case{"LoneContinuation", "\x80x", 2, FFFD "x"},
                      Utf8Case{"FourBytesWide", "\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"},
                      Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", 1, "\xF4\x8F\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FFFD
// ---- Build codes ------------------------------------------------------------

// The JSON objects of a run, each without its "file" member, which names the
// file or the code.
std::vector<std::string> Figures(const std::string& json) {
  std::vector<std::string> objects;
  for (const std::string& line : Lines(json)) {
    if (line.rfind("  {\"file\": ", 0) != 0) continue;
    // A quote inside the file name is escaped in JSON, so this text cannot match within the name.
    // The rest of the line, a "diff" or "error" included, is kept and compared.
    const size_t ok = line.find(", \"ok\": ");
    objects.push_back(ok == std::string::npos ? line : line.substr(ok));
  }
  return objects;
}

struct CodeFileCase {
  const char* name;
  std::string text;
  // When false, just the length check is dropped; the code must still give back the same figures
  // and the same sheet.
  bool window_made;  // whole-number bonuses: the code has at most 40 characters
};

void PrintTo(const CodeFileCase& c, std::ostream* os) {
  *os << c.name;
}

class CodeFileTest : public SheetToolTest, public ::testing::WithParamInterface<CodeFileCase> {};

TEST_P(CodeFileTest, CodeGivesTheFiguresOfItsFile) {
  const std::string file = File("build.st", GetParam().text);
  const Output code = Run({"--settings", settings_, "--code", file});
  ASSERT_EQ(code.status, 0) << code.err;
  EXPECT_EQ(code.err, "");
  const std::vector<std::string> lines = Lines(code.out);
  // One file gives one line holding the code alone, so the line can be passed back to --from-code
  // as it is.
  ASSERT_EQ(lines.size(), 1u) << code.out;
  EXPECT_EQ(lines[0].rfind("RWK1-", 0), 0u) << lines[0];
  if (GetParam().window_made) {
    EXPECT_LE(lines[0].size(), 40u) << lines[0];
  }

  const Output from_file = Run({"--settings", settings_, "--json", file});
  const Output from_code = Run({"--settings", settings_, "--json", "--from-code", lines[0]});
  ASSERT_EQ(from_code.status, 0) << from_code.err;
  EXPECT_EQ(Figures(from_code.out), Figures(from_file.out));
  // A build from a code has no file, so the code itself stands in the "file" member. Figures cuts
  // this member off, which is why it is checked separately.
  EXPECT_NE(from_code.out.find("{\"file\": " + JsonString(lines[0]) + ","), std::string::npos);
  // The core loads the code to the same sheet as the file.
  Mod_IniFile::Ini_Init(settings_);
  Quiet quiet;
  Sheet sheet(quiet);
  sheet.StartUp();
  ASSERT_TRUE(LoadBuildCode(sheet, lines[0], quiet).ok);
  // Compares the whole state and not just what is printed, so a value lost in the code is caught
  // even if no figure shows it.
  EXPECT_TRUE(sheet.State() == LoadedState(file, settings_));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CodeFileTest,
    ::testing::Values(CodeFileCase{"FirstClass", CharFile(0, 10, "0", 4, 0), true},
                      CodeFileCase{"JapaneseClassAndBonus", CharFile(1, 22, "+10", 6, 1), true},
                      CodeFileCase{"NegativeBonus", CharFile(2, 99, "-999", 300, 1), true},
                      CodeFileCase{"FractionCaption", CharFile(1, 40, "+2.5", 10, 1), false},
                      CodeFileCase{"TextCaption", CharFile(0, 2, "abc", 0, 0), false},
                      CodeFileCase{"KeysMissing",
                                   "[Quillmarsh]\nVersion=1\n[Class]\nClass=2\n[Status]\nLV=7\n",
                                   false},
                      CodeFileCase{"OlderVersionText",
                                   "[Quillmarsh]\nVersion=1.4\n[Class]\nClass=0\n"
                                   "[Status]\nLV=3\n[Equip]\nManaHeal=+0.5\n",
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetToolTest, BadCodesAreRefusedLikeBadFiles) {
  const std::string good = Lines(Run({"--settings", settings_, "--code", a_}).out).at(0);
  const std::string cut = good.substr(0, good.size() - 3);
  std::string typo = good;
  // Index 10 lies beyond the five characters of "RWK1-", so the text still begins like a code.
  // Choosing Y where an X already stands makes sure that the character really changes.
  typo[10] = typo[10] == 'X' ? 'Y' : 'X';
  const std::string far_class =
      Lines(Run({"--settings", settings_, "--code", File("far.st", CharFile(2, 5, "0", 0, 0))}).out)
          .at(0);
  // "hello" lacks the prefix and is told to be no build code, while the cut and the mistyped code
  // keep it and are told to be damaged. The good code comes first, to show that it still prints.
  const Output o = Run({"--settings", settings_, "--from-code", good, cut, "hello", typo});
  EXPECT_EQ(o.status, 1);
  const std::string broken = "ビルドコードが正しくありません（打ち間違いか、途中で切れています）";
  EXPECT_EQ(o.err, "orrinwick-sheet: " + cut + ": " + broken +
                       "\norrinwick-sheet: hello: ビルドコードではありません\norrinwick-sheet: " +
                       typo + ": " + broken + "\n")
      << o.err;
  // The first code still printed: one column.
  EXPECT_EQ(Cells(Lines(o.out).at(0)), (std::vector<std::string>{good}));
  // A code passes the Load command's checks like a file: with a settings file
  // of one class, class 2 is refused.
  const std::string one_class = File("one.ini", "[Class]\nClass-00=Solo\n");
  // The code itself is sound and was made with three classes in the settings. It is refused
  // because class 2 does not exist in this file, so a code is not enough without settings that fit
  // it.
  const Output c = Run({"--settings", one_class, "--from-code", far_class});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "orrinwick-sheet: " + far_class + ": 「Class」の値「2」は読み込めません\n");
  EXPECT_EQ(c.out, "");
}

TEST_F(SheetToolTest, CodeOfARefusedFileIsNotPrinted) {
  const Output o = Run({"--settings", settings_, "--code", a_, bad_, c_});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orrinwick-sheet: " + bad_ + ": キャラデータファイルではありません\n");
  // The refused file leaves no blank line in its place: three files, two codes. Standard error
  // tells which one is absent.
  EXPECT_EQ(Lines(o.out).size(), 2u) << o.out;
}

TEST_F(SheetToolTest, DiffOfCodesIsTheDiffOfTheirFiles) {
  const std::vector<std::string> codes =
      Lines(Run({"--settings", settings_, "--code", a_, b_}).out);
  ASSERT_EQ(codes.size(), 2u);
  const Output files = Run({"--settings", settings_, "--json", "--diff", a_, b_});
  const Output from_codes =
      Run({"--settings", settings_, "--json", "--diff", "--from-code", codes[0], codes[1]});
  ASSERT_EQ(from_codes.status, 0) << from_codes.err;
  // Figures drops the names, which differ by design, and keeps the "diff" member of the second
  // object, so the changes are compared too.
  EXPECT_EQ(Figures(from_codes.out), Figures(files.out));
  const Output plain = Run({"--settings", settings_, "--diff", "--from-code", codes[0], codes[1]});
  // One row is compared instead of the whole table, whose head names codes in one run and paths in
  // the other. Cells leaves out the spacing, so the column widths do not matter.
  EXPECT_EQ(Row(plain.out, "VIT"),
            Row(Run({"--settings", settings_, "--diff", a_, b_}).out, "VIT"));
}

TEST_F(SheetToolTest, RandomBuildsGiveTheSameFiguresFromFileCodeAndSheet) {
  // A fixed seed gives the same 40 builds in every run, so a failure can be repeated.
  std::mt19937 rng(1220);
  // Covers the forms a bonus may take in a file: signed, unsigned, fractional and empty.
  const char* captions[] = {"0", "+5", "-12", "+2.5", "", "+999", "-0.5", "7"};
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    // Gives 0 to n - 1. The remainder is used and not a standard distribution, whose results may
    // differ between libraries even for the same seed.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int lv = 1 + pick(99);
    std::string text = "[Quillmarsh]\nVersion=1\n[Class]\nClass=" + std::to_string(pick(3)) +
                       "\n[Status]\nLV=" + std::to_string(lv);
    // Points grow with the level: at level 1 an attribute gets 0 or 1, at level 99 from 0 to 197.
    for (const char* k : {"STR", "DEX", "VIT", "ENE"})
      text += "\n" + std::string(k) + "=" + std::to_string(pick(lv * 2));
    text += "\n[Equip]";
    for (const char* k : {"AddLife", "AddMana", "AddMana_P", "ManaHeal"})
      text += "\n" + std::string(k) + "=" + captions[pick(8)];
    for (const char* s : {"Bonus5", "Life20"}) {
      text += "\n[" + std::string(s) + "]";
      for (const char* k : {"Normal", "NightMare", "Hell"})
        text += "\n" + std::string(k) + "=" + std::to_string(pick(2));
    }
    files.push_back(File("r" + std::to_string(i) + ".st", text + "\n"));
  }
  std::vector<std::string> args{"--settings", settings_, "--code"};
  args.insert(args.end(), files.begin(), files.end());
  const std::vector<std::string> codes = Lines(Run(args).out);
  // A refused file would leave out its code and shift those after it. Equal counts let codes[i] be
  // matched with files[i] below.
  ASSERT_EQ(codes.size(), files.size());

  args = {"--settings", settings_, "--json"};
  args.insert(args.end(), files.begin(), files.end());
  const std::vector<std::string> from_files = Figures(Run(args).out);
  args = {"--settings", settings_, "--json", "--from-code"};
  args.insert(args.end(), codes.begin(), codes.end());
  const std::vector<std::string> from_codes = Figures(Run(args).out);
  // The three runs each take all 40 builds at once, so this also checks that one build's values do
  // not leak into the next within the tool.
  EXPECT_EQ(from_codes, from_files);

  Mod_IniFile::Ini_Init(settings_);
  Quiet quiet;
  for (size_t i = 0; i < files.size(); ++i) {
    // A new sheet for every build, so that nothing from the one before can make up for a value
    // that the code fails to carry.
    Sheet sheet(quiet);
    sheet.StartUp();
    ASSERT_TRUE(LoadBuildCode(sheet, codes[i], quiet).ok) << codes[i];
    EXPECT_TRUE(sheet.State() == LoadedState(files[i], settings_)) << files[i];
    // And the sheet gives back the code it was loaded from.
    EXPECT_EQ(BuildCodeOf(sheet.State()), codes[i]);
  }
}

}  // namespace
}  // namespace orrinwick
