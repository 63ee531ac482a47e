/*
 * Saves and reads ini files in a real folder and checks what is then on the disk: which file
 * received the bytes, its permission bits, and whether a temporary file stayed behind. Faults and
 * observation go in through one process-wide FileOps hook, which each user sets just before a save
 * and takes back right after it, as the object behind it is a local. The cache tests read a file
 * first, so that its contents may be remembered, then change it behind the library's back and read
 * or write again. They set the timestamps by hand, leaving as little difference as possible for
 * the change to be noticed by.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::FileOps;
using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_Write;
using Mod_IniFile::Ini_WriteAll;

// ---- where the bytes go --------------------------------------------------

using SafeWrite = ProfileTest;

// The links form a chain, link2.ini to link.ini to real/f.ini. A rename onto the name as given
// would turn link2.ini into a plain file and leave real/f.ini old, so both links are checked with
// lstat, which does not follow them.
TEST_F(SafeWrite, ThroughSymbolicLinkWritesItsTarget) {
  ::mkdir(Path("real").c_str(), 0755);
  WriteBytes(Path("real/f.ini"), "[s]\r\nk=1\r\n");
  ASSERT_EQ(::symlink("real/f.ini", Path("link.ini").c_str()), 0);
  ASSERT_EQ(::symlink("link.ini", Path("link2.ini").c_str()), 0);

  ASSERT_TRUE(Ini_Write("s", "k", "2", Path("link2.ini")).ok);

  struct stat st {};
  ASSERT_EQ(::lstat(Path("link2.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(Path("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(Path("real/f.ini")), "[s]\r\nk=2\r\n");
  // The temporary file would be made beside the target, so this is the folder where a leftover
  // would show.
  EXPECT_EQ(Entries(Path("real")), std::set<std::string>{"f.ini"});
}

// The link resolves to a name that does not exist yet. The save creates that file, in the link's
// target folder, instead of failing or replacing the link.
TEST_F(SafeWrite, DanglingLinkCreatesItsTarget) {
  ::mkdir(Path("real").c_str(), 0755);
  ASSERT_EQ(::symlink("real/new.ini", Path("link.ini").c_str()), 0);
  ASSERT_TRUE(Ini_Write("s", "k", "v", Path("link.ini")).ok);
  EXPECT_EQ(ReadBytes(Path("real/new.ini")), "[s]\r\nk=v\r\n");
}

// Folder, file, section, key and value all hold multi-byte characters; the listing shows that the
// file name reached the disk byte for byte.
TEST_F(SafeWrite, JapaneseFolderNames) {
  const std::string folder = Path("キャラクター保存");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/剣士の育成.st";
  ASSERT_TRUE(Ini_Write("ステータス", "名前", "剣士", file).ok);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("ステータス", "名前", "?", file, notify), "剣士");
  EXPECT_EQ(Entries(folder), std::set<std::string>{"剣士の育成.st"});
}

// An existing file keeps its own mode whatever the umask. A new one gets 0666 less the umask bits:
// 022 gives 0644, 077 gives 0600.
struct ModeCase {
  const char* name;
  bool existing;
  mode_t mode_or_umask;  // the file's mode, or the umask for a new file
  mode_t expected;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

const ModeCase kModeCases[] = {
    {"ExistingOwnerOnly", true, 0600, 0600},
    {"ExistingGroupRead", true, 0640, 0640},
    {"ExistingReadOnlyForOthers", true, 0604, 0604},
    {"NewUmask022", false, 022, 0644},
    {"NewUmask077", false, 077, 0600},
    {"NewUmask000", false, 000, 0666},
};

class WriteMode : public ProfileTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // The umask belongs to the whole process, so without this a case such as 000 would carry over
  // into later tests.
  void TearDown() override {
    ::umask(saved_umask_);
    ProfileTest::TearDown();
  }
  // The initializer does two things: it sets a known umask of 022 as the fixture is built and
  // keeps the previous one for TearDown.
  mode_t saved_umask_ = ::umask(022);
};

TEST_P(WriteMode, PermissionBits) {
  const ModeCase& c = GetParam();
  const std::string file = Path("f.ini");
  if (c.existing) {
    WriteBytes(file, "[s]\r\nk=1\r\n");
    // chmod is not filtered by the umask, so the file has exactly the listed mode before the save.
    ASSERT_EQ(::chmod(file.c_str(), c.mode_or_umask), 0);
  } else {
    ::umask(c.mode_or_umask);
  }
  ASSERT_TRUE(Ini_Write("s", "k", "2", file).ok);
  EXPECT_EQ(ModeOf(file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteMode, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal comes with the system's text for EISDIR, and no temporary file is left inside the
// folder that bears the name.
TEST_F(SafeWrite, FolderInPlaceOfFileIsRefused) {
  ::mkdir(Path("f.ini").c_str(), 0755);
  const WriteResult result = Ini_Write("s", "k", "v", Path("f.ini"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, std::strerror(EISDIR));
  EXPECT_TRUE(Entries(Path("f.ini")).empty());
}

// A save creates the file but not the folders above it; the parent is not even partly made.
TEST_F(SafeWrite, MissingFolderIsTheSystemsReason) {
  const WriteResult result = Ini_Write("s", "k", "v", Path("none/f.ini"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, std::strerror(ENOENT));
  EXPECT_TRUE(Entries(dir_).empty());
}

// Records the temporary files a save creates.
class RecordingOps final : public FileOps {
 public:
  int CreateTemp(const std::string& path, mode_t mode) override {
    // Keeps only the name after the last slash. Without a slash, rfind gives npos, and adding 1
    // wraps to 0, so the whole path is kept.
    created.push_back(path.substr(path.rfind('/') + 1));
    return FileOps::CreateTemp(path, mode);
  }
  std::vector<std::string> created;
};

// The name a save of file would give its temporary file, up to its random
// part: learnt from a save of it, as the name depends on no more than that.
std::string TempPrefixOf(const std::string& file) {
  RecordingOps ops;
  Mod_IniFile::SetFileOpsForTesting(&ops);
  const WriteResult result = Ini_Write("s", "k", "v", file);
  // Taken back before ops goes out of scope; a later save would otherwise call through a dead
  // object.
  Mod_IniFile::SetFileOpsForTesting(nullptr);
  ::unlink(file.c_str());
  if (!result.ok || ops.created.size() != 1) return "?";
  // The random part and ".tmp" take 12 + 4 = 16 characters, so cutting 16 leaves the prefix with
  // its closing dash, ready for another random part.
  const std::string& name = ops.created[0];
  // ".orrinwick-<name tag>-<12 random hex digits>.tmp"
  return name.size() > 17 ? name.substr(0, name.size() - 16) : "?";
}

// Temporary files left by killed saves: old ones of the same file go at the
// next save; a recent one (a save that may still be running) and other
// files' stay.
TEST_F(SafeWrite, StaleTemporaryFilesOfTheSameFileAreCleared) {
  const std::string mine = TempPrefixOf(Path("f.ini"));
  const std::string others = TempPrefixOf(Path("g.ini"));
  ASSERT_NE(mine, others);
  const std::string stale = Path(mine + "0123456789ab.tmp");
  const std::string recent = Path(mine + "ba9876543210.tmp");
  const std::string other = Path(others + "0123456789ab.tmp");
  // As old as the stale file and with 12 characters in the random part's place, but not all of
  // them hex digits: age and prefix alone do not get a file deleted.
  const std::string lookalike = Path(mine + "notatempname.tmp");
  for (const std::string& p : {stale, recent, other, lookalike}) WriteBytes(p, "x");
  // One hour back, for access and modification time alike. The recent file is left out of the loop
  // below and keeps the time of its writing.
  const timespec old_times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const std::string& p : {stale, other, lookalike})
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old_times, 0), 0);
  ASSERT_TRUE(Ini_Write("s", "k", "v", Path("f.ini")).ok);
  EXPECT_EQ(Entries(dir_),
            (std::set<std::string>{mine + "ba9876543210.tmp", mine + "notatempname.tmp",
                                   others + "0123456789ab.tmp", "f.ini"}));
}

// ---- faults at every step of the rewrite ---------------------------------

enum class Step { CreateTemp, Write, PartialWrite, Flush, Rename, FlushFolder };

// Fails the chosen step with the chosen error; every other step is real.
class FaultyOps final : public FileOps {
 public:
  FaultyOps(Step step, int err) : step_(step), err_(err) {}
  int CreateTemp(const std::string& path, mode_t mode) override {
    if (step_ == Step::CreateTemp) return Fail();
    return FileOps::CreateTemp(path, mode);
  }
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    if (step_ == Step::Write) return Fail();
    // The first call writes half and returns that short count, which is no error. The caller has
    // to come back for the rest, and that second call fails with part of the data already written.
    if (step_ == Step::PartialWrite) {
      if (wrote_) return Fail();
      wrote_ = true;
      return FileOps::Write(fd, data, size / 2);
    }
    return FileOps::Write(fd, data, size);
  }
  int Flush(int fd) override { return step_ == Step::Flush ? Fail() : FileOps::Flush(fd); }
  // Fails each rename, not just the first. After EXDEV a save goes on in place, and there the
  // rename that names its safety copy fails too, before the target is touched.
  int Rename(const std::string& from, const std::string& to) override {
    return step_ == Step::Rename ? Fail() : FileOps::Rename(from, to);
  }
  // By this step the new file already bears the target's name, so surviving it means putting the
  // old contents back, or removing a file that was new.
  int FlushFolder(const std::string& folder) override {
    return step_ == Step::FlushFolder ? Fail() : FileOps::FlushFolder(folder);
  }

 private:
  // Fails as the system calls do, with -1 and errno set; the expected reason is the text of this
  // same errno.
  int Fail() {
    errno = err_;
    return -1;
  }
  Step step_;
  int err_;
  bool wrote_ = false;
};

struct FaultCase {
  const char* name;
  Step step;
  int err;
  bool existing;
};
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

const FaultCase kFaultCases[] = {
    {"CreateTempExisting", Step::CreateTemp, EACCES, true},
    {"CreateTempNew", Step::CreateTemp, EROFS, false},
    {"WriteExisting", Step::Write, ENOSPC, true},
    {"WriteNew", Step::Write, ENOSPC, false},
    {"PartialWriteExisting", Step::PartialWrite, EIO, true},
    {"FlushExisting", Step::Flush, EIO, true},
    {"FlushNew", Step::Flush, EIO, false},
    {"RenameExisting", Step::Rename, EXDEV, true},
    {"RenameNew", Step::Rename, EPERM, false},
    {"FlushFolderExisting", Step::FlushFolder, EIO, true},
    {"FlushFolderNew", Step::FlushFolder, EIO, false},
};

class WriteFault : public ProfileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WriteFault, TargetSurvivesAndFailureIsReported) {
  const FaultCase& c = GetParam();
  const std::string file = Path("f.ini");
  // Some ten thousand bytes, so a half-written file could not pass for the whole one.
  const std::string before = "[s]\r\nk=old\r\n" + Repeat("x=1\r\n", 2000);
  if (c.existing) {
    WriteBytes(file, before);
    ::chmod(file.c_str(), 0640);
  }
  FaultyOps ops(c.step, c.err);
  Mod_IniFile::SetFileOpsForTesting(&ops);
  // Two changes, one of them adding a section: after a fault neither may be seen.
  const WriteResult result = Ini_WriteAll({{"s", "k", "new"}, {"t", "k", "new"}}, file);
  Mod_IniFile::SetFileOpsForTesting(nullptr);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, std::strerror(c.err));
  if (c.existing) {
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"f.ini"});
  } else {
    EXPECT_TRUE(Entries(dir_).empty());
  }
  RecordingNotifier notify;
  // Goes through the library, not the raw bytes, to show that a failed save leaves no new value in
  // the cache.
  EXPECT_EQ(Ini_Read("s", "k", "none", file, notify), c.existing ? "old" : "none");

  // With the fault gone the same write goes through.
  ASSERT_TRUE(Ini_Write("s", "k", "new", file).ok);
  EXPECT_EQ(Ini_Read("s", "k", "none", file, notify), "new");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"f.ini"});
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the cache never hides a change made from outside --------------------

void SetMtime(const std::string& path, time_t sec, long nsec) {
  // Access and modification time get the same value, to the nanosecond.
  const struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
}

// Rewrites the bytes in place: same inode, same size.
void Overwrite(const std::string& path, const std::string& bytes) {
  // Without O_TRUNC or O_CREAT the inode stays. The size stays only if the caller passes as many
  // bytes as the file holds.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

using Cache = ProfileTest;

// Inode, size and second are equal; the set times differ by one nanosecond, 100 against 101.
// Comparing whole seconds would give the old "1".
TEST_F(Cache, SameSizeSameSecondInPlace) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[s]\r\nk=1\r\n");
  SetMtime(file, 1700000000, 100);
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  Overwrite(file, "[s]\r\nk=2\r\n");
  SetMtime(file, 1700000000, 101);
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), "2");
}

// Here size and modification time are equal to the nanosecond. Both files exist at once before the
// rename, so their inode numbers differ.
TEST_F(Cache, ReplacedBySameSizeFileWithSameTime) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[s]\r\nk=1\r\n");
  SetMtime(file, 1700000000, 100);
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  WriteBytes(Path("other"), "[s]\r\nk=2\r\n");
  SetMtime(Path("other"), 1700000000, 100);
  ASSERT_EQ(::rename(Path("other").c_str(), file.c_str()), 0);
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), "2");
}

TEST_F(Cache, GrownFile) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[s]\r\nk=1\r\n");
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  WriteBytes(file, "[s]\r\nk=1\r\nj=3\r\n");
  EXPECT_EQ(Ini_Read("s", "j", "?", file, notify), "3");
}

// A file gone since the last read counts as missing: the default comes back, not the remembered
// value, and reading does not create the file.
TEST_F(Cache, RemovedFileGivesDefault) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[s]\r\nk=1\r\n");
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  ::unlink(file.c_str());
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), "?");
  EXPECT_FALSE(Exists(file));
}

TEST_F(Cache, FolderInPlaceAfterReadIsReported) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[s]\r\nk=1\r\n");
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  ::unlink(file.c_str());
  ::mkdir(file.c_str(), 0755);
  // Unlike a missing file, a folder under the name gives an empty string instead of the default,
  // and one message.
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), "");
  EXPECT_EQ(notify.messages.size(), 1u);
}

// A write builds on what is on disk at that moment, not on what was read.
TEST_F(Cache, WriteKeepsOutsideChangeOfSameSize) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[s]\r\nk=1\r\n");
  SetMtime(file, 1700000000, 100);
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  Overwrite(file, "[s]\r\nk=7\r\n");
  SetMtime(file, 1700000000, 200);
  ASSERT_TRUE(Ini_Write("s", "j", "2", file).ok);
  // k=7 from the outside edit survives and j=2 joins the section; building on the remembered
  // contents would have brought back k=1.
  EXPECT_EQ(ReadBytes(file), "[s]\r\nk=7\r\nj=2\r\n");
}

// Here the library's own save comes first, so whatever it remembers from writing has to give way
// to the outside edit as well.
TEST_F(Cache, WriteThenOutsideEditThenRead) {
  const std::string file = Path("f.ini");
  ASSERT_TRUE(Ini_Write("s", "k", "1", file).ok);
  RecordingNotifier notify;
  ASSERT_EQ(Ini_Read("s", "k", "?", file, notify), "1");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  Overwrite(file, "[s]\r\nk=5\r\n");
  // Moves the saved time by one nanosecond. At 999999999 it steps down, since one more would be
  // outside the range utimensat accepts.
  SetMtime(file, st.st_mtim.tv_sec, st.st_mtim.tv_nsec + (st.st_mtim.tv_nsec < 999999999 ? 1 : -1));
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), "5");
}

}  // namespace
}  // namespace orrinwick::profile_test
