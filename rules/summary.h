// A plain-text summary of a build, for pasting into a forum or a chat, in the
// window's own words.
#pragma once

#include <string>

#include "rules/sheet.h"

namespace orrinwick {

std::string BuildSummary(const SheetState& s);

// The window's own word for a figure or a box, as the previews and the
// companion tool name it: "VIT", "LIFE 追加込み" (life with equipment),
// "ManaHeal /s", "普通 Bonus+5". Empty for a scroll bar.
std::string FigureLabel(ControlId id);

}  // namespace orrinwick
