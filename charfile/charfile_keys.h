// The keys of a character file: one row per key, in file order. That is the
// order Save writes them (so a new file shows its sections as Quillmarsh,
// Class, Status, Equip, Bonus5, Life20), the order Load reads, checks and
// applies them, and the order of the seventeen values of a build anywhere
// else. Every list of the file's keys is read from this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/sheet.h"

namespace orrinwick {

// The format version Save writes to [Quillmarsh] Version, and the highest
// that Load accepts: an older program refuses a newer file with
// kNewerVersionMessage rather than misread it. Raise it only for a change that an
// older program would misread. The new program must still read every earlier
// version: give each older version one named step that turns its texts into
// the new version's before the checks, keep [Quillmarsh] Version where it is,
// and keep version 1's keys and their meaning readable.
inline constexpr int16_t kCharFileVersion = 1;

// What a key's value is in the build.
enum class KeyHolds : uint8_t {
  Version,     // the format version, kCharFileVersion
  ClassIndex,  // the class's position in the settings file's class list
  Level,       // written from the caption Lbl_LV, loaded into the level bar
  AddStat,     // the points added to one attribute, AddStat[control.index]
  Caption,     // a bonus caption, kept as the text shown ("+50", "0", "-3")
  Box,         // an event box's value, 0 or 1
};

struct CharFileKey {
  const char* section;
  const char* key;
  const char* def;  // the text Load reads when the key is absent
  KeyHolds holds;
  // Caption and Box: the control. AddStat: the attribute's total caption,
  // Lbl_Status(i) for AddStat[i]. Unused otherwise.
  ControlId control;
};

inline constexpr size_t kCharFileKeyCount = 17;

// Every key, in file order.
std::span<const CharFileKey, kCharFileKeyCount> CharFileKeys();

// The place in CharFileKeys() of [section] key; none for a key not in the
// table. Names are compared exactly.
std::optional<size_t> CharFileKeyPlace(std::string_view section, std::string_view key);

// A build's name and note, in a section of their own after the seventeen
// values. No reader of those keys looks there, so a file with them loads
// wherever one without does, and a program that knows nothing of them keeps
// them on a save in place as it keeps any line it does not know. They are no
// part of the build's values: no check reads them, and a build code carries
// none. Save writes the key of a text that is not empty and takes out the
// key of an empty one, so a build without them saves as it always has.
struct LabelKey {
  const char* section;
  const char* key;
  std::string SheetState::*text;  // BuildName or BuildNote
};

inline constexpr size_t kLabelKeyCount = 2;

// The name's key, then the note's.
std::span<const LabelKey, kLabelKeyCount> LabelKeys();

}  // namespace orrinwick
