#include "profile/encoding.h"

#include <cstdint>
#include <cstring>

#include "profile/cp932.h"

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

// Sets whole to false when some byte had to become U+FFFD: each byte that
// starts no character becomes one, and reading goes on at the next byte.
std::string DecodeCp932(std::string_view bytes, bool& whole) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  whole = true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Cp932Char c = Cp932CharAt(bytes, i);
    if (c.length == 0) {
      out += kReplacement;
      whole = false;
      ++i;
    } else {
      AppendUtf8(out, c.code_point);
      i += c.length;
    }
  }
  return out;
}

// text is valid UTF-8.
bool EncodeCp932(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Char c = Utf8CharAt(text, i);
    if (c.length == 0) return false;
    const Cp932Form form = Cp932FormOf(c.code_point);
    if (form.length < 0) return false;
    out.append(reinterpret_cast<const char*>(form.bytes), static_cast<std::size_t>(form.length));
    i += c.length;
  }
  // Some characters are written as others (U+00A5 as 0x5C, the backslash) or
  // not at all (the tag characters): stored so, they would not read back.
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
