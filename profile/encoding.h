// The two encodings a profile file can be in, and the byte-level rules the
// reader and the writer share: which file is UTF-8, where characters end, and
// the conversions to and from UTF-8 (the program's own text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orrinwick::profile_detail {

enum class Encoding { Utf8, Cp932 };

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// One character of UTF-8 text, by the same strict rule.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;  // 0: no valid character starts there
};

// The character whose sequence starts at bytes[i] (i < bytes.size()).
Utf8Char Utf8CharAt(std::string_view bytes, std::size_t i);

// Text of the given encoding as UTF-8. A byte that starts no valid character
// becomes U+FFFD; decoding never fails.
std::string DecodeToUtf8(std::string_view bytes, Encoding enc);

// UTF-8 text in the given encoding. False when the text is not valid UTF-8 or
// holds a character that the encoding has no form for; out is then undefined.
bool EncodeFromUtf8(std::string_view text, Encoding enc, std::string& out);

// The length of the longest prefix of bytes, at most max long, that ends on a
// character boundary of enc.
std::size_t CharBoundaryPrefix(std::string_view bytes, std::size_t max, Encoding enc);

}  // namespace orrinwick::profile_detail
