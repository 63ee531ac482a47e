// orrinwick-sheet: prints the figures of character files as the window would
// show them, side by side, as JSON, or as a comparison of two builds.
//
// Every figure comes from the core: each file is loaded into a fresh sheet in
// the window's start-up state by the same Load command the window runs. This
// library holds the tool's whole logic so that its pieces can be tested; the
// executable only forwards its arguments and streams.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "rules/sheet.h"

namespace orrinwick::sheet_tool {

// Columns a UTF-8 text takes on a terminal: a wide or full-width character 2,
// half-width katakana and other characters 1, combining marks 0. A byte that
// is not valid UTF-8 counts 1.
int DisplayWidth(std::string_view utf8);

// A JSON string literal, quotes included. Non-ASCII text stays as UTF-8
// bytes; only the quote, the backslash and control characters are escaped.
// Bytes that are not valid UTF-8 become U+FFFD so the output stays valid.
std::string JsonString(std::string_view utf8);

// The JSON members of a build's figures, as each file's object holds them
// ("Lbl_Class": ... "Chk_Life": [...]), without braces.
std::string FigureMembersJson(const SheetState& state);

// A table: the first column left-aligned labels, the others right-aligned,
// two blanks between columns, no blanks at a line's end.
void PrintTable(const std::vector<std::vector<std::string>>& lines, std::ostream& out);

// Runs the tool; returns its exit status (0 every file loaded, 1 a file was
// refused, 2 a usage error or a settings file that cannot be read).
// `exe_settings` is the settings file used when --settings is not given. The
// caller checks that what went to `out` was written.
int Run(const std::vector<std::string>& args, const std::string& exe_settings, std::ostream& out,
        std::ostream& err);

// The settings file beside the running executable: the window's own,
// orrinwick.ini.
std::string DefaultSettingsPath();

}  // namespace orrinwick::sheet_tool
