// What a save keeps of the file it writes: the refusal of a file the caller
// may not write, its owner, group, mode, extended attributes, ACLs and inode
// flags, its other names, long names, and links followed by the kernel.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>

#include "as_nobody.h"
#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_Write;

const std::string kOld = "[s]\r\nk=old\r\n[other]\r\nx=1\r\n";
const std::string kNew = "[s]\r\nk=new\r\n[other]\r\nx=1\r\n";

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Every extended attribute the caller can see, by name.
std::map<std::string, std::string> XattrsOf(const std::string& path) {
  std::map<std::string, std::string> out;
  char names[4096];
  const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < n;) {
    const std::string name = names + at;
    at += static_cast<ssize_t>(name.size()) + 1;
    char value[4096];
    const ssize_t v = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    if (v >= 0) out[name] = std::string(value, static_cast<std::size_t>(v));
  }
  return out;
}

bool SetXattr(const std::string& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// The inode flags (chattr), or -1 where the file system has none.
long FlagsOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return ok ? flags : -1;
}

bool AddFlag(const std::string& path, int flag) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= flag;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

uid_t UidOf(const char* name) {
  const passwd* pw = ::getpwnam(name);
  return pw != nullptr ? pw->pw_uid : static_cast<uid_t>(-1);
}

gid_t GidOf(const char* name) {
  const group* gr = ::getgrnam(name);
  return gr != nullptr ? gr->gr_gid : static_cast<gid_t>(-1);
}

// ---- 1. a file the caller may not write is refused --------------------------

struct UnwritableCase {
  const char* name;
  // Makes the file (mode 0444) and returns the path the save is given.
  std::function<std::string(const std::string& dir)> make;
};
void PrintTo(const UnwritableCase& c, std::ostream* os) {
  *os << c.name;
}

const UnwritableCase kUnwritableCases[] = {
    {"ReadOnlyFile",
     [](const std::string& dir) {
       WriteBytes(dir + "/f.ini", kOld);
       return dir + "/f.ini";
     }},
    {"ReadOnlyFileThroughLink",
     [](const std::string& dir) {
       WriteBytes(dir + "/f.ini", kOld);
       if (::symlink("f.ini", (dir + "/link.ini").c_str()) != 0) return std::string("?");
       return dir + "/link.ini";
     }},
    {"ReadOnlyFileWithSecondName",
     [](const std::string& dir) {
       WriteBytes(dir + "/f.ini", kOld);
       if (::link((dir + "/f.ini").c_str(), (dir + "/second.ini").c_str()) != 0) {
         return std::string("?");
       }
       return dir + "/f.ini";
     }},
};

// "NoPermission" in the name: run again as nobody (tests/support).
class SaveNoPermission : public ProfileTest,
                         public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(SaveNoPermission, ReadOnlyFileIsRefusedAndUntouched) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
  const std::string path = GetParam().make(dir_);
  const std::string file = Path("f.ini");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const struct stat before = StatOf(file);
  const std::set<std::string> entries = Entries(dir_);

  const WriteResult result = Ini_Write("s", "k", "new", path);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, std::strerror(EACCES));
  EXPECT_EQ(ReadBytes(file), kOld);
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(Entries(dir_), entries);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "?", path, notify), "old");
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveNoPermission, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 2. a file of another owner or group keeps them ---------------------------

// Runs save in a child that has become nobody:nogroup with no other groups;
// gives the reason of a failed save, "ok" for one that went through.
std::string SaveAsNobody(const std::function<WriteResult()>& save) {
  return testing::AsNobody([&save] {
    const WriteResult r = save();
    return r.ok ? std::string("ok") : r.reason;
  });
}

struct OwnerCase {
  const char* name;
  const char* owner;
  const char* group;
  mode_t mode;
  std::string acl;  // system.posix_acl_access, when not empty
};
void PrintTo(const OwnerCase& c, std::ostream* os) {
  *os << c.name;
}

const OwnerCase kOwnerCases[] = {
    // Saved by another member of the file's group.
    {"OtherOwnerSharedGroup", "daemon", "nogroup", 0660, ""},
    // The caller's own file, of a group the caller is not in.
    {"OwnFileOtherGroup", "nobody", "daemon", 0664, ""},
    {"OtherOwnerWithAcl", "daemon", "nogroup", 0660,
     Acl({{kUserObj, 6, kNoId},
          {kUser, 6, 65534},
          {kGroupObj, 6, kNoId},
          {kMask, 6, kNoId},
          {kOther, 0, kNoId}})},
};

