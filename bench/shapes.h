// Profile files of the shapes a reader must take in time linear in the file,
// made to a size: the benchmarks read them beside their own floor, and
// orrinwick_bench_shape writes one for the timed runs of whole programs.
//
// Every file but "sections-then-sample" ends in "[Last]\nWanted=found\n", the
// key the benchmarks read, so that a read passes over the whole file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orrinwick::bench {

enum class Shape {
  Typical,             // sections of ten keys
  Sample,              // the sample settings repeated
  Sections,            // a section of one key per line pair: "[S0]\r\nk=1\r\n" ...
  OneSection,          // one section of a key per line: "k0=1\n" ...
  LongLines,           // keys whose values are 1 MiB each
  Comments,            // every line a comment
  Cp932,               // sections of Japanese names and values in code page 932
  SectionsThenSample,  // the shape Sections, then the sample settings whole
};

struct ShapeInfo {
  Shape shape;
  const char* name;  // on the command line and in bench/run's table
  const char* what;
};

inline constexpr ShapeInfo kShapes[] = {
    {Shape::Typical, "typical", "typical file"},
    {Shape::Sample, "sample", "the sample settings repeated"},
    {Shape::Sections, "sections", "a section of one key for every 16 bytes"},
    {Shape::OneSection, "one-section", "one section of keys"},
    {Shape::LongLines, "long-lines", "lines of 1 MiB"},
    {Shape::Comments, "comments", "every line a comment"},
    {Shape::Cp932, "cp932", "Japanese sections in code page 932"},
    {Shape::SectionsThenSample, "sections-then-sample",
     "a section of one key for every 16 bytes, then the sample settings"},
};

// A file of `shape` of about `bytes` bytes (never fewer); `sample` is the
// sample settings file's text, for the shapes made of it.
inline std::string ShapeText(Shape shape, std::size_t bytes, std::string_view sample) {
  std::string text;
  text.reserve(bytes + sample.size() + (2u << 20));
  const std::string_view last = "[Last]\nWanted=found\n";
  const std::size_t body = shape == Shape::SectionsThenSample ? bytes : bytes - last.size();
  switch (shape) {
    case Shape::Typical:
      for (int s = 0; text.size() < body; ++s) {
        text.append("[Section").append(std::to_string(s)).append("]\n");
        for (int k = 0; k < 10; ++k) {
          const std::string n = std::to_string(k);
          text.append("Key").append(n).append("=value number ").append(n).append(" of this one\n");
        }
      }
      break;
    case Shape::Sample:
      while (!sample.empty() && text.size() < body) text.append(sample);
      break;
    case Shape::Sections:
    case Shape::SectionsThenSample:
      for (int s = 0; text.size() < body; ++s)
        text.append("[S").append(std::to_string(s)).append("]\r\nk=1\r\n");
      break;
    case Shape::OneSection:
      text.append("[Keys]\n");
      for (int k = 0; text.size() < body; ++k)
        text.append("k").append(std::to_string(k)).append("=1\n");
      break;
    case Shape::LongLines:
      text.append("[Long]\n");
      for (int k = 0; text.size() < body; ++k)
        text.append("k").append(std::to_string(k)).append("=").append(1u << 20, 'v').append("\n");
      break;
    case Shape::Comments:
      while (text.size() < body) text.append("; a comment as a settings file may hold many\n");
      break;
    case Shape::Cp932:
      // "[剣士N]" and "力=強い" in code page 932.
      for (int s = 0; text.size() < body; ++s)
        text.append("[\x8C\x95\x8E\x6D")
            .append(std::to_string(s))
            .append("]\r\n\x97\xCD=\x8B\xAD\x82\xA2\r\n");
      break;
  }
  if (shape == Shape::SectionsThenSample) return text.append(sample);
  return text.append(last);
}

}  // namespace orrinwick::bench
