// The page's binding to the core: one sheet, its undo history and a pinned
// reference build, driven by requests from the page's script.
//
// The page's script holds no rule, no figure list and no text: its markup was
// written from the figure table, the key table and the texts (web/page_meta.h)
// when the page was bundled, and every change it makes goes through the
// core's own pieces here: the window's step handlers
// (Sheet::UserSetValue), CheckEntry and the Load command for typed builds,
// LoadCharBytes, LoadBuildCode and NewCharFileBytes for files and codes,
// ExplainFigure for the breakdowns, FigureDelta against the pinned build.
//
// A request and its answer are JSON objects. Every answer carries the view
// ("view": every caption, bar and box, the entry fields, the build's code,
// the changes against the pinned build) and the messages the action raised
// ("messages": the texts and captions a window would show in message boxes).
//
// Files cross as bytes: the script hands over a chosen file's bytes with the
// request that names it (a character file to load, a settings file to start
// with), and takes the bytes of a save from SavedFile. The page has no file
// system: the settings are held in memory (Mod_IniFile::Ini_InitHeld).
#pragma once

#include <string>
#include <string_view>

namespace orrinwick::web {

// Answers one request (a JSON object with member "op"); `file` is the bytes
// of the file it names, empty for the others. See page_core.cpp.
std::string Handle(std::string_view request, std::string_view file = {});

// The bytes of the character file the last "save" made; empty when it made
// none.
const std::string& SavedFile();

}  // namespace orrinwick::web
