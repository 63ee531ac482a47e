/*
 * Gives the window's registered widgets their screen-reader names from the figure table, and tells
 * each FittingLabel among them to describe its text.
 */
#include "app/accessibility.h"

#include "app/Frm_Main.h"
#include "app/fitting_label.h"
#include "rules/figures.h"

namespace orrinwick {

QString AccessibleName(ControlId id) {
  const Figure* figure = FindFigure(id);
  // An id without a figure gets an empty name.
  return figure != nullptr ? QString::fromStdString(FigureName(*figure)) : QString();
}

void NameControls(Frm_Main& window) {
  for (const ControlId& id : AllControls()) {
    QWidget* w = window.Control(id);
    if (w == nullptr) continue;
    w->setAccessibleName(AccessibleName(id));
    if (auto* figure = qobject_cast<FittingLabel*>(w)) figure->SetDescribesText(true);
  }
}

}  // namespace orrinwick
