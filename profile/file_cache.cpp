// The parsed-file cache and the one place that reads a profile file's bytes.
#include "profile/file_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "profile/Mod_IniFile.h"
#include "profile/cache_hold.h"
#include "profile/file_ops.h"
#include "texts/feature_texts.h"

namespace orrinwick::Mod_IniFile {

int FileOps::Stat(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st);
}

int FileOps::OpenRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

ssize_t FileOps::Read(int fd, char* data, std::size_t size) {
  return ::read(fd, data, size);
}

}  // namespace orrinwick::Mod_IniFile

namespace orrinwick::profile_detail {

using Mod_IniFile::CurrentFileOps;
using Mod_IniFile::FileOps;

namespace {

// The two forms of strerror_r: GNU's returns the message, which may or may not
// be in buffer; XSI's (musl, for one) writes it into buffer, cut to fit, and
// returns 0 or an error number.
[[maybe_unused]] std::string StrerrorText(const char* message, const char*) {
  return message;
}
[[maybe_unused]] std::string StrerrorText(int, const char* buffer) {
  return buffer;
}

}  // namespace

std::string SystemMessage(int err) {
  char buffer[256];
  buffer[0] = '\0';
  return StrerrorText(strerror_r(err, buffer, sizeof buffer), buffer);
}

namespace {

// Line offsets are 32-bit; no profile file comes near this.
constexpr off_t kLargestFile = std::numeric_limits<std::int32_t>::max();
// A class selection reads thirteen keys and a Load seventeen from one file,
// so a handful of entries is plenty. What bounds the cache is the memory its
// parses hold: a parse larger than the whole budget is not kept, and one
// larger than kKeepBytes only while a CacheHold lasts (which keeps the
// version it first read of each file, whatever its size, till it ends).
constexpr std::size_t kCacheEntries = 8;
constexpr std::size_t kCacheBytes = 64u << 20;
constexpr std::size_t kKeepBytes = 4u << 20;
// A file is read and parsed this much at a time: well within a core's
// second-level cache, so that checking and scanning a stretch find it there.
constexpr std::size_t kReadStretch = 128u << 10;
// Files from this size on are worth a read ahead on a thread of their own.
constexpr std::size_t kAheadBytes = 1u << 20;

int& Holds() {
  static int holds = 0;
  return holds;
}

struct CacheEntry {
  std::string path;
  FileId id;
  std::shared_ptr<const ProfileDoc> doc;
};

// What a look at a file found, kept for later looks: the reads under the
// holds keep each file's first look until the last hold ends (Pins), and a
// file held in memory is one such (Held).
struct Pinned {
  std::string path;
  Loaded loaded;
};

std::vector<Pinned>& Pins() {
  static std::vector<Pinned> pins;
  return pins;
}

// Most recently used last.
std::vector<CacheEntry>& Cache() {
  static std::vector<CacheEntry> cache;
  return cache;
}

// The memory of every parse the cache or a hold keeps, each counted once.
std::size_t CachedBytes() {
  std::size_t total = 0;
  for (const CacheEntry& entry : Cache()) total += entry.doc->memory();
  for (const Pinned& pin : Pins()) {
    const ProfileDoc* const doc = pin.loaded.doc.get();
    if (doc != nullptr && std::none_of(Cache().begin(), Cache().end(),
                                       [doc](const CacheEntry& e) { return e.doc.get() == doc; }))
      total += doc->memory();
  }
  return total;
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
  return texts::kNotRegularFile;
}

// Room for a file's bytes. A large buffer asks for huge pages before it is
// first touched: a fresh process would otherwise take a page fault for
// every 4 KiB of it, which costs more than reading the file.
// The bytes of the last parse of a file read that nobody uses any more, kept
// for the next read of a file of about the same size: memory a process gave
// back and takes anew costs a page fault for every 4 KiB, as much as the read
// itself for a file of 1 MiB, and a read into the spare writes over its old
// bytes, where room of its own would be zeroed first. At most one buffer. One
// of more than kKeepBytes (up to the cache's budget) is kept only until the
// next read, which takes it or lets it go before it takes memory of its own,
// or until an action's hold ends: kept longer, it would stay in the program's
// memory for the rest of its run (the settings file's, after the start-up).
struct Spare {
  std::mutex mutex;  // a read ahead reads on a thread of its own
  std::string bytes;
};

Spare& TheSpare() {
  // Never destroyed: the cache's parses, which end after it at exit, are
  // recycled into it.
  static Spare* const spare = new Spare;
  return *spare;
}

// Gives a buffer's memory back (assigning an empty string keeps it).
void LetGo(std::string& bytes) {
  std::string().swap(bytes);
}

// The end of an action (the last hold): a spare of more than kKeepBytes goes
// back to the system with the parses of its size the cache let go, before
// the program goes on to other work.
void DropLargeSpare() {
  Spare& spare = TheSpare();
  const std::lock_guard<std::mutex> lock(spare.mutex);
  if (spare.bytes.capacity() > kKeepBytes) LetGo(spare.bytes);
}

// A parse's end: its bytes become the spare.
void Recycle(const ProfileDoc* doc) {
  std::unique_ptr<ProfileDoc> owned(const_cast<ProfileDoc*>(doc));
  if (owned->bytes().capacity() > kCacheBytes) return;
  Spare& spare = TheSpare();
  const std::lock_guard<std::mutex> lock(spare.mutex);
  spare.bytes = std::move(*owned).TakeBytes();
}

// The spare when it fits a file of `size` bytes: room for it, not twice as
// much, and in the same MiB (the parse's index is laid out by the room). It
// comes with the bytes of the file it last held, which the read writes over.
bool TakeSpare(std::string& bytes, std::size_t size) {
  Spare& spare = TheSpare();
  const std::lock_guard<std::mutex> lock(spare.mutex);
  const std::size_t room = spare.bytes.capacity();
  if (size < 4096 || room < size || room > 2 * size || room >> 20 != size >> 20) {
    if (room > kKeepBytes) LetGo(spare.bytes);
    return false;
  }
  bytes = std::move(spare.bytes);
  spare.bytes = std::string();
  return true;
}

void ReserveLarge(std::string& bytes, std::size_t size) {
  if (TakeSpare(bytes, size)) return;
  bytes.reserve(size);
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (size >= 2 * kHuge) {
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
    // Only advice: where the system has no huge pages, nothing changes.
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#if defined(MADV_POPULATE_WRITE)
  // The memory a freed parse gave back is fresh again for the next file, and
  // a fault for each of its pages as the read fills them cost as much as the
  // read (a file of 1 MiB): one call maps them all. Older systems refuse the
  // advice, and the pages come as before.
  constexpr std::size_t kPopulateBytes = 256u << 10;
  constexpr std::uintptr_t kPage = 4096;
  if (size >= kPopulateBytes) {
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + size) & ~(kPage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#endif
}

Loaded Finished(ProfileDoc::Reading& reading, Loaded& loaded) {
  loaded.doc =
      std::shared_ptr<const ProfileDoc>(new ProfileDoc(std::move(reading).Finish()), Recycle);
  loaded.status = Loaded::Status::Ok;
  return loaded;
}

// The page's core reads its few small files on its one thread.
#if !defined(__EMSCRIPTEN__)
// A file from this size on no longer fits a core's cache beside its copies in
// the system's: its bytes come out of memory, and the system's copy of them
// into the buffer costs a KiB three times what it costs for a small file, a
// third of the whole read. A second thread then makes the reads, a few
// stretches ahead, while this one checks and scans those read, as it does
// at every size: the cost that grows with the file overlaps the rest.
constexpr std::size_t kOverlapBytes = 2u << 20;
// How far those reads may run ahead of the scan: what they wrote is still in
// the caches when it is scanned.
constexpr std::size_t kReadLead = 4 * kReadStretch;

// The reads of one file on a thread of their own, into the room that the
// thread scanning them has made, up to where it lets them go (Grant). Each
// read is as the scanning thread's own would be: a read cut short goes on
// where it ended, one interrupted by a signal is tried again.
class StretchReads {
 public:
  StretchReads(FileOps& ops, int fd, char* base, std::size_t expected)
      : ops_(ops), fd_(fd), base_(base), expected_(expected) {}
  ~StretchReads() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    granted_cv_.notify_one();
    if (worker_.joinable()) worker_.join();
  }
  StretchReads(const StretchReads&) = delete;
  StretchReads& operator=(const StretchReads&) = delete;

  // Throws std::system_error when no thread can be started.
  void Start() {
    worker_ = std::thread([this] { Run(); });
  }

  // The reads may fill the buffer up to `upto` bytes (at most the size expected).
  void Grant(std::size_t upto) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      granted_ = upto;
    }
    granted_cv_.notify_one();
  }

