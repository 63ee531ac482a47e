// Holding a scroll bar's arrow (or its trough) repeats the step until it is
// let go, and holding an arrow key on the level bar repeats the key: the whole
// hold is one undo step, not one per repeat.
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
  // Whether a change of the sheet made now begins an undo step of its own:
  // always outside a hold, and only the first change within one.
  bool BeginsStep();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool mouse_held_ = false;
  bool key_held_ = false;
  bool stepped_ = false;
};

}  // namespace orrinwick
