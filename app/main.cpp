// Mod_Main: the program's entry.
#include "app/start_up.h"

int main(int argc, char* argv[]) {
  return orrinwick::RunProgram(argc, argv);
}