  // What the reads have done so far.
  struct Progress {
    std::size_t arrived = 0;  // bytes read
    // No more will come: the size expected is read, the file ended sooner, or
    // a read failed with `error`.
    bool ended = false;
    int error = 0;
  };
  // Waits for bytes past `seen` or for the reads' end.
  Progress WaitPast(std::size_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_cv_.wait(lock, [&] { return progress_.ended || progress_.arrived > seen; });
    return progress_;
  }

 private:
  void Run() {
    std::size_t have = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      granted_cv_.wait(lock, [&] { return stop_ || granted_ > have; });
      if (stop_) return;
      const std::size_t want = std::min(kReadStretch, granted_ - have);
      lock.unlock();
      const ssize_t n = ops_.Read(fd_, base_ + have, want);
      const int err = errno;
      lock.lock();
      if (n < 0 && err == EINTR) continue;
      if (n > 0) have += std::min(static_cast<std::size_t>(n), want);
      progress_.arrived = have;
      if (n < 0) progress_.error = err;
      progress_.ended = n <= 0 || have >= expected_;
      arrived_cv_.notify_one();
      if (progress_.ended) return;
    }
  }

  FileOps& ops_;
  const int fd_;
  char* const base_;
  const std::size_t expected_;
  std::mutex mutex_;
  std::condition_variable granted_cv_;
  std::condition_variable arrived_cv_;
  std::size_t granted_ = 0;
  bool stop_ = false;
  Progress progress_;
  std::thread worker_;  // last: it starts once the state above is made
};

