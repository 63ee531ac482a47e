// The main window Frm_Main: the character sheet shown and edited with the
// mouse and the keyboard.
//
// Overview
//   Frm_Main      owns the Sheet and every widget, and is the sheet's view.
//   BuildEditor   (charfile/build_editor.h) what one action is: every change,
//                 load, undo, redo and pin goes through it; it keeps the
//                 undo history and the pinned build, the window none.
//   ClientArea    the fixed 442 x 264 px client area; draws the etched line.
//   spin_bar.h    the spin bars and the level bar (Fusion-styled QScrollBar).
//   FileDialogs   asks Load and Save for a path (QtFileDialogs, or a fake).
//   QtNotifier    shows the core's messages (or any Notifier a test gives).
//   FittingLabel  every label: a text too wide is elided, whole in the tooltip.
//   accessibility.h  the controls' names and descriptions for screen readers.
//   Planner       the undo and redo keys, the step previews, copying the
//                 build; ArrowHold makes a held arrow one run of the editor.
//   EntryOpener   the entry dialog "数値入力" (Ctrl+E): the build typed in.
//   FigureExplainer  the figures' breakdowns, shown as their tooltips.
//   BuildExchange build codes on the clipboard, character files dropped.
//   CompareOpener Ctrl+D and the compare window "比較" beside this one,
//                 made at the first press.
//   PlanOpener    Ctrl+L and the level plan window "育成計画" beside this
//                 one, made at the first press.
//   BuildListOpener  Ctrl+B and the list "ビルド一覧" of the builds in the
//                 current file's folder, made at the first press.
//   Each feature is a child of the window, made in its constructor and kept
//   in a typed member (planner_, entry_ ...): the window owns it as it owns
//   its widgets, and nothing looks a feature up by its type.
//
// Data flow
//   A widget's change (QScrollBar::valueChanged, QPushButton::toggled) ->
//   Sheet::UserSetValue(id, value) -> the sheet's handlers -> for each control
//   that changed, ControlChanged(id) -> the widget takes Caption(id) or
//   Value(id). Signals raised by those writes are not passed back (the sheet
//   already holds the value), so the loop closes. The window computes nothing
//   itself. Each user action (an edit, a load, an undo or a redo) runs in
//   RunAction, and when it has changed the sheet the window emits
//   SheetChanged once at its end: the other views (the compare window)
//   refresh from the whole sheet, never from one half-updated.
//
// Names
//   Every widget carries its control name as objectName: "Lbl_Class",
//   "HScr_LV", control arrays with the index in brackets ("Lbl_Status(2)",
//   "Chk_Bonus(0)"), "Fra_Status", the menu "M_FILE" with the actions
//   "M_LOAD", "SEP00", "M_SAVE", "SEP01", "M_CLOSE"; the window is "Frm_Main".
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "charfile/build_editor.h"
#include "charfile/charfile.h"
#include "profile/notifier.h"
#include "rules/sheet.h"

class QShowEvent;
class QStyle;

namespace orrinwick {

class BuildExchange;
class CompareWindow;
class PlanWindow;
template <typename Window>
class WindowOpener;
using CompareOpener = WindowOpener<CompareWindow>;
using PlanOpener = WindowOpener<PlanWindow>;
class BuildListWindow;
using BuildListOpener = WindowOpener<BuildListWindow>;
class EntryOpener;
class FigureExplainer;
class FileDialogs;
class Planner;

// "Lbl_LV" for a single control, "Lbl_Status(2)" for an element of an array.
QString ControlObjectName(ControlId id);
// Twips to pixels at 96 dpi (15 to one), rounded to the nearest.
int Twips(int twips);

class Frm_Main final : public QMainWindow, private SheetView {
  Q_OBJECT

 public:
  // Runs Form_Load: the window is ready to show when this returns. Both
  // `notifier` and `dialogs` must outlive the window.
  Frm_Main(Notifier& notifier, FileDialogs& dialogs, QWidget* parent = nullptr);
  ~Frm_Main() override;

