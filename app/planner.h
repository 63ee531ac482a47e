// What a player does around the build rather than on it: take a change back
// (the undo and redo keys, which the window's editor carries out), see what a step would do before
// taking it (tooltips on the spin bars, the level bar and the boxes), and copy the build as text.
//
// Planner is a child of Frm_Main and works on the window's sheet only through
// its editor, its previews and its summary: no rule of the sheet is computed
// here, and no history kept. Keys: Ctrl+Z undo, Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+C copy;
// there is no menu item for any of them.
#pragma once

#include <QHash>
#include <QObject>

#include "rules/sheet.h"

class QEvent;

namespace orrinwick {

class ArrowHold;
class Frm_Main;

class Planner final : public QObject {
  Q_OBJECT

 public:
  // Installs the shortcuts on `window` and the preview tooltips on its
  // controls; the window's controls must already exist.
  explicit Planner(Frm_Main& window);

  void Undo();
  void Redo();
  // The build's summary onto the clipboard.
  void CopyBuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Frm_Main& window_;
  ArrowHold* hold_ = nullptr;
  // The widgets that preview their step, and the control each one shows.
  QHash<const QObject*, ControlId> previewed_;
};

}  // namespace orrinwick
