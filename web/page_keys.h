// The page's stable names for the sheet's controls and the character file's
// keys: the binding answers with them, and the table the page's markup is
// written from names its controls and inputs by them.
#pragma once

#include <string>
#include <vector>

#include "charfile/build_entry.h"
#include "charfile/charfile_keys.h"
#include "rules/figures.h"
#include "rules/sheet.h"

namespace orrinwick::web {

// A control's name, and ".i" for an element of a control array
// ("Lbl_Status.2", "Lbl_LIFE").
std::string Key(ControlId id);

// A character file's key as the page names its input: "Status.STR".
std::string InputKey(const CharFileKey& k);
std::string InputKey(EntryField field);
// The input of the build's name or note: "Build.Name", "Build.Note".
std::string LabelInputKey(const LabelKey& k);

// The boxes' keys, with the box each fills in an entry.
struct BoxInput {
  ControlId id;
  std::string key;
};
std::vector<BoxInput> BoxInputs();

// Whether builds set side by side mark the highest of a figure as the best:
// the figures worked out from a build and the equipment bonuses, where more
// is better. The class, the level, the unspent points and the boxes are
// choices, none better than another.
bool HigherIsBetter(const Figure& figure);

}  // namespace orrinwick::web
