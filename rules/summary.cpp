#include "rules/summary.h"

#include "rules/numbers.h"

namespace orrinwick {

namespace {
const char* const kDifficulty[3] = {"普通", "悪夢", "地獄"};
const char* const kAttribute[4] = {"STR", "DEX", "VIT", "ENE"};

// " (123)" after a figure when equipment changes it.
std::string WithEquipment(const std::string& plain, const std::string& real) {
  return real.empty() ? plain : plain + " " + real;
}
}  // namespace

std::string BuildSummary(const SheetState& s) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\n"; };
  line("Class : " + s.Lbl_Class);
  line("Level : " + s.Lbl_LV + "   Bonus : " + s.Lbl_Bonus);
  for (size_t i = 0; i < 4; ++i) {
    std::string added = s.AddStat[i] > 0 ? "+" + IntText(s.AddStat[i]) : IntText(s.AddStat[i]);
    line(std::string(kAttribute[i]) + " : " + s.Lbl_Status[i] + " (" + added + ")");
  }
  line("STAMINA : " + s.Lbl_STAMINA);
  line("LIFE : " + WithEquipment(s.Lbl_LIFE, s.Lbl_RealLife));
  line("MANA : " + WithEquipment(s.Lbl_MANA, s.Lbl_RealMana));
  line("ManaHeal : " + s.Lbl_ManaHeal + " % (" + s.Lbl_Heal + ")");
  line("追加 Life : " + s.Lbl_Enchant[0] + "   追加 Mana : " + s.Lbl_Enchant[1] +
       "   追加 Mana : " + s.Lbl_Enchant[2] + " %");
  for (size_t q = 0; q < 3; ++q) {
    std::string taken;
    if (s.Chk_Bonus[q] == 1) taken += " Bonus+5";
    if (s.Chk_Life[q] == 1) taken += " Life+20";
    line(std::string(kDifficulty[q]) + " :" + (taken.empty() ? " -" : taken));
  }
  return out;
}

}  // namespace orrinwick
