// The bytes the window's Save writes to a new file for a build: loads a build
// code into a fresh sheet, as the window's paste does, and saves it to a path
// that does not exist yet, as the window's Save to a new name does. The
// page's tests hold the page's download equal to this file.
//
//   web_save_reference SETTINGS CODE OUT
#include <iostream>
#include <string>

#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "profile/Mod_IniFile.h"
#include "rules/sheet.h"

namespace {

class Stderr final : public orrinwick::Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    std::cerr << caption << ": " << text << '\n';
    said = true;
  }
  bool said = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: web_save_reference SETTINGS CODE OUT\n";
    return 2;
  }
  orrinwick::Mod_IniFile::Ini_Init(argv[1]);
  Stderr notify;
  orrinwick::Sheet sheet(notify);
  sheet.StartUp();
  if (!orrinwick::LoadBuildCode(sheet, argv[2], notify).ok) return 1;
  if (!orrinwick::SaveCharFile(sheet, argv[3], notify)) return 1;
  return notify.said ? 1 : 0;
}
