// A build's name and note in its character file: [Build] Name and Note.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "test_support.h"

namespace orrinwick {
namespace {

using testing::ReadBytes;
using testing::RecordingNotifier;
using testing::ScratchDir;
using testing::WriteBytes;

// A build of the second class at level 10 without a name, in code page 932
// ("霧の術者" is its class; the file names it nowhere).
constexpr const char* kUnnamed =
    "[Quillmarsh]\r\nVersion=1\r\n[Class]\r\nClass=1\r\n"
    "[Status]\r\nLV=10\r\nSTR=2\r\nDEX=0\r\nVIT=5\r\nENE=3\r\n"
    "[Equip]\r\nAddLife=+12\r\nAddMana=0\r\nAddMana_P=5\r\nManaHeal=+20\r\n"
    "[Bonus5]\r\nNormal=1\r\nNightMare=0\r\nHell=1\r\n"
    "[Life20]\r\nNormal=0\r\nNightMare=1\r\nHell=0\r\n";

class BuildLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseSettings(dir_);
    sheet_.StartUp();
  }

  // A build unlike the start-up one, so that a load that restores it shows.
  void MakeDistinct() {
    sheet_.SetValue({Ctl::HScr_Class}, kSpinUp);
    sheet_.SetValue({Ctl::HScr_LV}, 7);
    sheet_.SetValue({Ctl::HScr_Status, 2}, kSpinUp);
    sheet_.SetValue({Ctl::Chk_Life, 0}, 1);
  }

  void ExpectLoaded(const std::string& path) {
    const LoadResult r = LoadCharFile(sheet_, path, rec_);
    EXPECT_TRUE(r.ok) << r.error;
    for (const auto& b : rec_.boxes) ADD_FAILURE() << "unexpected box: " << b.text;
  }

  std::string Read(const char* key, const std::string& path) {
    RecordingNotifier reads;
    return Mod_IniFile::Ini_Read("Build", key, "-", path, reads);
  }

  ScratchDir dir_;
  RecordingNotifier rec_;
  Sheet sheet_{rec_};
};

// What is typed, and what the build keeps of it, which is also what a
// load of the saved file gives back.
struct LabelCase {
  const char* name;
  std::string typed_name;
  std::string typed_note;
  std::string kept_name;
  std::string kept_note;
};
void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLong300(300, 'x');
// 128 characters of two bytes each in code page 932: one over 255 bytes.
std::string Hiragana(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "あ";
  return s;
}

const LabelCase kLabelCases[] = {
    {"Japanese", "霧の術者 終盤", "序盤は VIT に振る", "霧の術者 終盤", "序盤は VIT に振る"},
    {"OuterBlanksKept", "  spaced  ", "\tnote\t", "  spaced  ", "\tnote\t"},
    {"EqualsKept", "a=b", "=x==y=", "a=b", "=x==y="},
    {"QuotesKept", "\"quoted\"", "'one'", "\"quoted\"", "'one'"},
    {"NoCommentOrSection", "; not a comment", "[not a section]", "; not a comment",
     "[not a section]"},
    {"LineEndsBecomeBlanks", "two\r\nlines", "a\rb\nc\r\n\r\nd", "two lines", "a b c  d"},
    {"NoteOnlyEndingInLineEnd", "", "last\n", "", "last "},
    {"CutAt255Bytes", "n", kLong300, "n", std::string(255, 'x')},
    {"CutBeforeAWholeCharacter", Hiragana(128), "", Hiragana(127), ""},
};

class LabelRoundTripTest : public BuildLabelTest,
                           public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelRoundTripTest, SaveThenLoadGivesWhatTheBuildKept) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(LabelText(c.typed_name), c.kept_name);
  EXPECT_EQ(LabelText(c.typed_note), c.kept_note);
  MakeDistinct();
  sheet_.SetBuildLabel(LabelText(c.typed_name), LabelText(c.typed_note));
  const std::string path = dir_ / "named.st";
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_TRUE(rec_.boxes.empty());
  const SheetState saved = sheet_.Snapshot();

  sheet_.SetValue({Ctl::HScr_Class}, kSpinDown);
  sheet_.SetBuildLabel("other", "other note");
  ExpectLoaded(path);
  EXPECT_EQ(sheet_.State().BuildName, c.kept_name);
  EXPECT_EQ(sheet_.State().BuildNote, c.kept_note);
  EXPECT_TRUE(sheet_.Snapshot() == saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelRoundTripTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildLabelTest, NewFileWithANameHasItsSectionLast) {
  sheet_.SetBuildLabel("Lv12", "");
  const std::string path = dir_ / "named.st";
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  const std::string bytes = ReadBytes(path);
  // The seventeen keys as ever, then the name; no empty note.
  EXPECT_EQ(bytes.substr(bytes.find("[Life20]")),
            "[Life20]\r\nNormal=0\r\nNightMare=0\r\nHell=0\r\n[Build]\r\nName=Lv12\r\n");
}

