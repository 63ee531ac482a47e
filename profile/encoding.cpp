#include "profile/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace orrinwick::profile_detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsCp932Lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsCp932Trail(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t len = Utf8CharAt(bytes, i).length;
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

// One pair of conversion descriptors per thread, opened on first use: opening
// them costs more than converting a short name.
struct Cp932Converters {
  iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t from_utf8 = reinterpret_cast<iconv_t>(-1);
  Cp932Converters() {
    to_utf8 = iconv_open("UTF-8", "CP932");
    from_utf8 = iconv_open("CP932", "UTF-8");
  }
  ~Cp932Converters() {
    if (to_utf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_utf8);
    if (from_utf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(from_utf8);
  }
  Cp932Converters(const Cp932Converters&) = delete;
  Cp932Converters& operator=(const Cp932Converters&) = delete;
};

Cp932Converters& Converters() {
  thread_local Cp932Converters converters;
  return converters;
}

// Sets whole to false when some byte had to become U+FFFD.
std::string DecodeCp932(std::string_view bytes, bool& whole) {
  iconv_t cd = Converters().to_utf8;
  std::string out;
  whole = true;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the converter only ASCII can be told apart.
    for (char ch : bytes) {
      if (static_cast<unsigned char>(ch) < 0x80) {
        out += ch;
      } else {
        out += kReplacement;
        whole = false;
      }
    }
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.resize(bytes.size() * 3 + 8);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: three bytes out per byte in is enough
    // EILSEQ or EINVAL: the byte at in starts no character of code page 932.
    whole = false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (dst_left < kReplacement.size()) break;
    for (char r : kReplacement) *dst++ = r;
    dst_left -= kReplacement.size();
    ++in;
    --in_left;
  }
  out.resize(out.size() - dst_left);
  return out;
}

bool EncodeCp932(std::string_view text, std::string& out) {
  iconv_t cd = Converters().from_utf8;
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.assign(text.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  if (iconv(cd, &in, &in_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - dst_left);
  // Some characters are written as others (U+00A5 as 0x5C, the backslash):
  // stored so, they would read back as the other character.
  bool whole = true;
  return DecodeCp932(out, whole) == text && whole;
}

// What one UTF-8 character (valid, not ASCII) takes in code page 932: its
// exact form's length, or its own length when it has none.
std::size_t Cp932Length(std::string_view utf8_char) {
  std::string encoded;
  return EncodeCp932(utf8_char, encoded) ? encoded.size() : utf8_char.size();
}

bool IsCp932Pair(std::string_view bytes, std::size_t i) {
  return IsCp932Lead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() &&
         IsCp932Trail(static_cast<unsigned char>(bytes[i + 1]));
}

}  // namespace

bool IsAscii(std::string_view bytes) {
  for (char ch : bytes) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

std::string DecodeToUtf8(std::string_view bytes, Encoding enc) {
  if (IsAscii(bytes)) return std::string(bytes);
  if (enc == Encoding::Utf8) return IsValidUtf8(bytes) ? std::string(bytes) : SanitizeUtf8(bytes);
  bool whole = true;
  return DecodeCp932(bytes, whole);
}

bool EncodeFromUtf8(std::string_view text, Encoding enc, std::string& out) {
  if (IsAscii(text)) {
    out.assign(text);
    return true;
  }
  if (!IsValidUtf8(text)) return false;
  if (enc == Encoding::Utf8) {
    out.assign(text);
    return true;
  }
  return EncodeCp932(text, out);
}

std::size_t Cp932BoundedPrefix(std::string_view bytes, std::size_t max, Encoding enc) {
  // No character takes more bytes in code page 932 than in UTF-8.
  if (bytes.size() <= max) return bytes.size();
  std::size_t i = 0;
  std::size_t used = 0;
  while (i < bytes.size()) {
    std::size_t len = 1;
    std::size_t cost = 1;
    if (enc == Encoding::Cp932) {
      if (IsCp932Pair(bytes, i)) len = cost = 2;
    } else if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
      len = Utf8CharAt(bytes, i).length;
      if (len == 0) {
        len = 1;  // a stray byte, one byte in the file as in code page 932
      } else {
        cost = Cp932Length(bytes.substr(i, len));
      }
    }
    if (used + cost > max) break;
    used += cost;
    i += len;
  }
  return i;
}

}  // namespace orrinwick::profile_detail
