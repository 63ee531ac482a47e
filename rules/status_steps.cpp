#include "rules/status_steps.h"

#include <cmath>
#include <optional>

#include "rules/numbers.h"
#include "texts/program_texts.h"

namespace orrinwick {

namespace {

// 16-bit signed arithmetic: nullopt where the result leaves -32768..32767.
std::optional<int16_t> Fit16(long v) {
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<int16_t>(v);
}

// Both growth terms are divided by 10 as doubles and added before the one
// floor, so a fraction is dropped once from their sum. The products are
// 16-bit; the floored sum and the starting value are not held to 16 bits.
bool Grow(GrowthSteps& g, int16_t l1, int16_t added, int16_t per_point10, int16_t per_level10,
          int16_t start) {
  g.added = added;
  g.per_point10 = per_point10;
  g.per_level10 = per_level10;
  g.start = start;
  const std::optional<int16_t> by_points = Fit16(long{added} * per_point10);
  const std::optional<int16_t> by_level = Fit16(long{l1} * per_level10);
  if (!by_points || !by_level) return false;
  g.by_points = *by_points;
  g.by_level = *by_level;
  g.points_term = g.by_points / 10.0;
  g.level_term = g.by_level / 10.0;
  g.sum = g.points_term + g.level_term;
  g.floored = std::floor(g.sum);
  g.value = g.floored + start;
  return true;
}

}  // namespace

bool RunStatusSteps(const SheetState& s, StatusSteps& st) {
  const ClassParams& p = s.Params;
  // Attribute totals: 16-bit sums of the starting value and the added points.
  for (size_t i = 0; i < 4; ++i) {
    st.base[i] = p.BaseStat[i];
    st.added[i] = s.AddStat[i];
    const std::optional<int16_t> total = Fit16(long{p.BaseStat[i]} + s.AddStat[i]);
    if (!total) return false;
    st.totals[i] = *total;
    st.status[i] = IntText(*total);
  }

  st.level = s.HScr_LV;
  const std::optional<int16_t> l1 = Fit16(long{s.HScr_LV} - 1);
  if (!l1) return false;
  st.l1 = *l1;

  // Only the added points count, not the totals: VIT feeds stamina and life,
  // ENE feeds mana.
  if (!Grow(st.stamina, st.l1, s.AddStat[2], p.VIT2STAM10, p.UpSTAM10, p.BaseStat[4]) ||
      !Grow(st.life, st.l1, s.AddStat[2], p.VIT2LIFE10, p.UpLIFE10, p.BaseStat[5]) ||
      !Grow(st.mana, st.l1, s.AddStat[3], p.ENE2MANA10, p.UpMANA10, p.BaseStat[6]))
    return false;
  st.stamina_text = NumText(st.stamina.value);

  // Event life, 20 for each life-reward box taken, added to the shown life.
  st.life_text = NumText(st.life.value);
  for (size_t q = 0; q < 3; ++q) {
    st.life_box[q] = s.Chk_Life[q] == 1;
    if (st.life_box[q]) st.life_text = NumText(NumVal(st.life_text) + 20);
    st.life_after_box[q] = NumVal(st.life_text);
  }
  st.life_shown = NumVal(st.life_text);

  // Life with equipment: the bonus is rounded to a whole number first.
  st.life_bonus_read = NumVal(s.Lbl_Enchant[0]);
  const std::optional<int16_t> life_bonus = ToInt16(st.life_bonus_read);
  if (!life_bonus) return false;
  st.life_bonus = *life_bonus;
  st.real_life_value = st.life_shown + st.life_bonus;
  st.real_life = st.life_bonus != 0 ? "(" + NumText(st.real_life_value) + ")" : std::string();

  // Mana with equipment: the flat bonus first, then the percentage of the
  // mana including it; only M1 and M2 are rounded.
  st.mana_text = NumText(st.mana.value);
  st.mana_shown = NumVal(st.mana_text);
  st.flat = NumVal(s.Lbl_Enchant[1]);
  st.m1_sum = st.mana_shown + st.flat;
  const std::optional<int16_t> m1 = ToInt16(st.m1_sum);
  if (!m1) return false;
  st.m1 = *m1;
  st.percent = NumVal(s.Lbl_Enchant[2]);
  st.percent_part = (st.m1 * st.percent) / 100;
  st.m2_sum = st.percent_part + st.m1;
  const std::optional<int16_t> m2 = ToInt16(st.m2_sum);
  if (!m2) return false;
  st.m2 = *m2;
  st.real_mana = st.mana_shown == st.m2 ? std::string() : "(" + IntText(st.m2) + ")";

  // Mana regained per second, from the mana with equipment, evaluated left to
  // right exactly in this order (the ties of ToInt16 depend on it).
  st.regen = NumVal(s.Lbl_ManaHeal);
  double t = st.m2;
  st.t[0] = t = t * 256;
  st.t[1] = t = t / 3000;
  st.t[2] = t = t * (st.regen + 100);
  st.t[3] = t = t / 100;
  st.t[4] = t = t * 25;
  st.t[5] = t = t / 256;
  st.t[6] = t = t * 10;
  const std::optional<int16_t> tenths = ToInt16(t);
  if (!tenths) return false;
  st.tenths = *tenths;
  st.per_second = static_cast<float>(st.tenths / 10.0);
  st.heal = Format0_0(st.per_second) + texts::kHealUnit;
  return true;
}

BudgetSteps RunBudgetSteps(const SheetState& s) {
  BudgetSteps b;
  b.level = NumVal(s.Lbl_LV);
  b.by_level = 5.0 * (b.level - 1);
  double v = b.by_level;
  for (size_t q = 0; q < 3; ++q) {
    b.box[q] = s.Chk_Bonus[q] == 1;
    if (b.box[q]) v += 5;
    b.after_box[q] = v;
  }
  for (size_t i = 0; i < 4; ++i) {
    b.added[i] = s.AddStat[i];
    v -= s.AddStat[i];
    b.after_stat[i] = v;
  }
  b.value = v;
  return b;
}

}  // namespace orrinwick
