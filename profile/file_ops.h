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
  // The temporary file beside the target: created exclusively, write-only.
  virtual int CreateTemp(const std::string& path, mode_t mode);
  virtual ssize_t Write(int fd, const char* data, std::size_t size);
  // The temporary file's data to the disk (fsync).
  virtual int Flush(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  // The folder's entry for the renamed file to the disk.
  virtual int FlushFolder(const std::string& folder);
};

// Replaces the file operations of every following write; nullptr restores the
// real ones. The caller keeps ops alive while it is in use.
void SetFileOpsForTesting(FileOps* ops);

// Forgets every parsed file, so that a test starts from a cold cache.
void ClearCacheForTesting();

}  // namespace orrinwick::Mod_IniFile
