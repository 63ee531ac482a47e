// The program's start-up, from main() to the event loop: the program's entry
// (app/main.cpp) and the start-up benchmark (bench/startup_window.cpp) both
// run this one function, so the benchmark times the program's own start-up.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orrinwick {

class Frm_Main;

struct StartUpOptions {
  // The settings file; none: orrinwick.ini beside the program, found from
  // the running executable.
  std::optional<std::string> settings;
  // Called with the window built, just before it is shown.
  std::function<void(Frm_Main&)> before_show;
};

// Fixes the settings path and reads a large settings file ahead while Qt
// starts; starts Qt, which reads only its own options (-platform, -style ...)
// from the command line; names the application; installs Qt's translation;
// builds the one window and shows it. Returns when the window is closed,
// with the event loop's exit code. `argc` must outlive the call.
int RunProgram(int& argc, char* argv[], const StartUpOptions& options = {});

}  // namespace orrinwick
