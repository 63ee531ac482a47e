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

void ArrowHold::Watch(QScrollBar* bar, ControlId id) {
  bars_.insert(bar, id);
  bar->installEventFilter(this);
}

void ArrowHold::Hold(const QObject* bar) {
  const auto it = bars_.constFind(bar);
  if (it != bars_.cend()) editor_.BeginRun(*it);
}

// The run ends when neither the mouse nor a key holds a bar any more.
void ArrowHold::LetGo() {
  if (!mouse_held_ && !key_held_) editor_.EndRun();
}

bool ArrowHold::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // A quick second click arrives as a double-click, and presses the bar
    // all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        mouse_held_ = true;
        Hold(watched);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        mouse_held_ = false;
        LetGo();
      }
      break;
    // A held key repeats as presses marked as repeats (on some systems each
    // after a release also marked as one); a fresh press is a new step.
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat() && StepsTheBar(key)) {
        key_held_ = true;
        Hold(watched);
      }
      break;
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat() && StepsTheBar(key)) {
        key_held_ = false;
        LetGo();
      }
      break;
    }
    case QEvent::FocusOut:
      key_held_ = false;
      LetGo();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orrinwick
