// Faults at every step of a save written in place (a file with a second
// name): the file keeps its old bytes and both names, and nothing is left
// beside it, unless putting the old bytes back failed too; then the copy of
// them is kept and the reason says where.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "profile_test_support.h"
#include "texts/feature_texts.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::FileOps;
using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_WriteAll;

enum class Op { CreateTemp, Write, Flush, Truncate, Rename, FlushFolder };

// Fails the calls of one operation from the n-th on (counted from 1), or
// only the n-th; every other call is real.
class NthCallFails final : public FileOps {
 public:
  NthCallFails(Op op, int nth, bool and_later, int err)
      : op_(op), nth_(nth), and_later_(and_later), err_(err) {}
  int CreateTemp(const std::string& path, mode_t mode) override {
    return Hit(Op::CreateTemp) ? Fail() : FileOps::CreateTemp(path, mode);
  }
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    return Hit(Op::Write) ? Fail() : FileOps::Write(fd, data, size);
  }
  int Flush(int fd) override { return Hit(Op::Flush) ? Fail() : FileOps::Flush(fd); }
  int Truncate(int fd, off_t size) override {
    return Hit(Op::Truncate) ? Fail() : FileOps::Truncate(fd, size);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Hit(Op::Rename) ? Fail() : FileOps::Rename(from, to);
  }
  int FlushFolder(const std::string& folder) override {
    return Hit(Op::FlushFolder) ? Fail() : FileOps::FlushFolder(folder);
  }

 private:
  bool Hit(Op op) {
    if (op != op_) return false;
    const int call = ++calls_;
    return and_later_ ? call >= nth_ : call == nth_;
  }
  int Fail() {
    errno = err_;
    return -1;
  }
  Op op_;
  int nth_;
  bool and_later_;
  int err_;
  int calls_ = 0;
};

struct InPlaceFault {
  const char* name;
  Op op;
  int nth;
  bool and_later;
  int err;
  bool copy_kept;  // the old bytes could not be put back
};
void PrintTo(const InPlaceFault& c, std::ostream* os) {
  *os << c.name;
}

// The order of the calls: the copy is created under a temporary name,
// written (Write 1), flushed (Flush 1), given its ".bak" name (Rename 1) and
// its folder entry flushed (FlushFolder 1); then the file is written (Write
// 2), cut (Truncate 1) and flushed (Flush 2).
const InPlaceFault kInPlaceFaults[] = {
    {"CopyCreate", Op::CreateTemp, 1, true, EACCES, false},
    {"CopyWrite", Op::Write, 1, false, ENOSPC, false},
    {"CopyFlush", Op::Flush, 1, false, EIO, false},
    {"CopyRename", Op::Rename, 1, false, EIO, false},
    {"CopyFolderFlush", Op::FlushFolder, 1, false, EIO, false},
    {"FileWrite", Op::Write, 2, false, ENOSPC, false},
    {"FileTruncate", Op::Truncate, 1, false, EIO, false},
    {"FileFlush", Op::Flush, 2, false, EIO, false},
    {"FileWriteAndPuttingBack", Op::Write, 2, true, ENOSPC, true},
    {"FileFlushAndPuttingBack", Op::Flush, 2, true, EIO, true},
};

class InPlaceFaultTest : public ProfileTest, public ::testing::WithParamInterface<InPlaceFault> {};

TEST_P(InPlaceFaultTest, FileKeepsItsBytesAndNames) {
  const InPlaceFault& c = GetParam();
  const std::string file = Path("f.ini");
  const std::string second = Path("o.ini");
  const std::string before = "[s]\r\nk=old\r\n" + Repeat("x=1\r\n", 2000);
  WriteBytes(file, before);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  const ino_t inode = st.st_ino;

  NthCallFails ops(c.op, c.nth, c.and_later, c.err);
  Mod_IniFile::SetFileOpsForTesting(&ops);
  // Shorter than the file, so that the cut matters.
  const WriteResult result = Ini_WriteAll({{"s", "k", "new"}, {"t", "k", "new"}}, file);
  Mod_IniFile::SetFileOpsForTesting(nullptr);

  EXPECT_FALSE(result.ok);
  const std::string reason = std::strerror(c.err);
  ASSERT_EQ(result.reason.rfind(reason, 0), 0u) << result.reason;
  std::set<std::string> left = Entries(dir_);
  left.erase("f.ini");
  left.erase("o.ini");
  if (c.copy_kept) {
    ASSERT_EQ(left.size(), 1u);
    const std::string copy = Path(*left.begin());
    EXPECT_EQ(ReadBytes(copy), before);
    EXPECT_NE(result.reason.find(copy), std::string::npos)
        << "where the copy is: " << result.reason;
    ::unlink(copy.c_str());
  } else {
    EXPECT_EQ(result.reason, reason);
    EXPECT_TRUE(left.empty()) << *left.begin();
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ReadBytes(second), before);
  }
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // With the fault gone the same save goes through, in place.
  RecordingNotifier notify;
  ASSERT_TRUE(Ini_WriteAll({{"s", "k", "new"}}, file).ok);
  EXPECT_EQ(Ini_Read("s", "k", "none", second, notify), "new");
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"f.ini", "o.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlaceFaultTest, ::testing::ValuesIn(kInPlaceFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock another saver holds on the file: a shared one keeps this save out
// as an exclusive one does, for a save takes the file for itself alone.
struct Holder {
  const char* name;
  int lock;
};
void PrintTo(const Holder& c, std::ostream* os) {
  *os << c.name;
}

class InPlaceFaultLocked : public ProfileTest, public ::testing::WithParamInterface<Holder> {};

// Another save, or another program, holds the file (its lock): this one must
// not write into it until the lock is let go, and says the file is in use.
TEST_P(InPlaceFaultLocked, FileHeldByAnotherSaveIsNotWritten) {
  const std::string file = Path("f.ini");
  const std::string before = "[s]\r\nk=old\r\n";
  WriteBytes(file, before);
  ASSERT_EQ(::link(file.c_str(), Path("o.ini").c_str()), 0);
  const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, GetParam().lock), 0);

  const WriteResult result = Mod_IniFile::Ini_Write("s", "k", "new", file);
  ::close(held);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, texts::kFileInUse);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"f.ini", "o.ini"}));
  ASSERT_TRUE(Mod_IniFile::Ini_Write("s", "k", "new", file).ok);
  EXPECT_EQ(ReadBytes(Path("o.ini")), "[s]\r\nk=new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Holders, InPlaceFaultLocked,
                         ::testing::Values(Holder{"Exclusive", LOCK_EX}, Holder{"Shared", LOCK_SH}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick::profile_test
