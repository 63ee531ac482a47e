#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "texts/feature_texts.h"
#include "tools/fd_output.h"
#include "tools/sheet_tool.h"

int main(int argc, char** argv) {
  // Output past the file size limit (ulimit -f) fails with EFBIG and is
  // reported below, rather than ending the tool by SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
  namespace tool = orrinwick::sheet_tool;
  std::vector<std::string> args(argv + 1, argv + argc);
  tool::FdOutput out_buffer(STDOUT_FILENO);
  std::ostream out(&out_buffer);
  const int status = tool::Run(args, tool::DefaultSettingsPath(), out, std::cerr);
  out.flush();
  // Figures that did not reach their reader are no success, whatever was loaded.
  if (out_buffer.error() != 0 || !out) {
    std::cerr << orrinwick::texts::ToolFileLine(
                     orrinwick::texts::kToolStandardOutput,
                     std::strerror(out_buffer.error() != 0 ? out_buffer.error() : EIO))
              << '\n';
    return 1;
  }
  return status;
}
