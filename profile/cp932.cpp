#include "profile/cp932.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace orrinwick::profile_detail {
namespace {

struct Cp932Entry {
  char32_t code_point;
  std::uint16_t bytes;  // a pair as (first << 8) | second; 0 where nothing is written
};

#include "profile/cp932_table.inc"

constexpr char16_t kNoChar = 0xFFFF;
constexpr unsigned char kNoRow = 0xFF;

static_assert(std::is_sorted(std::begin(kCp932Encode), std::end(kCp932Encode),
                             [](const Cp932Entry& a, const Cp932Entry& b) {
                               return a.code_point < b.code_point;
                             }));

}  // namespace

Cp932Char Cp932CharAt(std::string_view bytes, std::size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b < 0x80) return {b, 1};
  if (kCp932Single[b - 0x80] != kNoChar) return {kCp932Single[b - 0x80], 1};
  const unsigned char row = kCp932LeadRow[b - 0x80];
  if (row == kNoRow || i + 1 >= bytes.size()) return {};
  const auto t = static_cast<unsigned char>(bytes[i + 1]);
  if (t < kCp932TrailFirst || t > kCp932TrailLast) return {};
  const char16_t cp = kCp932Pairs[row][t - kCp932TrailFirst];
  if (cp == kNoChar) return {};
  return {cp, 2};
}

Cp932Form Cp932FormOf(char32_t code_point) {
  Cp932Form form;
  if (code_point < 0x80) {
    form.length = 1;
    form.bytes[0] = static_cast<unsigned char>(code_point);
    return form;
  }
  const auto* end = std::end(kCp932Encode);
  const auto* it =
      std::lower_bound(std::begin(kCp932Encode), end, code_point,
                       [](const Cp932Entry& e, char32_t cp) { return e.code_point < cp; });
  if (it == end || it->code_point != code_point) return form;
  if (it->bytes == 0) {
    form.length = 0;
  } else if (it->bytes < 0x100) {
    form.length = 1;
    form.bytes[0] = static_cast<unsigned char>(it->bytes);
  } else {
    form.length = 2;
    form.bytes[0] = static_cast<unsigned char>(it->bytes >> 8);
    form.bytes[1] = static_cast<unsigned char>(it->bytes & 0xFF);
  }
  return form;
}

}  // namespace orrinwick::profile_detail
