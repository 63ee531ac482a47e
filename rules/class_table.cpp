#include "rules/class_table.h"

#include <string_view>
#include <utility>

#include "profile/Mod_IniFile.h"
#include "rules/numbers.h"

namespace orrinwick {

namespace {
constexpr int kMaxClasses = 21;  // Class-00 .. Class-20
constexpr const char* kSettingsFaultHeader = "設定ファイルの値を読めません";
}  // namespace

ClassList LoadClassList(Notifier& notify) {
  ClassList list;
  for (int i = 0; i < kMaxClasses; ++i) {
    std::string name = Mod_IniFile::Ini_Read("Class", "Class-" + Format00(i), "", "", notify);
    if (name.empty()) continue;  // missing or empty keys close up
    ++list.count;
    list.names.resize(static_cast<size_t>(list.count));
    list.names.back() = std::move(name);
  }
  return list;
}

ClassParams LoadClassParams(const std::string& section, bool class_list_empty, Notifier& notify) {
  ClassParams p;
  // A settings file that lists no class has no section to read from.
  if (class_list_empty) return p;

  std::string faults;
  auto read = [&](const char* key) {
    return Mod_IniFile::Ini_Read(section, key, "0", "", notify);
  };
  auto fault = [&](const char* key, const std::string& text) {
    faults += "\n[" + section + "] " + key + "=" + text;
  };
  auto integer = [&](const char* key, int16_t& out) {
    std::string text = read(key);
    if (auto v = TextToInt16(text)) {
      out = *v;
    } else {
      fault(key, text);
    }
  };
  // Decimal parameters are kept in tenths: the product by 10 is a double,
  // rounded to the nearest integer with ties to even (0.15 gives 2, 1.25 gives 12).
  auto tenths = [&](const char* key, int16_t& out) {
    std::string text = read(key);
    std::optional<int16_t> v;
    if (auto d = TextToDouble(text)) v = ToInt16(*d * 10.0);
    if (v) {
      out = *v;
    } else {
      fault(key, text);
    }
  };

  static constexpr const char* kStart[7] = {"StartSTR",  "StartDEX",  "StartVIT", "StartENE",
                                            "StartSTAM", "StartLIFE", "StartMANA"};
  for (size_t i = 0; i < 7; ++i) integer(kStart[i], p.BaseStat[i]);
  tenths("UpSTAM", p.UpSTAM10);
  tenths("UpLIFE", p.UpLIFE10);
  tenths("UpMANA", p.UpMANA10);
  tenths("VIT2STAM", p.VIT2STAM10);
  tenths("VIT2LIFE", p.VIT2LIFE10);
  tenths("ENE2MANA", p.ENE2MANA10);

  if (!faults.empty()) notify.Notify(kSettingsFaultHeader + faults, "");
  return p;
}

}  // namespace orrinwick
