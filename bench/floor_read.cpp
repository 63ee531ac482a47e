// The floor of reading FILE as a process of its own (bench/floor.h), beside
// which bench/run times the companion tool and the window on the same file.
//
//   orrinwick_bench_floor FILE
#include <cstdio>

#include "bench/floor.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const orrinwick::bench::FloorResult r = orrinwick::bench::FloorRead(argv[1]);
  if (!r.ok) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("utf8=%d line_ends=%zu\n", r.utf8 ? 1 : 0, r.line_ends);
  return 0;
}
