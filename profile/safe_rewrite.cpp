// The safe rewrite and the real file operations behind it.
#include "profile/safe_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The browser's in-memory file system has no extended attributes: its C
// library declares the calls but has none of them.
#if defined(__EMSCRIPTEN__)
#define ORRINWICK_HAVE_XATTR 0
#else
#define ORRINWICK_HAVE_XATTR 1
#include <sys/xattr.h>
#endif

// Inode flags (chattr) are Linux's; the browser's file system has none.
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "profile/Mod_IniFile.h"
#include "profile/file_cache.h"
#include "profile/file_ops.h"
#include "texts/feature_texts.h"

namespace orrinwick::Mod_IniFile {

int FileOps::CreateTemp(const std::string& path, mode_t mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
}

ssize_t FileOps::Write(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

int FileOps::Flush(int fd) {
  return ::fsync(fd);
}

int FileOps::Truncate(int fd, off_t size) {
  return ::ftruncate(fd, size);
}

int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileOps::Remove(const std::string& path) {
  return ::unlink(path.c_str());
}

int FileOps::FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int rc = ::fsync(fd);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return rc;
}

namespace {
FileOps* g_ops = nullptr;
}  // namespace

void SetFileOpsForTesting(FileOps* ops) {
  g_ops = ops;
}

FileOps& CurrentFileOps() {
  static FileOps real;
  return g_ops != nullptr ? *g_ops : real;
}

}  // namespace orrinwick::Mod_IniFile

namespace orrinwick::profile_detail {

namespace {

using Mod_IniFile::FileOps;

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kPrefix = ".orrinwick-";
constexpr std::size_t kNameTag = 16;
constexpr std::size_t kRandomTag = 12;
constexpr std::string_view kTempEnd = ".tmp";
constexpr std::string_view kCopyEnd = ".bak";

std::string Hex(std::uint64_t bits, std::size_t digits) {
  std::string out;
  for (std::size_t i = 0; i < digits; ++i, bits >>= 4) out += kHex[bits & 15];
  return out;
}

// Which file a temporary file belongs to, in a fixed number of characters, so
// that a name of 255 bytes still has room beside it (FNV-1a).
std::string NameTag(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return Hex(h, kNameTag);
}

// ".orrinwick-<tag of the name>-<random>.tmp" or ".bak": 44 bytes.
std::string SideName(const std::string& folder, std::string_view name, std::string_view end) {
  static std::mt19937_64 random(std::random_device{}() ^
                                (static_cast<std::uint64_t>(::getpid()) << 32));
  return folder + "/" + std::string(kPrefix) + NameTag(name) + "-" + Hex(random(), kRandomTag) +
         std::string(end);
}

// The entries beside name in folder named like the files saves of it make,
// those ending in end (".tmp" or ".bak"), with their stat (lstat): regular
// files only, unless any_kind.
struct SideFile {
  std::string path;
  struct stat st {};
};
std::vector<SideFile> SideFiles(const std::string& folder, std::string_view name,
                                std::string_view end, bool any_kind = false) {
  std::vector<SideFile> found;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return found;
  const std::string prefix = std::string(kPrefix) + NameTag(name) + "-";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n(entry->d_name);
    if (n.size() != prefix.size() + kRandomTag + end.size() ||
        n.substr(0, prefix.size()) != prefix || n.substr(n.size() - end.size()) != end) {
      continue;
    }
    const std::string_view tag = n.substr(prefix.size(), kRandomTag);
    if (tag.find_first_not_of(kHex) != std::string_view::npos) continue;
    SideFile file;
    file.path = folder + "/" + std::string(n);
    if (::lstat(file.path.c_str(), &file.st) == 0 && (any_kind || S_ISREG(file.st.st_mode))) {
      found.push_back(std::move(file));
    }
  }
  ::closedir(dir);
  return found;
}

// A save killed between creating its temporary file and the rename leaves
// that file behind. One that has not been touched for ten minutes belongs to
// no save still running (a save takes milliseconds), so the next save of the
// same file clears it away; only the caller's own: in a folder anyone may
// write, another user's file named so is none of this program's business.
void RemoveStaleTemps(FileOps& ops, const std::string& folder, std::string_view name) {
  const std::time_t now = std::time(nullptr);
  for (const SideFile& temp : SideFiles(folder, name, kTempEnd)) {
    if (temp.st.st_uid == ::geteuid() && now - temp.st.st_mtime > 600) ops.Remove(temp.path);
  }
}

// ---- who may write a file --------------------------------------------------

// Whether the user uid is a member of the group gid: as the user's own group,
// or as one the group database lists the user in.
bool InGroup(uid_t uid, gid_t gid) {
#if defined(__EMSCRIPTEN__)
  // The browser's file system has no users but the one.
  return uid == ::geteuid() && gid == ::getegid();
#else
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  while (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr) return false;
  if (pw.pw_gid == gid) return true;
  std::vector<gid_t> groups(64);
  for (int attempt = 0; attempt < 4; ++attempt) {
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return std::find(groups.begin(), groups.end(), gid) != groups.end();
    }
    groups.resize(static_cast<std::size_t>(std::max(count, 1)) * 2);
  }
  return false;
#endif
}