class SaveAsOtherUser : public ProfileTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(SaveAsOtherUser, OwnerGroupModeAndAclStay) {
  const OwnerCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "making a file of another owner needs root";
  if (UidOf(c.owner) == static_cast<uid_t>(-1) || GidOf(c.group) == static_cast<gid_t>(-1) ||
      UidOf("nobody") == static_cast<uid_t>(-1) || GidOf("nogroup") == static_cast<gid_t>(-1)) {
    GTEST_SKIP() << "no such user or group here";
  }
  // A folder the saver may write in, as a shared folder is.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::string folder = Path("shared");
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const std::string file = folder + "/f.st";
  WriteBytes(file, kOld);
  ASSERT_EQ(::chown(file.c_str(), UidOf(c.owner), GidOf(c.group)), 0);
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  if (!c.acl.empty() && !SetXattr(file, "system.posix_acl_access", c.acl)) {
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  }
  const struct stat before = StatOf(file);
  const auto xattrs = XattrsOf(file);

  EXPECT_EQ(SaveAsNobody([&] { return Ini_Write("s", "k", "new", file); }), "ok");

  EXPECT_EQ(ReadBytes(file), kNew);
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced: written in place is the only way";
  EXPECT_EQ(XattrsOf(file), xattrs);
  EXPECT_EQ(Entries(folder), std::set<std::string>{"f.st"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAsOtherUser, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 2. extended attributes and ACLs of the caller's own file ----------------

struct XattrCase {
  const char* name;
  // Gives the folder or the file its attributes; false when the file system
  // has no room for them.
  std::function<bool(const std::string& folder, const std::string& file)> set;
};
void PrintTo(const XattrCase& c, std::ostream* os) {
  *os << c.name;
}

const XattrCase kXattrCases[] = {
    {"UserAttribute",
     [](const std::string&, const std::string& file) {
       return SetXattr(file, "user.note", "planned for hell") && SetXattr(file, "user.empty", "");
     }},
    {"AccessAcl",
     [](const std::string&, const std::string& file) {
       return SetXattr(file, "system.posix_acl_access",
                       Acl({{kUserObj, 6, kNoId},
                            {kUser, 4, 1},
                            {kGroupObj, 4, kNoId},
                            {kMask, 4, kNoId},
                            {kOther, 0, kNoId}}));
     }},
    {"NoDumpAndNoAtimeFlags",
     [](const std::string&, const std::string& file) {
       return AddFlag(file, FS_NODUMP_FL) && AddFlag(file, FS_NOATIME_FL);
     }},
    // The new file would inherit an ACL that the old one never had.
    {"FolderDefaultAclNotInherited",
     [](const std::string& folder, const std::string&) {
       return SetXattr(folder, "system.posix_acl_default",
                       Acl({{kUserObj, 7, kNoId},
                            {kUser, 7, 1},
                            {kGroupObj, 5, kNoId},
                            {kMask, 7, kNoId},
                            {kOther, 5, kNoId}}));
     }},
};

class SaveKeepsAttributes : public ProfileTest, public ::testing::WithParamInterface<XattrCase> {};

TEST_P(SaveKeepsAttributes, RenamedFileCarriesThem) {
  const std::string file = Path("f.ini");
  WriteBytes(file, kOld);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  if (!GetParam().set(dir_, file))
    GTEST_SKIP() << "not on this file system: " << std::strerror(errno);
  const struct stat before = StatOf(file);
  const auto xattrs = XattrsOf(file);
  const long flags = FlagsOf(file);

  ASSERT_TRUE(Ini_Write("s", "k", "new", file).ok);

  EXPECT_EQ(ReadBytes(file), kNew);
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(XattrsOf(file), xattrs);
  EXPECT_EQ(FlagsOf(file), flags);
  // All of them could be given to a new file, so the save is the atomic one.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"f.ini"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKeepsAttributes, ::testing::ValuesIn(kXattrCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 3. a file with more than one name --------------------------------------

struct LinkCase {
  const char* name;
  std::vector<std::string> other_names;  // inside the test's folder
  bool read_first;                       // the other names read (and cached) before
  mode_t mode;
};
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

const LinkCase kLinkCases[] = {
    {"SecondName", {"o.st"}, false, 0604},
    {"SecondNameInAnotherFolder", {"sub/o.st"}, false, 0604},
    {"ThreeNames", {"o.st", "sub/p.st"}, false, 0604},
    {"SecondNameReadBefore", {"o.st"}, true, 0604},
    // A write clears set-id bits (as an ordinary user); the save puts them back.
    {"SecondNameSetId", {"o.st"}, false, 06644},
};

class SaveKeepsLinks : public ProfileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SaveKeepsLinks, EveryNameHoldsTheNewBytes) {
  const LinkCase& c = GetParam();
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
  const std::string file = Path("x.st");
  WriteBytes(file, kOld);
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  for (const std::string& n : c.other_names) ASSERT_EQ(::link(file.c_str(), Path(n).c_str()), 0);
  RecordingNotifier notify;
  if (c.read_first) {
    for (const std::string& n : c.other_names)
      ASSERT_EQ(Ini_Read("s", "k", "?", Path(n), notify), "old");
  }
  const struct stat before = StatOf(file);
  const std::set<std::string> top = Entries(dir_), sub = Entries(Path("sub"));

  ASSERT_TRUE(Ini_Write("s", "k", "new", file).ok);

  EXPECT_EQ(ReadBytes(file), kNew);
  for (const std::string& n : c.other_names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ReadBytes(Path(n)), kNew);
    EXPECT_EQ(StatOf(Path(n)).st_ino, before.st_ino);
    EXPECT_EQ(Ini_Read("s", "k", "?", Path(n), notify), "new");
  }
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, before.st_nlink);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The copy of the old bytes is gone once the new ones are on the disk.
  EXPECT_EQ(Entries(dir_), top);
  EXPECT_EQ(Entries(Path("sub")), sub);

  // A shorter build after a longer one leaves nothing of the longer behind.
  ASSERT_TRUE(Ini_Write("other", "x", "", file).ok);
  EXPECT_EQ(ReadBytes(Path(c.other_names[0])), "[s]\r\nk=new\r\n[other]\r\nx=\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKeepsLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 4. long names ----------------------------------------------------------

struct LongNameCase {
  const char* name;
  std::string file_name;
  bool existing;
  bool second_name;  // takes the in-place path, whose copy needs a name too
};
void PrintTo(const LongNameCase& c, std::ostream* os) {
  *os << c.name;
}

std::string NameOfLength(std::size_t bytes) {
  return std::string(bytes - 3, 'n') + ".st";
}

const LongNameCase kLongNameCases[] = {
    {"New238", NameOfLength(238), false, false},
    {"New255", NameOfLength(255), false, false},
    {"Existing238", NameOfLength(238), true, false},
    {"Existing250", NameOfLength(250), true, false},
    {"Existing255", NameOfLength(255), true, false},
    {"SecondName255", NameOfLength(255), true, true},
    // 84 characters of three bytes and ".st": 255 bytes.
    {"Japanese255", Repeat("剣", 84) + ".st", true, false},
};

class SaveLongName : public ProfileTest, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(SaveLongName, Saves) {
  const LongNameCase& c = GetParam();
  ASSERT_LE(c.file_name.size(), 255u);
  const std::string file = Path(c.file_name);
  if (c.existing) WriteBytes(file, kOld);
  if (c.second_name) {
    ASSERT_EQ(::link(file.c_str(), Path("o.st").c_str()), 0);
  }

  const WriteResult result = Ini_Write("s", "k", "new", file);
  ASSERT_TRUE(result.ok) << result.reason;

  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), "new");
  std::set<std::string> expected{c.file_name};
  if (c.second_name) expected.insert("o.st");
  EXPECT_EQ(Entries(dir_), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveLongName, ::testing::ValuesIn(kLongNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 5. links in sticky world-writable folders --------------------------------

struct StickyLinkCase {
  const char* name;
  bool target_exists;
};
void PrintTo(const StickyLinkCase& c, std::ostream* os) {
  *os << c.name;
}

const StickyLinkCase kStickyLinkCases[] = {
    {"ToExistingFile", true},
    {"Dangling", false},
};

bool ProtectedSymlinks() {
  std::ifstream in("/proc/sys/fs/protected_symlinks");
  int value = 0;
  return (in >> value) && value != 0;
}

class SaveThroughStickyLink : public ProfileTest,
                              public ::testing::WithParamInterface<StickyLinkCase> {};

// A link planted by one user in a world-writable sticky folder that another
// owns: with fs.protected_symlinks the kernel refuses to follow it for anyone
// else, root included, and so must a save.
TEST_P(SaveThroughStickyLink, KernelRefusesToFollow) {
  const StickyLinkCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link of another user needs root";
  if (!ProtectedSymlinks()) GTEST_SKIP() << "fs.protected_symlinks is off on this machine";
  const std::string sticky = Path("sticky");
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::chown(sticky.c_str(), UidOf("nobody"), GidOf("nogroup")), 0);
  const std::string victim = Path("victim.ini");
  if (c.target_exists) WriteBytes(victim, kOld);
  const std::string link = sticky + "/build.st";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), UidOf("daemon"), GidOf("daemon")), 0);

  const WriteResult result = Ini_Write("s", "k", "new", link);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, std::strerror(EACCES));
  EXPECT_EQ(ReadBytes(victim), c.target_exists ? std::optional<std::string>(kOld) : std::nullopt);
  EXPECT_EQ(Entries(sticky), std::set<std::string>{"build.st"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveThroughStickyLink, ::testing::ValuesIn(kStickyLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick::profile_test
