// --explain FIGURE: the breakdown of one figure of each build, as the
// window's tooltip lists it, computed by the core (rules/breakdown.h).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "rules/sheet.h"

namespace orrinwick::sheet_tool {

// The figure the tool's table names `name` ("LIFE", "LIFE 追加込み",
// "ManaHeal /s"), when it has a breakdown.
std::optional<ControlId> ExplainedFigure(std::string_view name);

// The names --explain takes, in the table's order: "Bonus, STR, ...".
std::string ExplainedNames();

// One block per build: "FILE: FIGURE", then a line per step of the
// breakdown in three columns (source, step, value), the value right-aligned.
void PrintBreakdown(const std::string& file, const SheetState& state, ControlId figure,
                    std::ostream& out);

}  // namespace orrinwick::sheet_tool
