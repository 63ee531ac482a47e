// A typed build: what it loads, what it refuses and why, and the Load
// command's checks shared between a file and seventeen texts.
#include "charfile/build_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charfile/charfile_keys.h"
#include "rules/numbers.h"
#include "test_support.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::ScratchDir;
using testing::WriteBytes;

// A file's seventeen texts in file order: Version, Class, LV, STR, DEX, VIT,
// ENE, AddLife, AddMana, AddMana_P, ManaHeal, Bonus5 and Life20 Normal,
// NightMare, Hell.
CharFileTexts Texts(const char* version, const char* klass, const char* lv,
                    std::array<const char*, 4> added, std::array<const char*, 4> bonuses,
                    std::array<const char*, 3> points_boxes,
                    std::array<const char*, 3> life_boxes) {
  // n carries on from loop to loop, so the order of the loops puts each text at its key's place: 3
  // + 4 + 4 + 3 + 3 = 17. The first equipment bonus, for example, lands at index 7 and the first
  // Life20 box at 14.
  CharFileTexts t;
  size_t n = 0;
  for (const char* v : {version, klass, lv}) t[n++] = v;
  for (const char* v : added) t[n++] = v;
  for (const char* v : bonuses) t[n++] = v;
  for (const char* v : points_boxes) t[n++] = v;
  for (const char* v : life_boxes) t[n++] = v;
  return t;
}

// The text of one key, by its name in a section.
std::string& At(CharFileTexts& t, std::string_view section, std::string_view key) {
  // Section and key must both match: Normal, NightMare and Hell stand in [Bonus5] as well as in
  // [Life20].
  for (size_t i = 0; i < kCharFileKeyCount; ++i)
    if (CharFileKeys()[i].section == section && CharFileKeys()[i].key == key) return t[i];
  // ADD_FAILURE records the failure and lets the test run on, so a reference must still be
  // returned. It is to a static string, which outlives the call; writing through it changes no
  // text of t.
  ADD_FAILURE() << "no key " << section << "/" << key;
  static std::string none;
  return none;
}

// A started sheet on the test settings in a scratch directory of its own, with a recorder for the
// boxes it shows. The tests use the members directly.
class EntryFixture {
 public:
  // The members are already built when this body runs. The settings come before StartUp so that
  // the sheet starts with the test classes.
  EntryFixture() {
    testing::UseSettings(dir_);
    sheet_.StartUp();
  }

  // Lays the texts out as a character file in the order of the key table and returns its path. It
  // counts on the keys of a section standing together in that table; a section split in two would
  // get its header twice.
  std::string WriteFile(const CharFileTexts& t, const std::string& name) {
    std::string text;
    std::string section;
    for (size_t i = 0; i < kCharFileKeyCount; ++i) {
      const CharFileKey& k = CharFileKeys()[i];
      // The assignment inside the text both remembers the new section and yields its name for the
      // header. section starts empty, so the first key opens a section too.
      if (k.section != section) text += "[" + (section = k.section) + "]\n";
      text += std::string(k.key) + "=" + t[i] + "\n";
    }
    const std::string path = dir_ / name;
    WriteBytes(path, text);
    return path;
  }

  // The order of these members matters: sheet_ is built with rec_, so rec_ must be declared before
  // it. Members are destroyed in reverse, so the directory goes last.
  ScratchDir dir_;
  RecordingNotifier rec_;
  Sheet sheet_{rec_};
};

// Class 0 of the test settings (Thornwarden) starts at 20/15/25/10; level
// 10 grants 45 points.
BuildEntry Level10() {
  // Totals are starting values plus points spent, so this build spends nothing and keeps all 45.
  // The table rows start from it and change just what they are about.
  BuildEntry e;
  e.class_index = 0;
  e.level = "10";
  e.totals = {"20", "15", "25", "10"};
  e.bonuses = {"0", "0", "0", "0"};
  return e;
}

