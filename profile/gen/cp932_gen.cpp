// Writes profile/cp932_table.inc, code page 932 as glibc's iconv converts it
// ("CP932" to and from UTF-8), to the file named (standard output without). Every build reads the
// checked-in table, so that builds whose C library has no such converter (the
// browser's) convert alike; the tests hold the table against glibc's iconv.
//
//   cmake --build build --target cp932-table   (rewrites the checked-in file)
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "profile/utf8.h"

namespace {

constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFC;
constexpr char32_t kNone = 0xFFFF;     // a noncharacter: no byte of the code page stands for it
constexpr unsigned kRefused = 0xFFFF;  // in the exceptions: iconv refuses the code point

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "cp932_gen: %s\n", what.c_str());
  std::exit(1);
}

// One whole conversion; false when iconv refuses some of the input.
bool Convert(iconv_t cd, const std::string& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.assign(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - dst_left);
  return true;
}

std::string Utf8(char32_t cp) {
  std::string s;
  orrinwick::AppendUtf8(s, cp);
  return s;
}

// The one character of the code page's Basic Multilingual Plane that the
// UTF-8 text is, or kNone when it is not exactly one such character.
char32_t OneChar(const std::string& utf8) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1 && b(0) < 0x80) return b(0);
  if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0) {
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  return kNone;
}

