// Sentences with parts filled in are written whole, with numbered places
// ("「%1」を読めません（%2）"), so a reader sees the sentence and not its pieces.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orrinwick::texts {

// The pattern with %1 to %9 replaced by the parts, in one pass: a part is
// never read again, so a path holding "%2" stays as it is. A place with no
// part, and a "%" before anything else, are kept as written.
inline std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> parts) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < parts.size()) {
        out.append(parts.begin()[n]);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace orrinwick::texts
