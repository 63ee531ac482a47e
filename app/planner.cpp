#include "app/planner.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>
#include <QWidget>
#include <string>

#include "app/Frm_Main.h"
#include "app/arrow_hold.h"
#include "app/fitting_label.h"
#include "charfile/build_code.h"
#include "rules/preview.h"
#include "rules/summary.h"

namespace orrinwick {

Planner::Planner(Frm_Main& window) : QObject(&window), window_(window) {
  const auto shortcut = [this](QList<QKeySequence> keys, void (Planner::*action)()) {
    auto* s = new QShortcut(&window_);
    s->setKeys(keys);
    s->setContext(Qt::WindowShortcut);
    // Held keys repeat: each repeat is one more step back or forward.
    s->setAutoRepeat(true);
    connect(s, &QShortcut::activated, this, action);
  };
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, &Planner::Undo);
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
           &Planner::Redo);
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_C)}, &Planner::CopyBuild);

  hold_ = new ArrowHold(window_.editor(), this);
  // The controls that take input; the captions have no step to preview.
  for (const ControlId& id : AllControls()) {
    if (!IsBar(id.ctl) && !IsCheck(id.ctl)) continue;
    QWidget* w = window_.Control(id);
    if (w == nullptr) continue;
    if (auto* bar = qobject_cast<QScrollBar*>(w)) hold_->Watch(bar, id);
    previewed_.insert(w, id);
    w->installEventFilter(this);
  }
}

void Planner::Undo() {
  window_.RunAction([this] { window_.editor().Undo(); });
}

void Planner::Redo() {
  window_.RunAction([this] { window_.editor().Redo(); });
}

void Planner::CopyBuild() {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromStdString(SummaryWithCode(window_.sheet().State())));
}

bool Planner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
  const auto it = previewed_.constFind(watched);
  if (it == previewed_.cend()) return QObject::eventFilter(watched, event);
  // Worked out now, on a silent copy of the sheet as it stands: the real
  // sheet is not touched and no message box can open.
  const std::string text = PreviewTooltip(window_.sheet(), *it);
  auto* help = static_cast<QHelpEvent*>(event);
  auto* widget = static_cast<QWidget*>(watched);
  if (text.empty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), PlainToolTip(QString::fromStdString(text)), widget);
  }
  return true;
}

}  // namespace orrinwick
