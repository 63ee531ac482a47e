#include "charfile/charfile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "profile/file_ops.h"
#include "rules/class_table.h"
#include "rules/numbers.h"
#include "test_support.h"
#include "torn_save.h"

namespace orrinwick {
namespace {

namespace fs = std::filesystem;
using testing::AsNobody;
using testing::Box;
using testing::ReadBytes;
using testing::RecordingNotifier;
using testing::ScratchDir;
using testing::WriteBytes;

// One key of a hand-written character file: its value, or nullopt to leave
// the key out.
struct Key {
  std::string section;
  std::string key;
  std::optional<std::string> value;
};

// A valid build of the second class: level 10, ten points added, two points
// boxes and one life box taken, every bonus set.
std::vector<Key> ValidFile() {
  return {
      {"Quillmarsh", "Version", "1"}, {"Class", "Class", "1"},      {"Status", "LV", "10"},
      {"Status", "STR", "2"},         {"Status", "DEX", "0"},       {"Status", "VIT", "5"},
      {"Status", "ENE", "3"},         {"Equip", "AddLife", "+12"},  {"Equip", "AddMana", "0"},
      {"Equip", "AddMana_P", "5"},    {"Equip", "ManaHeal", "+20"}, {"Bonus5", "Normal", "1"},
      {"Bonus5", "NightMare", "0"},   {"Bonus5", "Hell", "1"},      {"Life20", "Normal", "0"},
      {"Life20", "NightMare", "1"},   {"Life20", "Hell", "0"},
  };
}

std::string FileText(const std::vector<Key>& keys) {
  std::string out;
  std::string section;
  for (const Key& k : keys) {
    if (k.section != section) {
      section = k.section;
      out += "[" + section + "]\n";
    }
    if (k.value) out += k.key + "=" + *k.value + "\n";
  }
  return out;
}

std::vector<Key> With(std::vector<Key> keys, const std::string& section, const std::string& key,
                      std::optional<std::string> value) {
  bool found = false;
  for (Key& k : keys)
    if (k.section == section && k.key == key) {
      k.value = value;
      found = true;
    }
  if (!found) ADD_FAILURE() << "no key " << section << "/" << key;
  return keys;
}

class CharFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = testing::UseSettings(dir_);
    sheet_.StartUp();
    rec_.boxes.clear();
  }

  // A spin bar's or check box's change as the window makes it.
  void Set(Ctl ctl, int index, int16_t value) { sheet_.SetValue({ctl, index}, value); }

  // Moves the sheet away from its start-up state, so that a refused load
  // that touched it shows.
  void MakeDistinct() {
    Set(Ctl::HScr_Class, 0, kSpinUp);
    Set(Ctl::Chk_Bonus, 2, 1);
    Set(Ctl::HScr_LV, 0, 7);
    for (int i = 0; i < 3; ++i) Set(Ctl::HScr_Status, 2, kSpinUp);
    Set(Ctl::Chk_Life, 0, 1);
    sheet_.SetCaption({Ctl::Lbl_Enchant, 1}, "+7");
    sheet_.Calc_Status();
    rec_.boxes.clear();
  }

  std::string Write(const std::vector<Key>& keys, const std::string& name = "build.st") {
    const std::string path = dir_ / name;
    WriteBytes(path, FileText(keys));
    return path;
  }

  void ExpectRefused(const std::string& path, const std::string& text) {
    const SheetState before = sheet_.Snapshot();
    const LoadResult r = LoadCharFile(sheet_, path, rec_);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, text);
    ASSERT_EQ(rec_.boxes.size(), 1u);
    EXPECT_EQ(rec_.boxes[0].text, text);
    EXPECT_EQ(rec_.boxes[0].caption, kLoadErrorCaption);
    EXPECT_TRUE(sheet_.Snapshot() == before) << "a refused file changed the sheet";
  }

  void ExpectLoaded(const std::string& path) {
    const LoadResult r = LoadCharFile(sheet_, path, rec_);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    for (const auto& b : rec_.boxes) ADD_FAILURE() << "unexpected box: " << b.text;
  }

  void ExpectBudget() {
    EXPECT_EQ(sheet_.State().Lbl_Bonus, NumText(BudgetFormula(sheet_.State())));
  }

  ScratchDir dir_;
  std::string settings_;
  RecordingNotifier rec_;
  Sheet sheet_{rec_};
};

// ---- The version test ------------------------------------------------------

enum class Source { kCharFile, kMissingFile, kSettingsFile };

struct VersionCase {
  const char* name;
  Source source;
  std::optional<std::string> version;  // nullopt: no Version key
  const char* refusal;                 // nullptr: the file loads
};

void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.name;
}