// Class 2 (Emberline) at level 1, as it starts: its mana reads as 0, so a
// mana bonus of any size leaves the mana with equipment and the regeneration
// within 16 bits and only the bonus's own range decides.
void NoMana(BuildEntry& e) {
  // Class, level and totals have to change together: the totals of Level10 begin with STR 20,
  // below this class's 25, and would be refused before a bonus was looked at. At level 1 there are
  // no points to spend, so such a build shows 0 unspent.
  e.class_index = 2;
  e.level = "1";
  e.totals = {"25", "20", "20", "15"};
}

// The equipment field `field` (0 life, 1 mana, 2 mana %) typed as `text` on
// a build without mana.
std::function<void(BuildEntry&)> Bonus(size_t field, const char* text) {
  // The row calls this long after Bonus has returned, so both values are captured by copy. For
  // text that copies just the pointer, which is why it must be a string literal or something else
  // that lives as long as the table.
  return [field, text](BuildEntry& e) {
    NoMana(e);
    e.bonuses.at(field) = text;
  };
}

// One change to the build of Level10 and what CheckEntry must answer to it.
struct EntryCase {
  const char* name;
  std::function<void(BuildEntry&)> type;
  bool ok;
  // Empty for an accepted build, and also when the four totals together spend too much, since no
  // single field is at fault then.
  std::optional<EntryField> field;  // the field a refusal names
  // An empty string is found in any text, so accepted rows pass this search; that their refusal is
  // empty is checked separately.
  const char* refusal_has;          // part of the refusal text
  // An overspent build still shows its count, below zero. A refusal that names a field shows none.
  const char* unspent;              // the count shown ("" when none)
};

