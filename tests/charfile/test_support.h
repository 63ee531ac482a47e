// Helpers shared by the character-file tests: a scratch folder, a small
// settings file with invented classes, and a notifier that records boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "profile/Mod_IniFile.h"
#include "profile/notifier.h"
#include "recording.h"
#include "rules/sheet.h"

namespace orrinwick::testing {

using testing::Box;  // from recording.h

// Three invented classes; the second has a Japanese name, the third a
// parameter the class table cannot read (it reports it and counts it as 0).
inline constexpr const char* kSettings =
    "[Class]\n"
    "Class-00=Thornwarden\n"
    "Class-01=霧の術者\n"
    "Class-02=Emberline\n"
    "[Thornwarden]\n"
    "StartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=10\n"
    "StartSTAM=90\nStartLIFE=60\nStartMANA=12\n"
    "UpSTAM=1\nUpLIFE=2.5\nUpMANA=1\nVIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n"
    "[霧の術者]\n"
    "StartSTR=10\nStartDEX=20\nStartVIT=15\nStartENE=30\n"
    "StartSTAM=70\nStartLIFE=40\nStartMANA=35\n"
    "UpSTAM=1\nUpLIFE=1.5\nUpMANA=2\nVIT2STAM=1\nVIT2LIFE=2\nENE2MANA=2\n"
    "[Emberline]\n"
    "StartSTR=25\nStartDEX=20\nStartVIT=20\nStartENE=15\n"
    "StartSTAM=80\nStartLIFE=55\nStartMANA=abc\n"
    "UpSTAM=1\nUpLIFE=2\nUpMANA=1.5\nVIT2STAM=1\nVIT2LIFE=2.5\nENE2MANA=1.5\n";

// A fresh scratch folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orrinwick-cf-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~ScratchDir() {
    // A test may have locked a folder; open every one again so all goes.
    std::error_code ec;
    const auto open_up = [&](const std::filesystem::path& p) {
      std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    };
    open_up(path_);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec)) open_up(it->path());
    }
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes kSettings into `dir` as orrinwick.ini and makes it the settings file
// of the run; returns its path.
inline std::string UseSettings(const ScratchDir& dir) {
  const std::string path = dir / "orrinwick.ini";
  WriteBytes(path, kSettings);
  Mod_IniFile::Ini_Init(path);
  return path;
}

}  // namespace orrinwick::testing