// The entries of a file's access ACL (system.posix_acl_access, version 2),
// empty when it has none.
struct AclEntry {
  std::uint16_t tag = 0;
  std::uint16_t perm = 0;
  std::uint32_t id = 0;
};
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObj = 0x04;
constexpr std::uint16_t kAclGroup = 0x08;
constexpr std::uint16_t kAclWrite = 0x02;

std::vector<AclEntry> AccessAcl(const std::string& path) {
  std::vector<AclEntry> entries;
#if ORRINWICK_HAVE_XATTR
  std::string bytes(4 + 8 * 64, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t n =
        ::lgetxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno != ERANGE) return entries;
    bytes.resize(bytes.size() * 4);
  }
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  if (bytes.size() < 4 || u16(0) != 2 || u16(2) != 0 || (bytes.size() - 4) % 8 != 0) {
    return entries;
  }
  for (std::size_t at = 4; at < bytes.size(); at += 8) {
    entries.push_back(
        {u16(at), u16(at + 2),
         static_cast<std::uint32_t>(u16(at + 4)) | static_cast<std::uint32_t>(u16(at + 6)) << 16});
  }
#else
  (void)path;
#endif
  return entries;
}

// Whether the user uid may write the file at path, of stat st, as the kernel
// decides for a write-only open: root and the owner may (the owner can give
// itself the right), then a user the ACL names, then the groups the user is
// in (the file's own, or one the ACL names; where any of them matches, the
// answer is theirs), then others. With an ACL the mode's group bits are its
// mask. Read-only mounts and immutable files aside: they stop every user.
bool MayWrite(uid_t uid, const struct stat& st, const std::string& path) {
  if (uid == 0 || uid == st.st_uid) return true;
  const bool mask = (st.st_mode & S_IWGRP) != 0;
  const std::vector<AclEntry> acl = AccessAcl(path);
  for (const AclEntry& e : acl) {
    if (e.tag == kAclUser && e.id == uid) return (e.perm & kAclWrite) != 0 && mask;
  }
  bool group_matched = false;
  bool group_writes = false;
  if (acl.empty()) {
    if (InGroup(uid, st.st_gid)) return mask;
  } else {
    for (const AclEntry& e : acl) {
      const bool named = e.tag == kAclGroup;
      if ((e.tag == kAclGroupObj || named) && InGroup(uid, named ? e.id : st.st_gid)) {
        group_matched = true;
        group_writes = group_writes || (e.perm & kAclWrite) != 0;
      }
    }
    if (group_matched) return group_writes && mask;
  }
  return (st.st_mode & S_IWOTH) != 0;
}

std::string NotAFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return SystemMessage(EISDIR);
  return texts::kNotRegularFile;
}

// The path the kernel reached with fd, from /proc: no user-space walk of links.
bool RealPath(int fd, std::string& out, int& err) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(proc.c_str(), path.data(), path.size());
    if (n < 0) {
      err = errno;
      return false;
    }
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  if (path.empty() || path.front() != '/') {
    err = ENOENT;
    return false;
  }
  out = std::move(path);
  return true;
}

