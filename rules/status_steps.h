// The arithmetic of Calc_Status, step by step. RunStatusSteps is the only
// place the growth, equipment and regeneration rules are computed:
// Calc_Status writes its captions from the steps, and a figure's breakdown
// (rules/breakdown.h) lists the same steps, so the two cannot drift apart.
// Likewise BudgetSteps is the point budget the edit handlers keep.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rules/sheet.h"

namespace orrinwick {

// floor(by_points / 10 + by_level / 10) + start, for stamina, life or mana.
struct GrowthSteps {
  int16_t added = 0;        // AddStat[2] (VIT) or AddStat[3] (ENE)
  int16_t per_point10 = 0;  // growth per added point, in tenths
  int16_t by_points = 0;    // added x per_point10, a 16-bit product
  int16_t per_level10 = 0;  // growth per level above 1, in tenths
  int16_t by_level = 0;     // L1 x per_level10, a 16-bit product
  double points_term = 0;   // by_points / 10
  double level_term = 0;    // by_level / 10
  double sum = 0;           // points_term + level_term
  double floored = 0;       // floor(sum): the one place a fraction is dropped
  int16_t start = 0;        // the class's starting value
  double value = 0;         // floored + start
};

struct StatusSteps {
  // Attribute totals: BaseStat[i] + AddStat[i].
  std::array<int16_t, 4> base{};
  std::array<int16_t, 4> added{};
  std::array<int16_t, 4> totals{};
  std::array<std::string, 4> status;

  int16_t level = 0;  // the value of HScr_LV
  int16_t l1 = 0;     // level - 1: growth per level starts at level 2
  GrowthSteps stamina, life, mana;
  std::string stamina_text;  // Lbl_STAMINA

  // Event life: the life caption after each taken Chk_Life box, in order.
  std::array<bool, 3> life_box{};
  std::array<double, 3> life_after_box{};
  std::string life_text;  // Lbl_LIFE
  double life_shown = 0;  // NumVal(Lbl_LIFE)

  // Life with equipment.
  double life_bonus_read = 0;  // NumVal(Lbl_Enchant(0))
  int16_t life_bonus = 0;      // A, rounded to a whole number
  double real_life_value = 0;  // life_shown + A
  std::string real_life;       // Lbl_RealLife: empty when A is 0

  // Mana with equipment: the flat bonus first, then the percentage of it.
  std::string mana_text;  // Lbl_MANA
  double mana_shown = 0;  // NumVal(Lbl_MANA)
  double flat = 0;        // F
  double m1_sum = 0;      // mana_shown + F
  int16_t m1 = 0;
  double percent = 0;       // P
  double percent_part = 0;  // (M1 x P) / 100
  double m2_sum = 0;        // percent_part + M1
  int16_t m2 = 0;
  std::string real_mana;  // Lbl_RealMana: empty when M2 equals the mana

  // Regeneration: t after each of the seven operations, left to right
  // (x 256, / 3000, x (R0 + 100), / 100, x 25, / 256, x 10).
  double regen = 0;  // R0
  std::array<double, 7> t{};
  int16_t tenths = 0;    // T
  float per_second = 0;  // T / 10 in single precision
  std::string heal;      // Lbl_Heal
};

// Runs Calc_Status's steps on a state without writing anything. Returns
// false at the first 16-bit overflow.
bool RunStatusSteps(const SheetState& s, StatusSteps& steps);

// unspent = 5 x (level - 1) + 5 x (taken points-reward boxes) - (added
// points), with the level of Lbl_LV, as a running count in that order.
struct BudgetSteps {
  double level = 0;     // NumVal(Lbl_LV)
  double by_level = 0;  // 5 x (level - 1)
  std::array<bool, 3> box{};
  std::array<double, 3> after_box{};  // the count after each taken box
  std::array<int16_t, 4> added{};
  std::array<double, 4> after_stat{};  // the count after each AddStat
  double value = 0;
};
BudgetSteps RunBudgetSteps(const SheetState& s);

}  // namespace orrinwick
