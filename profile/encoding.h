// The two encodings a profile file can be in, and the byte-level rules the
// reader and the writer share: which file is UTF-8, where characters end, and
// the conversions to and from UTF-8 (the program's own text). The UTF-8
// decoder itself, which every layer uses, is profile/utf8.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "profile/utf8.h"

namespace orrinwick::profile_detail {

enum class Encoding { Utf8, Cp932 };

// Every byte below 0x80: the same text in either encoding.
bool IsAscii(std::string_view bytes);

// Text of the given encoding as UTF-8. A byte that starts no valid character
// becomes U+FFFD; decoding never fails.
std::string DecodeToUtf8(std::string_view bytes, Encoding enc);

// UTF-8 text in the given encoding. False when the text is not valid UTF-8 or
// holds a character that the encoding has no exact form for; out is then
// undefined. Code page 932 would write some characters as others (U+00A5 as
// the backslash, U+301C as U+FF5E); those have no exact form, since they
// would read back as the other character.
bool EncodeFromUtf8(std::string_view text, Encoding enc, std::string& out);

// The length of the longest prefix of bytes, in whole characters of enc,
// that takes at most max bytes in code page 932, whatever enc is: each
// character counts its code page 932 length, one with no exact form there its
// UTF-8 length, and a byte that starts no character one. So a value cut to
// what the platform's read buffer held is the same text in either encoding.
std::size_t Cp932BoundedPrefix(std::string_view bytes, std::size_t max, Encoding enc);

}  // namespace orrinwick::profile_detail
