#include "app/arrow_hold.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace orrinwick {

namespace {

// The keys that step the level bar. Any other key pressed while it has the
// focus (Ctrl for Ctrl+V, Shift) holds nothing: taking it for a hold of the
// level bar would end the step of a spin bar the mouse still holds.
bool StepsTheBar(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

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
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat() && StepsTheBar(key)) {
        key_held_ = true;
        held_ = watched;
        stepped_ = false;
      }
      break;
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat() && StepsTheBar(key)) key_held_ = false;
      break;
    }
    case QEvent::FocusOut:
      key_held_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orrinwick
