// Saves met by what a failing disk, a crash or a limit brings, beyond the
// faults of one step (in_place_fault_test.cpp): each report says what the
// file holds and names whatever was left beside it.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "profile_test_support.h"
#include "texts/feature_texts.h"
#include "torn_save.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::FileOps;
using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_WriteAll;
using Mod_IniFile::InterruptedSaveCopies;

enum class Op { CreateTemp, Write, Flush, Truncate, Rename, Remove, FlushFolder };

// The calls of op numbered from..to (counted from 1; to 0: every later one
// too) fail with err.
struct Fault {
  Op op;
  int from;
  int to;
  int err;
};

// Fails the calls the faults name; every other call is real. `before` runs
// ahead of each call, with the operation and its number.
class FaultyOps final : public FileOps {
 public:
  explicit FaultyOps(std::vector<Fault> faults) : faults_(std::move(faults)) {}
  int CreateTemp(const std::string& path, mode_t mode) override {
    return Hit(Op::CreateTemp) ? -1 : FileOps::CreateTemp(path, mode);
  }
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    return Hit(Op::Write) ? -1 : FileOps::Write(fd, data, size);
  }
  int Flush(int fd) override { return Hit(Op::Flush) ? -1 : FileOps::Flush(fd); }
  int Truncate(int fd, off_t size) override {
    return Hit(Op::Truncate) ? -1 : FileOps::Truncate(fd, size);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Hit(Op::Rename) ? -1 : FileOps::Rename(from, to);
  }
  int Remove(const std::string& path) override {
    return Hit(Op::Remove) ? -1 : FileOps::Remove(path);
  }
  int FlushFolder(const std::string& folder) override {
    return Hit(Op::FlushFolder) ? -1 : FileOps::FlushFolder(folder);
  }
  std::function<void(Op, int)> before;

 private:
  bool Hit(Op op) {
    const int call = ++calls_[static_cast<std::size_t>(op)];
    if (before) before(op, call);
    for (const Fault& f : faults_) {
      if (f.op == op && call >= f.from && (f.to == 0 || call <= f.to)) {
        errno = f.err;
        return true;
      }
    }
    return false;
  }
  std::vector<Fault> faults_;
  std::array<int, 7> calls_{};
};

const std::string kOld = "[s]\r\nk=old\r\n";
const std::string kNew = "[s]\r\nk=new\r\n";
const std::string kEmpty;

class SaveFault : public ProfileTest {
 protected:
  // f.ini holding kOld, with a second name o.ini when in_place.
  std::string MakeFile(bool in_place) {
    const std::string file = Path("f.ini");
    WriteBytes(file, kOld);
    if (in_place) {
      EXPECT_EQ(::link(file.c_str(), Path("o.ini").c_str()), 0);
    }
    return file;
  }
  WriteResult SaveWith(FileOps& ops, const std::string& file) {
    Mod_IniFile::SetFileOpsForTesting(&ops);
    WriteResult result = Ini_WriteAll({{"s", "k", "new"}}, file);
    Mod_IniFile::SetFileOpsForTesting(nullptr);
    return result;
  }
  // The folder's entries besides the file and its second name.
  std::set<std::string> Beside() const {
    std::set<std::string> left = Entries(dir_);
    left.erase("f.ini");
    left.erase("o.ini");
    return left;
  }
};

// ---- a failure after the rename -------------------------------------------

struct AfterRenameCase {
  const char* name;
  bool existing;
  std::vector<Fault> faults;
  bool holds_new;  // putting the old file back failed too
};
void PrintTo(const AfterRenameCase& c, std::ostream* os) {
  *os << c.name;
}

// The calls of a save by rename: the temporary file is created (CreateTemp
// 1), written, flushed (Flush 1), renamed, and the folder flushed
// (FlushFolder 1); putting the old file back is a second save by rename
// (CreateTemp 2, Flush 2, FlushFolder 2).
const AfterRenameCase kAfterRenameCases[] = {
    {"FolderFlushOnce", true, {{Op::FlushFolder, 1, 1, EIO}}, false},
    {"EveryFlushFromTheFolderOn",
     true,
     {{Op::Flush, 2, 0, EIO}, {Op::FlushFolder, 1, 0, EIO}},
     true},
    {"EveryOpenFromTheFolderOn",
     true,
     {{Op::FlushFolder, 1, 0, EIO}, {Op::CreateTemp, 2, 0, EIO}},
     true},
    {"NewFileFolderFlush", false, {{Op::FlushFolder, 1, 0, EIO}}, false},
    {"NewFileCannotBeRemoved",
     false,
     {{Op::FlushFolder, 1, 0, EIO}, {Op::Remove, 1, 0, EIO}},
     true},
};

