// The safe rewrite. A save takes one of two paths:
// - by rename: new bytes go to a temporary file beside the target, which gets
//   the target's owner, group, mode and extended attributes (ACLs included),
//   is flushed and renamed over it, so the target is at every moment either
//   the old file or the new one;
// - in place, where a rename would lose something (the file has more than one
//   name, or its owner, group, mode or extended attributes cannot be given to
//   a new file): a flushed copy of the old bytes is kept beside the file until
//   the new bytes are flushed into the file itself, so a crash leaves either a
//   whole file or a whole copy of the old one. The copy is written under a
//   temporary name and renamed to its ".bak" name once flushed, so a ".bak"
//   is always whole, and while one of a user who may write the file lies
//   beside it a save of it was cut short (in a folder anyone may write,
//   anyone may put a file of that name there). A copy that cannot be removed
//   once the new bytes are flushed is emptied instead, so that it is no build
//   and no Load takes it for an interrupted save. A file that cannot be
//   renamed over (mounted onto another, EBUSY, or across file systems, EXDEV)
//   takes this path too.
// Temporary names have a fixed length, whatever the target's name. The file
// operations can be replaced by a test (file_ops.h); that hook, and the random
// generator that names temporary files, are the state this part keeps.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "profile/Mod_IniFile.h"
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
  // Failed after the rename, and the old contents could not be put back: the
  // file holds the new ones, which may not survive a power loss.
  bool holds_new = false;
  // What could not be removed from beside the target: the save's temporary
  // file or copy, or older copies it superseded. A failure's reason names them.
  std::vector<std::string> left;
  // The save's copies of old contents that could not be removed after the
  // new bytes were flushed, and were emptied instead.
  std::vector<std::string> emptied;
  struct stat st {};  // the file as it is after the save
};

// Replaces the contents of target with bytes. old_bytes are the target's
// present contents (null for a new file). On failure the target holds its old
// contents (unless holds_new), with nothing left beside it but what the
// reason names: a copy of the old contents that could not be put back, files
// that could not be removed. A write past the file size limit fails (EFBIG)
// rather than ends the program. On success, the copies that interrupted saves
// of the file left and that the caller owns are removed. A save removes only
// files the caller owns: another user's stay, whatever their names.
Outcome Replace(Target& target, std::string_view bytes, const std::string* old_bytes);

// The entries named like copies of old contents beside the file at
// real_path, newest first (Mod_IniFile::SaveCopiesBeside). Nothing is changed.
std::vector<SaveCopyBeside> CopiesBeside(const std::string& real_path);

}  // namespace orrinwick::profile_detail
