// Tooltips on the figures: hovering a figure the rules compute (the attribute
// totals, stamina, life, mana, the bracketed figures with equipment, the
// regeneration per second, the unspent count) shows its breakdown, worked
// out in the core (rules/breakdown.h) from the sheet as it stands when the
// tooltip is asked for. A figure whose text is elided shows its whole text
// first, as its own tooltip would.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "rules/breakdown.h"
#include "rules/sheet.h"

class QEvent;

namespace orrinwick {

class Frm_Main;

// The tooltip's rich text: `whole` (the whole text of an elided figure, or
// empty) on a line of its own, then one row per line of the breakdown:
// words, step, value. Every text is escaped.
QString BreakdownToolTip(const Breakdown& breakdown, const QString& whole);

class FigureExplainer final : public QObject {
  Q_OBJECT

 public:
  // Watches the figure labels of `window`, which must already exist; the
  // explainer is a child of the window.
  explicit FigureExplainer(Frm_Main& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Frm_Main& window_;
  QHash<const QObject*, ControlId> explained_;
};

}  // namespace orrinwick
