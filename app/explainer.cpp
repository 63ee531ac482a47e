/*
 * Shows a figure's breakdown as a tooltip in place of the widget's own. The constructor maps the
 * widget of each figure that has a breakdown to its control id and filters its events; the filter
 * looks the hovered widget up there, has the breakdown worked out from the current sheet state,
 * and consumes the event. When there is no breakdown to show, the event passes on and the widget's
 * own tooltip handling stays in force.
 */
#include "app/explainer.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "app/Frm_Main.h"
#include "app/fitting_label.h"
#include "rules/figures.h"

namespace orrinwick {

namespace {

QString Escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

QString BreakdownToolTip(const Breakdown& breakdown, const QString& whole) {
  QString html = QStringLiteral("<qt>");
  if (!whole.isEmpty()) html += QStringLiteral("<p>%1</p>").arg(whole.toHtmlEscaped());
  // Three columns: the source, the step with its numbers, and the result;
  // the results line up at the right as in the window's figures.
  html +=
      QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" style=\"white-space:nowrap\">");
  for (size_t i = 0; i < breakdown.lines.size(); ++i) {
    const BreakdownLine& line = breakdown.lines[i];
    // The last row is the figure as the window shows it.
    const QString td = i + 1 == breakdown.lines.size()
                           ? QStringLiteral("<td style=\"font-weight:bold\"")
                           : QStringLiteral("<td");
    // The texts go in through a single arg call, which fills all places at once; in chained calls
    // a "%1" inside a step's text would be taken for a place.
    html += QStringLiteral(
                "<tr>%1>%2</td>%1>&nbsp;&nbsp;%3</td>%1 align=\"right\">&nbsp;&nbsp;%4</td></tr>")
                .arg(td, Escaped(line.words), Escaped(line.step), Escaped(line.value));
  }
  return html + QStringLiteral("</table></qt>");
}

FigureExplainer::FigureExplainer(Frm_Main& window) : QObject(&window), window_(window) {
  for (const Figure& f : Figures()) {
    if (!HasBreakdown(f.id)) continue;
    QWidget* w = window_.Control(f.id);
    if (w == nullptr) continue;
    explained_.insert(w, f.id);
    w->installEventFilter(this);
  }
}

bool FigureExplainer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
  const auto it = explained_.constFind(watched);
  if (it == explained_.cend()) return QObject::eventFilter(watched, event);
  const std::optional<Breakdown> breakdown = ExplainFigure(window_.sheet().State(), *it);
  if (!breakdown) return QObject::eventFilter(watched, event);
  // The cast is unchecked: the control of each figure with a breakdown must be a FittingLabel.
  auto* label = static_cast<FittingLabel*>(watched);
  const QString whole = label->Elided() ? label->text() : QString();
  const auto* help = static_cast<QHelpEvent*>(event);
  QToolTip::showText(help->globalPos(), BreakdownToolTip(*breakdown, whole), label);
  return true;
}

}  // namespace orrinwick
