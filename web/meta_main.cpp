// Prints the core's figure table, key table and texts (web/page_meta.h) for
// the bundler, which writes the page's markup from it: the page's sheet is in
// its markup from the first byte, and the script only fills it in.
//
// With --start it prints instead the binding's own answer to the page's
// start-up request (the sample settings, no address): the bundler writes its
// figures into the markup, so that the first drawing is the whole sheet.
#include <cstdio>
#include <string>
#include <string_view>

#include "web/page_core.h"
#include "web/page_meta.h"

int main(int argc, char** argv) {
  const bool start = argc == 2 && std::string_view(argv[1]) == "--start";
  if (argc > 1 && !start) {
    std::fputs("usage: orrinwick_page_meta [--start]\n", stderr);
    return 2;
  }
  const std::string out =
      start ? orrinwick::web::Handle(R"({"op":"start"})") : orrinwick::web::Meta();
  // One line: the loader hands standard output on whole lines.
  return std::puts(out.c_str()) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