// Points follow from the level as five for each one above the first: 45 at level 10, 10 at level
// 3, none at level 1. OnePointTooMany spends 66 - 20 = 46 of 45, hence -1.
const EntryCase kEntryCases[] = {
    {"NothingTyped", [](BuildEntry&) {}, true, std::nullopt, "", "45"},
    {"EveryPointSpent",
     [](BuildEntry& e) {
       // Over the start of 20/15/25/10 this spends 20 + 5 + 20 + 0 = 45.
       e.totals = {"40", "20", "45", "10"};
     },
     true, std::nullopt, "", "0"},
    {"OnePointTooMany", [](BuildEntry& e) { e.totals[0] = "66"; }, false, std::nullopt,
     "振り分けが 1 ポイント多すぎます（Level と Bonus+5 で 45）", "-1"},
    {"ABonusBoxGrantsFiveMore",
     [](BuildEntry& e) {
       // 70 - 20 = 50 points, which is the level's 45 and the five of the one ticked box. Without
       // the box this row would be refused.
       e.totals[0] = "70";
       e.points_boxes[1] = true;
     },
     true, std::nullopt, "", "0"},
    {"LifeBoxesGrantNoPoints",
     [](BuildEntry& e) {
       e.life_boxes = {true, true, true};
     },
     true, std::nullopt, "", "45"},
    {"TotalBelowStart", [](BuildEntry& e) { e.totals[1] = "14"; }, false, EntryField::DEX,
     "DEX: 開始値 15 より", ""},
    {"LevelZero", [](BuildEntry& e) { e.level = "0"; }, false, EntryField::Level,
     "Level: 1 から 99", ""},
    {"Level100", [](BuildEntry& e) { e.level = "100"; }, false, EntryField::Level, "1 から 99", ""},
    {"LevelBeyond16Bits", [](BuildEntry& e) { e.level = "70000"; }, false, EntryField::Level,
     "1 から 99", ""},
    {"LevelWithAFraction", [](BuildEntry& e) { e.level = "2.5"; }, false, EntryField::Level, "整数",
     ""},
    {"LevelEmpty", [](BuildEntry& e) { e.level = ""; }, false, EntryField::Level, "整数", ""},
    {"TotalNotANumber", [](BuildEntry& e) { e.totals[2] = "25x"; }, false, EntryField::VIT,
     "VIT: 整数", ""},
    {"TotalBeyond16Bits", [](BuildEntry& e) { e.totals[0] = "40000"; }, false, EntryField::STR,
     "STR: 値が範囲を超える", ""},
    {"LifeBonusBeyond16Bits", [](BuildEntry& e) { e.bonuses[0] = "40000"; }, false,
     EntryField::AddLife, "追加 Life: 値が範囲", ""},
    {"LifeBonusWithAFraction", [](BuildEntry& e) { e.bonuses[0] = "2.5"; }, false,
     EntryField::AddLife, "整数", ""},
    {"ManaOverflowNamesTheFlatBonus",
     [](BuildEntry& e) {
       // Both bonuses fit 16 bits by themselves, but 30000 and a tenth more is 33000, past 32767.
       // The refusal goes to the flat bonus, not to the percentage.
       e.bonuses[1] = "30000";
       e.bonuses[2] = "10";
     },
     false, EntryField::AddMana, "追加 Mana: 値が範囲", ""},
    {"PercentBeyond16Bits", [](BuildEntry& e) { e.bonuses[2] = "-40000"; }, false,
     EntryField::AddManaP, "追加 Mana %: 値が範囲", ""},
    {"RegenerationOverflow", [](BuildEntry& e) { e.bonuses[3] = "9999999"; }, false,
     EntryField::ManaHeal, "ManaHeal: 値が範囲", ""},
    // The equipment bonuses are whole 16-bit numbers: each end of the range is
    // taken, one beyond it refused, naming the field.
    {"LifeBonusAt32767", Bonus(0, "32767"), true, std::nullopt, "", "0"},
    {"LifeBonusAt32768", Bonus(0, "32768"), false, EntryField::AddLife,
     "追加 Life: 値が範囲を超えるため入力できません", ""},
    {"LifeBonusAtMinus32768", Bonus(0, "-32768"), true, std::nullopt, "", "0"},
    {"LifeBonusAtMinus32769", Bonus(0, "-32769"), false, EntryField::AddLife,
     "追加 Life: 値が範囲を超えるため入力できません", ""},
    {"ManaBonusAt32767", Bonus(1, "32767"), true, std::nullopt, "", "0"},
    {"ManaBonusAt32768", Bonus(1, "32768"), false, EntryField::AddMana,
     "追加 Mana: 値が範囲を超えるため入力できません", ""},
    {"ManaBonusAtMinus32768", Bonus(1, "-32768"), true, std::nullopt, "", "0"},
    {"ManaBonusAtMinus32769", Bonus(1, "-32769"), false, EntryField::AddMana,
     "追加 Mana: 値が範囲を超えるため入力できません", ""},
    {"PercentAt32767", Bonus(2, "32767"), true, std::nullopt, "", "0"},
    {"PercentAt32768", Bonus(2, "32768"), false, EntryField::AddManaP,
     "追加 Mana %: 値が範囲を超えるため入力できません", ""},
    {"PercentAtMinus32768", Bonus(2, "-32768"), true, std::nullopt, "", "0"},
    {"PercentAtMinus32769", Bonus(2, "-32769"), false, EntryField::AddManaP,
     "追加 Mana %: 値が範囲を超えるため入力できません", ""},
    // Regeneration keeps fractions, as its step does: no 16-bit range of its
    // own, only the mana regained per second must fit.
    {"RegenerationAt32767", [](BuildEntry& e) { e.bonuses[3] = "32767"; }, true, std::nullopt, "",
     "45"},
    {"RegenerationAt32768", [](BuildEntry& e) { e.bonuses[3] = "32768"; }, true, std::nullopt, "",
     "45"},
    {"RegenerationNotANumber", [](BuildEntry& e) { e.bonuses[3] = "fast"; }, false,
     EntryField::ManaHeal, "数値", ""},
    {"FirstFaultInFieldOrderIsNamed",
     [](BuildEntry& e) {
       // Both fields are wrong: the life bonus is no number and ENE 9 is below its start of 10.
       // The bonus is set first to show that the order of the fields decides, where the totals
       // come before the equipment.
       e.bonuses[0] = "x";
       e.totals[3] = "9";
     },
     false, EntryField::ENE, "ENE:", ""},
    // As an input method for Japanese types in its full-width mode.
    {"FullWidthDigitsEverywhere",
     [](BuildEntry& e) {
       // Reads as level 10, totals 40, 20, 45 and 10, and bonuses +12, -7, 25 and 2.5. The sign,
       // the decimal point and the ideographic space before the last total are full-width as well.
       // The totals are those of EveryPointSpent, so nothing is left.
       e.level = "\uFF11\uFF10";
       e.totals = {"\uFF14\uFF10", "\uFF12\uFF10", "\uFF14\uFF15", "\u3000\uFF11\uFF10"};
       e.bonuses = {"\uFF0B\uFF11\uFF12", "\uFF0D\uFF17", "\uFF12\uFF15", "\uFF12\uFF0E\uFF15"};
     },
     true, std::nullopt, "", "0"},
    {"FullWidthLevelCounted",
     [](BuildEntry& e) {
       // Level 3 grants 10 points and STR 40 spends 20, so the count is -10. It comes out right
       // only if the full-width level is read before the points are counted.
       e.level = "\uFF13";
       e.totals[0] = "40";
     },
     false, std::nullopt, "振り分けが 10 ポイント多すぎます（Level と Bonus+5 で 10）", "-10"},
    {"FullWidthBelowStart", [](BuildEntry& e) { e.totals[2] = "\uFF12\uFF14"; }, false,
     EntryField::VIT, "VIT: 開始値 25 より", ""},
    {"FullWidthLettersStillNoNumber", [](BuildEntry& e) { e.totals[0] = "\uFF12\uFF10\uFF58"; },
     false, EntryField::STR, "STR: 整数", ""},
    {"OtherClassStartsElsewhere", [](BuildEntry& e) { e.class_index = 1; }, false, EntryField::DEX,
     "DEX: 開始値 20", ""},
    {"OtherClassWithItsOwnTotals",
     [](BuildEntry& e) {
       // This class starts at 10/20/15/30, so all 45 points are in ENE: 75 - 30.
       e.class_index = 1;
       e.totals = {"10", "20", "15", "75"};
     },
     true, std::nullopt, "", "0"},
};

