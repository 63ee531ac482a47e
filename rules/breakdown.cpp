#include "rules/breakdown.h"

#include <array>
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

// The numbers of the lines: the shortest text that reads back as the same
// double (or, for the single-precision regeneration, the same float), cut to
// six significant digits after "≈" unless every digit is asked for.
class Lines {
 public:
  explicit Lines(BreakdownDigits digits) : exact_(digits == BreakdownDigits::Exact) {}

  template <typename Real>
  std::string N(Real v) const {
    return exact_ ? ExactNumber(v) : ReadableNumber(v);
  }
  // A class rate held in tenths, as the decimal it stands for; where the
  // settings file gives more digits, that value and its tenth ("2.75 → 2.8").
  std::string Rate(double as_read, int16_t tenths) const {
    const std::string held = N(tenths / 10.0);
    // Only a value that does give these tenths is theirs (a sheet given its
    // tenths alone holds no value read).
    if (as_read == tenths / 10.0 || ToInt16(as_read * 10.0) != tenths) return held;
    return texts::BreakdownRateRounded(N(as_read), held);
  }
  // "a + b", or "a - |b|" when b is negative.
  std::string Plus(const std::string& a, double b) const {
    return b < 0 ? texts::BreakdownMinus(a, N(-b)) : texts::BreakdownPlus(a, N(b));
  }

  void Source(std::string words, const std::string& value) { Add(std::move(words), "", value); }
  void Add(std::string words, std::string step, std::string value) {
    lines_.push_back({std::move(words), std::move(step), std::move(value)});
  }
  // A rounding by ToInt16, listed only where it changes the value; a tie goes
  // to the even integer and is named so.
  void Round(double from, int16_t to) {
    if (from == to) return;
    const bool tie = std::fabs(from - std::trunc(from)) == 0.5;
    Add(tie ? texts::kBreakdownRoundTie : texts::kBreakdownRound, N(from), IntText(to));
  }
  std::vector<BreakdownLine> Take() { return std::move(lines_); }

 private:
  bool exact_;
  std::vector<BreakdownLine> lines_;
};

// floor(points term + level term) + start: `stat` names the attribute whose
// added points feed the figure.
// `per_point` and `per_level` are the rates as the settings file gives them.
void Growth(Lines& out, const GrowthSteps& g, int stat, int16_t level, double per_point,
            double per_level) {
  out.Add(texts::BreakdownAddedTo(FigureLabel({Ctl::Lbl_Status, stat})),
          texts::BreakdownTimes(IntText(g.added), out.Rate(per_point, g.per_point10)),
          out.N(g.points_term));
  out.Add(FigureLabel({Ctl::Lbl_LV}),
          texts::BreakdownPerLevel(IntText(level), out.Rate(per_level, g.per_level10)),
          out.N(g.level_term));
  out.Add(texts::kBreakdownSum, out.Plus(out.N(g.points_term), g.level_term), out.N(g.sum));
  out.Add(texts::kBreakdownFloor, out.N(g.sum), out.N(g.floored));
  out.Add(texts::kBreakdownStart, out.Plus(out.N(g.floored), g.start), out.N(g.value));
}

