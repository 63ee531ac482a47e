// Code page 932 as glibc's iconv converts it ("CP932"), from one table that
// every build reads, so that a build whose C library has no such converter
// (the browser's) reads and writes the same bytes. profile/gen/cp932_gen.cpp
// makes the table.
#pragma once

#include <cstddef>
#include <string_view>

namespace orrinwick::profile_detail {

// The character that bytes[i] starts (i < bytes.size()): ASCII, a single byte
// or a pair. length is 0 when iconv refuses the byte there (a byte of no
// character, or the first of a pair whose second byte makes none).
struct Cp932Char {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Cp932Char Cp932CharAt(std::string_view bytes, std::size_t i);

// What iconv writes for one code point: length -1 when it refuses it, 0 when
// it writes nothing (the tag characters), else that many bytes.
struct Cp932Form {
  int length = -1;
  unsigned char bytes[2] = {0, 0};
};
Cp932Form Cp932FormOf(char32_t code_point);

}  // namespace orrinwick::profile_detail