class VersionTest : public CharFileTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, RefusesOnlyUnknownFormats) {
  const VersionCase& c = GetParam();
  MakeDistinct();
  std::string path;
  switch (c.source) {
    case Source::kCharFile:
      path = Write(With(ValidFile(), "Quillmarsh", "Version", c.version));
      break;
    case Source::kMissingFile:
      path = dir_ / "typed-name.st";
      break;
    case Source::kSettingsFile:
      path = settings_;
      break;
  }
  if (c.refusal) {
    ExpectRefused(path, c.refusal);
    if (c.source == Source::kMissingFile) {
      EXPECT_FALSE(fs::exists(path));
    }
  } else {
    ExpectLoaded(path);
    EXPECT_EQ(sheet_.State().Lbl_LV, "10");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionTest,
    ::testing::Values(
        VersionCase{"One", Source::kCharFile, "1", nullptr},
        VersionCase{"Two", Source::kCharFile, "2", kNewerVersionMessage},
        VersionCase{"MinusOnePasses", Source::kCharFile, "-1", nullptr},
        VersionCase{"OnePointFiveRoundsToTwo", Source::kCharFile, "1.5", kNewerVersionMessage},
        VersionCase{"OnePointFourRoundsToOne", Source::kCharFile, "1.4", nullptr},
        VersionCase{"ZeroPointFourRoundsToZero", Source::kCharFile, "0.4", kNotCharFileMessage},
        VersionCase{"Empty", Source::kCharFile, "", kNotCharFileMessage},
        VersionCase{"NotANumber", Source::kCharFile, "abc", kNotCharFileMessage},
        VersionCase{"KeyMissing", Source::kCharFile, std::nullopt, kNotCharFileMessage},
        VersionCase{"HugePositiveIsNewer", Source::kCharFile, "99999", kNewerVersionMessage},
        VersionCase{"HugeNegativeIsNoCharFile", Source::kCharFile, "-99999", kNotCharFileMessage},
        VersionCase{"FileDoesNotExist", Source::kMissingFile, std::nullopt, kNotCharFileMessage},
        VersionCase{"SettingsFile", Source::kSettingsFile, std::nullopt, kNotCharFileMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The value checks ------------------------------------------------------

struct ValueCase {
  const char* name;
  const char* section;
  const char* key;
  std::optional<std::string> value;
  std::string refusal;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

class ValueCheckTest : public CharFileTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueCheckTest, RefusesWithTheSheetUnchanged) {
  const ValueCase& c = GetParam();
  MakeDistinct();
  ExpectRefused(Write(With(ValidFile(), c.section, c.key, c.value)), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueCheckTest,
    ::testing::Values(
        ValueCase{"ClassMissing", "Class", "Class", std::nullopt,
                  "「Class」の値「」は読み込めません"},
        ValueCase{"ClassNotANumber", "Class", "Class", "abc",
                  "「Class」の値「abc」は読み込めません"},
        ValueCase{"ClassTrailingText", "Class", "Class", "1x",
                  "「Class」の値「1x」は読み込めません"},
        ValueCase{"ClassPastTheList", "Class", "Class", "3", "「Class」の値「3」は読み込めません"},
        ValueCase{"ClassNegative", "Class", "Class", "-1", "「Class」の値「-1」は読み込めません"},
        ValueCase{"LevelMissing", "Status", "LV", std::nullopt, "「LV」の値「」は読み込めません"},
        ValueCase{"LevelZero", "Status", "LV", "0", "「LV」の値「0」は読み込めません"},
        ValueCase{"LevelHundred", "Status", "LV", "100", "「LV」の値「100」は読み込めません"},
        ValueCase{"LevelBeyond16Bits", "Status", "LV", "70000",
                  "「LV」の値「70000」は読み込めません"},
        ValueCase{"PointsBeyond16Bits", "Status", "VIT", "40000",
                  "「VIT」の値「40000」は読み込めません"},
        ValueCase{"PointsBelow16Bits", "Status", "ENE", "-40000",
                  "「ENE」の値「-40000」は読み込めません"},
        ValueCase{"PointsBoxTwo", "Bonus5", "NightMare", "2",
                  "「NightMare」の値「2」は読み込めません"},
        ValueCase{"PointsBoxMinusOne", "Bonus5", "Normal", "-1",
                  "「Normal」の値「-1」は読み込めません"},
        ValueCase{"LifeBoxTwo", "Life20", "Hell", "2", "「Hell」の値「2」は読み込めません"},
        // Totals are 16-bit sums: 10 + 32767 strength leaves the range.
        ValueCase{"TotalOverflows", "Status", "STR", "32767", kLoadOverflowMessage},
        // Mana with a flat bonus passes through ToInt16.
        ValueCase{"ManaWithBonusOverflows", "Equip", "AddMana", "+40000", kLoadOverflowMessage},
        ValueCase{"LifeBonusOverflows", "Equip", "AddLife", "99999", kLoadOverflowMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// Values no file written by the program holds, but that the checks accept.
struct AcceptedCase {
  const char* name;
  const char* section;
  const char* key;
  std::optional<std::string> value;
  std::function<void(const SheetState&)> expect;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
  *os << c.name;
}

class AcceptedValueTest : public CharFileTest,
                          public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedValueTest, Loads) {
  const AcceptedCase& c = GetParam();
  MakeDistinct();
  ExpectLoaded(Write(With(ValidFile(), c.section, c.key, c.value)));
  c.expect(sheet_.State());
  ExpectBudget();
}

INSTANTIATE_TEST_SUITE_P(
    Values, AcceptedValueTest,
    ::testing::Values(AcceptedCase{"ClassWithBlanks", "Class", "Class", " 0 ",
                                   [](const SheetState& s) { EXPECT_EQ(s.ClassIndex, 0); }},
                      AcceptedCase{"NegativePoints", "Status", "STR", "-5",
                                   [](const SheetState& s) {
                                     EXPECT_EQ(s.AddStat[0], -5);
                                     EXPECT_EQ(s.Lbl_Status[0], "5");  // 10 - 5
                                   }},
                      AcceptedCase{"PointsMissingAreZero", "Status", "DEX", std::nullopt,
                                   [](const SheetState& s) { EXPECT_EQ(s.AddStat[1], 0); }},
                      AcceptedCase{"BoxOnePointFour", "Bonus5", "NightMare", "1.4",
                                   [](const SheetState& s) { EXPECT_EQ(s.Chk_Bonus[1], 1); }},
                      AcceptedCase{"BoxOneWithText", "Life20", "Hell", "1abc",
                                   [](const SheetState& s) { EXPECT_EQ(s.Chk_Life[2], 1); }},
                      AcceptedCase{"BoxMissingIsNotTaken", "Bonus5", "Hell", std::nullopt,
                                   [](const SheetState& s) { EXPECT_EQ(s.Chk_Bonus[2], 0); }},
                      AcceptedCase{"LevelNinetyNine", "Status", "LV", "99",
                                   [](const SheetState& s) {
                                     EXPECT_EQ(s.HScr_LV, 99);
                                     EXPECT_EQ(s.Lbl_LV, "99");
                                   }},
                      AcceptedCase{"LevelWithFraction", "Status", "LV", "12.5",
                                   [](const SheetState& s) { EXPECT_EQ(s.Lbl_LV, "12"); }},
                      AcceptedCase{"ManaBonusMissingIsEmpty", "Equip", "AddMana", std::nullopt,
                                   [](const SheetState& s) {
                                     EXPECT_EQ(s.Lbl_Enchant[1], "");
                                     // Counts as 0: the percentage alone gives the bracket.
                                     EXPECT_FALSE(s.Lbl_RealMana.empty());
                                   }},
                      AcceptedCase{
                          "RegenerationTextKept", "Equip", "ManaHeal", "+2.5 %",
                          [](const SheetState& s) { EXPECT_EQ(s.Lbl_ManaHeal, "+2.5 %"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The point budget after Load -------------------------------------------

struct BudgetCase {
  const char* name;
  int16_t level_before;
  std::array<int16_t, 3> boxes_before;
  std::string lv;
  std::array<const char*, 3> boxes;
  std::array<const char*, 4> points;
  const char* unspent;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
  *os << c.name;
}

class BudgetTest : public CharFileTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(BudgetTest, FollowsTheLoadedBuild) {
  const BudgetCase& c = GetParam();
  for (int i = 0; i < 3; ++i) Set(Ctl::Chk_Bonus, i, c.boxes_before[static_cast<size_t>(i)]);
  Set(Ctl::HScr_LV, 0, c.level_before);
  rec_.boxes.clear();
  auto keys = With(ValidFile(), "Status", "LV", c.lv);
  const char* box_keys[3] = {"Normal", "NightMare", "Hell"};
  const char* stat_keys[4] = {"STR", "DEX", "VIT", "ENE"};
  for (int i = 0; i < 3; ++i) keys = With(keys, "Bonus5", box_keys[i], c.boxes[i]);
  for (int i = 0; i < 4; ++i) keys = With(keys, "Status", stat_keys[i], c.points[i]);
  ExpectLoaded(Write(keys));
  EXPECT_EQ(sheet_.State().Lbl_Bonus, c.unspent);
  ExpectBudget();
  EXPECT_EQ(sheet_.State().Lbl_LV, IntText(sheet_.State().HScr_LV));
}

INSTANTIATE_TEST_SUITE_P(
    Budget, BudgetTest,
    ::testing::Values(
        // 5 x 9 levels + 10 for two boxes - 10 points.
        BudgetCase{
            "BoxesTakenByFile", 1, {0, 0, 0}, "10", {"1", "0", "1"}, {"2", "0", "5", "3"}, "45"},
        BudgetCase{
            "BoxesClearedByFile", 30, {1, 1, 1}, "10", {"0", "0", "0"}, {"2", "0", "5", "3"}, "35"},
        // Equal boxes raise no toggle: Set_Class counted them already.
        BudgetCase{"BoxesEqualToCurrent",
                   20,
                   {1, 1, 1},
                   "10",
                   {"1", "1", "1"},
                   {"2", "0", "5", "3"},
                   "50"},
        BudgetCase{"BoxesCrossed", 5, {1, 0, 1}, "10", {"0", "1", "1"}, {"0", "0", "0", "0"}, "55"},
        // Level 1 raises no level change and adds no level points.
        BudgetCase{
            "LevelOneFromHigh", 50, {0, 0, 0}, "1", {"0", "0", "0"}, {"0", "0", "0", "0"}, "0"},
        BudgetCase{
            "LevelOneWithBox", 1, {0, 0, 0}, "1", {"0", "1", "0"}, {"1", "1", "1", "1"}, "1"},
        // More points than the level allows: the count goes negative.
        BudgetCase{
            "OverspentFile", 1, {0, 0, 0}, "1", {"0", "0", "0"}, {"30", "0", "0", "0"}, "-30"},
        BudgetCase{"TopLevelAllBoxes",
                   1,
                   {0, 0, 0},
                   "99",
                   {"1", "1", "1"},
                   {"100", "100", "100", "0"},
                   "205"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Messages met while the file is applied --------------------------------

TEST_F(CharFileTest, SettingsFaultOfTheLoadedClassIsPassedOnOnce) {
  RecordingNotifier direct;
  LoadClassParams("Emberline", false, direct);
  ASSERT_EQ(direct.boxes.size(), 1u);

  const LoadResult r = LoadCharFile(sheet_, Write(With(ValidFile(), "Class", "Class", "2")), rec_);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(sheet_.State().ClassIndex, 2);
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0].text, direct.boxes[0].text);
  EXPECT_NE(rec_.boxes[0].caption, kLoadErrorCaption);
}

TEST_F(CharFileTest, SettingsFaultIsFoldedIntoTheRefusal) {
  RecordingNotifier direct;
  LoadClassParams("Emberline", false, direct);
  ASSERT_EQ(direct.boxes.size(), 1u);

  MakeDistinct();
  auto keys = With(With(ValidFile(), "Class", "Class", "2"), "Status", "STR", "32767");
  ExpectRefused(Write(keys), std::string(kLoadOverflowMessage) + "\n" + direct.boxes[0].text);
}

TEST_F(CharFileTest, UnreadableFileGivesOneRefusal) {
  MakeDistinct();
  const std::string path = dir_ / "folder.st";
  fs::create_directory(path);
  const SheetState before = sheet_.Snapshot();
  const LoadResult r = LoadCharFile(sheet_, path, rec_);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0].caption, kLoadErrorCaption);
  EXPECT_EQ(rec_.boxes[0].text.rfind(kNotCharFileMessage, 0), 0u) << rec_.boxes[0].text;
  EXPECT_TRUE(sheet_.Snapshot() == before);
}

// ---- Save --------------------------------------------------------------------

TEST_F(CharFileTest, NewFileIsTheDocumentedExample) {
  // Level 12, two vitality points, life bonus +30, the Normal points box.
  Set(Ctl::HScr_LV, 0, 12);
  Set(Ctl::HScr_Status, 2, kSpinUp);
  Set(Ctl::HScr_Status, 2, kSpinUp);
  sheet_.SetCaption({Ctl::Lbl_Enchant, 0}, "+30");
  Set(Ctl::Chk_Bonus, 0, 1);
  const std::string path = dir_ / "example.st";
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_TRUE(rec_.boxes.empty());
  EXPECT_EQ(ReadBytes(path),
            "[Quillmarsh]\r\nVersion=1\r\n"
            "[Class]\r\nClass=0\r\n"
            "[Status]\r\nLV=12\r\nSTR=0\r\nDEX=0\r\nVIT=2\r\nENE=0\r\n"
            "[Equip]\r\nAddLife=+30\r\nAddMana=0\r\nAddMana_P=0\r\nManaHeal=0\r\n"
            "[Bonus5]\r\nNormal=1\r\nNightMare=0\r\nHell=0\r\n"
            "[Life20]\r\nNormal=0\r\nNightMare=0\r\nHell=0\r\n");
}

TEST_F(CharFileTest, EquipmentCaptionRoundTripsAsShown) {
  sheet_.SetCaption({Ctl::Lbl_Enchant, 0}, "+50");
  sheet_.SetCaption({Ctl::Lbl_Enchant, 2}, "-3");
  sheet_.Calc_Status();
  const std::string path = dir_ / "plus50.st";
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_NE(ReadBytes(path).find("AddLife=+50\r\n"), std::string::npos);
  const SheetState saved = sheet_.Snapshot();
  MakeDistinct();
  ExpectLoaded(path);
  EXPECT_EQ(sheet_.State().Lbl_Enchant[0], "+50");
  EXPECT_EQ(sheet_.State().Lbl_Enchant[2], "-3");
  EXPECT_TRUE(sheet_.Snapshot() == saved);
}

TEST_F(CharFileTest, SavingOverAFileKeepsItsOtherKeys) {
  const std::string path = dir_ / "annotated.st";
  WriteBytes(path,
             "[Quillmarsh]\nVersion=1\nNote=first try\n"
             "[Plan]\nGoal=level 40\n"
             "[Status]\nLV=3\nComment=old\n");
  MakeDistinct();
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_TRUE(rec_.boxes.empty());
  RecordingNotifier reads;
  EXPECT_EQ(Mod_IniFile::Ini_Read("Quillmarsh", "Note", "-", path, reads), "first try");
  EXPECT_EQ(Mod_IniFile::Ini_Read("Plan", "Goal", "-", path, reads), "level 40");
  EXPECT_EQ(Mod_IniFile::Ini_Read("Status", "Comment", "-", path, reads), "old");
  EXPECT_EQ(Mod_IniFile::Ini_Read("Status", "LV", "-", path, reads), "7");
  EXPECT_TRUE(reads.boxes.empty());
  const SheetState saved = sheet_.Snapshot();
  Set(Ctl::HScr_Class, 0, kSpinDown);
  ExpectLoaded(path);
  EXPECT_TRUE(sheet_.Snapshot() == saved);
}

TEST_F(CharFileTest, JapaneseFolderSavesAndLoads) {
  const fs::path folder = dir_.path() / "キャラ データ";
  fs::create_directory(folder);
  const std::string path = (folder / "霧の術者・計画.st").string();
  MakeDistinct();
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_TRUE(rec_.boxes.empty());
  const SheetState saved = sheet_.Snapshot();
  EXPECT_EQ(saved.Lbl_Class, "霧の術者");
  Set(Ctl::HScr_Class, 0, kSpinDown);
  Set(Ctl::HScr_LV, 0, 44);
  ExpectLoaded(path);
  EXPECT_TRUE(sheet_.Snapshot() == saved);
}

// Saving over a code page 932 file: every other text of it reads as before,
// also when the new bytes would be valid UTF-8 (the file then goes over to
// UTF-8 whole), and a file that could not go over untouched is refused.
// E8 91 A6 is 闡ｦ in code page 932 and 葦 in UTF-8; 82 A0 is あ.
struct Cp932SaveCase {
  const char* name;
  std::string before;
  bool saved;
  std::string note;  // what Quillmarsh/Note reads afterwards
  bool utf8_after;
};

void PrintTo(const Cp932SaveCase& c, std::ostream* os) {
  *os << c.name;
}

const Cp932SaveCase kCp932SaveCases[] = {
    {"LastNonUtf8ValueReplaced",
     "[Quillmarsh]\r\nVersion=1\r\nNote=\xE8\x91\xA6\r\n[Status]\r\nLV=\x82\xA0\r\n", true, "闡ｦ",
     true},
    {"StillNotUtf8",
     "[Quillmarsh]\r\nVersion=1\r\nNote=\x82\xA0\xE8\x91\xA6\r\n[Status]\r\nLV=3\r\n", true,
     "あ闡ｦ", false},
    // C2 80 is U+0080 in UTF-8, but ﾂ and a stray byte in code page 932.
    {"StrayBytesWouldBeLost",
     "[Quillmarsh]\r\nVersion=1\r\nNote=\xC2\x80\r\n[Status]\r\nLV=\x82\xA0\r\n", false,
     "ﾂ\xEF\xBF\xBD", false},
};

class Cp932SaveTest : public CharFileTest, public ::testing::WithParamInterface<Cp932SaveCase> {};

TEST_P(Cp932SaveTest, OtherTextsReadAsBefore) {
  const Cp932SaveCase& c = GetParam();
  const std::string path = dir_ / "old.st";
  WriteBytes(path, c.before);
  MakeDistinct();
  EXPECT_EQ(SaveCharFile(sheet_, path, rec_), c.saved);
  const std::string after = ReadBytes(path);
  if (c.saved) {
    EXPECT_TRUE(rec_.boxes.empty());
  } else {
    ASSERT_EQ(rec_.boxes.size(), 1u);
    EXPECT_EQ(rec_.boxes[0].caption, kSaveErrorCaption);
    EXPECT_EQ(after, c.before);
  }
  EXPECT_EQ(after.find("\xEF\xBF\xBD"), std::string::npos);
  RecordingNotifier reads;
  EXPECT_EQ(Mod_IniFile::Ini_Read("Quillmarsh", "Note", "-", path, reads), c.note);
  EXPECT_EQ(after.find("Note=\xE9\x97\xA1\xEF\xBD\xA6") != std::string::npos, c.utf8_after);
  EXPECT_TRUE(reads.boxes.empty());
  if (!c.saved) return;
  const SheetState saved = sheet_.Snapshot();
  Set(Ctl::HScr_Class, 0, kSpinDown);
  ExpectLoaded(path);
  EXPECT_TRUE(sheet_.Snapshot() == saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cp932SaveTest, ::testing::ValuesIn(kCp932SaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailingSaveCase {
  const char* name;
  std::function<std::string(const ScratchDir&)> make_path;  // may create things
  bool limit_file_size = false;  // writes past a few bytes fail, root included
  bool needs_non_root = false;
  const char* reason = nullptr;  // the system's reason the box must name, when fixed
};

void PrintTo(const FailingSaveCase& c, std::ostream* os) {
  *os << c.name;
}

class FailingSaveTest : public CharFileTest,
                        public ::testing::WithParamInterface<FailingSaveCase> {};

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
  return names;
}

TEST_P(FailingSaveTest, IsReportedAndLeavesTheOldFile) {
  const FailingSaveCase& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string path = c.make_path(dir_);
  const bool existed = fs::is_regular_file(path);
  const std::string old = existed ? ReadBytes(path) : std::string();
  const std::set<std::string> before = Listing(dir_.path());
  MakeDistinct();

  bool saved = true;
  if (c.limit_file_size) {
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    saved = SaveCharFile(sheet_, path, rec_);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
  } else {
    saved = SaveCharFile(sheet_, path, rec_);
  }

  EXPECT_FALSE(saved);
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0].caption, kSaveErrorCaption);
  const std::string& text = rec_.boxes[0].text;
  const std::string head = "「" + path + "」に保存できません（";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  const std::string tail = "）";
  ASSERT_GT(text.size(), head.size() + tail.size()) << "no reason given: " << text;
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  if (c.reason != nullptr) {
    EXPECT_EQ(text, head + c.reason + tail);
  }
  if (existed) {
    EXPECT_EQ(ReadBytes(path), old);
  }
  EXPECT_EQ(Listing(dir_.path()), before) << "the failed save left files behind";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailingSaveTest,
    ::testing::Values(
        FailingSaveCase{"MissingFolder",
                        [](const ScratchDir& d) { return d / "no-such-folder/build.st"; }},
        FailingSaveCase{"UnderARegularFile",
                        [](const ScratchDir& d) {
                          WriteBytes(d / "notes.txt", "plain\n");
                          return d / "notes.txt/build.st";
                        }},
        FailingSaveCase{"PathIsAFolder",
                        [](const ScratchDir& d) {
                          fs::create_directory(d / "folder.st");
                          return d / "folder.st";
                        }},
        FailingSaveCase{"WriteFailsPartWay",
                        [](const ScratchDir& d) {
                          const std::string p = d / "old.st";
                          WriteBytes(p, FileText(ValidFile()));
                          return p;
                        },
                        true},
        FailingSaveCase{"ReadOnlyFolder",
                        [](const ScratchDir& d) {
                          const fs::path ro = d.path() / "locked";
                          fs::create_directory(ro);
                          WriteBytes(ro / "old.st", FileText(ValidFile()));
                          fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
                          return (ro / "old.st").string();
                        },
                        false, true},
        FailingSaveCase{"ReadOnlyFile",
                        [](const ScratchDir& d) {
                          const std::string p = d / "old.st";
                          WriteBytes(p, FileText(ValidFile()));
                          fs::permissions(p, fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read);
                          return p;
                        },
                        false, true, "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What a save that went wrong on the disk says ----------------------------

// The folder flush after the rename fails, and every flush from then on: the
// old file cannot be put back. Or removing the copy of a save in place
// fails.
class DiskFaults final : public Mod_IniFile::FileOps {
 public:
  explicit DiskFaults(bool flushes, bool removals) : flushes_(flushes), removals_(removals) {}
  int Flush(int fd) override {
    if (flushes_ && ++flushes_seen_ >= 2) return Fail();
    return FileOps::Flush(fd);
  }
  int FlushFolder(const std::string& folder) override {
    return flushes_ ? Fail() : FileOps::FlushFolder(folder);
  }
  int Remove(const std::string& path) override {
    return removals_ ? Fail() : FileOps::Remove(path);
  }

 private:
  static int Fail() {
    errno = EIO;
    return -1;
  }
  bool flushes_;
  bool removals_;
  int flushes_seen_ = 0;
};

struct DiskFaultCase {
  const char* name;
  bool in_place;
  bool flushes;
  bool removals;
  bool saved;       // what SaveCharFile returns
  bool holds_new;   // the file holds the new build afterwards
  const char* end;  // the file left beside it, "" for none
};
void PrintTo(const DiskFaultCase& c, std::ostream* os) {
  *os << c.name;
}

class DiskFaultSaveTest : public CharFileTest,
                          public ::testing::WithParamInterface<DiskFaultCase> {};

TEST_P(DiskFaultSaveTest, BoxSaysWhatTheFileHolds) {
  const DiskFaultCase& c = GetParam();
  const std::string path = dir_ / "old.st";
  WriteBytes(path, FileText(ValidFile()));
  if (c.in_place) fs::create_hard_link(path, dir_ / "second.st");
  const std::string old = ReadBytes(path);
  MakeDistinct();
  DiskFaults ops(c.flushes, c.removals);
  Mod_IniFile::SetFileOpsForTesting(&ops);
  const bool saved = SaveCharFile(sheet_, path, rec_);
  Mod_IniFile::SetFileOpsForTesting(nullptr);

  EXPECT_EQ(saved, c.saved);
  std::string left;
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    if (e.path().filename().string().rfind(".orrinwick-", 0) == 0) left = e.path().string();
  }
  EXPECT_EQ(left.empty(), *c.end == '\0') << left;
  if (!left.empty()) {
    EXPECT_EQ(fs::path(left).extension(), c.end);
  }
  ASSERT_EQ(rec_.boxes.size(), 1u);
  if (c.holds_new) {
    EXPECT_NE(ReadBytes(path), old);
    // A copy that could not be removed was emptied, and the box says so.
    const testing::Box want =
        saved
            ? testing::Box{std::string(c.end) == ".bak" ? texts::SavedCopyEmptied(path, left)
                                                        : texts::SavedButLeft(path, left),
                           ""}
            : testing::Box{texts::SavedNotFlushed(
                               path, left.empty() ? std::string("Input/output error")
                                                  : texts::LeftBeside("Input/output error", left)),
                           kSaveErrorCaption};
    EXPECT_EQ(rec_.boxes[0], want);
  } else {
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(rec_.boxes[0].caption, kSaveErrorCaption);
    EXPECT_EQ(rec_.boxes[0].text.rfind("「" + path + "」に保存できません（", 0), 0u)
        << rec_.boxes[0].text;
    if (!left.empty()) {
      EXPECT_NE(rec_.boxes[0].text.find(left), std::string::npos);
    }
  }
  if (saved) {
    // A finished save is no interrupted one: the next Load takes the new build.
    const CharFileTexts built = CharFileTextsOf(sheet_.State());
    Set(Ctl::HScr_LV, 0, 30);
    rec_.boxes.clear();
    ExpectLoaded(path);
    EXPECT_EQ(CharFileTextsOf(sheet_.State()), built);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFaultSaveTest,
                         ::testing::Values(DiskFaultCase{"EveryFlushFromTheFolderOn", false, true,
                                                         false, false, true, ""},
                                           DiskFaultCase{"CopyCannotBeRemoved", true, false, true,
                                                         true, true, ".bak"},
                                           DiskFaultCase{"TemporaryFileCannotBeRemoved", false,
                                                         true, true, false, true, ".tmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A file beside which a save in place was cut short --------------------------

enum class LoadBy { kLoad, kTryLoad, kLoadThroughLink };
struct TornCase {
  const char* name;
  LoadBy by;
};
void PrintTo(const TornCase& c, std::ostream* os) {
  *os << c.name;
}

class TornFileTest : public CharFileTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornFileTest, IsRefusedNamingTheCopyAndNothingIsTouched) {
  const TornCase& c = GetParam();
  const std::string path = Write(ValidFile());
  MakeDistinct();
  const std::string copy =
      testing::TearWhileSaving(path, [&] { EXPECT_FALSE(SaveCharFile(sheet_, path, rec_)); });
  ASSERT_FALSE(copy.empty());
  const std::string torn = ReadBytes(path);
  ASSERT_NE(torn, FileText(ValidFile()));
  EXPECT_EQ(ReadBytes(copy), FileText(ValidFile()));
  rec_.boxes.clear();

  std::string named = path;
  if (c.by == LoadBy::kLoadThroughLink) {
    named = dir_ / "link.st";
    fs::create_symlink(path, named);
  }
  const std::string text = texts::InterruptedSave(named, copy);
  if (c.by == LoadBy::kTryLoad) {
    const LoadDryRun run = TryLoadCharFile(sheet_, named, rec_);
    EXPECT_FALSE(run.state.has_value());
    EXPECT_EQ(run.result.error, text);
    EXPECT_EQ(rec_.boxes, (std::vector<testing::Box>{{text, kLoadErrorCaption}}));
  } else {
    ExpectRefused(named, text);
  }
  EXPECT_EQ(ReadBytes(path), torn);
  EXPECT_EQ(ReadBytes(copy), FileText(ValidFile()));

  // Once the copy is put back over the file (and so gone), the file loads.
  fs::rename(copy, path);
  rec_.boxes.clear();
  ExpectLoaded(named);
}

INSTANTIATE_TEST_SUITE_P(Ways, TornFileTest,
                         ::testing::Values(TornCase{"Load", LoadBy::kLoad},
                                           TornCase{"CompareReference", LoadBy::kTryLoad},
                                           TornCase{"ThroughALink", LoadBy::kLoadThroughLink}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files named like a save's copy that are none ------------------------------

// What another user may put beside a file in a folder anyone may write, with
// the sticky bit (as the system's folder for temporary files) or without: an
// entry named like the copy an interrupted save of the file leaves. Unless it
// is what such a save leaves (a character file of a user who may write the
// file), it proves nothing about the file: the file loads, the stranger is
// named in one line, and the owner's save leaves it as it is.
enum class Plant { kEmptyFile, kOtherBuild, kLinkToTheFile };
struct PlantCase {
  const char* name;
  mode_t folder;
  Plant plant;
};
void PrintTo(const PlantCase& c, std::ostream* os) {
  *os << c.name;
}

class PlantedCopyTest : public CharFileTest, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedCopyTest, FileLoadsAndTheStrangerIsNamedAndKept) {
  const PlantCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  // getpwnam's answer lives until its next call.
  const passwd* found = ::getpwnam("nobody");
  if (found == nullptr) GTEST_SKIP() << "no user nobody";
  const passwd nobody = *found;
  found = ::getpwnam("daemon");
  if (found == nullptr) GTEST_SKIP() << "no user daemon";
  const passwd planter = *found;
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  const std::string folder = dir_ / "shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
  const std::string path = folder + "/build.st";
  WriteBytes(path, FileText(ValidFile()));
  // The name a save in place gives its copy of this file, from a save torn
  // and put back.
  MakeDistinct();
  const std::string copy =
      testing::TearWhileSaving(path, [&] { EXPECT_FALSE(SaveCharFile(sheet_, path, rec_)); });
  ASSERT_FALSE(copy.empty());
  fs::rename(copy, path);
  ASSERT_EQ(ReadBytes(path), FileText(ValidFile()));
  ASSERT_EQ(::chown(path.c_str(), nobody.pw_uid, nobody.pw_gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

  // The other user's plant, under a name of the same form.
  const std::string planted = copy.substr(0, copy.size() - 16) + "5eed5eed5eed.bak";
  switch (c.plant) {
    case Plant::kEmptyFile:
      WriteBytes(planted, "");
      break;
    case Plant::kOtherBuild:
      WriteBytes(planted, FileText(With(ValidFile(), "Status", "LV", "50")));
      break;
    case Plant::kLinkToTheFile:
      fs::create_symlink(path, planted);
      break;
  }
  ASSERT_EQ(::lchown(planted.c_str(), planter.pw_uid, planter.pw_gid), 0);
  const std::string planted_bytes = ReadBytes(planted);
  struct stat plant_before {};
  ASSERT_EQ(::lstat(planted.c_str(), &plant_before), 0);

  // The owner loads, saves a level 12 build and loads again.
  const std::string got = AsNobody([&] {
    std::string out;
    const auto load = [&] {
      rec_.boxes.clear();
      const LoadResult r = LoadCharFile(sheet_, path, rec_);
      out += r.ok ? "loaded at " + sheet_.State().Lbl_LV + "\n" : "refused\n";
      for (const Box& b : rec_.boxes) out += "box: " + b.text + " | " + b.caption + "\n";
    };
    load();
    Set(Ctl::HScr_LV, 0, 12);
    rec_.boxes.clear();
    out += SaveCharFile(sheet_, path, rec_) ? "saved\n" : "not saved\n";
    for (const Box& b : rec_.boxes) out += "box: " + b.text + " | " + b.caption + "\n";
    load();
    return out;
  });
  const std::string named = "box: " + texts::NotASaveCopy(path, planted) + " | \n";
  EXPECT_EQ(got, "loaded at 10\n" + named + "saved\nloaded at 12\n" + named);
  struct stat plant_after {};
  ASSERT_EQ(::lstat(planted.c_str(), &plant_after), 0) << "the save removed the plant";
  EXPECT_EQ(plant_after.st_ino, plant_before.st_ino);
  EXPECT_EQ(ReadBytes(planted), c.plant == Plant::kLinkToTheFile ? ReadBytes(path) : planted_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedCopyTest,
    ::testing::Values(PlantCase{"EmptyFileInAStickyFolder", 01777, Plant::kEmptyFile},
                      PlantCase{"OtherBuildInAStickyFolder", 01777, Plant::kOtherBuild},
                      PlantCase{"LinkInAStickyFolder", 01777, Plant::kLinkToTheFile},
                      PlantCase{"EmptyFileInAnOpenFolder", 0777, Plant::kEmptyFile},
                      PlantCase{"OtherBuildInAnOpenFolder", 0777, Plant::kOtherBuild},
                      PlantCase{"LinkInAnOpenFolder", 0777, Plant::kLinkToTheFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Of the entries named like a save's copy beside a file, only a character
// file of its writer is one; an empty one is what a finished save that could
// not remove its copy leaves. Each as the file's own user, so no other user is
// needed.
struct OwnEntryCase {
  const char* name;
  const char* holds;  // null: a folder
  bool refused;
  bool named;
  bool second_name = false;  // a second name of a file elsewhere holding it
};
void PrintTo(const OwnEntryCase& c, std::ostream* os) {
  *os << c.name;
}

class OwnEntryBesideTest : public CharFileTest,
                           public ::testing::WithParamInterface<OwnEntryCase> {};

TEST_P(OwnEntryBesideTest, OnlyACharacterFileCounts) {
  const OwnEntryCase& c = GetParam();
  const std::string path = Write(ValidFile());
  MakeDistinct();
  const std::string copy =
      testing::TearWhileSaving(path, [&] { EXPECT_FALSE(SaveCharFile(sheet_, path, rec_)); });
  ASSERT_FALSE(copy.empty());
  fs::rename(copy, path);
  const std::string entry = copy.substr(0, copy.size() - 16) + "0000aaaa0000.bak";
  if (c.holds == nullptr) {
    fs::create_directory(entry);
  } else if (c.second_name) {
    WriteBytes(dir_ / "elsewhere.st", c.holds);
    fs::create_hard_link(dir_ / "elsewhere.st", entry);
  } else {
    WriteBytes(entry, c.holds);
  }
  rec_.boxes.clear();
  if (c.refused) {
    ExpectRefused(path, texts::InterruptedSave(path, entry));
    return;
  }
  const LoadResult r = LoadCharFile(sheet_, path, rec_);
  EXPECT_TRUE(r.ok) << r.error;
  std::vector<Box> want;
  if (c.named) want.push_back({texts::NotASaveCopy(path, entry), ""});
  EXPECT_EQ(rec_.boxes, want);
  EXPECT_EQ(sheet_.State().Lbl_LV, "10");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OwnEntryBesideTest,
    ::testing::Values(OwnEntryCase{"CharacterFile", "[Quillmarsh]\r\nVersion=1\r\n", true, false},
                      OwnEntryCase{"NewerCharacterFile", "[Quillmarsh]\r\nVersion=2\r\n", true,
                                   false},
                      OwnEntryCase{"Emptied", "", false, false},
                      OwnEntryCase{"OtherProfileFile", "[Class]\r\nClass-00=x\r\n", false, true},
                      OwnEntryCase{"VersionZero", "[Quillmarsh]\r\nVersion=0\r\n", false, true},
                      OwnEntryCase{"Folder", nullptr, false, true},
                      OwnEntryCase{"SecondNameOfACharacterFile", "[Quillmarsh]\r\nVersion=1\r\n",
                                   false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Save, change, Load over random builds -----------------------------------

TEST_F(CharFileTest, RandomBuildsRoundTrip) {
  std::mt19937 rng(0x0541D);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto bonus_text = [&](int lo, int hi, bool fraction) {
    const int n = pick(lo, hi);
    std::string t = n > 0 ? "+" + IntText(n) : IntText(n);
    if (fraction && pick(0, 3) == 0) t += ".5";
    return t;
  };
  const std::string path = dir_ / "random.st";
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    sheet_.SetClassIndex(static_cast<int16_t>(pick(0, 2)));
    sheet_.Set_Class();
    for (int i = 0; i < 3; ++i) Set(Ctl::Chk_Bonus, i, static_cast<int16_t>(pick(0, 1)));
    for (int i = 0; i < 3; ++i) Set(Ctl::Chk_Life, i, static_cast<int16_t>(pick(0, 1)));
    Set(Ctl::HScr_LV, 0, static_cast<int16_t>(pick(1, 99)));
    const int spend = pick(0, static_cast<int>(NumVal(sheet_.State().Lbl_Bonus)));
    for (int k = 0; k < spend; ++k) Set(Ctl::HScr_Status, pick(0, 3), kSpinUp);
    for (int i = 0; i < 3; ++i)
      sheet_.SetCaption({Ctl::Lbl_Enchant, i}, bonus_text(-999, 999, false));
    sheet_.SetCaption({Ctl::Lbl_ManaHeal}, bonus_text(0, 999, true));
    sheet_.Calc_Status();
    ASSERT_FALSE(sheet_.OverflowSeen());
    const SheetState saved = sheet_.Snapshot();
    ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));

    // Change the build: another class, level and boxes.
    sheet_.SetClassIndex(static_cast<int16_t>((saved.ClassIndex + pick(1, 2)) % 3));
    sheet_.Set_Class();
    Set(Ctl::Chk_Bonus, pick(0, 2), static_cast<int16_t>(pick(0, 1)));
    Set(Ctl::Chk_Life, pick(0, 2), static_cast<int16_t>(pick(0, 1)));
    Set(Ctl::HScr_LV, 0, static_cast<int16_t>(pick(1, 99)));
    rec_.boxes.clear();

    const LoadResult r = LoadCharFile(sheet_, path, rec_);
    ASSERT_TRUE(r.ok) << r.error;
    for (const auto& b : rec_.boxes) EXPECT_NE(b.caption, kLoadErrorCaption);
    const SheetState& s = sheet_.State();
    EXPECT_EQ(s.ClassIndex, saved.ClassIndex);
    EXPECT_EQ(s.Lbl_LV, saved.Lbl_LV);
    EXPECT_EQ(s.HScr_LV, saved.HScr_LV);
    EXPECT_EQ(s.AddStat, saved.AddStat);
    EXPECT_EQ(s.Lbl_Enchant, saved.Lbl_Enchant);
    EXPECT_EQ(s.Lbl_ManaHeal, saved.Lbl_ManaHeal);
    EXPECT_EQ(s.Chk_Bonus, saved.Chk_Bonus);
    EXPECT_EQ(s.Chk_Life, saved.Chk_Life);
    EXPECT_EQ(s.Lbl_Bonus, NumText(BudgetFormula(s)));
    EXPECT_TRUE(s == saved) << "some figure differs after the round trip";
    rec_.boxes.clear();
  }
}

// ---- Files as bytes (the browser's page) ------------------------------------

// A file's bytes loaded as bytes act as the same file loaded from disk: the
// same result, the same boxes, the same sheet.
struct BytesCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadBytesTest : public CharFileTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(LoadBytesTest, ActsAsTheFileOnDisk) {
  const std::string path = dir_ / "given.st";
  WriteBytes(path, GetParam().bytes);
  MakeDistinct();
  RecordingNotifier from_disk;
  Sheet by_file(from_disk);
  by_file.Restore(sheet_.Snapshot());
  const LoadResult want = LoadCharFile(by_file, path, from_disk);
  const LoadResult got = LoadCharBytes(sheet_, path, GetParam().bytes, rec_);
  EXPECT_EQ(got.ok, want.ok);
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.key, want.key);
  EXPECT_EQ(rec_.boxes, from_disk.boxes);
  EXPECT_TRUE(sheet_.Snapshot() == by_file.Snapshot());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadBytesTest,
    ::testing::Values(
        BytesCase{"Valid", FileText(ValidFile())},
        // 霧の術者 is the class of ValidFile; its name is no part of the
        // file, but a code page 932 file reads by that code page's rules.
        BytesCase{"Cp932",
                  "[Quillmarsh]\r\nVersion=1\r\nNote=\x96\xB6\r\n[Class]\r\nClass=1\r\n"
                  "[Status]\r\nLV=4\r\n"},
        BytesCase{"NotACharFile", "[Plan]\nGoal=level 40\n"}, BytesCase{"Empty", ""},
        BytesCase{"BadValue", FileText(With(ValidFile(), "Status", "LV", "ten"))},
        BytesCase{"NewerVersion", FileText(With(ValidFile(), "Quillmarsh", "Version", "9"))},
        BytesCase{"ClassTheTableCannotRead", FileText(With(ValidFile(), "Class", "Class", "2"))}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes too many to hold are refused as a file that cannot be read.
TEST_F(CharFileTest, TooManyBytesAreAFileThatCannotBeRead) {
  MakeDistinct();
  const SheetState before = sheet_.Snapshot();
  const std::string bytes(Mod_IniFile::kLargestHeldFile + 1, '\n');
  const LoadResult r = LoadCharBytes(sheet_, "big.st", bytes, rec_);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0].caption, kLoadErrorCaption);
  EXPECT_EQ(rec_.boxes[0].text.rfind(kNotCharFileMessage, 0), 0u) << rec_.boxes[0].text;
  EXPECT_NE(rec_.boxes[0].text.find(texts::CannotReadFile("big.st", std::strerror(EFBIG))),
            std::string::npos)
      << rec_.boxes[0].text;
  EXPECT_TRUE(sheet_.Snapshot() == before);
}

// The bytes made for a download are the file Save writes to a new name.
TEST_F(CharFileTest, NewFileBytesAreWhatSaveWrites) {
  std::mt19937 rng(0xB17E5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    sheet_.SetClassIndex(static_cast<int16_t>(pick(0, 2)));
    sheet_.Set_Class();
    Set(Ctl::HScr_LV, 0, static_cast<int16_t>(pick(1, 99)));
    Set(Ctl::Chk_Bonus, pick(0, 2), static_cast<int16_t>(pick(0, 1)));
    sheet_.SetCaption({Ctl::Lbl_Enchant, pick(0, 2)},
                      pick(0, 1) ? "+" + IntText(pick(1, 99)) : "0");
    sheet_.Calc_Status();
    rec_.boxes.clear();  // the third class's unreadable parameter
    const std::string path = dir_ / ("new" + std::to_string(round) + ".st");
    ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
    const std::optional<std::string> bytes = NewCharFileBytes(sheet_, "orrinwick.st", rec_);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, ReadBytes(path));
    EXPECT_TRUE(rec_.boxes.empty());
  }
}

TEST_F(CharFileTest, NewFileBytesRefusedAsSaveRefuses) {
  // A caption no file line can hold: Save refuses it, and so do the bytes.
  sheet_.SetCaption({Ctl::Lbl_Enchant, 1}, "+7\n[Status]");
  const std::string path = dir_ / "refused.st";
  EXPECT_FALSE(SaveCharFile(sheet_, path, rec_));
  ASSERT_EQ(rec_.boxes.size(), 1u);
  const Box saved = rec_.boxes[0];
  rec_.boxes.clear();
  EXPECT_FALSE(NewCharFileBytes(sheet_, path, rec_).has_value());
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0], saved);
  EXPECT_EQ(saved.caption, kSaveErrorCaption);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace orrinwick
