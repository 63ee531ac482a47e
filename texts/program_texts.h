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

// The value labels' captions before the window first fills them in (kept in
// SheetState, rules/sheet.h, where a figure label's caption is its own name,
// "Lbl_LIFE"): the bonus labels and the regeneration show sample values.
inline constexpr const char* kEnchantSampleCaption = "+50";    // Lbl_Enchant(0) to (2)
inline constexpr const char* kManaHealSampleCaption = "+256";  // Lbl_ManaHeal
inline constexpr const char* kHealSampleCaption = "10.0/s";    // Lbl_Heal

// After the mana regained per second in Lbl_Heal: "1.2/s".
inline constexpr const char* kHealUnit = "/s";

}  // namespace orrinwick::texts
