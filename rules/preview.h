// What a step would do, before the player takes it: each control's handler is
// run on a silent copy of the sheet and the figures that moved are listed.
// The real sheet is never touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/sheet.h"

namespace orrinwick {

struct FigureChange {
  ControlId id;
  std::string label;   // the window's own word: "VIT", "LIFE", "Bonus", ...
  std::string before;  // shown texts
  std::string after;
  std::optional<double> delta;  // when both texts hold a number
};

struct Preview {
  bool refused = false;  // the step would change nothing
  std::vector<FigureChange> changes;
  std::string class_after;  // the class name when the step selects another class
};

// Runs setting `id` to `value` as a user's event on a copy.
Preview PreviewChange(const Sheet& sheet, ControlId id, int16_t value);

// One or two short lines for a control's tooltip: for a spin bar what a step
// down and a step up would change, for the level bar what one more level
// brings, for a box what taking or clearing it would change. Empty for
// controls that take no input.
std::string PreviewTooltip(const Sheet& sheet, ControlId id);

}  // namespace orrinwick
