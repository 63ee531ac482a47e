// The class table of the settings file: section "Class" lists up to 21 class
// names under Class-00 .. Class-20, and a section named after each class holds
// its thirteen growth parameters. Decimal parameters are held in tenths.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "profile/notifier.h"

namespace orrinwick {

struct ClassList {
  // Entry 0 exists even when no class is found.
  std::vector<std::string> names{std::string()};
  int16_t count = 0;
};

struct ClassParams {
  std::array<int16_t, 7> BaseStat{};  // STR, DEX, VIT, ENE, stamina, life, mana at level 1
  int16_t UpSTAM10 = 0;
  int16_t UpLIFE10 = 0;
  int16_t UpMANA10 = 0;
  int16_t VIT2STAM10 = 0;
  int16_t VIT2LIFE10 = 0;
  int16_t ENE2MANA10 = 0;
  // The six rates as the settings file gives them, before their tenths are
  // taken (UpSTAM, UpLIFE, UpMANA, VIT2STAM, VIT2LIFE, ENE2MANA): 2.75 where
  // the tenths hold 28. A breakdown shows both; the rules use the tenths.
  std::array<double, 6> Rates{};
  bool operator==(const ClassParams&) const = default;
};

// Reads the class list from the settings file (IniPath). Missing or empty keys
// are skipped, so the names close up.
ClassList LoadClassList(Notifier& notify);

// Reads the thirteen parameters of the class named `section` from the settings
// file. A value that is not numeric, or does not fit 16 bits once converted,
// counts as 0 and is listed in one message. With an empty class list every
// parameter is 0 and nothing is read.
ClassParams LoadClassParams(const std::string& section, bool class_list_empty, Notifier& notify);

}  // namespace orrinwick
