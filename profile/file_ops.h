// The system calls of reading a profile file and of a safe rewrite, one
// virtual per step, so that a test can make any step fail, or change the file
// between two steps, and check what the reader and the target make of it. The
// default implementation makes the real calls; each returns what its system
// call returns and leaves errno set on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace orrinwick::Mod_IniFile {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // A read: the file's stat by name, the file opened read-only (without
  // waiting, should a FIFO be there), and its bytes read.
  virtual int Stat(const std::string& path, struct stat& st);
  virtual int OpenRead(const std::string& path);
  virtual ssize_t Read(int fd, char* data, std::size_t size);
  // A file beside the target, created exclusively, write-only: the new
  // contents on the rename path, the copy of the old ones on the in-place path.
  virtual int CreateTemp(const std::string& path, mode_t mode);
  // Writes to that file, and on the in-place path to the target itself.
  virtual ssize_t Write(int fd, const char* data, std::size_t size);
  // A file's data to the disk (fsync).
  virtual int Flush(int fd);
  // The target cut to the length of its new contents (in place only).
  virtual int Truncate(int fd, off_t size);
  // The new contents over the target, on the rename path; the copy of the old
  // contents to its ".bak" name, on the in-place path.
  virtual int Rename(const std::string& from, const std::string& to);
  // A file the save made beside the target, or an older copy it superseded,
  // taken away (unlink).
  virtual int Remove(const std::string& path);
  // The folder's entries (the renamed file, the copy of the old one) to the
  // disk.
  virtual int FlushFolder(const std::string& folder);
};

// Replaces the file operations of every following read and write; nullptr
// restores the real ones. The caller keeps ops alive while it is in use, and
// sets it while no read ahead runs.
void SetFileOpsForTesting(FileOps* ops);
// The operations in use: the test's, or the real ones.
FileOps& CurrentFileOps();

// Forgets every parsed file, so that a test starts from a cold cache.
void ClearCacheForTesting();
// The memory the cache's parses hold now, in bytes.
std::size_t CachedBytesForTesting();

}  // namespace orrinwick::Mod_IniFile
