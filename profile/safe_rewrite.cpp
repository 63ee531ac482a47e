// The safe rewrite and the real file operations behind it.
#include "profile/safe_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>
#include <utility>

#include "profile/file_ops.h"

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

int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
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

std::string TempName(const std::string& folder, const std::string& name) {
  static std::mt19937_64 random(std::random_device{}() ^
                                (static_cast<std::uint64_t>(::getpid()) << 32));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string tag;
  for (int i = 0; i < 12; ++i, bits >>= 4) tag += kDigits[bits & 15];
  return folder + "/." + name + "." + tag + ".tmp";
}

// A save killed between creating its temporary file and the rename leaves
// that file behind. One that has not been touched for ten minutes belongs to
// no save still running (a save takes milliseconds), so the next save of the
// same file clears it away.
void RemoveStaleTemps(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = "." + name + ".";
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n(entry->d_name);
    if (n.size() != prefix.size() + 12 + 4 || n.substr(0, prefix.size()) != prefix ||
        n.substr(n.size() - 4) != ".tmp") {
      continue;
    }
    const std::string_view tag = n.substr(prefix.size(), 12);
    if (tag.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
    const std::string path = folder + "/" + std::string(n);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 600) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(dir);
}

}  // namespace

bool FinalTarget(std::string path, std::string& out, int& err) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        err = errno;
        return false;
      }
      out = std::move(path);
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = std::move(path);
      return true;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    ssize_t n = 0;
    for (;;) {
      n = ::readlink(path.c_str(), link.data(), link.size());
      if (n < 0) {
        err = errno;
        return false;
      }
      if (static_cast<std::size_t>(n) < link.size()) break;
      link.resize(link.size() * 2);
    }
    link.resize(static_cast<std::size_t>(n));
    if (link.empty() || link.front() != '/') {
      const std::size_t slash = path.rfind('/');
      link.insert(0, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    }
    path = std::move(link);
  }
  err = ELOOP;
  return false;
}

Outcome Replace(const std::string& target, std::string_view bytes, const Original& original) {
  Mod_IniFile::FileOps& ops = Mod_IniFile::CurrentFileOps();
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

  Outcome outcome;
  const auto fail = [&outcome](Step step, int err) {
    outcome.failed = step;
    outcome.err = err;
    return outcome;
  };

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = TempName(folder, name);
    // A new file gets 0666 less the umask, which open applies.
    fd = ops.CreateTemp(temp, 0666);
    if (fd < 0 && errno != EEXIST) return fail(Step::Create, errno);
  }
  if (fd < 0) return fail(Step::Create, EEXIST);

  const auto discard = [&](Step step, int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(step, err);
  };

  if (original.exists) {
    // Owner first: changing it clears set-id bits that the mode then restores.
    if (original.st.st_uid != ::geteuid() || original.st.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, original.st.st_uid, original.st.st_gid);
    }
    if (::fchmod(fd, original.st.st_mode & 07777) != 0) return discard(Step::Create, errno);
  }

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return discard(Step::Write, errno);
    }
    if (n == 0) return discard(Step::Write, EIO);
    done += static_cast<std::size_t>(n);
  }
  if (ops.Flush(fd) != 0) return discard(Step::Flush, errno);
  if (ops.Rename(temp, target) != 0) return discard(Step::Rename, errno);

  // The descriptor stays open through the rename so that the cache records
  // the file as it is now, its rename included.
  ::fstat(fd, &outcome.st);
  ::close(fd);  // after a successful fsync close has nothing left to report
  if (ops.FlushFolder(folder) != 0) return fail(Step::FolderFlush, errno);
  RemoveStaleTemps(folder, name);
  return outcome;
}

}  // namespace orrinwick::profile_detail
