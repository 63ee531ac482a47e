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
// points and derived figures, named as the table names them, then the inputs
// that cause them, from the key table (charfile/charfile_keys.h): the added
// points, the bonuses and the boxes. Every cell follows the current build
// once after each user action that changed it (Frm_Main::SheetChanged); the
// changes come from the core's FigureDelta, the same code as
// `orrinwick-sheet --diff`, marked ▲ or ▼ by their direction (MarkedChange);
// an unchanged row is in the palette's disabled text colour. Escape and
// Ctrl+W close the window; after its file dialog or a refusal's box the
// keyboard comes back to it.
//
// Names: the window is "Frm_Compare" (a window to a screen reader); the
// cells are "Ref(NAME)", "Cur(NAME)" and "Chg(NAME)" with NAME the figure's
// control name ("Cur(Lbl_Status(2))") or "AddStat(i)", and each has the
// accessible name "VIT 基準", "VIT 現在", "VIT 変化" and its text as
// accessible description ("なし" for an empty cell; a change taken against a
// plain figure says so: "▼-838（基準は LIFE 260 と比較）").
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window_parts.h"
#include "rules/figures.h"
#include "rules/sheet.h"

class QLabel;
class QLineEdit;

namespace orrinwick {

class Frm_Main;

class CompareWindow;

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
  // The reference from the character file at `path` (a refusal is one 読込エラー box).
  void ReferenceFromPath(const std::string& path);

  // A row: a figure of the figure table, or the points added to an
  // attribute (added, 0 to 3); named as the window names it; its cells'
  // object names end in `control` ("Ref(Lbl_LIFE)", "Chg(AddStat(2))").
  struct Row {
    std::string name;
    QString control;
    const Figure* figure = nullptr;
    int added = -1;
  };

  // The pinned build, which the main window's editor keeps.
  const std::optional<SheetState>& reference() const;
  // The figures shown, in row order.
  const std::vector<ControlId>& rows() const { return rows_; }
  // The shown texts of a row: reference, current, change.
  QString RefText(ControlId id) const;
  QString CurText(ControlId id) const;
  QString ChangeText(ControlId id) const;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Cells {
    QLabel* name = nullptr;
    QLabel* ref = nullptr;
    QLabel* cur = nullptr;
    QLabel* change = nullptr;
  };
  // Gives the keyboard back to this window, to the control that had it, when
  // it goes out of scope (after a dialog or a box of the main window).
  class KeyboardBack {
   public:
    explicit KeyboardBack(CompareWindow& window);
    ~KeyboardBack();

   private:
    CompareWindow& window_;
    QPointer<QWidget> focus_;
  };
  static std::string RowText(const Row& row, const SheetState& state);
  static std::optional<double> RowChange(const Row& row, const SheetState& before,
                                         const SheetState& after);
  void BuildCells();
  void SetReference(const SheetState& state, const QString& source);
  void ShowReference(const QString& source);
  void Refresh();
  void ShowBeside();
  const Cells* Find(ControlId id) const;

  Frm_Main& window_;
  std::vector<const Figure*> figures_;
  std::vector<ControlId> rows_;
  std::vector<Row> all_rows_;  // the figures, then the inputs
  std::vector<Cells> cells_;
  QLabel* source_ = nullptr;
  QLineEdit* code_ = nullptr;
  bool placed_ = false;
};

}  // namespace orrinwick
