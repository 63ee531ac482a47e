// A plain-text summary of a build, for pasting into a forum or a chat, in the
// window's own words.
#pragma once

#include <string>

#include "rules/figures.h"
#include "rules/sheet.h"

namespace orrinwick {

std::string BuildSummary(const SheetState& s);

}  // namespace orrinwick