// GoogleTest builds a new object for each row, so no row sees a sheet that another has used.
class EntryTest : public ::testing::TestWithParam<EntryCase> {
 protected:
  EntryFixture fx_;
};

TEST_P(EntryTest, ChecksTheTypedBuild) {
  const EntryCase& c = GetParam();
  BuildEntry entry = Level10();
  c.type(entry);
  const SheetState before = fx_.sheet_.Snapshot();
  RecordingNotifier quiet;
  const EntryCheck check = CheckEntry(fx_.sheet_, entry, quiet);
  EXPECT_TRUE(fx_.sheet_.Snapshot() == before) << "checking touched the sheet";
  EXPECT_EQ(check.ok, c.ok) << check.refusal;
  // The resulting state is there exactly when the build is accepted; callers must look before they
  // use it.
  EXPECT_EQ(check.state.has_value(), c.ok);
  EXPECT_EQ(check.field, c.field);
  EXPECT_NE(check.refusal.find(c.refusal_has), std::string::npos) << check.refusal;
  EXPECT_EQ(check.ok, check.refusal.empty());
  EXPECT_EQ(check.unspent, c.unspent);
  // The points left are worked out again from the accepted state and must agree with the caption
  // stored in it.
  if (check.state) {
    EXPECT_EQ(check.state->Lbl_Bonus, NumText(BudgetFormula(*check.state)));
  }
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builds, EntryTest, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryCheck, AcceptedBuildIsWhatLoadingItsFileGives) {
  EntryFixture fx;
  BuildEntry entry = Level10();
  entry.class_index = 1;
  // Class 1 starts at 10/20/15/30, so the texts must hold the added points 4, 0, 25 and 15, not
  // these totals.
  entry.totals = {"14", "20", "40", "45"};
  entry.points_boxes = {true, false, true};
  entry.life_boxes = {false, true, false};
  // Positive numbers gain a sign in the texts, as 30 becomes +30 and 2.5 becomes +2.5; those typed
  // with a sign stay as they are.
  entry.bonuses = {"30", "-7", "+12", "2.5"};
  const EntryCheck check = CheckEntry(fx.sheet_, entry, fx.rec_);
  ASSERT_TRUE(check.ok) << check.refusal;
  ASSERT_TRUE(check.texts);
  // Written as the steps write them.
  EXPECT_EQ(*check.texts, Texts("1", "1", "10", {"4", "0", "25", "15"},
                                {"+30", "-7", "+12", "+2.5"}, {"1", "0", "1"}, {"0", "1", "0"}));
  // Level 10 gives 45 and the two ticked Bonus5 boxes give 10, which makes 55; 4 + 0 + 25 + 15 =
  // 44 are spent, so 11 are left.
  EXPECT_EQ(check.unspent, "11");

  // The accepted texts go through a real file and a real load, and the sheet must then equal the
  // state that the check foretold.
  const std::string path = fx.WriteFile(*check.texts, "typed.st");
  ASSERT_TRUE(LoadCharFile(fx.sheet_, path, fx.rec_).ok);
  EXPECT_TRUE(fx.sheet_.Snapshot() == *check.state);
}

