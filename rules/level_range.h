// The levels a character can have: the level bar's range, the levels a
// character file may hold, the rows of the level plan, the entry dialog's
// level field and the page's slider. Every layer reads them from here.
#pragma once

namespace orrinwick {

inline constexpr int kLowestLevel = 1;
inline constexpr int kHighestLevel = 99;
// Page Up and Page Down move the level bar this many levels, stopping at
// the range's ends.
inline constexpr int kLevelPageStep = 5;

constexpr bool IsLevel(int level) {
  return level >= kLowestLevel && level <= kHighestLevel;
}

}  // namespace orrinwick
