// Character files: one saved build in a profile file (extension "st").
//
// Six sections, seventeen keys, listed in charfile/charfile_keys.h with the
// format version. The unspent count is not stored; Load works it out again
// from the level, the boxes and the points.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charfile/charfile_keys.h"
#include "profile/Mod_IniFile.h"
#include "profile/notifier.h"
#include "rules/sheet.h"
#include "texts/feature_texts.h"
#include "texts/program_texts.h"

namespace orrinwick {

// The commands' messages; their texts are in texts/.
using texts::kLoadErrorCaption;
using texts::kLoadOverflowMessage;
using texts::kNewerVersionMessage;
using texts::kNotCharFileMessage;
using texts::kSaveErrorCaption;

// The seventeen values of a build, in the order Save writes them, then its
// name and note (LabelKeys()) where they are not empty; an empty one is
// taken out of the file, ahead of the writes.
std::vector<IniEntry> CharFileEntries(const SheetState& state);

// A typed name or note as the build keeps it, which is what a file saved
// with it gives back: one line, each line end (CR, LF or CRLF) a blank, and
// cut where a read of the file would cut it (Mod_IniFile::ValueAsRead).
// Blanks at either end, quotes and "=" are kept.
std::string LabelText(std::string_view typed);

// Writes the build to `path` in one safe rewrite, keeping every other section
// and key the file holds. A failure is reported in a box captioned
// kSaveErrorCaption and returns false; the file is then as it was, unless the
// box says it holds the new build (which may not survive a power loss) or
// names a file left beside it. A save that left a file it could not remove
// (or emptied its copy of the old build, which it could not remove) says so
// in a box with the application title and returns true.
bool SaveCharFile(const Sheet& sheet, const std::string& path, Notifier& notify);

// The bytes SaveCharFile writes for the build to a file that does not exist
// yet, made in memory (the browser's page downloads them). A refusal is
// reported as SaveCharFile reports it, naming `name`, and gives nullopt.
std::optional<std::string> NewCharFileBytes(const Sheet& sheet, const std::string& name,
                                            Notifier& notify);

// The seventeen texts of a character file, by the key's place in
// CharFileKeys(), as read and before anything is converted; an absent key
// reads as its default text.
using CharFileTexts = std::array<std::string, kCharFileKeyCount>;

// The seventeen texts Save writes for a build.
CharFileTexts CharFileTextsOf(const SheetState& state);

// The seventeen texts of a character file's contents held in memory (a build
// pasted as text), read by the same rules as a file; nullopt when the text
// has no "Version" key in section "Quillmarsh" and so is no character file.
std::optional<CharFileTexts> CharFileTextsIn(std::string_view bytes);

struct LoadResult {
  bool ok = false;
  std::string error;  // the refusal box's text when !ok
  // When refused: the place in CharFileKeys() of the value at fault; none
  // when the values pass one by one and the build they make leaves 16 bits.
  std::optional<size_t> key;
};

// The Load command's checks and its application, on a copy: the sheet as
// Load would leave it, or the refusal. The sheet itself is not touched, and
// whatever the class table reports on the way goes to `notify`.
struct LoadDryRun {
  std::optional<SheetState> state;  // set when the texts can be loaded
  LoadResult result;
};
LoadDryRun DryRunLoad(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify);
// The same, with the class table's parameters of the texts' class read
// already (Sheet::ReadClassParams): the level plan loads one class 99 times
// and reads its parameters once.
LoadDryRun DryRunLoad(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify,
                      const ClassParams& params);

// As LoadCharFile and LoadCharTexts, with the same checks, the same refusal
// box and the same messages, but the sheet is not touched: the state loading
// would give it (a reference build for the compare window).
LoadDryRun TryLoadCharFile(const Sheet& sheet, const std::string& path, Notifier& notify);
LoadDryRun TryLoadCharTexts(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify);

// Loads `path` into the sheet, with the file's name and note (empty where
// the file has none). Every value is checked on a copy of the sheet first; a
// refused file is reported in one box captioned kLoadErrorCaption and leaves
// the sheet exactly as it was. A file beside which an interrupted save left
// its copy of the old build is refused, the copy named; anything else named
// like such a copy is named in a line with the application title, and the
// file loads.
LoadResult LoadCharFile(Sheet& sheet, const std::string& path, Notifier& notify);

// Loads the bytes of a character file called `name` as LoadCharFile loads a
// file that holds them (the browser's page, given a file's bytes): the same
// checks, the same boxes, the same sheet afterwards; bytes over
// Mod_IniFile::kLargestHeldFile as a file that cannot be read. No copy of an
// interrupted save can lie beside bytes, so none is looked for.
LoadResult LoadCharBytes(Sheet& sheet, const std::string& name, std::string_view bytes,
                         Notifier& notify);
// A file called `name` that could not be read at all (the browser's page:
// a folder chosen, a file removed after choosing), refused as LoadCharFile
// refuses a file it cannot read, with the system's `reason`; the sheet is
// not touched.
LoadResult RefuseUnreadableCharFile(Sheet& sheet, const std::string& name, std::string_view reason,
                                    Notifier& notify);

// Loads the seventeen texts as LoadCharFile loads a file that holds them:
// the same checks, the same refusal box, the same sheet afterwards, but for
// the name and the note, which texts do not carry: the sheet keeps its own.
LoadResult LoadCharTexts(Sheet& sheet, const CharFileTexts& texts, Notifier& notify);

}  // namespace orrinwick
