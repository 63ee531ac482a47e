// The page's binding to the core: one sheet, its undo history and a pinned
// reference build, driven by requests from the page's script.
//
// The page's script holds no rule, no figure list and no text: its markup was
// written from the figure table, the key table and the texts (web/page_meta.h)
// when the page was bundled, and every change it makes goes through the
// core's own pieces here: the window's step handlers
// (Sheet::UserSetValue), CheckEntry and the Load command for typed builds,
// LoadCharFile, LoadBuildCode and SaveCharFile for files and codes,
// ExplainFigure for the breakdowns, FigureDelta against the pinned build.
//
// A request and its answer are JSON objects. Every answer carries the view
// ("view": every caption, bar and box, the entry fields, the build's code,
// the changes against the pinned build) and the messages the action raised
// ("messages": the texts and captions a window would show in message boxes).
//
// Files cross through the browser's in-memory file system: the script puts a
// chosen file's bytes at a path and names the path here, and reads back the
// bytes Save wrote.
#pragma once

#include <string>
#include <string_view>

namespace orrinwick::web {

// Answers one request (a JSON object with member "op"); see page_core.cpp.
std::string Handle(std::string_view request);

// The sample settings file, as embedded in the page.
inline constexpr const char* kSampleSettingsPath = "/orrinwick/orrinwick.ini";

}  // namespace orrinwick::web
