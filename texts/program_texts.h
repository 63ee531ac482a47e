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
//   class table, rules/class_table.cpp;
// - the window's font ("ＭＳ ゴシック" and the fallbacks for it):
//   app/window_font.h.
//
// The texts added to these (previews, the summary, the companion command,
// file faults) are in texts/feature_texts.h.
#pragma once

#include <string>
#include <string_view>

#include "texts/fill.h"

namespace orrinwick::texts {

// The window's caption: the title, two blanks, "Ver", the major version, ".",
// the minor version in at least two digits ("Orrinwick  Ver0.03").
inline std::string WindowCaption(std::string_view title, std::string_view major,
                                 std::string_view minor_00) {
  return Fill("%1  Ver%2.%3", {title, major, minor_00});
}

// The menu bar: one menu, its three commands between separators.
inline constexpr const char* kMenuFile = "ﾌｧｲﾙ(&F)";            // M_FILE
inline constexpr const char* kMenuLoad = "ｷｬﾗﾃﾞｰﾀ読込(&L)...";  // M_LOAD
inline constexpr const char* kMenuSave = "ｷｬﾗﾃﾞｰﾀ保存(&S)...";  // M_SAVE
inline constexpr const char* kMenuClose = "閉じる(&C)";         // M_CLOSE

// The frame around the attributes, stamina, life and mana.
inline constexpr const char* kStatusFrameCaption = "Status";  // Fra_Status

// The Load and Save dialogs' filters: the shown name, then the pattern group
// that the dialog hides ("全てのファイル(*.*)" matches names without a dot too).
inline constexpr const char* kCharFileFilter = "キャラデータファイル(*.st) (*.st)";
inline constexpr const char* kAllFilesFilter = "全てのファイル(*.*) (*)";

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
