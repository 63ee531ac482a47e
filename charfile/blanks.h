// Blanks around what a player types or pastes (an order, a link's parts):
// the ASCII white space, which reading ignores at either end.
#pragma once

#include <string_view>

namespace orrinwick {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

constexpr std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace orrinwick