class SaveFaultAfterRename : public SaveFault,
                             public ::testing::WithParamInterface<AfterRenameCase> {};

TEST_P(SaveFaultAfterRename, ReportSaysWhatTheFileHolds) {
  const AfterRenameCase& c = GetParam();
  const std::string file = c.existing ? MakeFile(false) : Path("f.ini");
  FaultyOps ops(c.faults);
  const WriteResult result = SaveWith(ops, file);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, std::strerror(EIO));
  EXPECT_EQ(result.holds_new, c.holds_new);
  EXPECT_TRUE(result.left.empty());
  EXPECT_TRUE(Beside().empty()) << *Beside().begin();
  if (c.holds_new) {
    EXPECT_EQ(ReadBytes(file), kNew);
  } else if (c.existing) {
    EXPECT_EQ(ReadBytes(file), kOld);
  } else {
    EXPECT_FALSE(Exists(file));
  }
  // The next read takes what is on the disk.
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "none", file, notify),
            c.holds_new ? "new" : (c.existing ? "old" : "none"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultAfterRename, ::testing::ValuesIn(kAfterRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the file size limit ----------------------------------------------------

struct PathCase {
  const char* name;
  bool in_place;
};
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}
const PathCase kPaths[] = {{"ByRename", false}, {"InPlace", true}};

class SaveFaultSizeLimit : public SaveFault, public ::testing::WithParamInterface<PathCase> {};

// In a child, since the limit and the signal are the process's: without the
// signal ignored, the write past the limit would end it.
TEST_P(SaveFaultSizeLimit, FailsAndTheProgramLives) {
  const PathCase& c = GetParam();
  const std::string file = MakeFile(c.in_place);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kOld.size() + 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const WriteResult result = Ini_WriteAll({{"s", "k", std::string(4096, 'n')}}, file);
    if (result.ok || result.reason != std::strerror(EFBIG) || !result.left.empty()) ::_exit(1);
    // The program's own handling of the signal is back.
    struct sigaction now {};
    ::sigaction(SIGXFSZ, nullptr, &now);
    ::_exit(now.sa_handler == SIG_DFL ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported as EFBIG; 2: signal left ignored";
  EXPECT_EQ(ReadBytes(file), kOld);
  if (c.in_place) {
    EXPECT_EQ(ReadBytes(Path("o.ini")), kOld);
  }
  EXPECT_TRUE(Beside().empty()) << *Beside().begin();
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveFaultSizeLimit, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a rename refused -------------------------------------------------------

struct RenameCase {
  const char* name;
  int err;
  bool in_place;  // the save goes on in place
};
void PrintTo(const RenameCase& c, std::ostream* os) {
  *os << c.name;
}
const RenameCase kRenameCases[] = {
    {"MountedOntoAnotherFile", EBUSY, true},
    {"AcrossFileSystems", EXDEV, true},
    {"NotPermitted", EPERM, false},
};

class SaveFaultRename : public SaveFault, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(SaveFaultRename, BusyFileIsWrittenInPlace) {
  const RenameCase& c = GetParam();
  const std::string file = MakeFile(false);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  FaultyOps ops({{Op::Rename, 1, 1, c.err}});
  const WriteResult result = SaveWith(ops, file);

  EXPECT_EQ(result.ok, c.in_place) << result.reason;
  EXPECT_EQ(ReadBytes(file), c.in_place ? kNew : kOld);
  if (!c.in_place) {
    EXPECT_EQ(result.reason, std::strerror(c.err));
  }
  struct stat now {};
  ASSERT_EQ(::stat(file.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, st.st_ino) << "the file was replaced";
  EXPECT_TRUE(Beside().empty()) << *Beside().begin();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultRename, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A real one-file mount, as a container's volume, in a mount namespace of a
// child's own: the rename over it fails with EBUSY, and the save goes on in
// place into the mounted file.
TEST_F(SaveFault, FileMountedOntoAnotherSavesInPlace) {
  const std::string volume = Path("volume.ini");
  const std::string file = Path("f.ini");
  WriteBytes(volume, kOld);
  WriteBytes(file, "[s]\r\nk=hidden\r\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(volume.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      ::_exit(77);
    }
    const WriteResult result = Ini_WriteAll({{"s", "k", "new"}}, file);
    ::_exit(result.ok && result.left.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for this user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(volume), kNew);
  EXPECT_EQ(ReadBytes(file), "[s]\r\nk=hidden\r\n");
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"f.ini", "volume.ini"}));
}

// Another program holds the file's lock, as `flock f.ini sleep 5` does: the
// save in place waits a second, then says the file is in use.
TEST_F(SaveFault, LockOfAnotherProgramIsSaidSo) {
  const std::string file = MakeFile(true);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execlp("flock", "flock", file.c_str(), "sleep", "5", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Until the other program has the lock.
  bool held = false;
  for (int i = 0; i < 500 && !held; ++i) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!held) ::usleep(10'000);
  }
  const WriteResult result = held ? Ini_WriteAll({{"s", "k", "new"}}, file) : WriteResult{};
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  if (!held) GTEST_SKIP() << "no flock program";
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, texts::kFileInUse);
  EXPECT_EQ(ReadBytes(file), kOld);
  EXPECT_TRUE(Beside().empty()) << *Beside().begin();
}

// ---- what cannot be removed ---------------------------------------------------

struct LeftCase {
  const char* name;
  bool in_place;
  std::vector<Fault> faults;
  bool ok;
  const char* end;           // of the one file left: ".tmp" or ".bak"
  const std::string* holds;  // what the file left holds, null for anything
  // The copy, not removed, was emptied: a save that succeeded reports it as
  // emptied rather than left, and it is no copy of an interrupted save.
  bool emptied;
};
void PrintTo(const LeftCase& c, std::ostream* os) {
  *os << c.name;
}

// In place, Truncate 1 cuts the file itself, Truncate 2 empties the copy.
const LeftCase kLeftCases[] = {
    {"TemporaryFileAfterAFailedRename",
     false,
     {{Op::Rename, 1, 1, EACCES}, {Op::Remove, 1, 0, EACCES}},
     false,
     ".tmp",
     &kNew,
     false},
    {"CopyAfterASave", true, {{Op::Remove, 1, 0, EACCES}}, true, ".bak", &kEmpty, true},
    {"CopyAfterASaveNotEmptied",
     true,
     {{Op::Remove, 1, 0, EACCES}, {Op::Truncate, 2, 0, EIO}},
     true,
     ".bak",
     &kOld,
     false},
    {"CopyAfterASaveEmptiedNotFlushed",
     true,
     {{Op::Remove, 1, 0, EACCES}, {Op::Flush, 3, 0, EIO}},
     true,
     ".bak",
     nullptr,
     false},
    {"CopyAfterAFailedWrite",
     true,
     {{Op::Write, 2, 2, ENOSPC}, {Op::Remove, 1, 0, EACCES}},
     false,
     ".bak",
     &kEmpty,
     true},
    {"CopyAfterAFailedCopyRename",
     true,
     {{Op::Rename, 1, 1, EIO}, {Op::Remove, 1, 0, EACCES}},
     false,
     ".tmp",
     &kOld,
     false},
};

class SaveFaultLeft : public SaveFault, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(SaveFaultLeft, WhatIsLeftIsNamed) {
  const LeftCase& c = GetParam();
  const std::string file = MakeFile(c.in_place);
  FaultyOps ops(c.faults);
  const WriteResult result = SaveWith(ops, file);

  EXPECT_EQ(result.ok, c.ok) << result.reason;
  ASSERT_EQ(Beside().size(), 1u);
  const std::string left = Path(*Beside().begin());
  EXPECT_EQ(left.substr(left.size() - 4), c.end);
  const bool reported_emptied = c.ok && c.emptied;
  EXPECT_EQ(result.left,
            reported_emptied ? std::vector<std::string>{} : std::vector<std::string>{left});
  EXPECT_EQ(result.emptied,
            reported_emptied ? std::vector<std::string>{left} : std::vector<std::string>{});
  if (c.holds != nullptr) {
    EXPECT_EQ(ReadBytes(left), *c.holds);
  }
  if (!c.ok) {
    EXPECT_NE(result.reason.find(texts::LeftBeside("", left)), std::string::npos) << result.reason;
  }
  EXPECT_EQ(ReadBytes(file), c.ok ? kNew : kOld);
  // The file is whole: an emptied copy is no sign of a save cut short.
  if (c.emptied) {
    EXPECT_TRUE(InterruptedSaveCopies(file).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultLeft, ::testing::ValuesIn(kLeftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder made read-only while the save runs, at the flush before the
// rename, or, in place, at the file's own flush; as an ordinary user (root
// writes into read-only folders).
class SaveFaultReadOnlyFolderNoPermission : public SaveFault,
                                            public ::testing::WithParamInterface<PathCase> {};

TEST_P(SaveFaultReadOnlyFolderNoPermission, WhatIsLeftIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const PathCase& c = GetParam();
  const std::string file = MakeFile(c.in_place);
  FaultyOps ops({});
  ops.before = [&](Op op, int call) {
    if (op == Op::Flush && call == (c.in_place ? 2 : 1)) ::chmod(dir_.c_str(), 0555);
  };
  const WriteResult result = SaveWith(ops, file);
  ::chmod(dir_.c_str(), 0700);

  ASSERT_EQ(Beside().size(), 1u);
  const std::string left = Path(*Beside().begin());
  if (c.in_place) {
    // Saved; only its copy could not go, and was emptied instead.
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_TRUE(result.left.empty());
    EXPECT_EQ(result.emptied, std::vector<std::string>{left});
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(ReadBytes(left), "");
    EXPECT_TRUE(InterruptedSaveCopies(file).empty());
  } else {
    EXPECT_EQ(result.left, std::vector<std::string>{left});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, texts::LeftBeside(std::strerror(EACCES), left));
    EXPECT_EQ(ReadBytes(file), kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveFaultReadOnlyFolderNoPermission, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a kill while the copy is made --------------------------------------------

enum class KillAt { AfterCreating, HalfWritten, FlushedNotNamed };
struct KillCase {
  const char* name;
  KillAt at;
};
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

// Ends the process, as a crash would, while the copy of the old contents is
// being made.
class KillingOps final : public FileOps {
 public:
  explicit KillingOps(KillAt at) : at_(at) {}
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    if (at_ == KillAt::AfterCreating) ::raise(SIGKILL);
    if (at_ == KillAt::HalfWritten) {
      FileOps::Write(fd, data, size / 2);
      ::raise(SIGKILL);
    }
    return FileOps::Write(fd, data, size);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (at_ == KillAt::FlushedNotNamed) ::raise(SIGKILL);
    return FileOps::Rename(from, to);
  }

 private:
  KillAt at_;
};

class SaveFaultKilledCopy : public SaveFault, public ::testing::WithParamInterface<KillCase> {};

TEST_P(SaveFaultKilledCopy, LeavesNoPartialCopy) {
  const KillCase& c = GetParam();
  const std::string file = Path("f.ini");
  const std::string before = kOld + Repeat("x=1\r\n", 500);
  WriteBytes(file, before);
  ASSERT_EQ(::link(file.c_str(), Path("o.ini").c_str()), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    KillingOps ops(c.at);
    Mod_IniFile::SetFileOpsForTesting(&ops);
    Ini_WriteAll({{"s", "k", "new"}}, file);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // The file untouched; no ".bak" (which would look like a saved build);
  // the one temporary file is no build and goes with a later save.
  EXPECT_EQ(ReadBytes(file), before);
  const std::set<std::string> left = Beside();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->substr(left.begin()->size() - 4), ".tmp");
  EXPECT_TRUE(InterruptedSaveCopies(file).empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, SaveFaultKilledCopy,
                         ::testing::Values(KillCase{"AfterCreating", KillAt::AfterCreating},
                                           KillCase{"HalfWritten", KillAt::HalfWritten},
                                           KillCase{"FlushedNotNamed", KillAt::FlushedNotNamed}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- copies of interrupted saves ------------------------------------------------

TEST_F(SaveFault, TornFileIsFoundThenSupersededByASave) {
  const std::string file = Path("f.ini");
  const std::string before = kOld + Repeat("x=1\r\n", 200);
  WriteBytes(file, before);
  WriteBytes(Path("g.ini"), before);
  const std::string longer = Repeat("y", 2000);
  const std::string copy = testing::TearWhileSaving(file, [&] {
    EXPECT_FALSE(Ini_WriteAll({{"s", "k", longer}}, file).ok);
  });
  ASSERT_FALSE(copy.empty());
  const std::string other = testing::TearWhileSaving(Path("g.ini"), [&] {
    EXPECT_FALSE(Ini_WriteAll({{"s", "k", longer}}, Path("g.ini")).ok);
  });
  ASSERT_FALSE(other.empty());
  const std::string torn = *ReadBytes(file);
  ASSERT_NE(torn, before);
  EXPECT_EQ(ReadBytes(copy), before);

  // Found beside the file, and through a link from elsewhere; nothing touched.
  EXPECT_EQ(InterruptedSaveCopies(file), std::vector<std::string>{copy});
  ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(file.c_str(), Path("elsewhere/link.ini").c_str()), 0);
  EXPECT_EQ(InterruptedSaveCopies(Path("elsewhere/link.ini")), std::vector<std::string>{copy});
  EXPECT_TRUE(InterruptedSaveCopies(Path("none.ini")).empty());
  EXPECT_EQ(ReadBytes(file), torn);
  EXPECT_EQ(ReadBytes(copy), before);

  // A save that succeeds makes the file whole: its copy goes, the other
  // file's stays.
  const WriteResult saved = Ini_WriteAll({{"s", "k", "new"}}, file);
  ASSERT_TRUE(saved.ok) << saved.reason;
  EXPECT_TRUE(saved.left.empty());
  EXPECT_TRUE(InterruptedSaveCopies(file).empty());
  EXPECT_EQ(InterruptedSaveCopies(Path("g.ini")), std::vector<std::string>{other});
  EXPECT_EQ(Entries(dir_),
            (std::set<std::string>{"f.ini", "g.ini", other.substr(dir_.size() + 1), "elsewhere"}));
}

// A save in place still running (it holds the file's lock) needs its copy:
// a save by rename meanwhile leaves it.
TEST_F(SaveFault, CopyOfASaveStillRunningStays) {
  const std::string file = Path("f.ini");
  WriteBytes(file, kOld + Repeat("x=1\r\n", 200));
  const std::string copy = testing::TearWhileSaving(file, [&] {
    EXPECT_FALSE(Ini_WriteAll({{"s", "k", Repeat("y", 2000)}}, file).ok);
  });
  ASSERT_FALSE(copy.empty());
  const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const WriteResult saved = Ini_WriteAll({{"s", "k", "new"}}, file);
  ::close(held);
  ASSERT_TRUE(saved.ok) << saved.reason;
  EXPECT_EQ(InterruptedSaveCopies(file), std::vector<std::string>{copy});
  // Once it is done, the next save clears the copy away.
  ASSERT_TRUE(Ini_WriteAll({{"s", "k", "newer"}}, file).ok);
  EXPECT_TRUE(InterruptedSaveCopies(file).empty());
}

// Another user's copy stays: a save removes only what the caller owns. It
// counts while that user may write the file (the file's group or its ACL
// lets it, or anyone may), and is then named; a copy of a user who may not
// write the file is no copy of a save of it, neither named nor taken for one.
struct OtherCopyCase {
  const char* name;
  gid_t group;  // of the file, owned by root; the copy's user is in group 65534
  mode_t mode;
  bool counts;
  std::string acl = {};  // system.posix_acl_access, when not empty
};
void PrintTo(const OtherCopyCase& c, std::ostream* os) {
  *os << c.name;
}
const OtherCopyCase kOtherCopyCases[] = {
    {"OfAGroupWriter", 65534, 0664, true},
    {"OfAGroupReader", 65534, 0644, false},
    {"OfAnotherGroup", 0, 0664, false},
    {"OfAnyone", 0, 0666, true},
    {"NamedInTheAcl", 0, 0640, true,
     Acl({{kUserObj, 6, kNoId},
          {kUser, 6, 65534},
          {kGroupObj, 4, kNoId},
          {kMask, 6, kNoId},
          {kOther, 0, kNoId}})},
    {"NamedInTheAclMaskedOff", 0, 0640, false,
     Acl({{kUserObj, 6, kNoId},
          {kUser, 6, 65534},
          {kGroupObj, 4, kNoId},
          {kMask, 4, kNoId},
          {kOther, 0, kNoId}})},
    // A group entry that matches answers for the user, whatever others may.
    {"GroupInTheAclWithoutWrite", 0, 0646, false,
     Acl({{kUserObj, 6, kNoId},
          {kGroupObj, 4, kNoId},
          {kGroup, 4, 65534},
          {kMask, 4, kNoId},
          {kOther, 6, kNoId}})},
};

class SaveFaultOtherCopy : public SaveFault, public ::testing::WithParamInterface<OtherCopyCase> {};

TEST_P(SaveFaultOtherCopy, StaysAndCountsOnlyWhenOfAWriter) {
  const OtherCopyCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the copy to another user";
  const std::string file = Path("f.ini");
  const std::string before = kOld + Repeat("x=1\r\n", 200);
  WriteBytes(file, before);
  ASSERT_EQ(::chown(file.c_str(), 0, c.group), 0);
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  if (!c.acl.empty() &&
      ::setxattr(file.c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0) != 0) {
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  }
  const std::string copy = testing::TearWhileSaving(file, [&] {
    EXPECT_FALSE(Ini_WriteAll({{"s", "k", Repeat("y", 2000)}}, file).ok);
  });
  ASSERT_FALSE(copy.empty());
  ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
  const std::vector<std::string> counted =
      c.counts ? std::vector<std::string>{copy} : std::vector<std::string>{};
  EXPECT_EQ(InterruptedSaveCopies(file), counted);

  const WriteResult saved = Ini_WriteAll({{"s", "k", "new"}}, file);
  ASSERT_TRUE(saved.ok) << saved.reason;
  EXPECT_EQ(saved.left, counted);
  EXPECT_EQ(InterruptedSaveCopies(file), counted);
  EXPECT_EQ(ReadBytes(copy), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultOtherCopy, ::testing::ValuesIn(kOtherCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stale temporary file (untouched for an hour) named like those saves of
// the file make: the caller's own goes with the next save, another user's
// stays, in a folder anyone may write as in any other.
struct StaleTempCase {
  const char* name;
  uid_t owner;  // 0: the caller
  mode_t folder;
  bool goes;
};
void PrintTo(const StaleTempCase& c, std::ostream* os) {
  *os << c.name;
}
const StaleTempCase kStaleTempCases[] = {
    {"Own", 0, 0700, true},
    {"AnotherUsersInAnOpenFolder", 65534, 0777, false},
    {"AnotherUsersInAStickyFolder", 65534, 01777, false},
};

class SaveFaultStaleTemp : public SaveFault, public ::testing::WithParamInterface<StaleTempCase> {};

TEST_P(SaveFaultStaleTemp, OnlyTheCallersOwnGoes) {
  const StaleTempCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  ASSERT_EQ(::chmod(dir_.c_str(), c.folder), 0);
  const std::string file = Path("f.ini");
  WriteBytes(file, kOld + Repeat("x=1\r\n", 200));
  // The name of a copy of this file, less its random part and end.
  const std::string copy = testing::TearWhileSaving(file, [&] {
    EXPECT_FALSE(Ini_WriteAll({{"s", "k", Repeat("y", 2000)}}, file).ok);
  });
  ASSERT_FALSE(copy.empty());
  ASSERT_EQ(::rename(copy.c_str(), file.c_str()), 0);
  const std::string temp = copy.substr(0, copy.size() - 16) + "0123456789ab.tmp";
  WriteBytes(temp, "not ours");
  ASSERT_EQ(::chown(temp.c_str(), c.owner, c.owner), 0);
  const timespec hour_ago[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), hour_ago, 0), 0);

  const WriteResult saved = Ini_WriteAll({{"s", "k", "new"}}, file);
  ASSERT_TRUE(saved.ok) << saved.reason;
  EXPECT_TRUE(saved.left.empty());
  EXPECT_EQ(Exists(temp), !c.goes);
  if (!c.goes) {
    EXPECT_EQ(ReadBytes(temp), "not ours");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultStaleTemp, ::testing::ValuesIn(kStaleTempCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick::profile_test
