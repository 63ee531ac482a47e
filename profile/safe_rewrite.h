// The safe rewrite. A save takes one of two paths:
// - by rename: new bytes go to a temporary file beside the target, which gets
//   the target's owner, group, mode and extended attributes (ACLs included),
//   is flushed and renamed over it, so the target is at every moment either
//   the old file or the new one;
// - in place, where a rename would lose something (the file has more than one
//   name, or its owner, group, mode or extended attributes cannot be given to
//   a new file): a flushed copy of the old bytes is kept beside the file until
//   the new bytes are flushed into the file itself, so a crash leaves either a
//   whole file or a whole copy of the old one.
// Temporary names have a fixed length, whatever the target's name. The file
// operations can be replaced by a test (file_ops.h); that hook, and the random
// generator that names temporary files, are the state this part keeps.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "texts/feature_texts.h"

namespace orrinwick::profile_detail {

// The file a save writes. The kernel follows any links when it is opened
// (so fs.protected_symlinks and fs.protected_regular apply), and its real
// path is read back from the open descriptor.
class Target {
 public:
  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target();

  std::string path;     // no links left in it
  bool exists = false;  // a regular file is there (or was made empty just now)
  // Made empty by this save, through a dangling link; removed again unless
  // the save succeeds.
  bool created = false;
  struct stat st {};  // the file as opened
  int fd = -1;        // write-only, when it exists
};

// Opens path for a save: an existing file must be a regular file the caller
// may write, as the kernel decides. False with the reason otherwise.
bool OpenTarget(const std::string& path, Target& out, std::string& reason);

// The reason given when the file changed between its reading and the save.
using texts::kChangedMeanwhile;

struct Outcome {
  bool ok = true;
  std::string reason;
  struct stat st {};  // the file as it is after the save
};

// Replaces the contents of target with bytes. old_bytes are the target's
// present contents (null for a new file). On failure the target holds its old
// contents, with nothing left beside it, unless the reason says where a copy
// of them was kept.
Outcome Replace(Target& target, std::string_view bytes, const std::string* old_bytes);

}  // namespace orrinwick::profile_detail
