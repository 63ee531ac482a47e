// Character files: one saved build in a profile file (extension "st").
//
// Six sections, seventeen keys, listed in charfile/charfile_keys.h with the
// format version. The unspent count is not stored; Load works it out again
// from the level, the boxes and the points.
#pragma once

#include <string>
#include <vector>

#include "charfile/charfile_keys.h"
#include "profile/Mod_IniFile.h"
#include "profile/notifier.h"
#include "rules/sheet.h"
#include "texts/planner_texts.h"
#include "texts/program_texts.h"

namespace orrinwick {

// The commands' messages; their texts are in texts/.
using texts::kLoadErrorCaption;
using texts::kLoadOverflowMessage;
using texts::kNewerVersionMessage;
using texts::kNotCharFileMessage;
using texts::kSaveErrorCaption;

// The seventeen values of a build, in the order Save writes them.
std::vector<IniEntry> CharFileEntries(const SheetState& state);

// Writes the build to `path` in one safe rewrite, keeping every other section
// and key the file holds. A failure is reported in a box captioned
// kSaveErrorCaption and returns false; the file is then as it was.
bool SaveCharFile(const Sheet& sheet, const std::string& path, Notifier& notify);

struct LoadResult {
  bool ok = false;
  std::string error;  // the refusal box's text when !ok
};

// Loads `path` into the sheet. Every value is checked on a copy of the sheet
// first; a refused file is reported in one box captioned kLoadErrorCaption and
// leaves the sheet exactly as it was.
LoadResult LoadCharFile(Sheet& sheet, const std::string& path, Notifier& notify);

}  // namespace orrinwick
