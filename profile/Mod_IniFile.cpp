#include "profile/Mod_IniFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <utility>

#include "profile/encoding.h"
#include "profile/file_ops.h"
#include "profile/profile_doc.h"

namespace orrinwick::Mod_IniFile {

using profile_detail::CharBoundaryPrefix;
using profile_detail::DecodeToUtf8;
using profile_detail::EncodeFromUtf8;
using profile_detail::Encoding;
using profile_detail::FoldName;
using profile_detail::IsValidUtf8;
using profile_detail::ProfileDoc;
using profile_detail::TrimBlanks;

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

// What the platform call could hold: 255 bytes and a terminating NUL.
constexpr std::size_t kValueBytes = 255;
// Line offsets are 32-bit; no profile file comes near this.
constexpr off_t kLargestFile = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kCacheEntries = 8;

std::string& IniPathStorage() {
  static std::string path;
  return path;
}

FileOps& RealOps() {
  static FileOps ops;
  return ops;
}

FileOps* g_ops = nullptr;

FileOps& Ops() {
  return g_ops != nullptr ? *g_ops : RealOps();
}

std::string SystemMessage(int err) {
  char buffer[256];
  // GNU strerror_r: returns the message, which may or may not be in buffer.
  return std::string(strerror_r(err, buffer, sizeof buffer));
}

WriteResult Failure(std::string reason) {
  return WriteResult{false, std::move(reason)};
}

std::string_view CutAtNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// Identity of a file's contents as stat reports it: a change from outside
// changes at least one of these, also within the same second.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  struct timespec ctime {};

  static FileId Of(const struct stat& st) {
    return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct CacheEntry {
  std::string path;
  FileId id;
  std::shared_ptr<const ProfileDoc> doc;
};

// Most recently used last. A class selection reads thirteen keys and a Load
// seventeen from one file, so a handful of entries is plenty.
std::vector<CacheEntry>& Cache() {
  static std::vector<CacheEntry> cache;
  return cache;
}

std::shared_ptr<const ProfileDoc> CacheLookup(const std::string& path, const FileId& id) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->path != path) continue;
    if (!(it->id == id)) {
      cache.erase(it);
      return nullptr;
    }
    std::shared_ptr<const ProfileDoc> doc = it->doc;
    if (std::next(it) != cache.end()) {
      CacheEntry entry = std::move(*it);
      cache.erase(it);
      cache.push_back(std::move(entry));
    }
    return doc;
  }
  return nullptr;
}

void CacheStore(const std::string& path, const FileId& id, std::shared_ptr<const ProfileDoc> doc) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->path == path) {
      cache.erase(it);
      break;
    }
  }
  if (cache.size() >= kCacheEntries) cache.erase(cache.begin());
  cache.push_back(CacheEntry{path, id, std::move(doc)});
}

void CacheForget(const std::string& path) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->path == path) {
      cache.erase(it);
      return;
    }
  }
}

struct Loaded {
  enum class Status { Ok, Missing, Failed } status = Status::Missing;
  std::shared_ptr<const ProfileDoc> doc;
  std::string reason;
  struct stat st {};
};

Loaded Missing() {
  return Loaded{};
}

Loaded Failed(std::string reason) {
  Loaded loaded;
  loaded.status = Loaded::Status::Failed;
  loaded.reason = std::move(reason);
  return loaded;
}

std::string NotAFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return SystemMessage(EISDIR);
  return "通常のファイルではありません";
}

// The file as it is on disk now: from the cache when stat shows it unchanged,
// read and parsed otherwise. Never creates anything.
Loaded Load(const std::string& path) {
  Loaded loaded;
  if (::stat(path.c_str(), &loaded.st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Missing();
    return Failed(SystemMessage(errno));
  }
  if (!S_ISREG(loaded.st.st_mode)) return Failed(NotAFile(loaded.st));
  if (auto doc = CacheLookup(path, FileId::Of(loaded.st))) {
    loaded.status = Loaded::Status::Ok;
    loaded.doc = std::move(doc);
    return loaded;
  }

  // O_NONBLOCK: should a FIFO take the file's place after the stat, opening it
  // must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return Missing();
    return Failed(SystemMessage(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &loaded.st) != 0) return Failed(SystemMessage(errno));
  if (!S_ISREG(loaded.st.st_mode)) return Failed(NotAFile(loaded.st));
  if (loaded.st.st_size > kLargestFile) return Failed(SystemMessage(EFBIG));

  std::string bytes(static_cast<std::size_t>(loaded.st.st_size), '\0');
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() >= static_cast<std::size_t>(kLargestFile))
        return Failed(SystemMessage(EFBIG));
      // The file grew since fstat (or reports no size, as /proc does).
      bytes.resize(bytes.size() + 4096);
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(SystemMessage(errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);

  loaded.doc = std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::move(bytes)));
  loaded.status = Loaded::Status::Ok;
  CacheStore(path, FileId::Of(loaded.st), loaded.doc);
  return loaded;
}

