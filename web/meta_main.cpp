// Prints the core's figure table, key table and texts (web/page_meta.h) for
// the bundler, which writes the page's markup from it: the page's sheet is in
// its markup from the first byte, and the script only fills it in.
#include <cstdio>
#include <string>

#include "web/page_meta.h"

int main() {
  const std::string meta = orrinwick::web::Meta();
  // One line: the loader hands standard output on whole lines.
  return std::puts(meta.c_str()) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
