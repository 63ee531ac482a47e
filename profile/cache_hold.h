// Keeps the parses of large files while a group of reads is under way.
//
// The parse cache keeps files of up to a few MiB for as long as they are
// unchanged. A larger file is parsed for each read, so that a program that
// once read it does not hold it for the rest of its run; a CacheHold lets the
// reads of one step (the start-up's class list and class values) share a
// single parse of it, dropped when the last hold ends.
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
