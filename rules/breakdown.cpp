#include "rules/breakdown.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/decimal_chars.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "rules/status_steps.h"
#include "texts/feature_texts.h"

namespace orrinwick {

namespace {

// A number exactly as held: the shortest text that reads back as the same
// double (or, for the single-precision regeneration, the same float), never
// an exponent, "0" for -0.
template <typename Real>
std::string Exact(Real v) {
  if (v == 0) return "0";
  char buf[400];
  const auto r = rules_detail::ShortestFixedToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
// A class parameter held in tenths, as the decimal it stands for.
std::string Tenths(int16_t v) {
  return Exact(v / 10.0);
}

// "a + b", or "a - |b|" when b is negative.
std::string Plus(const std::string& a, double b) {
  return b < 0 ? texts::BreakdownMinus(a, Exact(-b)) : texts::BreakdownPlus(a, Exact(b));
}

class Lines {
 public:
  void Source(std::string words, const std::string& value) { Add(std::move(words), "", value); }
  void Add(std::string words, std::string step, std::string value) {
    lines_.push_back({std::move(words), std::move(step), std::move(value)});
  }
  // A rounding by ToInt16, listed only where it changes the value; a tie goes
  // to the even integer and is named so.
  void Round(double from, int16_t to) {
    if (from == to) return;
    const bool tie = std::fabs(from - std::trunc(from)) == 0.5;
    Add(tie ? texts::kBreakdownRoundTie : texts::kBreakdownRound, Exact(from), IntText(to));
  }
  std::vector<BreakdownLine> Take() { return std::move(lines_); }

 private:
  std::vector<BreakdownLine> lines_;
};

// floor(points term + level term) + start: `stat` names the attribute whose
// added points feed the figure.
void Growth(Lines& out, const GrowthSteps& g, int stat, int16_t level) {
  out.Add(texts::BreakdownAddedTo(FigureLabel({Ctl::Lbl_Status, stat})),
          texts::BreakdownTimes(IntText(g.added), Tenths(g.per_point10)), Exact(g.points_term));
  out.Add(FigureLabel({Ctl::Lbl_LV}),
          texts::BreakdownPerLevel(IntText(level), Tenths(g.per_level10)), Exact(g.level_term));
  out.Add(texts::kBreakdownSum, Plus(Exact(g.points_term), g.level_term), Exact(g.sum));
  out.Add(texts::kBreakdownFloor, Exact(g.sum), Exact(g.floored));
  out.Add(texts::kBreakdownStart, Plus(Exact(g.floored), g.start), Exact(g.value));
}

void StatusLines(Lines& out, const StatusSteps& st, ControlId id) {
  const auto i = static_cast<size_t>(id.index);
  switch (id.ctl) {
    case Ctl::Lbl_Status:
      out.Source(texts::kBreakdownStart, IntText(st.base[i]));
      out.Add(texts::kBreakdownAdded, Plus(IntText(st.base[i]), st.added[i]),
              IntText(st.totals[i]));
      return;
    case Ctl::Lbl_STAMINA:
      Growth(out, st.stamina, 2, st.level);
      return;
    case Ctl::Lbl_LIFE:
      Growth(out, st.life, 2, st.level);
      for (int q = 0; q < 3; ++q) {
        const auto k = static_cast<size_t>(q);
        if (!st.life_box[k]) continue;
        const double before = k == 0 ? st.life.value : st.life_after_box[k - 1];
        out.Add(FigureLabel({Ctl::Chk_Life, q}), Plus(Exact(before), 20),
                Exact(st.life_after_box[k]));
      }
      return;
    case Ctl::Lbl_RealLife:
      out.Source(FigureLabel({Ctl::Lbl_LIFE}), Exact(st.life_shown));
      out.Source(FigureLabel({Ctl::Lbl_Enchant, 0}), Exact(st.life_bonus_read));
      out.Round(st.life_bonus_read, st.life_bonus);
      if (st.life_bonus != 0)
        out.Add(texts::kBreakdownSum, Plus(Exact(st.life_shown), st.life_bonus),
                Exact(st.real_life_value));
      return;
    case Ctl::Lbl_MANA:
      Growth(out, st.mana, 3, st.level);
      return;
    case Ctl::Lbl_RealMana:
      out.Source(FigureLabel({Ctl::Lbl_MANA}), Exact(st.mana_shown));
      out.Source(FigureLabel({Ctl::Lbl_Enchant, 1}), Exact(st.flat));
      out.Add(texts::kBreakdownSum, Plus(Exact(st.mana_shown), st.flat), Exact(st.m1_sum));
      out.Round(st.m1_sum, st.m1);
      out.Add(FigureLabel({Ctl::Lbl_Enchant, 2}),
              texts::BreakdownPercent(IntText(st.m1), Exact(st.percent)), Exact(st.percent_part));
      out.Add(texts::kBreakdownSum, Plus(Exact(st.percent_part), st.m1), Exact(st.m2_sum));
      out.Round(st.m2_sum, st.m2);
      return;
    case Ctl::Lbl_Heal:
      // The seven operations in their order, three lines for their parts.
      out.Source(FigureLabel({Ctl::Lbl_RealMana}), IntText(st.m2));
      out.Add(texts::kBreakdownBaseRegen, texts::BreakdownBaseRegen(IntText(st.m2)),
              Exact(st.t[1]));
      out.Add(FigureLabel({Ctl::Lbl_ManaHeal}),
              texts::BreakdownRegenBonus(Exact(st.t[1]), Plus(Exact(st.regen), 100)),
              Exact(st.t[3]));
      out.Add(texts::kBreakdownTenths, texts::BreakdownRegenTenths(Exact(st.t[3])), Exact(st.t[6]));
      out.Round(st.t[6], st.tenths);
      out.Add(texts::kBreakdownSingle, texts::BreakdownTenthsToUnits(IntText(st.tenths)),
              Exact(st.per_second));
      return;
    default:
      return;
  }
}

// The figure's caption as the steps give it.
const std::string& StatusShown(const StatusSteps& st, ControlId id) {
  switch (id.ctl) {
    case Ctl::Lbl_Status:
      return st.status.at(static_cast<size_t>(id.index));
    case Ctl::Lbl_STAMINA:
      return st.stamina_text;
    case Ctl::Lbl_LIFE:
      return st.life_text;
    case Ctl::Lbl_RealLife:
      return st.real_life;
    case Ctl::Lbl_MANA:
      return st.mana_text;
    case Ctl::Lbl_RealMana:
      return st.real_mana;
    default:
      return st.heal;
  }
}

void BudgetLines(Lines& out, const BudgetSteps& b) {
  out.Add(FigureLabel({Ctl::Lbl_LV}), texts::BreakdownLevelPoints(Exact(b.level)),
          Exact(b.by_level));
  double count = b.by_level;
  for (int q = 0; q < 3; ++q) {
    const auto k = static_cast<size_t>(q);
    if (!b.box[k]) continue;
    out.Add(FigureLabel({Ctl::Chk_Bonus, q}), Plus(Exact(count), 5), Exact(b.after_box[k]));
    count = b.after_box[k];
  }
  for (int i = 0; i < 4; ++i) {
    const auto k = static_cast<size_t>(i);
    if (b.added[k] == 0) continue;
    out.Add(texts::BreakdownAddedTo(FigureLabel({Ctl::Lbl_Status, i})),
            Plus(Exact(count), -b.added[k]), Exact(b.after_stat[k]));
    count = b.after_stat[k];
  }
}

}  // namespace

bool HasBreakdown(ControlId id) {
  // What Calc_Status derives, and the count the edit handlers keep.
  const Figure* f = FindFigure(id);
  return f != nullptr && f->id == id &&
         (f->kind == FigureKind::Derived || f->kind == FigureKind::Unspent);
}

std::optional<Breakdown> ExplainFigure(const SheetState& state, ControlId id) {
  if (!HasBreakdown(id)) return std::nullopt;
  Breakdown b;
  b.figure = id;
  Lines out;
  if (id.ctl == Ctl::Lbl_Bonus) {
    const BudgetSteps budget = RunBudgetSteps(state);
    BudgetLines(out, budget);
    b.shown = NumText(budget.value);
  } else {
    StatusSteps steps;
    if (!RunStatusSteps(state, steps)) {
      b.overflow = true;
      out.Add(FigureLabel(id), texts::kBreakdownOverflow, "");
      b.lines = out.Take();
      return b;
    }
    StatusLines(out, steps, id);
    b.shown = StatusShown(steps, id);
  }
  // Nothing is shown beside LIFE or MANA when equipment leaves it unchanged.
  out.Add(FigureLabel(id), b.shown.empty() ? texts::kBreakdownNotShown : "", b.shown);
  b.lines = out.Take();
  return b;
}

}  // namespace orrinwick
