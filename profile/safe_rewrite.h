// The safe rewrite: new bytes go to a temporary file beside the target,
// flushed, then renamed over it, so the target is at every moment either the
// old file or the new one. The file operations can be replaced by a test
// (file_ops.h); that hook, and the random generator that names temporary
// files, are the state this part keeps.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace orrinwick::profile_detail {

// The file a write must replace: a symbolic link is followed to its final
// target, also when that target does not exist yet.
bool FinalTarget(std::string path, std::string& out, int& err);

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

// Writes bytes to a temporary file beside target and renames it over target.
// Up to the rename the target is untouched and the temporary file is removed
// on failure; after it only the folder flush can fail.
Outcome Replace(const std::string& target, std::string_view bytes, const Original& original);

}  // namespace orrinwick::profile_detail
