// The reads under a CacheHold: each file looked at and read once, whatever its
// size, and every read of it given that one version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/cache_hold.h"
#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_ReadAll;
using Mod_IniFile::ReadFault;

// The real file operations, counted.
class CountingOps final : public Mod_IniFile::FileOps {
 public:
  // Counted before the real call is made, so a look that fails counts as well.
  int Stat(const std::string& path, struct stat& st) override {
    ++stats;
    return FileOps::Stat(path, st);
  }
  int OpenRead(const std::string& path) override {
    ++opens;
    return FileOps::OpenRead(path);
  }
  int stats = 0;
  int opens = 0;
};

struct SizeCase {
  const char* name;
  std::size_t padding;  // bytes of a comment ahead of the keys
};

// Below what the cache keeps at all times, above it, and above the whole
// budget of the cache.
const SizeCase kSizeCases[] = {
    {"Small", 0},
    {"AboveWhatIsKept", 5u << 20},
    {"AboveTheCacheBudget", 65u << 20},
};

class HoldReads : public ProfileTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  void TearDown() override {
    // The counting operations are locals of the test bodies and are gone by now; without this
    // reset the next read would go through a dangling pointer.
    Mod_IniFile::SetFileOpsForTesting(nullptr);
    ProfileTest::TearDown();
  }
  std::string MakeFile() {
    std::string text;
    // A padding of n gives a line of n + 2 bytes, the semicolon and line end included: with 5u <<
    // 20 the section starts at byte 5242882. As a comment it changes the size only, not what the
    // reads find.
    if (GetParam().padding > 0) text = ";" + std::string(GetParam().padding, 'x') + "\n";
    text += "[Class]\n";
    for (int i = 0; i < 21; ++i)
      text += "Class-" + std::to_string(i) + "=C" + std::to_string(i) + "\n";
    const std::string file = Path("settings.ini");
    WriteBytes(file, text);
    return file;
  }
};

TEST_P(HoldReads, EveryReadOfAHoldLooksAtTheFileOnce) {
  const std::string file = MakeFile();
  CountingOps ops;
  Mod_IniFile::SetFileOpsForTesting(&ops);
  RecordingNotifier notify;
  {
    // The inner block ends the hold before the counts are checked, so letting go of it must not
    // cost another look either.
    const Mod_IniFile::CacheHold hold;
    EXPECT_EQ(ReadFault(file), std::nullopt);
    for (int i = 0; i < 21; ++i)
      EXPECT_EQ(Ini_Read("Class", "Class-" + std::to_string(i), "", file, notify),
                "C" + std::to_string(i));
    // The file has no key "None", so its default comes back, still without a second look.
    EXPECT_EQ(Ini_ReadAll({{"Class", "Class-3", ""}, {"Class", "None", "d"}}, file, notify),
              (std::vector<std::string>{"C3", "d"}));
  }
  EXPECT_EQ(ops.opens, 1);
  EXPECT_EQ(ops.stats, 1);
  EXPECT_TRUE(notify.messages.empty());
}

TEST_P(HoldReads, AReadAfterTheHoldLooksAgain) {
  const std::string file = MakeFile();
  RecordingNotifier notify;
  CountingOps ops;
  {
    const Mod_IniFile::CacheHold hold;
    EXPECT_EQ(Ini_Read("Class", "Class-1", "", file, notify), "C1");
    // Changes the file behind the hold's back: the next read must still give C1, from the version
    // already held.
    WriteBytes(file, "[Class]\nClass-1=changed\n");
    EXPECT_EQ(Ini_Read("Class", "Class-1", "", file, notify), "C1");
    // Set only after the held reads, so the single look counted below belongs to the read that
    // follows the hold.
    Mod_IniFile::SetFileOpsForTesting(&ops);
  }
  EXPECT_EQ(Ini_Read("Class", "Class-1", "", file, notify), "changed");
  EXPECT_EQ(ops.stats, 1);
  EXPECT_TRUE(notify.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HoldReads, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HoldVersion : public ProfileTest {};

TEST_F(HoldVersion, AFileMissingAtTheFirstReadStaysMissingTillTheHoldEnds) {
  const std::string file = Path("later.ini");
  RecordingNotifier notify;
  {
    const Mod_IniFile::CacheHold hold;
    EXPECT_EQ(Ini_Read("S", "k", "default", file, notify), "default");
    // Being missing is held like any content: the file now exists, yet the next read still gives
    // the default.
    WriteBytes(file, "[S]\nk=v\n");
    EXPECT_EQ(Ini_Read("S", "k", "default", file, notify), "default");
  }
  EXPECT_EQ(Ini_Read("S", "k", "default", file, notify), "v");
  EXPECT_TRUE(notify.messages.empty());
}

TEST_F(HoldVersion, AnUnreadableFileIsReportedAtEveryReadOfTheHold) {
  const std::string file = Path("folder.ini");
  // A folder cannot be read as a file even by root, whom permission bits would not stop.
  ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
  RecordingNotifier notify;
  {
    const Mod_IniFile::CacheHold hold;
    // A failed read gives the empty text; the default is for a missing file or key.
    EXPECT_EQ(Ini_Read("S", "k", "default", file, notify), "");
    ASSERT_EQ(::rmdir(file.c_str()), 0);
    WriteBytes(file, "[S]\nk=v\n");
    EXPECT_EQ(Ini_Read("S", "k", "default", file, notify), "");
  }
  // Must stop the test on a mismatch, as the next line indexes both messages.
  ASSERT_EQ(notify.messages.size(), 2u);
  EXPECT_EQ(notify.messages[0], notify.messages[1]);
  EXPECT_EQ(Ini_Read("S", "k", "default", file, notify), "v");
}

TEST_F(HoldVersion, AWriteUnderAHoldIsSeenByTheReadsAfterIt) {
  const std::string file = Path("written.ini");
  WriteBytes(file, "[S]\nk=old\n");
  RecordingNotifier notify;
  // Lasts to the end of the test, so the read after the write is still under it. Ini_Write has to
  // replace the held version, unlike the plain WriteBytes in the tests above, which goes
  // unnoticed.
  const Mod_IniFile::CacheHold hold;
  EXPECT_EQ(Ini_Read("S", "k", "", file, notify), "old");
  ASSERT_TRUE(Mod_IniFile::Ini_Write("S", "k", "new", file));
  EXPECT_EQ(Ini_Read("S", "k", "", file, notify), "new");
  EXPECT_TRUE(notify.messages.empty());
}

}  // namespace
}  // namespace orrinwick::profile_test
