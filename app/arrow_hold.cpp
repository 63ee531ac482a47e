#include "app/arrow_hold.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace orrinwick {

void ArrowHold::Watch(QScrollBar* bar) {
  bar->installEventFilter(this);
}

bool ArrowHold::BeginsStep(const QObject* source) {
  if (!mouse_held_ && !key_held_) return true;
  if (source != held_) {
    stepped_ = false;
    return true;
  }
  if (stepped_) return false;
  stepped_ = true;
  return true;
}

bool ArrowHold::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // A quick second click arrives as a double-click, and presses the bar
    // all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        mouse_held_ = true;
        held_ = watched;
        stepped_ = false;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) mouse_held_ = false;
      break;
    // A held key repeats as presses marked as repeats (on some systems each
    // after a release also marked as one); a fresh press is a new step.
    case QEvent::KeyPress:
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        key_held_ = true;
        held_ = watched;
        stepped_ = false;
      }
      break;
    case QEvent::KeyRelease:
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) key_held_ = false;
      break;
    case QEvent::FocusOut:
      key_held_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orrinwick