struct OverlapEnd {
  bool ended = false;  // the file ended before the size expected (or a read failed)
  int error = 0;       // the failed read's errno
};

// Reads up to the size expected on a second thread while this one checks and
// scans what it read. Where no thread can be started, nothing is read and the
// caller reads the file itself.
OverlapEnd ReadOverlapped(FileOps& ops, int fd, std::size_t expected,
                          ProfileDoc::Reading& reading) {
  OverlapEnd end;
  std::size_t granted = std::min(expected, kReadLead);
  StretchReads reads(ops, fd, reading.RoomTo(granted), expected);
  reads.Grant(granted);
  try {
    reads.Start();
  } catch (const std::system_error&) {
    return end;
  }
  std::size_t seen = 0;
  for (;;) {
    const StretchReads::Progress now = reads.WaitPast(seen);
    if (now.arrived > seen) {
      // Further room is let go half a lead at a time, so that the reads are
      // woken about once for every two stretches.
      if (granted < expected && granted - now.arrived <= kReadLead / 2) {
        granted = std::min(expected, now.arrived + kReadLead);
        reading.RoomTo(granted);
        reads.Grant(granted);
      }
      reading.Arrived(now.arrived);
      seen = now.arrived;
    }
    if (now.ended) {
      end.error = now.error;
      end.ended = now.arrived < expected;
      return end;
    }
  }
}
#endif

