#include <iostream>
#include <string>
#include <vector>

#include "tools/sheet_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = orrinwick::sheet_tool::Run(args, orrinwick::sheet_tool::DefaultSettingsPath(),
                                                std::cout, std::cerr);
  std::cout.flush();
  return status;
}