// A build without a name or note saves exactly the bytes the seventeen keys
// alone make, onto a new file and over one with lines of its own.
TEST_F(BuildLabelTest, WithoutNameOrNoteSavesAsTheSeventeenKeysAlone) {
  MakeDistinct();
  std::vector<IniEntry> seventeen;
  for (const IniEntry& e : CharFileEntries(sheet_.State()))
    if (!e.remove) seventeen.push_back(e);
  ASSERT_EQ(seventeen.size(), kCharFileKeyCount);
  for (const std::string& before :
       {std::string(), std::string("; mine\n[Plan]\nGoal=40\n[Status]\nLV=3\nOld=1\n")}) {
    const std::string saved = dir_ / "saved.st";
    const std::string reference = dir_ / "reference.st";
    if (!before.empty()) {
      WriteBytes(saved, before);
      WriteBytes(reference, before);
    }
    ASSERT_TRUE(SaveCharFile(sheet_, saved, rec_));
    ASSERT_TRUE(Mod_IniFile::Ini_WriteAll(seventeen, reference).ok);
    EXPECT_EQ(ReadBytes(saved), ReadBytes(reference)) << "before: " << before;
    std::remove(saved.c_str());
    std::remove(reference.c_str());
  }
}

TEST_F(BuildLabelTest, SaveInPlaceKeepsForeignLinesAndReplacesTheLabel) {
  const std::string path = dir_ / "annotated.st";
  WriteBytes(path,
             "; written by hand\r\n[Quillmarsh]\r\nVersion=1\r\nComment=first\r\n"
             "[Build]\r\nAuthor=me\r\nName=old name\r\n\r\n[Plan]\r\nGoal=level 40\r\n");
  MakeDistinct();
  sheet_.SetBuildLabel("新しい名前", "a note");
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_TRUE(rec_.boxes.empty());
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.rfind("; written by hand\r\n[Quillmarsh]\r\nVersion=1\r\nComment=first\r\n", 0),
            0u)
      << bytes;
  // The name where it was, the note after the section's last entry.
  EXPECT_NE(bytes.find("[Build]\r\nAuthor=me\r\nName=新しい名前\r\nNote=a note\r\n\r\n"
                       "[Plan]\r\nGoal=level 40\r\n"),
            std::string::npos)
      << bytes;
  const SheetState saved = sheet_.Snapshot();
  sheet_.SetBuildLabel("", "");
  ExpectLoaded(path);
  EXPECT_TRUE(sheet_.Snapshot() == saved);

  // Saved again without them: their keys go, the rest stays.
  sheet_.SetBuildLabel("", "");
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_NE(ReadBytes(path).find("[Build]\r\nAuthor=me\r\n\r\n[Plan]\r\nGoal=level 40\r\n"),
            std::string::npos)
      << ReadBytes(path);
  EXPECT_EQ(Read("Name", path), "-");
  EXPECT_EQ(Read("Note", path), "-");
  sheet_.SetBuildLabel("x", "y");
  ExpectLoaded(path);
  EXPECT_EQ(sheet_.State().BuildName, "");
  EXPECT_EQ(sheet_.State().BuildNote, "");
}

