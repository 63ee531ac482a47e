#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "profile_test_support.h"
#include "texts/feature_texts.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::IniPath;
using Mod_IniFile::SettingsPathFor;

struct PathCase {
  const char* name;
  std::string executable;
  std::string settings;
};
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

const PathCase kPathCases[] = {
    {"Folder", "/opt/x/orrinwick", "/opt/x/orrinwick.ini"},
    {"RootFolder", "/orrinwick", "/orrinwick.ini"},
    {"ExtensionDropped", "/opt/x/orrinwick.exe", "/opt/x/orrinwick.ini"},
    {"OnlyLastExtensionDropped", "/opt/x/a.b.c", "/opt/x/a.b.ini"},
    {"DotInFolderIsNoExtension", "/opt/x.d/orrinwick", "/opt/x.d/orrinwick.ini"},
    {"HiddenNameKept", "/opt/x/.orrinwick", "/opt/x/.orrinwick.ini"},
    {"JapaneseNames", "/opt/計算機/オリン", "/opt/計算機/オリン.ini"},
};

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, FromExecutable) {
  EXPECT_EQ(SettingsPathFor(GetParam().executable), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

class IniPathTest : public ProfileTest {
 protected:
  void TearDown() override {
    Mod_IniFile::Ini_Init(saved_);
    ProfileTest::TearDown();
  }
  std::string saved_ = IniPath();
};

TEST_F(IniPathTest, BesideTheRunningExecutable) {
  Mod_IniFile::Ini_Init();
  const std::string& path = IniPath();
  const std::string suffix = "/profile_tests.ini";
  ASSERT_GT(path.size(), suffix.size());
  EXPECT_EQ(path.substr(path.size() - suffix.size()), suffix);
  const std::string folder = path.substr(0, path.size() - suffix.size());
  struct stat st {};
  ASSERT_EQ(::stat((folder + "/profile_tests").c_str(), &st), 0) << folder;
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(IniPathTest, EmptyFileMeansIniPath) {
  const std::string file = Path("settings.ini");
  Mod_IniFile::Ini_Init(file);
  EXPECT_EQ(IniPath(), file);
  ASSERT_TRUE(Mod_IniFile::Ini_Write("s", "k", "v", "").ok);
  EXPECT_EQ(ReadBytes(file), "[s]\r\nk=v\r\n");
  WriteBytes(file, "[s]\r\nk=other\r\n");
  RecordingNotifier notify;
  EXPECT_EQ(Mod_IniFile::Ini_Read("s", "k", "?", "", notify), "other");
}

// Settings held in memory are read by the file rules, in place of whatever
// the disk has at that name, until another Ini_Init.
TEST_F(IniPathTest, HeldSettingsAreReadInPlaceOfTheDisk) {
  const std::string file = Path("settings.ini");
  WriteBytes(file, "[Class]\r\nClass-00=OnDisk\r\n");
  for (const Enc enc : {Enc::Utf8, Enc::Cp932}) {
    SCOPED_TRACE(EncName(enc));
    Mod_IniFile::Ini_InitHeld(file, Stored("[Class]\r\nclass-00 = 霧の術者\r\n", enc));
    EXPECT_EQ(IniPath(), file);
    RecordingNotifier notify;
    EXPECT_EQ(Mod_IniFile::Ini_Read("class", "CLASS-00", "?", "", notify), "霧の術者");
    EXPECT_EQ(Mod_IniFile::Ini_Read("Class", "Class-01", "?", file, notify), "?");
    EXPECT_EQ(Mod_IniFile::ReadFault(""), std::nullopt);
    EXPECT_TRUE(notify.messages.empty());
  }
  Mod_IniFile::Ini_Init(file);
  RecordingNotifier notify;
  EXPECT_EQ(Mod_IniFile::Ini_Read("Class", "Class-00", "?", "", notify), "OnDisk");
}

TEST_F(IniPathTest, HeldSettingsTooLargeAreAFileThatCannotBeRead) {
  const std::string file = Path("settings.ini");
  WriteBytes(file, "[Class]\r\nClass-00=OnDisk\r\n");
  Mod_IniFile::Ini_InitHeld(file, std::string(Mod_IniFile::kLargestHeldFile + 1, ' '));
  RecordingNotifier notify;
  EXPECT_EQ(Mod_IniFile::Ini_Read("Class", "Class-00", "?", "", notify), "");
  const std::vector<Message> want = {{texts::CannotReadFile(file, std::strerror(EFBIG)), ""}};
  EXPECT_EQ(notify.messages, want);
  EXPECT_EQ(Mod_IniFile::ReadFault(""), std::strerror(EFBIG));
}

}  // namespace
}  // namespace orrinwick::profile_test