// The real path of an open file, checked to still name that file (a file
// removed or moved meanwhile reads as "... (deleted)" or as its old name).
bool RealPathOfFile(int fd, const struct stat& st, std::string& out, std::string& reason) {
  int err = 0;
  if (!RealPath(fd, out, err)) {
    reason = SystemMessage(err);
    return false;
  }
  struct stat now {};
  if (::lstat(out.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    reason = texts::kMovedWhileSaving;
    return false;
  }
  return true;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor just opened for the target, if it is a regular file.
bool TakeOpened(int fd, Target& out, std::string& reason) {
  if (fd < 0) {
    reason = SystemMessage(errno);
    return false;
  }
  out.fd = fd;
  if (::fstat(fd, &out.st) != 0) {
    reason = SystemMessage(errno);
    return false;
  }
  if (!S_ISREG(out.st.st_mode)) {
    reason = NotAFile(out.st);
    return false;
  }
  out.exists = true;
  return true;
}

// A dangling link: the kernel follows it and creates its target, empty, with
// the protections of sticky folders applied.
bool CreateThroughLink(const std::string& path, Target& out, std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (!TakeOpened(fd, out, reason)) return false;
  // Something that appeared meanwhile with contents is an existing file.
  out.created = out.st.st_size == 0;
  return RealPathOfFile(fd, out.st, out.path, reason);
}

// ---- attributes ------------------------------------------------------------

using Xattrs = std::vector<std::pair<std::string, std::string>>;

// Every extended attribute the caller can see, sorted by name. A file system
// without them has none.
#if !ORRINWICK_HAVE_XATTR
bool ReadXattrs(int, Xattrs& out) {
  out.clear();
  return true;
}
int RemoveXattr(int, const char*) {
  errno = ENOTSUP;
  return -1;
}
int SetXattr(int, const char*, const char*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}
#else
int RemoveXattr(int fd, const char* name) {
  return ::fremovexattr(fd, name);
}
int SetXattr(int fd, const char* name, const char* value, std::size_t size) {
  return ::fsetxattr(fd, name, value, size, 0);
}
bool ReadXattrs(int fd, Xattrs& out) {
  out.clear();
  std::string names;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP || errno == ENOSYS;
    names.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t n = ::flistxattr(fd, names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno != ERANGE) return false;
  }
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (name.empty()) continue;
    std::string value;
    for (;;) {
      const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
      if (size < 0) {
        if (errno == ENODATA) break;
        return false;
      }
      value.assign(static_cast<std::size_t>(size), '\0');
      const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
      if (n >= 0) {
        value.resize(static_cast<std::size_t>(n));
        out.emplace_back(name, std::move(value));
        break;
      }
      if (errno != ERANGE) return false;
    }
  }
  std::sort(out.begin(), out.end());
  return true;
}
#endif

#if defined(FS_IOC_GETFLAGS)
// The inode flags (chattr) a user may set and a rename would lose. Others the
// file system keeps by itself (extents, inline data) or forbid a write at all
// (immutable, append-only: the target could not be opened).
constexpr int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                           FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL |
                           FS_NOCOMP_FL | FS_PROJINHERIT_FL;

// False when the flags of the original cannot be given to fd (still empty, as
// some flags require).
bool KeepFlags(int fd, int original_fd) {
  int want = 0;
  // A file system without inode flags has none to keep.
  if (::ioctl(original_fd, FS_IOC_GETFLAGS, &want) != 0) return true;
  int have = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &have) != 0) return (want & kKeptFlags) == 0;
  if ((have & kKeptFlags) == (want & kKeptFlags)) return true;
  int set = (have & ~kKeptFlags) | (want & kKeptFlags);
  if (::ioctl(fd, FS_IOC_SETFLAGS, &set) != 0) return false;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &have) == 0 && (have & kKeptFlags) == (want & kKeptFlags);
}
#else
bool KeepFlags(int, int) {
  return true;  // no inode flags to keep
}
#endif

