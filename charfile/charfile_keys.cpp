#include "charfile/charfile_keys.h"

namespace orrinwick {

namespace {

using H = KeyHolds;
constexpr ControlId kNone{Ctl::Lbl_Class};

// Only Version has a default of its own: its absence is what marks a file
// that is no character file.
// clang-format off
constexpr CharFileKey kKeys[kCharFileKeyCount] = {
    // section, key, default, holds, control
    {"Quillmarsh", "Version",   "0", H::Version,    kNone},
    {"Class",      "Class",     "",  H::ClassIndex, kNone},
    {"Status",     "LV",        "",  H::Level,      kNone},
    {"Status",     "STR",       "",  H::AddStat,    {Ctl::Lbl_Status, 0}},
    {"Status",     "DEX",       "",  H::AddStat,    {Ctl::Lbl_Status, 1}},
    {"Status",     "VIT",       "",  H::AddStat,    {Ctl::Lbl_Status, 2}},
    {"Status",     "ENE",       "",  H::AddStat,    {Ctl::Lbl_Status, 3}},
    {"Equip",      "AddLife",   "",  H::Caption,    {Ctl::Lbl_Enchant, 0}},
    {"Equip",      "AddMana",   "",  H::Caption,    {Ctl::Lbl_Enchant, 1}},
    {"Equip",      "AddMana_P", "",  H::Caption,    {Ctl::Lbl_Enchant, 2}},
    {"Equip",      "ManaHeal",  "",  H::Caption,    {Ctl::Lbl_ManaHeal}},
    {"Bonus5",     "Normal",    "",  H::Box,        {Ctl::Chk_Bonus, 0}},
    {"Bonus5",     "NightMare", "",  H::Box,        {Ctl::Chk_Bonus, 1}},
    {"Bonus5",     "Hell",      "",  H::Box,        {Ctl::Chk_Bonus, 2}},
    {"Life20",     "Normal",    "",  H::Box,        {Ctl::Chk_Life, 0}},
    {"Life20",     "NightMare", "",  H::Box,        {Ctl::Chk_Life, 1}},
    {"Life20",     "Hell",      "",  H::Box,        {Ctl::Chk_Life, 2}},
};
// clang-format on

constexpr LabelKey kLabelKeys[kLabelKeyCount] = {
    {"Build", "Name", &SheetState::BuildName},
    {"Build", "Note", &SheetState::BuildNote},
};

}  // namespace

std::span<const CharFileKey, kCharFileKeyCount> CharFileKeys() {
  return kKeys;
}

std::span<const LabelKey, kLabelKeyCount> LabelKeys() {
  return kLabelKeys;
}

std::optional<size_t> CharFileKeyPlace(std::string_view section, std::string_view key) {
  for (size_t i = 0; i < kCharFileKeyCount; ++i)
    if (kKeys[i].section == section && kKeys[i].key == key) return i;
  return std::nullopt;
}

}  // namespace orrinwick
