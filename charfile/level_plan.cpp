#include "charfile/level_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charfile/charfile_keys.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

// The attribute's name as the window shows it: "STR".
std::string AttributeName(int attribute) {
  return FigureLabel({Ctl::Lbl_Status, attribute});
}

// The text as the number fields read it (NarrowForms), with the ideographic
// comma as a comma: what an input method for Japanese types for
// "STR=60, VIT=*".
std::string Folded(std::string_view text) {
  const std::string narrow = NarrowForms(text);
  static constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";
  // One pass, so that a long order takes time in step with its length.
  std::string out;
  out.reserve(narrow.size());
  for (size_t at = 0; at < narrow.size();) {
    if (narrow.compare(at, kIdeographicComma.size(), kIdeographicComma) == 0) {
      out += ',';
      at += kIdeographicComma.size();
    } else {
      out += narrow[at++];
    }
  }
  return out;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<int> AttributeNamed(std::string_view name) {
  for (int a = 0; a < 4; ++a)
    if (SameName(name, AttributeName(a))) return a;
  return std::nullopt;
}

std::string AttributeNames() {
  std::string names;
  for (int a = 0; a < 4; ++a) names += (a > 0 ? ", " : "") + AttributeName(a);
  return names;
}

OrderRead Refused(std::string refusal) {
  OrderRead r;
  r.refusal = std::move(refusal);
  return r;
}

// The place in CharFileKeys() of the key that holds `holds` for `control`.
size_t KeyPlace(KeyHolds holds, ControlId control) {
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const CharFileKey& k = CharFileKeys()[i];
    if (k.holds == holds && (holds == KeyHolds::Level || k.control == control)) return i;
  }
  std::abort();  // the key table lacks a key: a programming error
}

}  // namespace

std::string StepText(const PlanStep& step) {
  return AttributeName(step.attribute) + "=" + (step.total ? IntText(*step.total) : "*");
}

std::string OrderText(const SpendingOrder& order) {
  std::string text;
  for (const PlanStep& step : order) text += (text.empty() ? "" : ", ") + StepText(step);
  return text;
}

OrderRead ReadSpendingOrder(std::string_view typed,
                            const std::optional<std::array<int16_t, 4>>& starting) {
  const std::string text = Folded(typed);
  SpendingOrder order;
  if (Trimmed(text).empty()) {
    OrderRead r;
    r.order = std::move(order);
    return r;
  }
  size_t start = 0;
  std::string rest;  // a step taking the rest, as shown
  for (int place = 1;; ++place) {
    const size_t comma = text.find(',', start);
    const std::string_view step = Trimmed(std::string_view(text).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start));
    if (step.empty()) return Refused(texts::PlanEmptyStep(IntText(place)));
    const std::string shown(step);
    const auto refuse = [&shown](std::string_view why) {
      return Refused(texts::PlanOrderRefusal(shown, why));
    };
    // Only the last step may take the rest: nothing would be left after it.
    if (!rest.empty()) return Refused(texts::PlanOrderRefusal(rest, texts::kPlanRestNotLast));
    // The name ends at "=", or at a blank when there is none ("STR 60").
    const size_t eq = step.find('=');
    const size_t name_end =
        eq != std::string_view::npos ? eq : std::min(step.find_first_of(" \t"), step.size());
    const std::optional<int> attribute = AttributeNamed(Trimmed(step.substr(0, name_end)));
    if (!attribute) return refuse(texts::PlanUnknownAttribute(AttributeNames()));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : Trimmed(step.substr(eq + 1));
    if (value.empty()) return refuse(texts::kPlanNoTotal);
    PlanStep s;
    s.attribute = *attribute;
    if (value != "*") {
      const std::optional<double> total = TextToDouble(value);
      if (!total || !std::isfinite(*total) || std::floor(*total) != *total)
        return refuse(texts::kPlanWholeNumber);
      if (*total < -32768 || *total > 32767) return refuse(texts::kPlanOutOfRange);
      s.total = static_cast<int16_t>(*total);
      const auto a = static_cast<size_t>(*attribute);
      if (starting && *s.total < (*starting)[a])
        return refuse(texts::EntryBelowStart(IntText((*starting)[a])));
    }
    if (!s.total) rest = shown;
    order.push_back(s);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  OrderRead r;
  r.order = std::move(order);
  return r;
}

ControlId BoxOfPlace(size_t place) {
  return place < 3 ? ControlId{Ctl::Chk_Bonus, static_cast<int>(place)}
                   : ControlId{Ctl::Chk_Life, static_cast<int>(place - 3)};
}

std::string BoxLevelsText(const BoxLevels& levels) {
  std::string text;
  for (size_t p = 0; p < levels.size(); ++p)
    text += (p > 0 ? "," : "") + IntText(levels[p].value_or(0));
  return text;
}

