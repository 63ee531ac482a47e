// --explain FIGURE: the breakdown of one figure of each build, as the
// window's tooltip lists it, computed by the core (rules/breakdown.h).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "rules/breakdown.h"
#include "rules/sheet.h"

namespace orrinwick::sheet_tool {

// The figure the tool's table names `name` in its first column ("LIFE",
// "LIFE 追加込み", "ManaHeal /s", "Class", "普通 Bonus+5"), in any case of
// its letters ("life", "manaheal /s").
std::optional<ControlId> ExplainedFigure(std::string_view name);

// The names --explain takes, in the table's order: "Class, Level, Bonus, ...".
std::string ExplainedNames();

// One block per build: "FILE: FIGURE", then a line per step of the
// breakdown in three columns (source, step, value), the value right-aligned.
// A figure the player enters is its one line, its value as it stands.
void PrintBreakdown(const std::string& file, const SheetState& state, ControlId figure,
                    BreakdownDigits digits, std::ostream& out);

}  // namespace orrinwick::sheet_tool