std::string ResolvePath(std::string_view file) {
  return file.empty() ? IniPathStorage() : std::string(file);
}

// What the read buffer can hold of a text in enc: at most 255 bytes, whole
// characters only.
std::string CutToBuffer(std::string_view bytes, Encoding enc) {
  bytes = CutAtNul(bytes);
  return DecodeToUtf8(bytes.substr(0, CharBoundaryPrefix(bytes, kValueBytes, enc)), enc);
}

std::string DefaultAsRead(std::string_view def, const ProfileDoc* doc) {
  def = CutAtNul(def);
  // No character takes more bytes in code page 932 than in UTF-8.
  if (def.size() <= kValueBytes) return std::string(def);
  std::string encoded;
  if (doc != nullptr && doc->encoding() == Encoding::Cp932 &&
      EncodeFromUtf8(def, Encoding::Cp932, encoded)) {
    return CutToBuffer(encoded, Encoding::Cp932);
  }
  return CutToBuffer(def, Encoding::Utf8);
}

// The file a write must replace: a symbolic link is followed to its final
// target, also when that target does not exist yet.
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

struct Original {
  bool exists = false;
  struct stat st {};
  const std::string* bytes = nullptr;
};

enum class Step { None, Create, Write, Flush, Rename, FolderFlush };

struct Outcome {
  Step failed = Step::None;
  int err = 0;
  struct stat st {};  // the new file, after the rename
};

std::string TempName(const std::string& folder, const std::string& name) {
  static std::mt19937_64 random(std::random_device{}() ^
                                (static_cast<std::uint64_t>(::getpid()) << 32));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string tag;
  for (int i = 0; i < 12; ++i, bits >>= 4) tag += kDigits[bits & 15];
  return folder + "/." + name + "." + tag + ".tmp";
}

// Writes bytes to a temporary file beside target and renames it over target.
// Up to the rename the target is untouched and the temporary file is removed
// on failure; after it only the folder flush can fail.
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

Outcome Replace(const std::string& target, std::string_view bytes, const Original& original) {
  FileOps& ops = Ops();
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

struct PreparedEntry {
  std::string section;
  std::string folded_section;
  std::string key;
  std::string folded_key;
  std::string value;
};

bool HasLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A value with blanks at either end, or wrapped in a pair of quotes of its
// own, is stored quoted, since reading strips blanks and one pair of quotes.
std::string StoredForm(std::string_view value) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool blanks = !value.empty() && (blank(value.front()) || blank(value.back()));
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  if (!blanks && !quoted) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  out.append(value);
  out += '"';
  return out;
}

std::string Shown(std::string_view text) {
  return DecodeToUtf8(text, Encoding::Utf8);
}

// Checks one entry: names and value must keep the file's structure intact.
bool Prepare(const IniEntry& entry, PreparedEntry& out, std::string& reason) {
  const std::string_view section = TrimBlanks(CutAtNul(entry.section));
  const std::string_view key = TrimBlanks(CutAtNul(entry.key));
  const std::string_view value = CutAtNul(entry.value);
  if (HasLineEnd(section) || section.find(']') != std::string_view::npos) {
    reason = "セクション名に改行や「]」は使えません";
    return false;
  }
  if (HasLineEnd(key) || key.find('=') != std::string_view::npos ||
      (!key.empty() && (key.front() == '[' || key.front() == ';'))) {
    reason = "キー名に改行や「=」は使えず、「[」「;」で始めることもできません";
    return false;
  }
  if (HasLineEnd(value)) {
    reason = "値に改行は使えません";
    return false;
  }
  for (std::string_view text : {section, key, value}) {
    if (!IsValidUtf8(text)) {
      reason = "「" + Shown(text) + "」は正しい UTF-8 ではありません";
      return false;
    }
  }
  out.section = std::string(section);
  out.folded_section = FoldName(section);
  out.key = std::string(key);
  out.folded_key = FoldName(key);
  out.value = StoredForm(value);
  return true;
}

bool Encode(const std::string& text, Encoding enc, std::string& out, std::string& reason) {
  if (EncodeFromUtf8(text, enc, out)) return true;
  reason = "「" + text + "」はこのファイルの文字コード（CP932）で書けません";
  return false;
}

}  // namespace

void Ini_Init() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) {
    IniPathStorage().clear();
    return;
  }
  exe.resize(static_cast<std::size_t>(n));
  IniPathStorage() = SettingsPathFor(exe);
}

void Ini_Init(const std::string& settings_path) {
  IniPathStorage() = settings_path;
}

