// The build list "ビルド一覧": the character files of the current file's
// folder, one row each, with the build's name, class, level, key figures and
// note.
//
// The main window's opener (WindowOpener, Ctrl+B) makes the
// BuildListWindow at the first press (so it costs the start-up nothing); the
// window is non-modal, beside the main window, like 比較 and 育成計画.
//
// Data flow
//   The folder is that of FileDialogs::CurrentPath (the file the dialogs
//   chose last), or the working folder, where the dialogs open, before any.
//   Each file "*.st" in it -> TryLoadCharFile on a copy of the main window's
//   sheet: the build Load would give, or its refusal, with nothing touched
//   (no file is written, the sheet stays) -> a row: the file, the name, the
//   figures of the figure table shown (Class, Level, LIFE, MANA, STAMINA,
//   ManaHeal /s, as the table names them) and the note; a refused file shows
//   why in the note's place. A QFileSystemWatcher on the folder and on each
//   listed file reads the folder again once it has settled (a file added,
//   removed, renamed or saved), as do Ctrl+B and Frm_Main::SheetChanged and
//   the window's activation when the current file's folder has changed.
//   Return (or a double-click) on a row -> the Load command on that file
//   (Frm_Main::LoadAsOneStep with LoadCharFile: its checks, its refusal box,
//   one undo step), and the file becomes the current one. Ctrl+D on a row ->
//   the compare window takes that file as its reference. Escape or Ctrl+W
//   closes the window.
//
// Names: the window is "Frm_BuildList" (a window to a screen reader), the
// folder line "Lbl_BuildListFolder", the table "Tbl_BuildList", the line
// under it "Lbl_BuildListKeys". Each cell's accessible name is its column
// and file ("LIFE, a.st").
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/window_parts.h"
#include "charfile/charfile.h"
#include "rules/figures.h"

class QLabel;
class QTableWidget;

namespace orrinwick {

class Frm_Main;
class BuildListWindow;

class BuildListWindow final : public QWidget {
  Q_OBJECT

 public:
  // A hidden window over `window`'s sheet and file dialogs.
  explicit BuildListWindow(Frm_Main& window);
  ~BuildListWindow() override;

  // One listed file and what Load would make of it.
  struct Row {
    QString path;
    QString file;  // the file's name in the folder
    LoadDryRun run;
  };

  // Reads the folder again, and shows the window beside the main window.
  void ShowBeside();
  // Reads the current file's folder and shows its files.
  void Reread();
  // The folder listed, and its rows in the table's order.
  const QString& folder() const { return folder_; }
  const std::vector<Row>& rows() const { return rows_; }
  // The row the table's current cell is on; nullptr when there is none.
  const Row* CurrentRow() const;
  // Return on a row, and Ctrl+D.
  void LoadCurrent();
  void CompareCurrent();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  // The folder of the current file, or the working folder before any.
  QString CurrentFolder() const;
  void Watch();
  void ShowRows();

  // A change in the folder is read once it has been quiet this long: a save
  // makes a temporary file, renames it and removes a copy.
  static constexpr int kSettleMs = 150;
  // The widest a file's name or a build's name is shown, in full-width
  // characters; the note, last, takes the rest of the row.
  static constexpr int kWidestName = 16;

  Frm_Main& window_;
  std::vector<const Figure*> figures_;
  QStringList heads_;
  QLabel* folder_line_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* keys_ = nullptr;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString folder_;
  std::vector<Row> rows_;
  bool placed_ = false;
};

}  // namespace orrinwick