TEST(EntryCheck, FullWidthBuildGivesThePlainOnesValues) {
  EntryFixture fx;
  BuildEntry plain = Level10();
  plain.totals = {"30", "15", "50", "10"};
  plain.bonuses = {"-3", "+40", "7", "1.5"};
  // Copied first, so that class, level and boxes are the same and the two builds differ in nothing
  // but the width of their characters. The third total also ends in an ideographic space.
  BuildEntry wide = plain;
  wide.totals = {"\uFF13\uFF10", "\uFF11\uFF15", "\uFF15\uFF10\u3000", "\uFF11\uFF10"};
  wide.bonuses = {"\uFF0D\uFF13", "\uFF0B\uFF14\uFF10", "\uFF17", "\uFF11\uFF0E\uFF15"};
  const EntryCheck a = CheckEntry(fx.sheet_, plain, fx.rec_);
  const EntryCheck b = CheckEntry(fx.sheet_, wide, fx.rec_);
  ASSERT_TRUE(a.ok) << a.refusal;
  ASSERT_TRUE(b.ok) << b.refusal;
  // Equal texts show that the full-width forms do not reach the file: both builds are written in
  // plain digits.
  EXPECT_EQ(*b.texts, *a.texts);
  EXPECT_TRUE(*b.state == *a.state);
}

