// The settings path: IniPath, fixed once at start-up and read by every call
// that is given no file.
#include <unistd.h>

#include <string>
#include <utility>

#include "profile/Mod_IniFile.h"
#include "profile/file_cache.h"

namespace orrinwick::Mod_IniFile {

namespace {
std::string& IniPathStorage() {
  static std::string path;
  return path;
}
}  // namespace

void Ini_Init() {
  profile_detail::ReleaseHeld();
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) {
    IniPathStorage().clear();
    return;
  }
  exe.resize(static_cast<std::size_t>(n));
  IniPathStorage() = SettingsPathFor(exe);
}

void Ini_Init(const std::string& settings_path) {
  profile_detail::ReleaseHeld();
  IniPathStorage() = settings_path;
}

void Ini_InitHeld(const std::string& name, std::string bytes) {
  profile_detail::Hold(name, std::move(bytes));
  IniPathStorage() = name;
}

std::string SettingsPathFor(const std::string& executable_path) {
  const std::size_t slash = executable_path.rfind('/');
  std::string folder;
  std::string base = executable_path;
  if (slash != std::string::npos) {
    folder = executable_path.substr(0, slash == 0 ? 1 : slash);
    base = executable_path.substr(slash + 1);
  }
  // A leading dot starts a hidden name, not an extension.
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + base + ".ini";
}

const std::string& IniPath() {
  return IniPathStorage();
}

}  // namespace orrinwick::Mod_IniFile