// Gives the new file fd the original's owner, group, mode, extended
// attributes (ACLs are the system.posix_acl_* ones) and inode flags. False when any of them
// cannot be given, or did not come out the same: then no rename may happen.
bool KeepAttributes(int fd, const Target& original) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  // Owner first: changing it clears set-id bits that the mode then restores.
  if (now.st_uid != original.st.st_uid || now.st_gid != original.st.st_gid) {
    if (::fchown(fd, original.st.st_uid, original.st.st_gid) != 0) return false;
  }
  Xattrs want, have;
  if (!ReadXattrs(original.fd, want) || !ReadXattrs(fd, have)) return false;
  // What the new file got by itself (an ACL inherited from the folder's
  // default ACL) goes unless the original has it too.
  for (const auto& got : have) {
    const bool wanted = std::any_of(want.begin(), want.end(),
                                    [&got](const auto& w) { return w.first == got.first; });
    if (!wanted && RemoveXattr(fd, got.first.c_str()) != 0) return false;
  }
  for (const auto& [name, value] : want) {
    if (SetXattr(fd, name.c_str(), value.data(), value.size()) != 0) return false;
  }
  // After the ACL, whose mask entry the mode's group bits then set.
  if (::fchmod(fd, original.st.st_mode & 07777) != 0) return false;
  if (!KeepFlags(fd, original.fd)) return false;
  if (::fstat(fd, &now) != 0 || !ReadXattrs(fd, have)) return false;
  return now.st_uid == original.st.st_uid && now.st_gid == original.st.st_gid &&
         (now.st_mode & 07777) == (original.st.st_mode & 07777) && have == want;
}

// The copy of the old contents is readable by whom the file was: the file's
// group when it can be given, the owner (now the caller) and others as in the
// file's mode.
void ProtectCopy(int fd, const struct stat& original) {
  mode_t mode = original.st_mode & 0777;
  struct stat now {};
  if (::fstat(fd, &now) == 0 && now.st_gid != original.st_gid &&
      ::fchown(fd, static_cast<uid_t>(-1), original.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(070);
  }
  [[maybe_unused]] const int ignored = ::fchmod(fd, mode | 0600);
}

// ---- the two paths ---------------------------------------------------------

// A write past the file size limit (ulimit -f) raises SIGXFSZ, which by
// default ends the program and its unsaved build. Ignored while a save runs,
// the write fails with EFBIG instead, and the save fails as on a full disk.
class FileSizeLimitFails {
 public:
  FileSizeLimitFails() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ = ::sigaction(SIGXFSZ, &ignore, &before_) == 0;
  }
  FileSizeLimitFails(const FileSizeLimitFails&) = delete;
  FileSizeLimitFails& operator=(const FileSizeLimitFails&) = delete;
  ~FileSizeLimitFails() {
    if (saved_) ::sigaction(SIGXFSZ, &before_, nullptr);
  }

 private:
  struct sigaction before_ {};
  bool saved_ = false;
};

// Removes a file the save made beside the target; one that cannot be removed
// goes into left, for the report.
void RemoveSide(FileOps& ops, const std::string& path, std::vector<std::string>& left) {
  if (ops.Remove(path) != 0 && errno != ENOENT) left.push_back(path);
}

struct Rewrite {
  FileOps& ops;
  const Target& target;
  std::string folder;
  std::string name;
};

Outcome Fail(std::string reason, std::vector<std::string> left = {}) {
  Outcome outcome;
  outcome.ok = false;
  outcome.reason = std::move(reason);
  outcome.left = std::move(left);
  return outcome;
}

Outcome Fail(int err, std::vector<std::string> left = {}) {
  return Fail(SystemMessage(err), std::move(left));
}

