// The compare window "比較": a pinned reference build beside the build being
// edited, figure by figure, with the change of each.
//
// CompareWindow is a non-modal window owned by Frm_Main, shown beside it.
// Ctrl+D (in either window) pins the current build as the reference and
// opens it; pressing it again pins the build as it is then. The reference can
// also come from a character file or a code (the window's own buttons): it is
// worked out by the Load command's dry run on a copy of the sheet, so the
// sheet itself is never touched, and a refused file or code is one 読込エラー
// box. Closing the window drops the reference.
//
// The rows are the figure table's (rules/figures.h) class, level, unspent
// points and derived figures, named as the table names them. Every cell
// follows the current build once after each user action that changed it
// (Frm_Main::SheetChanged); the changes come from the core's FigureDelta, the
// same code as `orrinwick-sheet --diff`.
//
// Names: the window is "Frm_Compare"; the cells are "Ref(NAME)",
// "Cur(NAME)" and "Chg(NAME)" with NAME the figure's control name
// ("Cur(Lbl_Status(2))"), and each has the accessible name "VIT 基準",
// "VIT 現在", "VIT 変化" and its text as accessible description ("なし"
// for an empty cell).
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/figures.h"
#include "rules/sheet.h"

class QLabel;
class QLineEdit;

namespace orrinwick {

class Frm_Main;

class CompareWindow;

// Ctrl+D on the main window, and the compare window it makes at its first
// press, so that the compare window costs the start-up nothing. A child of
// the main window, as the compare window is once made.
class CompareOpener final : public QObject {
  Q_OBJECT

 public:
  explicit CompareOpener(Frm_Main& window);

  // Makes the compare window if it is not made yet, and pins the current
  // build in it.
  void Pin();
  // The compare window, once made; nullptr before the first Ctrl+D.
  CompareWindow* window() const { return compare_; }

 private:
  Frm_Main& window_;
  CompareWindow* compare_ = nullptr;
};

class CompareWindow final : public QWidget {
  Q_OBJECT

 public:
  // A hidden window over `window`'s sheet.
  explicit CompareWindow(Frm_Main& window);
  ~CompareWindow() override;

  // Pins the current build as the reference and shows the window beside the
  // main window.
  void PinCurrent();
  // The reference from a character file chosen in the window's file dialog,
  // or from the code (or a character file's text) in the code field.
  void ReferenceFromFile();
  void ReferenceFromCode();

  const std::optional<SheetState>& reference() const { return reference_; }
  // The figures shown, in row order.
  const std::vector<ControlId>& rows() const { return rows_; }
  // The shown texts of a row: reference, current, change.
  QString RefText(ControlId id) const;
  QString CurText(ControlId id) const;
  QString ChangeText(ControlId id) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Cells {
    QLabel* ref = nullptr;
    QLabel* cur = nullptr;
    QLabel* change = nullptr;
  };
  void BuildCells();
  void SetReference(const SheetState& state, const QString& source);
  void Refresh();
  void ShowBeside();
  const Cells* Find(ControlId id) const;

  Frm_Main& window_;
  std::vector<const Figure*> figures_;
  std::vector<ControlId> rows_;
  std::vector<Cells> cells_;
  QLabel* source_ = nullptr;
  QLineEdit* code_ = nullptr;
  std::optional<SheetState> reference_;
  bool placed_ = false;
};

}  // namespace orrinwick
