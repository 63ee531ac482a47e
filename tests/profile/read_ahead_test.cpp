// A read ahead (Mod_IniFile::ReadAhead) changes no result and no report: the
// first read takes its parse only while the file is the one it read.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "profile/Mod_IniFile.h"
#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_ReadAll;
using Mod_IniFile::ReadAhead;

// Only files from 1 MiB on are read ahead: the values are followed by a
// section of padding that makes them large enough.
std::string Padded(const std::string& text) {
  return text + "[Pad]\r\n" + Repeat("key=" + std::string(60, 'v') + "\r\n", 17000);
}

class ReadAheadTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    Mod_IniFile::ClearCacheForTesting();
  }
  void TearDown() override {
    // No read ahead is left over for the next test.
    Mod_IniFile::ClearCacheForTesting();
    ProfileTest::TearDown();
  }
};

TEST_F(ReadAheadTest, FirstReadGivesTheFilesValues) {
  const std::string file = Path("f.ini");
  WriteBytes(file, Padded("[S]\r\nK=1\r\n[T]\r\nK=2\r\n"));
  ReadAhead(file);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_ReadAll({{"S", "K", ""}, {"t", "k", ""}, {"S", "none", "d"}}, file, notify),
            (std::vector<std::string>{"1", "2", "d"}));
  EXPECT_EQ(Ini_Read("T", "K", "", file, notify), "2");
  EXPECT_TRUE(notify.messages.empty());
}

// Whether the thread read the old bytes or the new ones, the read gives the
// file as it is when read.
TEST_F(ReadAheadTest, FileChangedSinceIsReadAgain) {
  const std::string file = Path("f.ini");
  WriteBytes(file, Padded("[S]\r\nK=old\r\n"));
  ReadAhead(file);
  WriteBytes(file, Padded("[S]\r\nK=new value\r\n"));
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("S", "K", "", file, notify), "new value");
  EXPECT_TRUE(notify.messages.empty());
}

// The same size and a time stamp set back: the change time still tells.
TEST_F(ReadAheadTest, FileRewrittenToTheSameSizeIsReadAgain) {
  const std::string file = Path("f.ini");
  WriteBytes(file, Padded("[S]\r\nK=aaa\r\n"));
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  ReadAhead(file);
  WriteBytes(file, Padded("[S]\r\nK=bbb\r\n"));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("S", "K", "", file, notify), "bbb");
}

TEST_F(ReadAheadTest, FileReplacedSinceIsReadAgain) {
  const std::string file = Path("f.ini");
  WriteBytes(file, Padded("[S]\r\nK=first\r\n"));
  ReadAhead(file);
  WriteBytes(Path("g.ini"), Padded("[S]\r\nK=second\r\n"));
  ASSERT_EQ(std::rename(Path("g.ini").c_str(), file.c_str()), 0);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("S", "K", "", file, notify), "second");
}

TEST_F(ReadAheadTest, FileMissingThenCreatedIsRead) {
  const std::string file = Path("later.ini");
  ReadAhead(file);
  RecordingNotifier notify;
  WriteBytes(file, Padded("[S]\r\nK=here\r\n"));
  EXPECT_EQ(Ini_Read("S", "K", "", file, notify), "here");
  EXPECT_TRUE(notify.messages.empty());
}

TEST_F(ReadAheadTest, FileRemovedSinceGivesTheDefault) {
  const std::string file = Path("f.ini");
  WriteBytes(file, Padded("[S]\r\nK=1\r\n"));
  ReadAhead(file);
  ASSERT_EQ(::unlink(file.c_str()), 0);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("S", "K", "dflt", file, notify), "dflt");
  EXPECT_TRUE(notify.messages.empty());
  EXPECT_TRUE(Entries(dir_).empty());
}

// A file that cannot be read is reported once, by the read, as without.
TEST_F(ReadAheadTest, UnreadableFileIsReportedOnceByTheRead) {
  const std::string path = "/proc/self/mem";
  ReadAhead(path);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_ReadAll({{"s", "k", "a"}, {"s", "j", "b"}}, path, notify),
            (std::vector<std::string>{"", ""}));
  const std::vector<Message> expected{
      {"「" + path + "」を読めません（" + std::strerror(EIO) + "）", ""}};
  EXPECT_EQ(notify.messages, expected);
}

TEST_F(ReadAheadTest, OtherFilesReadMeanwhileAreTheirOwn) {
  const std::string file = Path("f.ini");
  const std::string other = Path("o.ini");
  WriteBytes(file, Padded("[S]\r\nK=settings\r\n"));
  WriteBytes(other, Padded("[S]\r\nK=other\r\n"));
  ReadAhead(file);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("S", "K", "", other, notify), "other");
  EXPECT_EQ(Ini_Read("S", "K", "", file, notify), "settings");
  EXPECT_TRUE(notify.messages.empty());
}

// A folder in the file's place: the read reports it as without a read ahead.
TEST_F(ReadAheadTest, FolderInPlaceIsReportedOnce) {
  const std::string path = Path("dir.ini");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  ReadAhead(path);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "dflt", path, notify), "");
  EXPECT_EQ(notify.messages.size(), 1u);
}

}  // namespace
}  // namespace orrinwick::profile_test