// All of bytes to fd from where it stands; 0 or the errno.
int WriteAll(FileOps& ops, int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Creates a new file beside the target with a name no other file has.
int CreateBeside(const Rewrite& r, std::string_view end, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    path = SideName(r.folder, r.name, end);
    const int fd = r.ops.CreateTemp(path, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The target's contents to bytes, in place: 0 or the errno of the step that
// failed.
int WriteInto(FileOps& ops, int fd, std::string_view bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  if (const int err = WriteAll(ops, fd, bytes)) return err;
  if (ops.Truncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  if (ops.Flush(fd) != 0) return errno;
  return 0;
}

// Two saves in place at once would interleave their writes and cuts, so each
// holds the file's lock meanwhile (a save takes milliseconds: a second at most
// is waited for). A file system without locks goes without.
bool LockForWriting(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  errno = EWOULDBLOCK;
  return false;
}

// The temporary file temp, written and flushed, renamed to a ".bak" name no
// other file has; 0 or the errno.
int GiveCopyName(const Rewrite& r, const std::string& temp, std::string& copy) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    copy = SideName(r.folder, r.name, kCopyEnd);
    struct stat st {};
    if (::lstat(copy.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return errno;
    return r.ops.Rename(temp, copy) == 0 ? 0 : errno;
  }
  return EEXIST;
}

// A descriptor closed when it goes.
class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// A whole, flushed copy of the old contents beside the file, its folder
// entry on the disk too. It is written under a temporary name and given its
// ".bak" name only once flushed, so that a ".bak" is always whole: a kill
// meanwhile leaves a temporary file, which is no build and which a later save
// clears away. The copy stays open in copy_fd, so that it can still be
// emptied should it not be removable. 0 or the errno.
int MakeCopy(const Rewrite& r, const std::string& old_bytes, std::string& copy, Fd& copy_fd,
             std::vector<std::string>& left) {
  std::string temp;
  copy_fd.Reset(CreateBeside(r, kTempEnd, 0600, temp));
  const int fd = copy_fd.get();
  if (fd < 0) return errno;
  ProtectCopy(fd, r.target.st);
  int err = WriteAll(r.ops, fd, old_bytes);
  if (err == 0 && r.ops.Flush(fd) != 0) err = errno;
  if (err == 0) err = GiveCopyName(r, temp, copy);
  if (err != 0) {
    RemoveSide(r.ops, temp, left);
    return err;
  }
  if (r.ops.FlushFolder(r.folder) != 0) {
    err = errno;
    RemoveSide(r.ops, copy, left);
    return err;
  }
  return 0;
}

// A copy of old contents that is no longer needed, the file being whole: it
// goes, or, where it cannot be removed (a folder made read-only meanwhile),
// it is emptied through fd, its descriptor, so that it holds no build and no
// Load takes it for the copy of an interrupted save. True when emptied; one
// neither removed nor emptied goes into left.
bool RemoveOrEmpty(FileOps& ops, const std::string& path, int fd, std::vector<std::string>& left) {
  if (ops.Remove(path) == 0 || errno == ENOENT) return false;
  if (fd >= 0 && ops.Truncate(fd, 0) == 0 && ops.Flush(fd) == 0) return true;
  left.push_back(path);
  return false;
}

Outcome InPlace(const Rewrite& r, std::string_view bytes, const std::string& old_bytes) {
  // Held for more than a second: by another program, or by a save of this
  // file in another window.
  if (!LockForWriting(r.target.fd)) return Fail(texts::kFileInUse);
  // The new bytes were made from the file as it was opened; a save that held
  // the lock meanwhile may have changed it.
  struct stat now {};
  if (::fstat(r.target.fd, &now) != 0) return Fail(errno);
  if (!(FileId::Of(now) == FileId::Of(r.target.st))) return Fail(kChangedMeanwhile);
  // 1. The copy of the old contents, before the file is touched.
  Outcome outcome;
  std::string copy;
  Fd copy_fd;
  if (const int err = MakeCopy(r, old_bytes, copy, copy_fd, outcome.left)) {
    return Fail(err, std::move(outcome.left));
  }

  // 2. The new contents into the file itself, flushed.
  if (const int err = WriteInto(r.ops, r.target.fd, bytes)) {
    // Put the old contents back; only when that fails too is the copy kept.
    if (WriteInto(r.ops, r.target.fd, old_bytes) != 0) {
      return Fail(texts::OldContentsKept(SystemMessage(err), copy), std::move(outcome.left));
    }
    // The file is whole again; a copy that stays, emptied, is still named.
    if (RemoveOrEmpty(r.ops, copy, copy_fd.get(), outcome.left)) outcome.left.push_back(copy);
    [[maybe_unused]] const int ignored = r.ops.FlushFolder(r.folder);
    return Fail(err, std::move(outcome.left));
  }

  // 3. Only now the copy goes. Should its removal not reach the disk, a crash
  //    brings back a copy of the old build beside a whole new file: no loss.
  ::fstat(r.target.fd, &outcome.st);
  // A write clears set-id bits; their owner may set them again.
  if ((outcome.st.st_mode & 07777) != (r.target.st.st_mode & 07777) &&
      ::fchmod(r.target.fd, r.target.st.st_mode & 07777) == 0) {
    ::fstat(r.target.fd, &outcome.st);
  }
  if (RemoveOrEmpty(r.ops, copy, copy_fd.get(), outcome.left)) outcome.emptied.push_back(copy);
  [[maybe_unused]] const int ignored = r.ops.FlushFolder(r.folder);
  return outcome;
}

// Unflushed: renamed, but the folder's new entry may not survive a crash.
enum class Renamed { Done, Failed, Unflushed, NeedsInPlace };

Renamed ByRename(const Rewrite& r, std::string_view bytes, Outcome& outcome) {
  const bool existing = r.target.exists && !r.target.created;
  std::string temp;
  // A new file gets 0666 less the umask, which open applies; a replacement
  // stays private until it carries the original's attributes.
  const int fd = CreateBeside(r, kTempEnd, existing ? 0600 : 0666, temp);
  if (fd < 0) {
    outcome = Fail(errno);
    return Renamed::Failed;
  }
  const auto drop = [&] {
    ::close(fd);
    RemoveSide(r.ops, temp, outcome.left);
  };
  const auto discard = [&](int err) {
    outcome = Fail(err);
    drop();
    return Renamed::Failed;
  };
  if (existing && !KeepAttributes(fd, r.target)) {
    drop();
    return Renamed::NeedsInPlace;
  }
  if (const int err = WriteAll(r.ops, fd, bytes)) return discard(err);
  if (r.ops.Flush(fd) != 0) return discard(errno);
  if (r.ops.Rename(temp, r.target.path) != 0) {
    const int err = errno;
    // A file mounted onto another (a one-file volume, as containers have)
    // cannot be replaced, nor one whose name is another file system's: its
    // contents can still be rewritten in place.
    if (existing && (err == EBUSY || err == EXDEV)) {
      drop();
      return Renamed::NeedsInPlace;
    }
    return discard(err);
  }
  // The descriptor stays open through the rename so that the cache records
  // the file as it is now, its rename included.
  ::fstat(fd, &outcome.st);
  ::close(fd);  // after a successful fsync close has nothing left to report
  if (r.ops.FlushFolder(r.folder) != 0) {
    outcome.ok = false;
    outcome.reason = SystemMessage(errno);
    return Renamed::Unflushed;
  }
  return Renamed::Done;
}

// Copies of the old contents that saves in place of this file left when they
// were cut short. The save that just succeeded made the file whole again, so
// they are superseded: the caller's own go (or, where they cannot, are
// emptied), another user's stay. What stays of a user who may write the file
// is named in the report, since a Load refuses the file while such a copy
// lies beside it; a file of anyone else is no copy of a save, and is left
// alone unnamed.
void RemoveSupersededCopies(const Rewrite& r, const struct stat& st, Outcome& outcome) {
  // A save in place of the file that is still running holds its lock (a save
  // in place here holds it already), and its copy is no leftover.
  if (r.target.fd >= 0 && ::flock(r.target.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return;
  }
  const auto listed = [](const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  };
  for (const SideFile& copy : SideFiles(r.folder, r.name, kCopyEnd)) {
    if (listed(outcome.left, copy.path) || listed(outcome.emptied, copy.path)) continue;
    if (copy.st.st_uid != ::geteuid()) {
      if (MayWrite(copy.st.st_uid, st, r.target.path)) outcome.left.push_back(copy.path);
      continue;
    }
    // Opened to be emptied should it stay: the same file as listed, no link.
    Fd fd;
    fd.Reset(::open(copy.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    if (fd.get() >= 0 && (::fstat(fd.get(), &now) != 0 || now.st_dev != copy.st.st_dev ||
                          now.st_ino != copy.st.st_ino || !S_ISREG(now.st_mode))) {
      fd.Reset(-1);
    }
    if (RemoveOrEmpty(r.ops, copy.path, fd.get(), outcome.left)) {
      outcome.emptied.push_back(copy.path);
    }
  }
}

// The bytes of a copy listed as copy, read without following a link or
// waiting on a FIFO put in its place; nothing over kLargestHeldFile bytes.
std::optional<std::string> ReadCopy(const SideFile& copy) {
  Fd fd;
  fd.Reset(::open(copy.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_dev != copy.st.st_dev || st.st_ino != copy.st.st_ino ||
      static_cast<std::uint64_t>(st.st_size) > Mod_IniFile::kLargestHeldFile) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > Mod_IniFile::kLargestHeldFile) return std::nullopt;
  }
  return bytes;
}

}  // namespace

Target::~Target() {
  // An empty file made through a dangling link for a save that failed goes.
  struct stat now {};
  if (created && ::lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino &&
      now.st_dev == st.st_dev && now.st_size == 0) {
    ::unlink(path.c_str());
  }
  if (fd >= 0) ::close(fd);
}

bool OpenTarget(const std::string& path, Target& out, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      reason = SystemMessage(errno);
      return false;
    }
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      return CreateThroughLink(path, out, reason);
    }
    // A new file: the folder is opened instead, for its real path.
    std::string folder, name;
    SplitPath(path, folder, name);
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int err = 0;
    if (dir < 0 || !RealPath(dir, out.path, err)) {
      reason = SystemMessage(dir < 0 ? errno : err);
      if (dir >= 0) ::close(dir);
      return false;
    }
    ::close(dir);
    out.path += (out.path == "/" ? "" : "/") + name;
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = NotAFile(st);
    return false;
  }
  // Write-only: the kernel decides whether the caller may write this file
  // (mode, ACLs, read-only mounts, immutable files). O_NONBLOCK: should a FIFO
  // take the file's place after the stat, opening it must not wait.
  if (!TakeOpened(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), out,
                  reason)) {
    return false;
  }
  return RealPathOfFile(out.fd, out.st, out.path, reason);
}

Outcome Replace(Target& target, std::string_view bytes, const std::string* old_bytes) {
  const FileSizeLimitFails size_limit;
  Rewrite r{Mod_IniFile::CurrentFileOps(), target, {}, {}};
  SplitPath(target.path, r.folder, r.name);

  static const std::string kNothing;
  const std::string& old = old_bytes != nullptr ? *old_bytes : kNothing;
  const bool existing = target.exists && !target.created;

  Outcome outcome;
  // A second name would keep the old contents after a rename.
  Renamed renamed =
      existing && target.st.st_nlink > 1 ? Renamed::NeedsInPlace : ByRename(r, bytes, outcome);
  if (renamed == Renamed::NeedsInPlace) {
    std::vector<std::string> left = std::move(outcome.left);
    outcome = InPlace(r, bytes, old);
    outcome.left.insert(outcome.left.begin(), left.begin(), left.end());
    renamed = outcome.ok ? Renamed::Done : Renamed::Failed;
  } else if (renamed == Renamed::Unflushed) {
    // Put the old contents back, so that a reported failure means the file
    // is as it was. Where that fails too (a dying disk), the file holds the
    // new contents, and the report says so.
    if (existing) {
      Outcome back;
      const Renamed put_back = ByRename(r, old, back);
      outcome.left.insert(outcome.left.end(), back.left.begin(), back.left.end());
      outcome.holds_new = put_back == Renamed::Failed || put_back == Renamed::NeedsInPlace;
    } else if (r.ops.Remove(target.path) != 0 && errno != ENOENT) {
      outcome.holds_new = true;
    }
    renamed = Renamed::Failed;
  }
  if (renamed == Renamed::Failed) {
    for (const std::string& left : outcome.left) {
      outcome.reason = texts::LeftBeside(outcome.reason, left);
    }
    return outcome;
  }
  target.created = false;  // it holds the save now
  RemoveStaleTemps(r.ops, r.folder, r.name);
  RemoveSupersededCopies(r, outcome.st, outcome);
  return outcome;
}

std::vector<SaveCopyBeside> CopiesBeside(const std::string& real_path) {
  std::string folder, name;
  SplitPath(real_path, folder, name);
  struct stat file {};
  if (::stat(real_path.c_str(), &file) != 0) return {};
  std::vector<SideFile> copies = SideFiles(folder, name, kCopyEnd, true);
  std::sort(copies.begin(), copies.end(), [](const SideFile& a, const SideFile& b) {
    if (a.st.st_mtim.tv_sec != b.st.st_mtim.tv_sec)
      return a.st.st_mtim.tv_sec > b.st.st_mtim.tv_sec;
    if (a.st.st_mtim.tv_nsec != b.st.st_mtim.tv_nsec) {
      return a.st.st_mtim.tv_nsec > b.st.st_mtim.tv_nsec;
    }
    return a.path < b.path;
  });
  std::vector<SaveCopyBeside> found;
  found.reserve(copies.size());
  for (const SideFile& copy : copies) {
    SaveCopyBeside c;
    c.path = copy.path;
    // A save's copy has one name: a second name of some other file is none.
    c.by_writer = S_ISREG(copy.st.st_mode) && copy.st.st_nlink == 1 &&
                  MayWrite(copy.st.st_uid, file, real_path);
    if (c.by_writer) c.bytes = ReadCopy(copy);
    found.push_back(std::move(c));
  }
  return found;
}

}  // namespace orrinwick::profile_detail