  Sheet& sheet() { return sheet_; }
  const Sheet& sheet() const { return sheet_; }
  BuildEditor& editor() { return editor_; }
  const BuildEditor& editor() const { return editor_; }
  // The widget that shows a control of the sheet (QLabel, QScrollBar or
  // QPushButton), or nullptr for an id outside the arrays.
  QWidget* Control(ControlId id) const;

  void M_LOAD_Click();
  void M_SAVE_Click();
  void M_CLOSE_Click();
  // The entry dialog's OK: the seventeen values of a character file, loaded
  // as the Load command loads them, as one undo step.
  void LoadEntry(const CharFileTexts& texts);
  // A typed build (the entry dialog's fields, its name and note) applied as
  // the editor applies one: one undo step, or a refusal that changes nothing.
  void ApplyEntry(const BuildEntry& entry);

  // Runs a load (a file, a pasted build) on the sheet with the window's
  // notifier, as one action: a refusal leaves the sheet as it was, a build
  // loaded is one step that undo takes back.
  LoadResult LoadAsOneStep(const std::function<LoadResult(Sheet&, Notifier&)>& load);
  // Runs one user action on the sheet (an edit, a load, an undo or a redo):
  // SheetChanged follows once, after it, when the sheet's state is not the
  // one it started from. An action run inside another is part of it.
  void RunAction(const std::function<void()>& action);
  // The notifier that shows the core's messages over this window, and the
  // file dialogs it asks.
  Notifier& notifier() { return notifier_; }
  FileDialogs& dialogs() { return dialogs_; }

  // The window's features, as the Overview above lists them.
  Planner& planner() { return *planner_; }
  EntryOpener& entry() { return *entry_; }
  FigureExplainer& explainer() { return *explainer_; }
  BuildExchange& exchange() { return *exchange_; }
  CompareOpener& compare() { return *compare_; }
  PlanOpener& plan() { return *plan_; }
  BuildListOpener& build_list() { return *build_list_; }

 signals:
  // Once after each user action that changed the sheet (an edit, a load, an
  // undo or a redo, a typed build), when every handler has run and every
  // widget shows the sheet; never for a refused or cancelled action.
  void SheetChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ControlChanged(ControlId id) override;

  void Form_Load();
  void BuildControls();
  void BuildMenu();
  void SetTabOrder();
  void Register(ControlId id, QWidget* widget);
  void OnWidgetChanged(ControlId id, int value);
  void ShowAllControls();
  void SetIcon();

  // The icon is set at the window's first expose, or this long after it is
  // shown when it is not exposed by then.
  static constexpr int kIconLatestMs = 250;

  static constexpr size_t kCtlCount = static_cast<size_t>(Ctl::Chk_Life) + 1;

  // Passes the core's messages on, first letting go of a scroll-bar arrow
  // that is still held: a modal box does not stop its auto-repeat, which
  // would step again behind the box, and again open a box.
  class BoxGuard final : public Notifier {
   public:
    BoxGuard(Frm_Main& window, Notifier& target) : window_(window), target_(target) {}
    void Notify(const std::string& text, const std::string& caption) override;

   private:
    Frm_Main& window_;
    Notifier& target_;
  };

  BoxGuard notifier_;
  FileDialogs& dialogs_;
  Sheet sheet_;
  BuildEditor editor_;
  QStyle* bar_style_ = nullptr;
  std::array<std::vector<QWidget*>, kCtlCount> controls_;
  bool showing_sheet_ = false;
  // Nesting of RunAction: only the outermost action signals.
  int action_depth_ = 0;
  bool centred_ = false;
  bool icon_set_ = false;
  // The window's features: each one a child of the window (which deletes
  // it with its widgets), made in the constructor once the controls exist,
  // and reached through these members only.
  Planner* planner_ = nullptr;
  EntryOpener* entry_ = nullptr;
  FigureExplainer* explainer_ = nullptr;
  BuildExchange* exchange_ = nullptr;
  CompareOpener* compare_ = nullptr;
  PlanOpener* plan_ = nullptr;
  BuildListOpener* build_list_ = nullptr;
};

}  // namespace orrinwick