std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// Values, a few to a line.
void PrintRows(const std::vector<std::string>& values, std::size_t per_line, const char* indent) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf("%s%s,", i % per_line == 0 ? indent : " ", values[i].c_str());
    if (i % per_line == per_line - 1 || i + 1 == values.size()) std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::freopen(argv[1], "w", stdout) == nullptr)
    Fail(std::string("cannot write ") + argv[1]);
  iconv_t decode = iconv_open("UTF-8", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-8");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    Fail("this C library's iconv has no CP932 (glibc's has)");
  }
  std::string out;

  // Bytes from 0x80 on: a character alone, or the first of a pair.
  std::vector<char32_t> single(128, kNone);
  for (int b = 0; b < 0x100; ++b) {
    if (!Convert(decode, std::string(1, static_cast<char>(b)), out)) continue;
    const char32_t cp = OneChar(out);
    if (cp == kNone) Fail("byte " + Hex(b, 2) + " is not one character");
    if (b < 0x80 && cp != static_cast<char32_t>(b)) Fail("byte " + Hex(b, 2) + " is not ASCII");
    if (b >= 0x80) single[b - 0x80] = cp;
  }
  std::vector<int> lead_row(128, 0xFF);
  std::vector<std::vector<char32_t>> rows;
  for (int b = 0x80; b < 0x100; ++b) {
    if (single[b - 0x80] != kNone) continue;  // the byte alone, then the next one
    std::vector<char32_t> row(kTrailLast - kTrailFirst + 1, kNone);
    bool any = false;
    for (int t = 0; t < 0x100; ++t) {
      if (!Convert(decode, std::string{static_cast<char>(b), static_cast<char>(t)}, out)) continue;
      const char32_t cp = OneChar(out);
      if (cp == kNone) Fail("pair " + Hex(b, 2) + " " + Hex(t, 2) + " is not one character");
      if (t < kTrailFirst || t > kTrailLast) Fail("second byte " + Hex(t, 2) + " out of range");
      row[t - kTrailFirst] = cp;
      any = true;
    }
    if (!any) continue;
    lead_row[b - 0x80] = static_cast<int>(rows.size());
    rows.push_back(row);
  }

  // What a reader would write for each code point: the smallest byte or pair
  // (first byte high) that reads as it. Only where iconv writes otherwise is
  // the encoding in the table.
  std::map<char32_t, unsigned> first_reading;
  const auto read_as = [&](char32_t cp, unsigned bytes) {
    if (cp == kNone) return;
    const auto [it, added] = first_reading.emplace(cp, bytes);
    if (!added && bytes < it->second) it->second = bytes;
  };
  for (int b = 0x80; b < 0x100; ++b) read_as(single[b - 0x80], static_cast<unsigned>(b));
  for (int b = 0x80; b < 0x100; ++b) {
    if (lead_row[b - 0x80] == 0xFF) continue;
    const std::vector<char32_t>& row = rows[static_cast<std::size_t>(lead_row[b - 0x80])];
    for (int t = kTrailFirst; t <= kTrailLast; ++t)
      read_as(row[t - kTrailFirst], static_cast<unsigned>((b << 8) | t));
  }

  // Every code point but ASCII (its own byte, checked here) and surrogates.
  std::vector<std::string> encoded;
  std::size_t encoded_count = 0;
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const auto reading = first_reading.find(cp);
    if (!Convert(encode, Utf8(cp), out)) {
      if (reading != first_reading.end()) {
        encoded.push_back("{" + Hex(cp, 4) + ", " + Hex(kRefused, 4) + "}");
        ++encoded_count;
      }
      continue;
    }
    if (cp < 0x80) {
      if (out != std::string(1, static_cast<char>(cp))) Fail("ASCII " + Hex(cp, 2) + " changes");
      continue;
    }
    unsigned bytes = 0;
    if (out.size() == 1) {
      bytes = static_cast<unsigned char>(out[0]);
    } else if (out.size() == 2) {
      bytes = (static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]);
      if (bytes < 0x8100) Fail("code point " + Hex(cp, 4) + " has a pair below 0x81");
    } else if (!out.empty()) {
      Fail("code point " + Hex(cp, 4) + " takes more than two bytes");
    }
    if (reading != first_reading.end() && reading->second == bytes) continue;
    encoded.push_back("{" + Hex(cp, 4) + ", " + Hex(bytes, 4) + "}");
    ++encoded_count;
  }
  iconv_close(decode);
  iconv_close(encode);

  std::printf(
      "// Code page 932 as glibc's iconv converts it (\"CP932\" to and from UTF-8).\n"
      "// Made by profile/gen/cp932_gen.cpp: cmake --build build --target cp932-table\n"
      "// Do not edit; the tests hold it against glibc's iconv.\n\n");
  std::printf("// The character of each byte from 0x80 on alone, 0xFFFF for none.\n");
  std::printf("constexpr char16_t kCp932Single[128] = {\n");
  std::vector<std::string> values;
  for (char32_t cp : single) values.push_back(Hex(cp, 4));
  PrintRows(values, 8, "    ");
  std::printf("};\n\n");
  std::printf(
      "// The row of the pair tables for each byte from 0x80 on that starts pairs, 0xFF for\n"
      "// none.\n");
  std::printf("constexpr unsigned char kCp932LeadRow[128] = {\n");
  values.clear();
  for (int r : lead_row) values.push_back(Hex(r, 2));
  PrintRows(values, 8, "    ");
  std::printf("};\n\n");
  std::printf("constexpr int kCp932TrailFirst = %s;\nconstexpr int kCp932TrailLast = %s;\n\n",
              Hex(kTrailFirst, 2).c_str(), Hex(kTrailLast, 2).c_str());
  // Each pair's character as two tables, its high bytes and its low bytes:
  // the high bytes of a row are much alike, and so pack far smaller (the
  // browser's page carries the table) than the characters whole would.
  std::printf(
      "// The character of each pair by its second byte, 0xFFFF for none: its high\n"
      "// byte in kCp932PairsHigh, its low byte in kCp932PairsLow.\n");
  for (const char* half : {"High", "Low"}) {
    const bool high = half[0] == 'H';
    std::printf("constexpr unsigned char kCp932Pairs%s[%zu][%d] = {\n", half, rows.size(),
                kTrailLast - kTrailFirst + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      int lead = 0;
      while (lead_row[lead] != static_cast<int>(r)) ++lead;
      std::printf("    // %s\n    {\n", Hex(0x80 + lead, 2).c_str());
      values.clear();
      for (char32_t cp : rows[r]) values.push_back(Hex(high ? cp >> 8 : cp & 0xFF, 2));
      PrintRows(values, 12, "        ");
      std::printf("    },\n");
    }
    std::printf("};\n\n");
  }
  std::printf(
      "// Where iconv writes a code point from 0x80 on otherwise than as the\n"
      "// smallest byte or pair (first byte high) above that reads as it, in\n"
      "// order: what it writes, 0 where it writes nothing, 0xFFFF where it\n"
      "// refuses the code point.\n");
  std::printf("constexpr Cp932Entry kCp932EncodeExceptions[%zu] = {\n", encoded_count);
  PrintRows(encoded, 4, "    ");
  std::printf("};\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail("write failed");
  return 0;
}
