#include "profile/cp932.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace orrinwick::profile_detail {
namespace {

struct Cp932Entry {
  char32_t code_point;
  std::uint16_t bytes;  // a pair as (first << 8) | second; 0 where nothing is written
};

#include "profile/cp932_table.inc"

constexpr char16_t kNoChar = 0xFFFF;
constexpr unsigned char kNoRow = 0xFF;
constexpr std::uint16_t kRefused = 0xFFFF;

static_assert(std::is_sorted(std::begin(kCp932EncodeExceptions), std::end(kCp932EncodeExceptions),
                             [](const Cp932Entry& a, const Cp932Entry& b) {
                               return a.code_point < b.code_point;
                             }));

// The character of the pair in the table's row, at its second byte's place.
char16_t PairAt(unsigned row, unsigned trail) {
  return static_cast<char16_t>((kCp932PairsHigh[row][trail] << 8) | kCp932PairsLow[row][trail]);
}

bool ByCodePoint(const Cp932Entry& a, const Cp932Entry& b) {
  return a.code_point < b.code_point;
}

// What iconv writes for each code point from 0x80 on, in order: made at the
// first need from the table of readings, where most code points are written
// as the smallest byte or pair that reads as them, and the few exceptions.
// Kept out of the checked-in table, it is no part of the browser's core,
// which rarely writes code page 932 at all.
const std::vector<Cp932Entry>& EncodeTable() {
  static const std::vector<Cp932Entry> table = [] {
    std::vector<Cp932Entry> readings;
    for (unsigned b = 0x80; b < 0x100; ++b) {
      if (kCp932Single[b - 0x80] != kNoChar)
        readings.push_back({kCp932Single[b - 0x80], static_cast<std::uint16_t>(b)});
      const unsigned char row = kCp932LeadRow[b - 0x80];
      if (row == kNoRow) continue;
      for (unsigned t = kCp932TrailFirst; t <= kCp932TrailLast; ++t) {
        const char16_t cp = PairAt(row, t - kCp932TrailFirst);
        if (cp != kNoChar) readings.push_back({cp, static_cast<std::uint16_t>((b << 8) | t)});
      }
    }
    // The smallest bytes first for each code point, and only they kept.
    std::sort(readings.begin(), readings.end(), [](const Cp932Entry& a, const Cp932Entry& b) {
      return a.code_point != b.code_point ? a.code_point < b.code_point : a.bytes < b.bytes;
    });
    readings.erase(std::unique(readings.begin(), readings.end(),
                               [](const Cp932Entry& a, const Cp932Entry& b) {
                                 return a.code_point == b.code_point;
                               }),
                   readings.end());
    std::vector<Cp932Entry> table;
    table.reserve(readings.size() + std::size(kCp932EncodeExceptions));
    std::merge(std::begin(kCp932EncodeExceptions), std::end(kCp932EncodeExceptions),
               readings.begin(), readings.end(), std::back_inserter(table), ByCodePoint);
    // An exception comes before the reading it replaces (merge keeps the
    // first range's first), so the first of each code point is kept, and a
    // code point iconv refuses is dropped.
    table.erase(std::unique(table.begin(), table.end(),
                            [](const Cp932Entry& a, const Cp932Entry& b) {
                              return a.code_point == b.code_point;
                            }),
                table.end());
    std::erase_if(table, [](const Cp932Entry& e) { return e.bytes == kRefused; });
    return table;
  }();
  return table;
}

}  // namespace

Cp932Char Cp932CharAt(std::string_view bytes, std::size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b < 0x80) return {b, 1};
  if (kCp932Single[b - 0x80] != kNoChar) return {kCp932Single[b - 0x80], 1};
  const unsigned char row = kCp932LeadRow[b - 0x80];
  if (row == kNoRow || i + 1 >= bytes.size()) return {};
  const auto t = static_cast<unsigned char>(bytes[i + 1]);
  if (t < kCp932TrailFirst || t > kCp932TrailLast) return {};
  const char16_t cp = PairAt(row, t - kCp932TrailFirst);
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
  const std::vector<Cp932Entry>& table = EncodeTable();
  const auto end = table.end();
  const auto it =
      std::lower_bound(table.begin(), end, code_point,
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