void StatusLines(Lines& out, const StatusSteps& st, const ClassParams& params, ControlId id) {
  const std::array<double, 6>& rates = params.Rates;
  const auto i = static_cast<size_t>(id.index);
  switch (id.ctl) {
    case Ctl::Lbl_Status:
      out.Source(texts::kBreakdownStart, IntText(st.base[i]));
      out.Add(texts::kBreakdownAdded, out.Plus(IntText(st.base[i]), st.added[i]),
              IntText(st.totals[i]));
      return;
    case Ctl::Lbl_STAMINA:
      Growth(out, st.stamina, 2, st.level, rates[3], rates[0]);
      return;
    case Ctl::Lbl_LIFE:
      Growth(out, st.life, 2, st.level, rates[4], rates[1]);
      for (int q = 0; q < 3; ++q) {
        const auto k = static_cast<size_t>(q);
        if (!st.life_box[k]) continue;
        const double before = k == 0 ? st.life.value : st.life_after_box[k - 1];
        out.Add(FigureLabel({Ctl::Chk_Life, q}), out.Plus(out.N(before), 20),
                out.N(st.life_after_box[k]));
      }
      return;
    case Ctl::Lbl_RealLife:
      out.Source(FigureLabel({Ctl::Lbl_LIFE}), out.N(st.life_shown));
      out.Source(FigureLabel({Ctl::Lbl_Enchant, 0}), out.N(st.life_bonus_read));
      out.Round(st.life_bonus_read, st.life_bonus);
      if (st.life_bonus != 0)
        out.Add(texts::kBreakdownSum, out.Plus(out.N(st.life_shown), st.life_bonus),
                out.N(st.real_life_value));
      return;
    case Ctl::Lbl_MANA:
      Growth(out, st.mana, 3, st.level, rates[5], rates[2]);
      return;
    case Ctl::Lbl_RealMana:
      out.Source(FigureLabel({Ctl::Lbl_MANA}), out.N(st.mana_shown));
      out.Source(FigureLabel({Ctl::Lbl_Enchant, 1}), out.N(st.flat));
      out.Add(texts::kBreakdownSum, out.Plus(out.N(st.mana_shown), st.flat), out.N(st.m1_sum));
      out.Round(st.m1_sum, st.m1);
      out.Add(FigureLabel({Ctl::Lbl_Enchant, 2}),
              texts::BreakdownPercent(IntText(st.m1), out.N(st.percent)), out.N(st.percent_part));
      out.Add(texts::kBreakdownSum, out.Plus(out.N(st.percent_part), st.m1), out.N(st.m2_sum));
      out.Round(st.m2_sum, st.m2);
      return;
    case Ctl::Lbl_Heal:
      // The seven operations in their order, three lines for their parts.
      out.Source(FigureLabel({Ctl::Lbl_RealMana}), IntText(st.m2));
      out.Add(texts::kBreakdownBaseRegen, texts::BreakdownBaseRegen(IntText(st.m2)),
              out.N(st.t[1]));
      out.Add(FigureLabel({Ctl::Lbl_ManaHeal}),
              texts::BreakdownRegenBonus(out.N(st.t[1]), out.Plus(out.N(st.regen), 100)),
              out.N(st.t[3]));
      out.Add(texts::kBreakdownTenths, texts::BreakdownRegenTenths(out.N(st.t[3])), out.N(st.t[6]));
      out.Round(st.t[6], st.tenths);
      out.Add(texts::kBreakdownSingle, texts::BreakdownTenthsToUnits(IntText(st.tenths)),
              out.N(st.per_second));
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
  out.Add(FigureLabel({Ctl::Lbl_LV}), texts::BreakdownLevelPoints(out.N(b.level)),
          out.N(b.by_level));
  double count = b.by_level;
  for (int q = 0; q < 3; ++q) {
    const auto k = static_cast<size_t>(q);
    if (!b.box[k]) continue;
    out.Add(FigureLabel({Ctl::Chk_Bonus, q}), out.Plus(out.N(count), 5), out.N(b.after_box[k]));
    count = b.after_box[k];
  }
  for (int i = 0; i < 4; ++i) {
    const auto k = static_cast<size_t>(i);
    if (b.added[k] == 0) continue;
    out.Add(texts::BreakdownAddedTo(FigureLabel({Ctl::Lbl_Status, i})),
            out.Plus(out.N(count), -b.added[k]), out.N(b.after_stat[k]));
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

std::optional<Breakdown> ExplainFigure(const SheetState& state, ControlId id,
                                       BreakdownDigits digits) {
  if (!HasBreakdown(id)) return std::nullopt;
  Breakdown b;
  b.figure = id;
  Lines out(digits);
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
    StatusLines(out, steps, state.Params, id);
    b.shown = StatusShown(steps, id);
  }
  // Nothing is shown beside LIFE or MANA when equipment leaves it unchanged.
  out.Add(FigureLabel(id), b.shown.empty() ? texts::kBreakdownNotShown : "", b.shown);
  b.lines = out.Take();
  return b;
}

std::optional<Breakdown> ExplainEntered(const SheetState& state, ControlId id) {
  const Figure* f = FindFigure(id);
  if (f == nullptr || f->id != id || HasBreakdown(id)) return std::nullopt;
  Breakdown b;
  b.figure = id;
  b.shown = FigureText(state, *f);
  b.lines.push_back({FigureName(*f), texts::kBreakdownEntered, b.shown});
  return b;
}

}  // namespace orrinwick
