#include "charfile/charfile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "rules/numbers.h"

namespace orrinwick {
namespace {

constexpr const char* kVersionSection = "Quillmarsh";
constexpr const char* kStatKeys[4] = {"STR", "DEX", "VIT", "ENE"};
constexpr const char* kEquipKeys[4] = {"AddLife", "AddMana", "AddMana_P", "ManaHeal"};
constexpr const char* kEventKeys[3] = {"Normal", "NightMare", "Hell"};

// The seventeen texts of a file, as read, before anything is converted.
struct FileTexts {
  std::string version;
  std::string klass;
  std::string lv;
  std::array<std::string, 4> stat;
  std::array<std::string, 4> equip;
  std::array<std::string, 3> bonus;
  std::array<std::string, 3> life;
};

// The converted values of a file that passed every check.
struct FileValues {
  int16_t class_index = 0;
  int16_t lv = 1;
  std::array<int16_t, 4> stat{};
  std::array<int16_t, 3> bonus{};
  std::array<int16_t, 3> life{};
};

FileTexts ReadTexts(const std::string& path, Notifier& notify) {
  // An empty file name would make the profile reader fall back to the
  // settings file; a file chosen by the user never has an empty name, so such
  // a call reads as a file that does not exist.
  std::vector<IniKey> keys;
  keys.reserve(17);
  keys.push_back({kVersionSection, "Version", "0"});
  keys.push_back({"Class", "Class", ""});
  keys.push_back({"Status", "LV", ""});
  for (const char* k : kStatKeys) keys.push_back({"Status", k, ""});
  for (const char* k : kEquipKeys) keys.push_back({"Equip", k, ""});
  for (const char* k : kEventKeys) keys.push_back({"Bonus5", k, ""});
  for (const char* k : kEventKeys) keys.push_back({"Life20", k, ""});
  std::vector<std::string> v(keys.size());
  if (path.empty()) {
    for (size_t i = 0; i < keys.size(); ++i) v[i] = keys[i].def;
  } else {
    // One look at the file for all seventeen values, so they come from one version of it.
    v = Mod_IniFile::Ini_ReadAll(keys, path, notify);
  }
  FileTexts t;
  size_t n = 0;
  t.version = std::move(v[n++]);
  t.klass = std::move(v[n++]);
  t.lv = std::move(v[n++]);
  for (auto& s : t.stat) s = std::move(v[n++]);
  for (auto& s : t.equip) s = std::move(v[n++]);
  for (auto& s : t.bonus) s = std::move(v[n++]);
  for (auto& s : t.life) s = std::move(v[n++]);
  return t;
}

std::string BadValue(std::string_view key, std::string_view text) {
  std::string s = "「";
  s += key;
  s += "」の値「";
  s += text;
  s += "」は読み込めません";
  return s;
}

// Checks every value of the file before the sheet is touched. Returns the
// refusal text, or nothing when the file can be applied.
std::optional<std::string> CheckTexts(const FileTexts& t, int16_t class_count, FileValues& v) {
  const double version_number = NumVal(t.version);
  const std::optional<int16_t> version = ToInt16(version_number);
  if (!version) {
    // Beyond 16 bits: a huge positive version is still a newer format, a huge
    // negative one is nothing this program knows.
    return std::string(version_number > 0 ? kNewerVersionMessage : kNotCharFileMessage);
  }
  if (*version == 0) return std::string(kNotCharFileMessage);
  if (*version > 1) return std::string(kNewerVersionMessage);

  // With an empty class list the one entry without text still exists.
  const int16_t last_class = class_count > 0 ? static_cast<int16_t>(class_count - 1) : 0;
  const std::optional<int16_t> ci = TextToInt16(t.klass);
  if (!ci || *ci < 0 || *ci > last_class) return BadValue("Class", t.klass);
  v.class_index = *ci;

  const std::optional<int16_t> lv = ToInt16(NumVal(t.lv));
  if (!lv || *lv < 1 || *lv > 99) return BadValue("LV", t.lv);
  v.lv = *lv;

  for (int i = 0; i < 4; ++i) {
    const std::optional<int16_t> points = ToInt16(NumVal(t.stat[i]));
    if (!points) return BadValue(kStatKeys[i], t.stat[i]);
    v.stat[i] = *points;
  }
  auto event = [](const std::string& text) -> std::optional<int16_t> {
    const std::optional<int16_t> value = ToInt16(NumVal(text));
    if (!value || (*value != 0 && *value != 1)) return std::nullopt;
    return value;
  };
  for (int i = 0; i < 3; ++i) {
    const std::optional<int16_t> b = event(t.bonus[i]);
    if (!b) return BadValue(kEventKeys[i], t.bonus[i]);
    v.bonus[i] = *b;
  }
  for (int i = 0; i < 3; ++i) {
    const std::optional<int16_t> l = event(t.life[i]);
    if (!l) return BadValue(kEventKeys[i], t.life[i]);
    v.life[i] = *l;
  }
  return std::nullopt;
}

// Applies a checked file to a copy of the sheet, in the order the Load
// command sets the controls, so that each change raises its handler and the
// unspent count is carried along by them. Returns false on an overflow.
bool Apply(Sheet& copy, const FileTexts& t, const FileValues& v) {
  copy.SetClassIndex(v.class_index);
  copy.Set_Class();
  copy.SetValue({Ctl::HScr_LV}, v.lv);
  for (int i = 0; i < 4; ++i) copy.SetAddStat(i, v.stat[i]);
  for (int i = 0; i < 3; ++i) copy.SetCaption({Ctl::Lbl_Enchant, i}, t.equip[i]);
  copy.SetCaption({Ctl::Lbl_ManaHeal}, t.equip[3]);
  for (int i = 0; i < 3; ++i) copy.SetValue({Ctl::Chk_Bonus, i}, v.bonus[i]);
  for (int i = 0; i < 3; ++i) copy.SetValue({Ctl::Chk_Life, i}, v.life[i]);
  // The added points come out of the unspent count that Set_Class, the level
  // and the boxes built up.
  for (int i = 0; i < 4; ++i) {
    const double unspent = NumVal(copy.Caption({Ctl::Lbl_Bonus}));
    copy.SetCaption({Ctl::Lbl_Bonus}, NumText(unspent - v.stat[i]));
  }
  // Handlers on the way may have met intermediate states that overflow; only
  // the final build decides.
  copy.ClearOverflow();
  copy.Calc_Status();
  return !copy.OverflowSeen();
}

std::string Folded(std::string text, const GatheringNotifier& gathered) {
  if (!gathered.Empty()) {
    text += "\n";
    text += gathered.Text();
  }
  return text;
}

}  // namespace

std::vector<IniEntry> CharFileEntries(const SheetState& s) {
  std::vector<IniEntry> e;
  e.reserve(17);
  e.push_back({kVersionSection, "Version", "1"});
  e.push_back({"Class", "Class", IntText(s.ClassIndex)});
  e.push_back({"Status", "LV", s.Lbl_LV});
  for (int i = 0; i < 4; ++i) e.push_back({"Status", kStatKeys[i], IntText(s.AddStat[i])});
  for (int i = 0; i < 3; ++i) e.push_back({"Equip", kEquipKeys[i], s.Lbl_Enchant[i]});
  e.push_back({"Equip", kEquipKeys[3], s.Lbl_ManaHeal});
  for (int i = 0; i < 3; ++i) e.push_back({"Bonus5", kEventKeys[i], IntText(s.Chk_Bonus[i])});
  for (int i = 0; i < 3; ++i) e.push_back({"Life20", kEventKeys[i], IntText(s.Chk_Life[i])});
  return e;
}

bool SaveCharFile(const Sheet& sheet, const std::string& path, Notifier& notify) {
  WriteResult result;
  if (path.empty()) {
    // Never let an empty name fall through to the settings file.
    result.ok = false;
    result.reason = std::strerror(ENOENT);
  } else {
    result = Mod_IniFile::Ini_WriteAll(CharFileEntries(sheet.State()), path);
  }
  if (result) return true;
  notify.Notify("「" + path + "」に保存できません（" + result.reason + "）", kSaveErrorCaption);
  return false;
}

LoadResult LoadCharFile(Sheet& sheet, const std::string& path, Notifier& notify) {
  // Everything reported on the way (a file that cannot be read, a class
  // section with bad numbers) is held back: it joins the refusal box, or is
  // passed on once the file is in place.
  GatheringNotifier gathered(notify);
  LoadResult result;
  const FileTexts texts = ReadTexts(path, gathered);
  FileValues values;
  std::optional<std::string> refusal = CheckTexts(texts, sheet.State().ClassCount, values);
  std::unique_ptr<Sheet> copy;
  if (!refusal) {
    copy = sheet.Copy(&gathered);
    if (!Apply(*copy, texts, values)) refusal = kLoadOverflowMessage;
  }
  if (refusal) {
    result.error = Folded(*refusal, gathered);
    gathered.Discard();
    notify.Notify(result.error, kLoadErrorCaption);
    return result;
  }
  sheet.Restore(copy->Snapshot());
  copy.reset();
  gathered.Flush();
  result.ok = true;
  return result;
}

}  // namespace orrinwick
