// Holding a scroll bar's arrow (or its trough) repeats the step until it is
// let go, and holding a key that steps the level bar (an arrow key, Page Up or
// Down, Home, End) repeats the key: the whole hold is one undo step, not one
// per repeat. Any other key, a modifier included, is no hold.
#pragma once

#include <QObject>

class QEvent;
class QScrollBar;

namespace orrinwick {

class ArrowHold final : public QObject {
  Q_OBJECT

 public:
  explicit ArrowHold(QObject* parent) : QObject(parent) {}

  void Watch(QScrollBar* bar);
  // Whether a change of the sheet made now by `source` (the control it came
  // from, or nullptr for a load, a paste or a typed build) begins an undo step
  // of its own: always outside a hold, only the first change of the held bar
  // within one, and always for a change from anywhere else, which also ends
  // the hold's step (the repeats after it are a step of their own).
  bool BeginsStep(const QObject* source);
  // An undo or redo during a hold: the repeats after it are a new step.
  void Restart() { stepped_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The bar held by the mouse or by a key; nullptr when none is.
  const QObject* held_ = nullptr;
  bool mouse_held_ = false;
  bool key_held_ = false;
  bool stepped_ = false;
};

}  // namespace orrinwick
