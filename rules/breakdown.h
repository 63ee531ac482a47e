// Why a figure is what it is: the sources of a derived figure and the steps
// that combine them, in the order the rules compute them, ending in the
// figure as shown. The lines are read off the very steps Calc_Status writes
// its captions from (rules/status_steps.h), so a breakdown always ends in
// the figure's caption; nothing here computes a rule of its own.
//
// Numbers are written as a player reads them: the class's tenths as decimals
// (25 as 2.5; "2.75 → 2.8" where the settings file gives more digits than
// the rules keep), every other number in the shortest text that reads back as
// the same double (the single-precision regeneration as a float), cut to six
// significant digits after "≈" where it is longer ("≈119.211"). Asked for
// exactly, every digit is kept (119.21066666666667, and a sum of
// 0.9999999999999999 before its floor).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/sheet.h"

namespace orrinwick {

struct BreakdownLine {
  // The source or the step, in the window's words: "初期値", "VIT 振り分け",
  // "Level", "合計", "小数点以下切り捨て", "四捨五入", "普通 Life+20".
  std::string words;
  // How it is combined, with the numbers it works on: "7 × 3", "21 + 22.5",
  // "(10 - 1) × 2.5"; empty for a value taken as it stands.
  std::string step;
  // Its result: "21", "43.5", "≈119.211"; on the last line the
  // figure's shown text ("(123)", "0.6/s"; empty when nothing is shown).
  std::string value;
  bool operator==(const BreakdownLine&) const = default;
};

struct Breakdown {
  ControlId figure;
  // In the order the rules compute them; the last line is the figure.
  std::vector<BreakdownLine> lines;
  // The figure's text as the steps give it: the caption Calc_Status writes
  // (for the unspent count, the count the edit handlers keep).
  std::string shown;
  // The steps stopped at a 16-bit overflow, so no figure was shown.
  bool overflow = false;
};

// The figures with a breakdown: the attribute totals, STAMINA, LIFE, life
// with equipment, MANA, mana with equipment, the regeneration per second and
// the unspent count.
bool HasBreakdown(ControlId id);

enum class BreakdownDigits : uint8_t {
  Readable,  // at most six significant digits, "≈" where cut
  Exact,     // every digit of the value held
};

// The breakdown of a figure in a state; nullopt for a control without one.
std::optional<Breakdown> ExplainFigure(const SheetState& state, ControlId id,
                                       BreakdownDigits digits = BreakdownDigits::Readable);

// A figure the player enters or that is taken as it stands (the class, the
// level, a bonus, a box): one line, its name, "入力値" and its shown text;
// nullopt for a figure with a breakdown and for any other control.
std::optional<Breakdown> ExplainEntered(const SheetState& state, ControlId id);

}  // namespace orrinwick
