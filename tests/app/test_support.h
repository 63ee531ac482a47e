// Helpers for the window tests: a scratch folder with a small settings file,
// a window built with a recording notifier and scripted file dialogs, and
// the positions of a scroll bar's parts for real mouse input.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Frm_Main.h"
#include "app/file_dialogs.h"
#include "profile/notifier.h"
#include "recording.h"
#include "rules/sheet.h"

namespace orrinwick::testing {

// Answers the window's questions from a script; an empty script is a cancel.
class ScriptedDialogs final : public FileDialogs {
 public:
  std::optional<std::string> AskOpenPath() override {
    ++open_asked;
    return Next();
  }
  std::optional<std::string> AskSavePath() override {
    ++save_asked;
    return Next();
  }
  std::deque<std::optional<std::string>> answers;
  // Run as each question is answered: what the dialog's closing does to the
  // focus, for one.
  std::function<void()> on_answer;
  int open_asked = 0;
  int save_asked = 0;

 private:
  std::optional<std::string> Next() {
    if (on_answer) on_answer();
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    // A dialog remembers the path it returned.
    if (a) SetCurrentPath(*a);
    return a;
  }
};

// Two invented classes with easy growth numbers (the first at level 1:
// totals 10/10/10/10, stamina 80, life 50, mana 20).
extern const char* const kSettings;

// A window over `settings` (nullptr: no settings file at all), written into a
// fresh scratch folder and given to Ini_Init.
class Harness {
 public:
  explicit Harness(const char* settings = kSettings);
  ~Harness();

  // Shows the window and waits until it is exposed and active.
  bool Show();
  QString Path(const QString& name) const { return dir_.filePath(name); }
  std::string PathUtf8(const QString& name) const { return Path(name).toStdString(); }

  QLabel* Label(const QString& name) const;
  QScrollBar* Bar(const QString& name) const;
  QPushButton* Button(const QString& name) const;
  QString Text(const QString& name) const;

  Frm_Main& window() { return *window_; }
  RecordingNotifier notifier;
  ScriptedDialogs dialogs;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Frm_Main> window_;
};

// The control whose objectName is `name` ("Chk_Bonus(1)").
std::optional<ControlId> IdByName(const QString& name);

// Where a part of a scroll bar (SC_ScrollBarAddLine, SC_ScrollBarSubLine,
// SC_ScrollBarSlider ...) is drawn now, in the bar's coordinates.
QRect BarPart(const QScrollBar* bar, QStyle::SubControl part);
// A left-button click in the middle of a part of the bar.
void ClickBarPart(QScrollBar* bar, QStyle::SubControl part);

// "" when every widget shows its sheet control's caption or value; otherwise
// the first widget that does not.
QString ViewMismatch(const Frm_Main& window);
// "" when the window's sheet is `want` and its widgets show it.
QString Differs(Harness& h, const SheetState& want);

// A key press where the user's focus is (the window when nothing has it), as
// a keyboard delivers it.
void Press(Harness& h, Qt::Key key, Qt::KeyboardModifiers mods);
// Ctrl+Z and Ctrl+Y where the focus is.
void Undo(Harness& h);
void Redo(Harness& h);
// `times` clicks on the up or down arrow of the spin bar `bar` ("HScr_Status(2)").
void Spin(Harness& h, const char* bar, bool up, int times = 1);
// `levels` presses of the right arrow on the level bar.
void LevelUp(Harness& h, int levels = 1);
// A left-button click on the box `box` ("Chk_Bonus(1)").
void ClickBox(Harness& h, const char* box);
// File > Load, the file dialog answering `path`.
void Load(Harness& h, const std::string& path);
// "" when every caption of the window's sheet equals the reference sheet's.
QString CaptionMismatch(const Sheet& reference, const Sheet& sheet);

}  // namespace orrinwick::testing
