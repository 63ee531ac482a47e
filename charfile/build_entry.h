// A whole build typed in, as the window shows it: the class, the level, the
// six reward boxes, the four attribute totals (not the added points) and the
// equipment and regeneration bonuses.
//
// A typed build becomes the seventeen values of a character file, and the
// Load command's dry run decides what it gives: every rule and every refusal
// of Load holds for it. On top of Load's checks a typed build must be one the
// window's own steps could reach: no total below the class's starting value,
// no more points spent than the level and the taken Bonus+5 boxes grant.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "charfile/charfile.h"
#include "rules/sheet.h"

namespace orrinwick {

// The typed fields, in the order the entry dialog visits them.
enum class EntryField : uint8_t {
  Class,
  Level,
  STR,
  DEX,
  VIT,
  ENE,
  AddLife,
  AddMana,
  AddManaP,
  ManaHeal,
};

// The caption a field types: Lbl_Class, Lbl_LV, Lbl_Status(i), Lbl_Enchant(i),
// Lbl_ManaHeal.
ControlId EntryControl(EntryField field);
// The place in CharFileKeys() of the key a field's value goes to: the class
// index, the level, an attribute's added points (a typed total less the
// class's starting value), a bonus caption.
size_t EntryKeyPlace(EntryField field);

// The window's own word for a field, its figure's name: "Class", "VIT",
// "追加 Mana %".
std::string EntryFieldName(EntryField field);

struct BuildEntry {
  int16_t class_index = 0;
  std::string level;
  std::array<bool, 3> points_boxes{};  // Bonus+5: Normal, NightMare, Hell
  std::array<bool, 3> life_boxes{};    // Life+20
  std::array<std::string, 4> totals;   // STR, DEX, VIT, ENE as shown
  // 追加 Life, 追加 Mana, 追加 Mana %, ManaHeal. A text equal to the sheet's
  // caption is kept exactly ("+2.5" stays "+2.5"); any other is read as a
  // number and written as the step writes it.
  std::array<std::string, 4> bonuses;
  // The build's name and note as typed; applied as the file will give them
  // back (LabelText), and no part of the build's figures.
  std::string name;
  std::string note;
};

// The number fields, in the order the entry dialog visits them: every field
// but the class, which is chosen from the list.
inline constexpr EntryField kNumberFields[] = {
    EntryField::Level,   EntryField::STR,      EntryField::DEX,
    EntryField::VIT,     EntryField::ENE,      EntryField::AddLife,
    EntryField::AddMana, EntryField::AddManaP, EntryField::ManaHeal};

// The text a number field holds in an entry: the level, a total or a bonus.
std::string& EntryText(BuildEntry& entry, EntryField field);
const std::string& EntryText(const BuildEntry& entry, EntryField field);

// What the sheet shows now, as the fields of an entry.
BuildEntry EntryOf(const SheetState& state);

struct EntryCheck {
  // The character file's values the entry stands for (when every field reads
  // as a number), and the sheet as loading them leaves it.
  std::optional<CharFileTexts> texts;
  std::optional<SheetState> state;
  // The unspent count the build leaves, as the window would show it (below 0
  // when too many points are spent); empty when a field is refused.
  std::string unspent;
  // The chosen class's starting STR, DEX, VIT and ENE (when the class and the
  // level can be loaded).
  std::optional<std::array<int16_t, 4>> starting;
  // A build that cannot be applied: the field at fault and why, in Japanese,
  // naming the field. A build that spends too many points names no single
  // field (field is empty) but the four totals.
  bool ok = false;
  std::optional<EntryField> field;
  std::string refusal;
};

// Works out the entry on copies of `sheet`; the sheet is not touched and
// nothing is shown (messages of the class table go to `notify`). Full-width
// digits, signs and blanks read as the plain ones (NarrowForms).
EntryCheck CheckEntry(const Sheet& sheet, const BuildEntry& entry, Notifier& notify);

// The values a number field takes, lowest and highest: the level 1 to 99, a
// total from `floor` (the class's starting value), a bonus any 16-bit value.
struct EntryRange {
  double lowest = 0;
  double highest = 0;
};
EntryRange EntryFieldRange(EntryField field, int floor = -32768);

// One step of a number field, up or down: the level within 1 to 99; a total by
// one point, never below `floor`; a bonus as its spin bar steps it (the same
// bounds, the same rounding). A text that is no number steps from 0; a
// full-width one steps as the plain one.
std::string StepEntryField(EntryField field, const std::string& text, bool up, int floor = -32768);

}  // namespace orrinwick
