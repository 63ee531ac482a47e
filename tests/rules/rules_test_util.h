// Small fixtures shared by the rules tests: a temporary settings file and
// the sheet of the worked example.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "profile/Mod_IniFile.h"
#include "profile/notifier.h"
#include "recording.h"
#include "rules/sheet.h"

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

// The illustrative class of the worked example: level 10, 7 VIT and 3 ENE
// added, Normal life reward taken, equipment +10 / +5 / +20, regeneration +40.
inline SheetState WorkedExample() {
  SheetState s;
  s.Params.BaseStat = {10, 10, 10, 10, 80, 50, 20};
  s.Params.UpSTAM10 = 10;
  s.Params.UpLIFE10 = 25;
  s.Params.UpMANA10 = 15;
  s.Params.VIT2STAM10 = 10;
  s.Params.VIT2LIFE10 = 30;
  s.Params.ENE2MANA10 = 15;
  s.HScr_LV = 10;
  s.Lbl_LV = "10";
  s.AddStat = {0, 0, 7, 3};
  s.Chk_Life = {1, 0, 0};
  s.Lbl_Enchant = {"+10", "+5", "+20"};
  s.Lbl_ManaHeal = "+40";
  return s;
}

// `s` after `change`.
inline SheetState With(SheetState s, const std::function<void(SheetState&)>& change) {
  change(s);
  return s;
}

}  // namespace orrinwick::testing
