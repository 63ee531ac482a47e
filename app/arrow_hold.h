// Holding a scroll bar's arrow (or its trough) repeats the step until it is
// let go, and holding a key that steps the level bar (an arrow key, Page Up or
// Down, Home, End) repeats the key: the whole hold is one undo step, not one
// per repeat. Any other key, a modifier included, is no hold. A hold is a
// run of the window's editor (BuildEditor::BeginRun), which joins the
// repeats; this only tells it when a hold begins and ends.
#pragma once

#include <QHash>
#include <QObject>

#include "charfile/build_editor.h"

class QEvent;
class QScrollBar;

namespace orrinwick {

class ArrowHold final : public QObject {
  Q_OBJECT

 public:
  ArrowHold(BuildEditor& editor, QObject* parent) : QObject(parent), editor_(editor) {}

  // `bar` shows the control `id`.
  void Watch(QScrollBar* bar, ControlId id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Hold(const QObject* bar);
  void LetGo();

  BuildEditor& editor_;
  QHash<const QObject*, ControlId> bars_;
  bool mouse_held_ = false;
  bool key_held_ = false;
};

}  // namespace orrinwick