Loaded ReadOpen(FileOps& ops, int fd, Loaded& loaded) {
  const auto expected = static_cast<std::size_t>(loaded.st.st_size);
  std::string room;
  ReserveLarge(room, expected);
  ProfileDoc::Reading reading(std::move(room));
#if !defined(__EMSCRIPTEN__)
  if (expected >= kOverlapBytes) {
    const OverlapEnd end = ReadOverlapped(ops, fd, expected, reading);
    if (end.error != 0) return Failed(SystemMessage(end.error));
    if (end.ended) return Finished(reading, loaded);
  }
#endif
  for (;;) {
    const std::size_t have = reading.size();
    if (have >= expected) {
      // The size fstat gave is read: a short read into a small buffer tells
      // whether the file grew since (or reports no size, as /proc does),
      // without growing the buffer of every file.
      char more[4096];
      const ssize_t n = ops.Read(fd, more, sizeof more);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Failed(SystemMessage(errno));
      }
      if (n == 0) break;
      if (have + static_cast<std::size_t>(n) > static_cast<std::size_t>(kLargestFile))
        return Failed(SystemMessage(EFBIG));
      reading.Append(std::string_view(more, static_cast<std::size_t>(n)));
      continue;
    }
    // A stretch at a time, each parsed while the caches still hold it.
    const std::size_t want = std::min(kReadStretch, expected - have);
    const ssize_t n = ops.Read(fd, reading.Room(want), want);
    const int err = errno;
    reading.Took(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n < 0) {
      if (err == EINTR) continue;
      return Failed(SystemMessage(err));
    }
    if (n == 0) break;
  }
  return Finished(reading, loaded);
}

// Opens, reads and parses path as it is now. It touches no state of this
// module, so a read ahead runs it on a thread of its own.
Loaded ReadFresh(const std::string& path) {
  Loaded loaded;
  FileOps& ops = CurrentFileOps();
  // Should a FIFO take the file's place after the stat, opening it does not
  // wait for a writer.
  const int fd = ops.OpenRead(path);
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

  // A file too large for the memory left is a read that fails, never the end
  // of the program: the caller reports it and keeps what it had.
  try {
    return ReadOpen(ops, fd, loaded);
  } catch (const std::bad_alloc&) {
    return Failed(SystemMessage(ENOMEM));
  } catch (const std::length_error&) {
    return Failed(SystemMessage(ENOMEM));
  }
}

// A read begun ahead (Mod_IniFile::ReadAhead). Its thread writes only
// `loaded`, which is looked at once the thread is joined; a read ahead that
// nobody takes is joined when the program ends.
struct AheadRead {
  std::string path;
  Loaded loaded;
  std::thread worker;
  ~AheadRead() {
    if (worker.joinable()) worker.join();
  }
};

std::unique_ptr<AheadRead>& Ahead() {
  static std::unique_ptr<AheadRead> ahead;
  return ahead;
}

// The read ahead of path, taken by the first look at path (now: its stat
// taken now, nullptr when there is none): when the file is still the one it
// read, that parse is the read's, and in the cache as any read's. Anything
// else (a file changed or gone since, a failed read) leaves the caller to
// read the file itself, which reports what it finds.
std::optional<Loaded> TakeAhead(const std::string& path, const struct stat* now) {
  std::unique_ptr<AheadRead>& ahead = Ahead();
  if (!ahead || ahead->path != path) return std::nullopt;
  if (ahead->worker.joinable()) ahead->worker.join();
  Loaded loaded = std::move(ahead->loaded);
  ahead.reset();
  if (now == nullptr || !S_ISREG(now->st_mode) || loaded.status != Loaded::Status::Ok ||
      !(FileId::Of(loaded.st) == FileId::Of(*now)))
    return std::nullopt;
  CacheStore(path, FileId::Of(*now), loaded.doc);
  return loaded;
}

std::optional<Pinned>& Held() {
  static std::optional<Pinned> held;
  return held;
}

}  // namespace

void Hold(const std::string& path, std::string bytes) {
  if (bytes.size() > Mod_IniFile::kLargestHeldFile) {
    Held() = Pinned{path, Failed(SystemMessage(EFBIG))};
    return;
  }
  Loaded held;
  held.status = Loaded::Status::Ok;
  held.doc = std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::move(bytes)));
  Held() = Pinned{path, std::move(held)};
}

void ReleaseHeld() {
  Held().reset();
}

void CacheStore(const std::string& path, const FileId& id, std::shared_ptr<const ProfileDoc> doc) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->path == path) {
      cache.erase(it);
      break;
    }
  }
  const std::size_t cost = doc->memory();
  if (cost > kCacheBytes || (cost > kKeepBytes && Holds() == 0)) return;
  std::size_t held = CachedBytes();
  while (!cache.empty() && (cache.size() >= kCacheEntries || held + cost > kCacheBytes)) {
    held -= cache.front().doc->memory();
    cache.erase(cache.begin());
  }
  // The entry's own allocations can fail too; the cache then simply lacks it.
  try {
    cache.push_back(CacheEntry{path, id, std::move(doc)});
  } catch (const std::bad_alloc&) {
  }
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

