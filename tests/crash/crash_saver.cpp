// Saves build A and build B onto one character file, in turn, until it is
// killed. Writes one byte to standard output once both builds are made, so
// that the test kills it while it saves, not while it starts.
//
// usage: crash_saver SETTINGS_FILE CHARACTER_FILE
#include <unistd.h>

#include <cstdio>
#include <string>

#include "charfile/charfile.h"
#include "crash_builds.h"
#include "profile/Mod_IniFile.h"

int main(int argc, char** argv) {
  using namespace orrinwick;
  if (argc != 3) {
    std::fprintf(stderr, "usage: crash_saver SETTINGS_FILE CHARACTER_FILE\n");
    return 2;
  }
  Mod_IniFile::Ini_Init(argv[1]);
  const std::string target = argv[2];
  Sheet a, b;
  crash::MakeBuildA(a);
  crash::MakeBuildB(b);
  SilentNotifier quiet;
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 3;
  for (;;) {
    if (!SaveCharFile(a, target, quiet) || !SaveCharFile(b, target, quiet)) return 4;
  }
}