TEST(EntryCheck, AFieldLeftAsItWasKeepsItsCaption) {
  EntryFixture fx;
  // Captions that typing would not produce: a fraction in the life bonus, which must be whole when
  // typed, and an empty mana bonus. A file may bring them, and an entry that leaves them alone
  // must not be refused for them.
  const CharFileTexts loaded =
      Texts("1", "0", "3", {"0", "0", "0", "0"}, {"+2.5", "", "+1500", "+0.5"}, {"0", "0", "0"},
            {"0", "0", "0"});
  ASSERT_TRUE(LoadCharTexts(fx.sheet_, loaded, fx.rec_).ok);

  BuildEntry entry = EntryOf(fx.sheet_.State());
  // EntryOf hands over the captions as they stand, plus signs and the empty one included; the
  // check can tell an untouched field only if its text comes back unchanged.
  EXPECT_EQ(entry.bonuses, (std::array<std::string, 4>{"+2.5", "", "+1500", "+0.5"}));
  EntryCheck check = CheckEntry(fx.sheet_, entry, fx.rec_);
  ASSERT_TRUE(check.ok) << check.refusal;
  EXPECT_EQ(*check.texts, loaded);
  EXPECT_TRUE(*check.state == fx.sheet_.Snapshot()) << "an untouched entry changed the build";

  // The same number typed another way is typed: it must be whole.
  entry.bonuses[0] = "2.5";
  check = CheckEntry(fx.sheet_, entry, fx.rec_);
  EXPECT_EQ(check.field, EntryField::AddLife);
}

TEST(EntryCheck, StartingValuesFollowTheChosenClass) {
  EntryFixture fx;
  BuildEntry entry = Level10();
  RecordingNotifier quiet;
  // The totals stay those of class 0, so the other two builds are refused: DEX 15 is below 20 for
  // class 1 and STR 20 below 25 for class 2. The starting values must be given all the same, so
  // the test does not ask for ok.
  for (int16_t ci : {0, 1, 2}) {
    entry.class_index = ci;
    const EntryCheck check = CheckEntry(fx.sheet_, entry, quiet);
    ASSERT_TRUE(check.starting) << ci;
    const std::array<std::array<int16_t, 4>, 3> want{
        {{20, 15, 25, 10}, {10, 20, 15, 30}, {25, 20, 20, 15}}};
    EXPECT_EQ(*check.starting, want[static_cast<size_t>(ci)]) << ci;
  }
}

// The seventeen texts given directly and the same texts read from a file go
// through the same checks and leave the same sheet.
struct TextsCase {
  const char* name;
  std::function<void(CharFileTexts&)> change;
};

// A build that loads. The table rows change at most one of its texts, so a refusal can come from
// nothing else.
CharFileTexts ValidTexts() {
  return Texts("1", "1", "12", {"2", "0", "5", "3"}, {"+12", "0", "5", "+20"}, {"1", "0", "1"},
               {"0", "1", "0"});
}

// The rows state no expected result: the load from a file is the measure, and the other ways must
// agree with it whether it accepts or refuses.
const TextsCase kTextsCases[] = {
    {"Valid", [](CharFileTexts&) {}},
    {"NewerVersion", [](CharFileTexts& t) { At(t, "Quillmarsh", "Version") = "2"; }},
    {"NoVersion", [](CharFileTexts& t) { At(t, "Quillmarsh", "Version") = "0"; }},
    {"ClassOutOfRange", [](CharFileTexts& t) { At(t, "Class", "Class") = "3"; }},
    {"LevelZero", [](CharFileTexts& t) { At(t, "Status", "LV") = "0"; }},
    {"EventValueTwo", [](CharFileTexts& t) { At(t, "Life20", "Hell") = "2"; }},
    {"LifeOverflow", [](CharFileTexts& t) { At(t, "Equip", "AddLife") = "+40000"; }},
    {"NegativePointsAsLoaded", [](CharFileTexts& t) { At(t, "Status", "STR") = "-5"; }},
};

class TextsTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(TextsTest, LoadsAsTheFileWithThoseTexts) {
  CharFileTexts t = ValidTexts();
  GetParam().change(t);
  // Two sheets, started alike, so that neither load sees what the other has left.
  EntryFixture by_file;
  EntryFixture by_texts;
  const std::string path = by_file.WriteFile(t, "same.st");
  const LoadResult from_file = LoadCharFile(by_file.sheet_, path, by_file.rec_);
  // A recorder of its own keeps the dry run's messages out of by_texts.rec_, whose boxes are
  // compared with those of a single file load at the end.
  RecordingNotifier dry_notes;
  const LoadDryRun dry = DryRunLoad(by_texts.sheet_, t, dry_notes);
  const SheetState untouched = by_texts.sheet_.Snapshot();
  EXPECT_TRUE(by_texts.sheet_.Snapshot() == untouched);
  const LoadResult from_texts = LoadCharTexts(by_texts.sheet_, t, by_texts.rec_);

