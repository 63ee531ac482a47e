// What a screen reader gets from the window: every spin bar, box and figure
// is named after the label beside it ("VIT", "LIFE", "普通 Bonus+5",
// "追加 Mana %"), as the figure table names it, and each figure's current
// text is its accessible description (FittingLabel keeps it in step with the
// caption).
//
// A figure and the spin bar that steps it share the row's name; their roles
// (static text, scroll bar) tell them apart. No two controls of one role
// share a name.
#pragma once

#include <QString>

#include "rules/sheet.h"

namespace orrinwick {

class Frm_Main;

// The accessible name of a sheet control: its figure's name (rules/figures.h).
QString AccessibleName(ControlId id);

// Names every control of the window and lets each figure describe its text.
void NameControls(Frm_Main& window);

}  // namespace orrinwick
