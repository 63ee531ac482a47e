// One version of each file for the reads of one action.
//
// The parse cache keeps files of up to a few MiB for as long as they are
// unchanged, and each read checks the file with stat. While a CacheHold lasts,
// the first read of a file looks at it once and every later read of it gets
// what that look found (its parse, however large, that it is missing, or why
// it cannot be read), never a version changed in between: the reads of one
// action (the start-up's class list and class values, the tool's whole run)
// see one version of the file, read once. A write under a hold goes to the
// file as it is on disk, and the reads after it see what it wrote. The
// versions kept are dropped when the last hold ends, and a large parse with
// them.
#pragma once

namespace orrinwick::Mod_IniFile {

class CacheHold {
 public:
  CacheHold();
  ~CacheHold();
  CacheHold(const CacheHold&) = delete;
  CacheHold& operator=(const CacheHold&) = delete;
};

}  // namespace orrinwick::Mod_IniFile