std::string SettingsPathFor(const std::string& executable_path) {
  const std::size_t slash = executable_path.rfind('/');
  std::string folder;
  std::string base = executable_path;
  if (slash != std::string::npos) {
    folder = executable_path.substr(0, slash == 0 ? 1 : slash);
    base = executable_path.substr(slash + 1);
  }
  // A leading dot starts a hidden name, not an extension.
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + base + ".ini";
}

const std::string& IniPath() {
  return IniPathStorage();
}

namespace {
std::string ValueIn(const Loaded& loaded, std::string_view section, std::string_view key,
                    std::string_view def) {
  if (loaded.status == Loaded::Status::Missing) return DefaultAsRead(def, nullptr);
  const std::string folded_section = FoldName(TrimBlanks(CutAtNul(section)));
  const std::string folded_key = FoldName(TrimBlanks(CutAtNul(key)));
  std::string_view value;
  if (!loaded.doc->Find(folded_section, folded_key, value)) {
    return DefaultAsRead(def, loaded.doc.get());
  }
  return CutToBuffer(value, loaded.doc->encoding());
}

void ReportUnreadable(const std::string& path, const Loaded& loaded, Notifier& notify) {
  notify.Notify("「" + path + "」を読めません（" + loaded.reason + "）", "");
}
}  // namespace

std::string Ini_Read(std::string_view section, std::string_view key, std::string_view def,
                     std::string_view file, Notifier& notify) {
  const std::string path = ResolvePath(file);
  const Loaded loaded = Load(path);
  if (loaded.status == Loaded::Status::Failed) {
    ReportUnreadable(path, loaded, notify);
    return std::string();
  }
  return ValueIn(loaded, section, key, def);
}

std::vector<std::string> Ini_ReadAll(const std::vector<IniKey>& keys, std::string_view file,
                                     Notifier& notify) {
  const std::string path = ResolvePath(file);
  const Loaded loaded = Load(path);
  if (loaded.status == Loaded::Status::Failed) {
    ReportUnreadable(path, loaded, notify);
    return std::vector<std::string>(keys.size());
  }
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (const IniKey& k : keys) values.push_back(ValueIn(loaded, k.section, k.key, k.def));
  return values;
}

WriteResult Ini_Write(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view file) {
  return Ini_WriteAll({IniEntry{std::string(section), std::string(key), std::string(value)}}, file);
}

WriteResult Ini_WriteAll(const std::vector<IniEntry>& entries, std::string_view file) {
  if (entries.empty()) return WriteResult{};
  std::vector<PreparedEntry> prepared(entries.size());
  std::string reason;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!Prepare(entries[i], prepared[i], reason)) return Failure(reason);
  }

  std::string target;
  int err = 0;
  if (!FinalTarget(ResolvePath(file), target, err)) return Failure(SystemMessage(err));

  // What is on disk now, never an older copy: Load checks the cache with stat.
  const Loaded loaded = Load(target);
  if (loaded.status == Loaded::Status::Failed) return Failure(loaded.reason);
  Original original;
  std::shared_ptr<const ProfileDoc> doc = loaded.doc;
  if (loaded.status == Loaded::Status::Ok) {
    original.exists = true;
    original.st = loaded.st;
    original.bytes = &doc->bytes();
  } else {
    doc = std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::string(), Encoding::Utf8));
  }

  const Encoding enc = doc->encoding();
  ProfileDoc current = ProfileDoc::Parse(std::string(), enc);
  const ProfileDoc* step = doc.get();
  std::string bytes;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    const PreparedEntry& entry = prepared[i];
    std::string section_bytes, key_bytes, value_bytes;
    if (!Encode(entry.section, enc, section_bytes, reason) ||
        !Encode(entry.key, enc, key_bytes, reason) ||
        !Encode(entry.value, enc, value_bytes, reason)) {
      return Failure(reason);
    }
    bytes =
        step->With(section_bytes, entry.folded_section, key_bytes, entry.folded_key, value_bytes);
    if (i + 1 < prepared.size()) {
      current = ProfileDoc::Parse(std::move(bytes), enc);
      step = &current;
    }
  }

  const Outcome outcome = Replace(target, bytes, original);
  if (outcome.failed == Step::FolderFlush) {
    // The rename is done but may not survive a crash. Put the old contents
    // back, so that a reported failure always means the file is as it was.
    if (original.exists) {
      Replace(target, *original.bytes, original);
    } else {
      ::unlink(target.c_str());
    }
    CacheForget(target);
    return Failure(SystemMessage(outcome.err));
  }
  if (outcome.failed != Step::None) return Failure(SystemMessage(outcome.err));

  CacheStore(target, FileId::Of(outcome.st),
             std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::move(bytes))));
  return WriteResult{};
}

void SetFileOpsForTesting(FileOps* ops) {
  g_ops = ops;
}

void ClearCacheForTesting() {
  Cache().clear();
}

}  // namespace orrinwick::Mod_IniFile
