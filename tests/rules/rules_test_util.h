// Small fixtures shared by the rules tests: a temporary settings file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "profile/Mod_IniFile.h"
#include "profile/notifier.h"
#include "recording.h"

namespace orrinwick::testing {

// A fresh folder holding a settings file with the given content, made the
// settings file of the run (IniPath).
class SettingsFile {
 public:
  explicit SettingsFile(const std::string& content) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orrinwick-rules-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    path_ = (std::filesystem::path(dir_) / "orrinwick.ini").string();
    std::ofstream(path_, std::ios::binary) << content;
    Mod_IniFile::Ini_Init(path_);
  }
  // No settings file at all.
  static SettingsFile Missing() { return SettingsFile(nullptr); }
  ~SettingsFile() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  SettingsFile(SettingsFile&& o) noexcept
      : dir_(std::exchange(o.dir_, {})), path_(std::move(o.path_)) {}
  const std::string& path() const { return path_; }

 private:
  explicit SettingsFile(std::nullptr_t) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orrinwick-rules-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    path_ = (std::filesystem::path(dir_) / "orrinwick.ini").string();
    Mod_IniFile::Ini_Init(path_);
  }
  std::string dir_;
  std::string path_;
};

}  // namespace orrinwick::testing