std::optional<BoxLevels> ReadBoxLevels(std::string_view text) {
  BoxLevels levels;
  size_t start = 0;
  for (size_t p = 0; p < levels.size(); ++p) {
    const size_t comma = text.find(',', start);
    if ((comma == std::string_view::npos) != (p + 1 == levels.size())) return std::nullopt;
    const std::optional<double> v =
        TextToDouble(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!v || std::floor(*v) != *v || *v < 0 || *v > kPlanTopLevel) return std::nullopt;
    if (*v > 0) levels[p] = static_cast<int>(*v);
    start = comma + 1;
  }
  return levels;
}

BoxLevels BoxLevelsOf(const SheetState& state) {
  BoxLevels levels;
  for (size_t p = 0; p < levels.size(); ++p)
    if (ValueIn(state, BoxOfPlace(p)) == 1) levels[p] = 1;
  return levels;
}

LevelPlan PlanLevels(const Sheet& sheet, const SpendingOrder& order, const BoxLevels& boxes,
                     Notifier& notify) {
  const SheetState& base = sheet.State();

  // The build's class and equipment; the level, the points and the boxes are
  // the plan's.
  const CharFileTexts base_texts = CharFileTextsOf(base);
  const size_t level_key = KeyPlace(KeyHolds::Level, {});
  std::array<size_t, 4> added_key{};
  for (int a = 0; a < 4; ++a)
    added_key[static_cast<size_t>(a)] = KeyPlace(KeyHolds::AddStat, {Ctl::Lbl_Status, a});
  std::array<size_t, 6> box_key{};
  for (size_t p = 0; p < box_key.size(); ++p) box_key[p] = KeyPlace(KeyHolds::Box, BoxOfPlace(p));

  // Every level is of the same class: its parameters are read once, and
  // whatever the class table reports is said once.
  const ClassParams params = sheet.ReadClassParams(notify);

  LevelPlan plan;
  plan.rows.reserve(kPlanTopLevel);
  plan.reached.assign(order.size(), std::nullopt);
  SheetState counted = base;  // for the rules' budget at each level
  counted.AddStat = {0, 0, 0, 0};
  // Load leaves the same sheet whatever the sheet it starts from holds,
  // beyond the class table: starting from one at level 1 with the level's
  // boxes already set spares the handlers' recalculations on the way there.
  SheetState from = base;
  from.HScr_LV = 1;
  from.Lbl_LV = "1";
  Sheet start;
  for (int level = kLowestLevel; level <= kPlanTopLevel; ++level) {
    PlanRow row;
    row.level = level;
    row.texts = base_texts;
    row.texts[level_key] = IntText(level);
    counted.Lbl_LV = row.texts[level_key];
    for (size_t p = 0; p < boxes.size(); ++p) {
      const int16_t taken = boxes[p] && *boxes[p] <= level ? 1 : 0;
      row.texts[box_key[p]] = IntText(taken);
      if (p < 3) counted.Chk_Bonus[p] = taken;
      (p < 3 ? from.Chk_Bonus[p] : from.Chk_Life[p - 3]) = taken;
    }
    if (level == 1 || !(from == start.State())) start.Restore(from);
    auto left = static_cast<long>(BudgetFormula(counted));
    std::array<long, 4> totals{};
    for (size_t a = 0; a < 4; ++a) totals[a] = params.BaseStat[a];
    for (const PlanStep& step : order) {
      const auto a = static_cast<size_t>(step.attribute);
      const long give = step.total ? std::clamp(*step.total - totals[a], 0L, left) : left;
      totals[a] += give;
      row.added[a] = static_cast<int16_t>(row.added[a] + give);
      left -= give;
    }
    for (size_t i = 0; i < order.size(); ++i) {
      const PlanStep& step = order[i];
      if (step.total && !plan.reached[i] &&
          totals[static_cast<size_t>(step.attribute)] >= *step.total)
        plan.reached[i] = level;
    }
    for (size_t a = 0; a < 4; ++a) row.texts[added_key[a]] = IntText(row.added[a]);
    LoadDryRun run = DryRunLoad(start, row.texts, notify, params);
    if (run.state) {
      row.state = std::move(run.state);
    } else {
      row.refusal = std::move(run.result.error);
    }
    plan.rows.push_back(std::move(row));
  }
  return plan;
}

std::span<const Figure* const> PlanFigures() {
  static const std::vector<const Figure*> figures = [] {
    std::vector<const Figure*> v;
    for (const Figure& f : Figures())
      if (f.kind == FigureKind::Unspent || f.kind == FigureKind::Derived) v.push_back(&f);
    return v;
  }();
  return figures;
}

std::string PlanCell(const PlanRow& row, const Figure& figure) {
  return row.state ? FigureText(*row.state, figure) : std::string();
}

}  // namespace orrinwick
