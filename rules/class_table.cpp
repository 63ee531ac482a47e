#include "rules/class_table.h"

#include <string_view>
#include <utility>

#include "profile/Mod_IniFile.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {

namespace {
constexpr int kMaxClasses = 21;  // Class-00 .. Class-20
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

  // The thirteen keys in table order, read from one look at the file.
  static constexpr const char* kKeys[13] = {
      "StartSTR", "StartDEX", "StartVIT", "StartENE", "StartSTAM", "StartLIFE", "StartMANA",
      "UpSTAM",   "UpLIFE",   "UpMANA",   "VIT2STAM", "VIT2LIFE",  "ENE2MANA"};
  std::vector<IniKey> keys;
  keys.reserve(13);
  for (const char* key : kKeys) keys.push_back({section, key, "0"});
  const std::vector<std::string> texts = Mod_IniFile::Ini_ReadAll(keys, "", notify);

  std::string faults;
  auto fault = [&](size_t k) {
    faults += '\n' + texts::SettingsFault(section, kKeys[k], texts[k]);
  };
  for (size_t i = 0; i < 7; ++i) {
    if (auto v = TextToInt16(texts[i])) {
      p.BaseStat[i] = *v;
    } else {
      fault(i);
    }
  }
  // Decimal parameters are kept in tenths: the product by 10 is a double,
  // rounded to the nearest integer with ties to even (0.15 gives 2, 1.25 gives 12).
  int16_t* const tenths[6] = {&p.UpSTAM10,   &p.UpLIFE10,   &p.UpMANA10,
                              &p.VIT2STAM10, &p.VIT2LIFE10, &p.ENE2MANA10};
  for (size_t j = 0; j < 6; ++j) {
    std::optional<int16_t> v;
    std::optional<double> d = TextToDouble(texts[7 + j]);
    if (d) v = ToInt16(*d * 10.0);
    if (v) {
      *tenths[j] = *v;
      p.Rates[j] = *d;
    } else {
      fault(7 + j);
    }
  }

  if (!faults.empty()) notify.Notify(texts::kSettingsFaultHeader + faults, "");
  return p;
}

}  // namespace orrinwick
