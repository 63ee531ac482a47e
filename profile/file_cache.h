// The parsed-file cache: every read of a profile file goes through Load, which
// checks the file with stat and parses it again only when it changed. This is
// module state beyond IniPath, kept so that a class step (thirteen keys) or a
// Load (seventeen) costs one stat instead of a parse; a write stores the new
// parse so the next read of the same file is free.
//
// Threads: Load, LoadNow, Unpin, CacheStore and CacheForget, the holds, and
// every Mod_IniFile call that reaches them, belong to one thread (the
// window's, or the companion tool's only one); nothing here is locked. The
// one exception is the read ahead of a large settings file
// (Mod_IniFile::ReadAhead): its own thread reads and parses that file without
// touching this module's state and writes only its own result, which the
// calling thread takes after joining it, at the first Load of that path. A
// read of a file of 2 MiB or more also reads its bytes on a second thread,
// ahead of the calling thread's scan: that thread writes only into the
// read's own buffer, where the calling thread lets it, and is joined before
// the read returns.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "profile/profile_doc.h"

namespace orrinwick::profile_detail {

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

struct Loaded {
  enum class Status { Ok, Missing, Failed } status = Status::Missing;
  std::shared_ptr<const ProfileDoc> doc;
  std::string reason;
  struct stat st {};
};

// The file as it is on disk now: from the cache when stat shows it unchanged,
// read and parsed otherwise. Never creates anything.
Loaded LoadNow(const std::string& path);
// The file as a read sees it: under a CacheHold the version the hold's first
// look at path found (a parse, a missing file or a failure), else LoadNow.
Loaded Load(const std::string& path);
// Lets the next read under a hold look at path again (after a write to it).
void Unpin(const std::string& path);

// A file held in memory (Mod_IniFile::Ini_InitHeld): until released, every
// look at path finds the parse of bytes, as a read of a file holding them
// would (or, for more than kLargestHeldFile bytes, a file too large to read),
// and the disk is not asked. One at a time.
void Hold(const std::string& path, std::string bytes);
void ReleaseHeld();

// Records doc as the parse of path while its identity is id.
void CacheStore(const std::string& path, const FileId& id, std::shared_ptr<const ProfileDoc> doc);
void CacheForget(const std::string& path);

// The system's message for an errno value.
std::string SystemMessage(int err);

}  // namespace orrinwick::profile_detail