namespace {

// Out of line: the browser's page reads held files only and, compiling a
// function at its first call, then never compiles this.
[[gnu::noinline]] Loaded LoadFromDisk(const std::string& path) {
  Loaded loaded;
  if (CurrentFileOps().Stat(path, loaded.st) != 0) {
    const int err = errno;
    TakeAhead(path, nullptr);
    if (err == ENOENT || err == ENOTDIR) return Missing();
    return Failed(SystemMessage(err));
  }
  if (std::optional<Loaded> ahead = TakeAhead(path, &loaded.st)) return *ahead;
  if (!S_ISREG(loaded.st.st_mode)) return Failed(NotAFile(loaded.st));
  if (auto doc = CacheLookup(path, FileId::Of(loaded.st))) {
    loaded.status = Loaded::Status::Ok;
    loaded.doc = std::move(doc);
    return loaded;
  }

  Loaded fresh = ReadFresh(path);
  if (fresh.status == Loaded::Status::Ok) CacheStore(path, FileId::Of(fresh.st), fresh.doc);
  return fresh;
}

}  // namespace

Loaded LoadNow(const std::string& path) {
  if (Held() && Held()->path == path) return Held()->loaded;
  return LoadFromDisk(path);
}

Loaded Load(const std::string& path) {
  if (Holds() == 0) return LoadNow(path);
  for (const Pinned& pin : Pins())
    if (pin.path == path) return pin.loaded;
  Loaded loaded = LoadNow(path);
  // Without room to keep it, the next read looks at the file again.
  try {
    Pins().push_back(Pinned{path, loaded});
  } catch (const std::bad_alloc&) {
  }
  return loaded;
}

void Unpin(const std::string& path) {
  std::erase_if(Pins(), [&path](const Pinned& pin) { return pin.path == path; });
}

}  // namespace orrinwick::profile_detail

namespace orrinwick::Mod_IniFile {

void ReadAhead(const std::string& file) {
  std::unique_ptr<profile_detail::AheadRead>& ahead = profile_detail::Ahead();
  if (file.empty() || ahead) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A browser build without threads could start none (and, without
  // exceptions, would stop): the file is read when it is first needed.
  return;
#endif
  // A small file is read at once when needed: its read costs less than
  // waking a second thread, whose start can wait for an idle CPU to wake.
  struct stat st {};
  if (profile_detail::CurrentFileOps().Stat(file, st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size < static_cast<off_t>(profile_detail::kAheadBytes))
    return;
  try {
    auto read = std::make_unique<profile_detail::AheadRead>();
    read->path = file;
    profile_detail::AheadRead* const target = read.get();
    read->worker = std::thread([target] {
      try {
        target->loaded = profile_detail::ReadFresh(target->path);
      } catch (...) {
        // Left as a failed read: the first real read of the file reads it.
        target->loaded = profile_detail::Failed(std::string());
      }
    });
    ahead = std::move(read);
  } catch (const std::exception&) {
    // No thread or no memory: the file is read when it is first needed.
  }
}

void ClearCacheForTesting() {
  profile_detail::Ahead().reset();
  profile_detail::Cache().clear();
  profile_detail::Pins().clear();
}

std::size_t CachedBytesForTesting() {
  return profile_detail::CachedBytes();
}

CacheHold::CacheHold() {
  ++profile_detail::Holds();
}

CacheHold::~CacheHold() {
  if (--profile_detail::Holds() > 0) return;
  profile_detail::Pins().clear();
  auto& cache = profile_detail::Cache();
  std::erase_if(cache, [](const profile_detail::CacheEntry& entry) {
    return entry.doc->memory() > profile_detail::kKeepBytes;
  });
  profile_detail::DropLargeSpare();
}

}  // namespace orrinwick::Mod_IniFile
