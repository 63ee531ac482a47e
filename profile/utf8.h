// The program's one UTF-8 decoder, by the strict rule (no overlong forms, no
// surrogates, nothing above U+10FFFF): the profile reader checks files with
// it, and the build codes and the companion tool walk text with it. Beside it
// the one encoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orrinwick {

// Whether `bytes` is strict UTF-8 from end to end.
bool IsValidUtf8(std::string_view bytes);

// One character of UTF-8 text.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;  // 0: no valid character starts there
};

// The character whose sequence starts at bytes[i] (i < bytes.size()).
Utf8Char Utf8CharAt(std::string_view bytes, std::size_t i);

// Appends the UTF-8 form of code point cp (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

// Appends text as a JSON string (quoted, escaped as RFC 8259 asks), each byte
// that starts no UTF-8 character written as U+FFFD: text read from a file
// may be any bytes, and JSON is UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace orrinwick