TEST_F(BuildLabelTest, Cp932FileKeepsItsEncoding) {
  // [Build] Name=霧の術者, Note=メモ in code page 932.
  const std::string path = dir_ / "old.st";
  WriteBytes(path,
             std::string(kUnnamed) +
                 "[Build]\r\nName=\x96\xB6\x82\xCC\x8F\x70\x8E\xD2\r\nNote=\x83\x81\x83\x82\r\n");
  ExpectLoaded(path);
  EXPECT_EQ(sheet_.State().BuildName, "霧の術者");
  EXPECT_EQ(sheet_.State().BuildNote, "メモ");

  // Saved with a new name, the file stays code page 932: 序盤 is 8F 98 94 D5.
  sheet_.SetBuildLabel("序盤", "メモ");
  ASSERT_TRUE(SaveCharFile(sheet_, path, rec_));
  EXPECT_TRUE(rec_.boxes.empty());
  EXPECT_NE(ReadBytes(path).find("Name=\x8F\x98\x94\xD5\r\nNote=\x83\x81\x83\x82\r\n"),
            std::string::npos);
  sheet_.SetBuildLabel("", "");
  ExpectLoaded(path);
  EXPECT_EQ(sheet_.State().BuildName, "序盤");
  EXPECT_EQ(sheet_.State().BuildNote, "メモ");
}

TEST_F(BuildLabelTest, NameCodePage932CannotHoldIsRefusedAndTheFileKept) {
  // A code page 932 file holds no "😀": the save is refused as any text it
  // cannot hold is, and the file stays as it was.
  const std::string path = dir_ / "old.st";
  const std::string before = std::string(kUnnamed) + "[Build]\r\nNote=\x83\x81\x83\x82\r\n";
  WriteBytes(path, before);
  ExpectLoaded(path);
  sheet_.SetBuildLabel("😀", "メモ");
  EXPECT_FALSE(SaveCharFile(sheet_, path, rec_));
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0].caption, kSaveErrorCaption);
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(BuildLabelTest, ReadersOfTheSeventeenKeysSeeNoDifference) {
  // The texts Load checks and a build code are those of the file without them.
  const std::string named =
      std::string(kUnnamed) + "[Build]\r\nName=Version=2\r\nNote=[Quillmarsh]\r\n";
  const std::optional<CharFileTexts> with = CharFileTextsIn(named);
  const std::optional<CharFileTexts> without = CharFileTextsIn(kUnnamed);
  ASSERT_TRUE(with && without);
  EXPECT_EQ(*with, *without);
  const std::string path = dir_ / "named.st";
  WriteBytes(path, named);
  ExpectLoaded(path);
  const std::string code = BuildCodeOf(sheet_.State());
  sheet_.SetBuildLabel("", "");
  EXPECT_EQ(BuildCodeOf(sheet_.State()), code);
}

TEST_F(BuildLabelTest, TextsKeepTheSheetsLabelAndAFileBringsItsOwn) {
  sheet_.SetBuildLabel("mine", "kept");
  const std::optional<CharFileTexts> texts = CharFileTextsIn(kUnnamed);
  ASSERT_TRUE(texts);
  ASSERT_TRUE(LoadCharTexts(sheet_, *texts, rec_).ok);
  EXPECT_EQ(sheet_.State().BuildName, "mine");
  EXPECT_EQ(sheet_.State().BuildNote, "kept");

  const std::string path = dir_ / "unnamed.st";
  WriteBytes(path, kUnnamed);
  ExpectLoaded(path);
  EXPECT_EQ(sheet_.State().BuildName, "");
  EXPECT_EQ(sheet_.State().BuildNote, "");

  // A refused file leaves the name as it was.
  sheet_.SetBuildLabel("mine", "kept");
  const std::string refused = dir_ / "newer.st";
  WriteBytes(refused, "[Quillmarsh]\r\nVersion=2\r\n[Build]\r\nName=newer\r\n");
  EXPECT_FALSE(LoadCharFile(sheet_, refused, rec_).ok);
  EXPECT_EQ(sheet_.State().BuildName, "mine");

  // The bytes of a file load as the file does.
  WriteBytes(path, std::string(kUnnamed) + "[Build]\r\nName=held\r\n");
  rec_.boxes.clear();
  ASSERT_TRUE(LoadCharBytes(sheet_, "held.st", ReadBytes(path), rec_).ok);
  EXPECT_EQ(sheet_.State().BuildName, "held");
  EXPECT_EQ(sheet_.State().BuildNote, "");
}

}  // namespace
}  // namespace orrinwick
