// Writes one profile file of a shape from bench/shapes.h, for the timed runs
// of whole programs in bench/run:
//
//   orrinwick_bench_shape SHAPE BYTES FILE [SAMPLE]
//
// SAMPLE is the sample settings file, for the shapes made of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "bench/shapes.h"

int main(int argc, char** argv) {
  using orrinwick::bench::kShapes;
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s SHAPE BYTES FILE [SAMPLE]\n", argv[0]);
    return 2;
  }
  const std::string_view name = argv[1];
  const auto* info = std::find_if(std::begin(kShapes), std::end(kShapes),
                                  [name](const auto& s) { return name == s.name; });
  if (info == std::end(kShapes)) {
    std::fprintf(stderr, "%s: no shape %s\n", argv[0], argv[1]);
    return 2;
  }
  std::string sample;
  if (argc == 5) {
    std::ifstream in(argv[4], std::ios::binary);
    sample.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string text =
      orrinwick::bench::ShapeText(info->shape, std::strtoull(argv[2], nullptr, 10), sample);
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
