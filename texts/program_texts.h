// The program's own fixed texts: the window's caption, menus and labels, the
// file dialogs' filters, and the Load command's messages. Users know them and
// stored files and scripts rely on them, so each stays byte for byte as it
// is; tests compare them exactly. Each comment says where the text appears.
//
// Texts kept in the tables they belong to, so a table stays whole:
// - the window's row labels and box captions ("STR     :", "追加 Life :",
//   "Bonus+5"), with each figure's further words and unit: the figure table,
//   rules/figures.cpp;
// - the character file's sections and keys ("[Status]", "AddMana_P"): the
//   key table, charfile/charfile_keys.cpp;
// - the settings file's sections and keys ("Class-00", "StartSTR"): the
//   class table, rules/class_table.cpp.
//
// The texts added to these (previews, the summary, the companion command,
// file faults) are in texts/planner_texts.h.
#pragma once

namespace orrinwick::texts {

// Load: the caption of every box that refuses a file.
inline constexpr const char* kLoadErrorCaption = "読込エラー";
// Load: a file without a format version (or another kind of file).
inline constexpr const char* kNotCharFileMessage = "キャラデータファイルではありません";
// Load: a file saved in a later format than this program reads.
inline constexpr const char* kNewerVersionMessage = "PGのVersionが古い為読めません";

}  // namespace orrinwick::texts