  EXPECT_EQ(from_texts.ok, from_file.ok);
  EXPECT_EQ(from_texts.error, from_file.error);
  EXPECT_EQ(from_texts.key, from_file.key);
  EXPECT_EQ(dry.result.ok, from_file.ok);
  EXPECT_EQ(dry.state.has_value(), from_file.ok);
  // Compared for refused texts too: both sheets must then be left in the same state.
  EXPECT_TRUE(by_texts.sheet_.Snapshot() == by_file.sheet_.Snapshot());
  if (dry.state) {
    EXPECT_TRUE(*dry.state == by_file.sheet_.Snapshot());
  }
  EXPECT_EQ(by_texts.rec_.boxes, by_file.rec_.boxes);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextsTest, ::testing::ValuesIn(kTextsCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  EntryField field;
  const char* text;
  bool up;
  // The starting value below which a total may not go. The other fields have bounds of their own:
  // with 0 here, the level still stops at 1 and the life bonus still goes down to -1.
  int floor;
  const char* want;
};

// Text that is no number steps to the lowest level, so abc gives 1 and not 2. A total below its
// floor is lifted to it even on a step down, 3 to 20. +2.5 in a whole field rounds to the even 2
// and then steps to +3, while regeneration goes to +3.5. Results above zero carry a sign in the
// bonus fields, zero does not.
const StepCase kStepCases[] = {
    {"LevelUp", EntryField::Level, "10", true, 0, "11"},
    {"LevelStopsAt99", EntryField::Level, "99", true, 0, "99"},
    {"LevelStopsAt1", EntryField::Level, "1", false, 0, "1"},
    {"LevelFromText", EntryField::Level, "abc", true, 0, "1"},
    {"TotalDown", EntryField::VIT, "30", false, 25, "29"},
    {"TotalStopsAtItsStart", EntryField::VIT, "25", false, 25, "25"},
    {"TotalBelowStartStepsUpToIt", EntryField::STR, "3", false, 20, "20"},
    {"LifeUpFromZero", EntryField::AddLife, "0", true, 0, "+1"},
    {"LifeDownFromZero", EntryField::AddLife, "0", false, 0, "-1"},
    {"LifeAtItsBound", EntryField::AddLife, "+999", true, 0, "+999"},
    {"LoadedFractionRoundsToEven", EntryField::AddMana, "+2.5", true, 0, "+3"},
    {"PercentDown", EntryField::AddManaP, "+1", false, 0, "0"},
    {"RegenerationKeepsFractions", EntryField::ManaHeal, "+2.5", true, 0, "+3.5"},
    {"RegenerationStopsAt0", EntryField::ManaHeal, "0", false, 0, "0"},
    {"FullWidthLevelUp", EntryField::Level, "\uFF11\uFF10", true, 0, "11"},
    {"FullWidthTotalDown", EntryField::VIT, "\uFF13\uFF10", false, 25, "29"},
    {"FullWidthBonusUp", EntryField::AddLife, "\uFF0D\uFF15", true, 0, "-4"},
    {"FullWidthRegenerationDown", EntryField::ManaHeal, "\uFF12\uFF0E\uFF15", false, 0, "+1.5"},
};

class StepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTest, StepsAsTheWindowStepsTheFigure) {
  const StepCase& c = GetParam();
  // The step works on the text alone and returns text; it needs no sheet, so this test has no
  // fixture.
  EXPECT_EQ(StepEntryField(c.field, c.text, c.up, c.floor), c.want);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick
