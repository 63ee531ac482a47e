// A save in place cut short while the new bytes went into the file, as a
// crash or a dying disk leaves it: the file holds the start of the new
// contents and the rest of the old ones, and the whole copy of the old ones
// (".bak") lies beside it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "profile/file_ops.h"

namespace orrinwick::testing {

// The first write into the file stops halfway and every later write fails,
// so putting the old bytes back fails too and the copy is kept. Write 1 is
// the copy's.
class TearingOps final : public Mod_IniFile::FileOps {
 public:
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    ++writes_;
    if (writes_ == 1) return FileOps::Write(fd, data, size);
    if (writes_ == 2) return FileOps::Write(fd, data, size / 2);
    errno = EIO;
    return -1;
  }

 private:
  int writes_ = 0;
};

// The copies of old contents beside path's folder.
inline std::set<std::string> CopiesIn(const std::filesystem::path& folder) {
  std::set<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".orrinwick-", 0) == 0 && entry.path().extension() == ".bak") {
      copies.insert(entry.path().string());
    }
  }
  return copies;
}

// Runs save (a save over path) so torn; path gets a second name meanwhile,
// which sends the save in place. The path of the copy it left beside the
// file, or "" when it did not leave exactly one.
inline std::string TearWhileSaving(const std::string& path, const std::function<void()>& save) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  const std::set<std::string> before = CopiesIn(folder);
  const fs::path second = path + ".second-name";
  fs::create_hard_link(path, second);
  TearingOps ops;
  Mod_IniFile::SetFileOpsForTesting(&ops);
  save();
  Mod_IniFile::SetFileOpsForTesting(nullptr);
  fs::remove(second);
  std::vector<std::string> made;
  for (const std::string& copy : CopiesIn(folder)) {
    if (before.count(copy) == 0) made.push_back(copy);
  }
  return made.size() == 1 ? made.front() : std::string();
}

}  // namespace orrinwick::testing
