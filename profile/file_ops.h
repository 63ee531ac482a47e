// The system calls of a safe rewrite, one virtual per step, so that a test
// can make any step fail and check that the target survives it. The default
// implementation makes the real calls; each returns what its system call
// returns and leaves errno set on failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace orrinwick::Mod_IniFile {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // A file beside the target, created exclusively, write-only: the new
  // contents on the rename path, the copy of the old ones on the in-place path.
  virtual int CreateTemp(const std::string& path, mode_t mode);
  // Writes to that file, and on the in-place path to the target itself.
  virtual ssize_t Write(int fd, const char* data, std::size_t size);
  // A file's data to the disk (fsync).
  virtual int Flush(int fd);
  // The target cut to the length of its new contents (in place only).
  virtual int Truncate(int fd, off_t size);
  virtual int Rename(const std::string& from, const std::string& to);
  // The folder's entries (the renamed file, the copy of the old one) to the
  // disk.
  virtual int FlushFolder(const std::string& folder);
};

// Replaces the file operations of every following write; nullptr restores the
// real ones. The caller keeps ops alive while it is in use.
void SetFileOpsForTesting(FileOps* ops);

// Forgets every parsed file, so that a test starts from a cold cache.
void ClearCacheForTesting();
// The memory the cache's parses hold now, in bytes.
std::size_t CachedBytesForTesting();

}  // namespace orrinwick::Mod_IniFile
