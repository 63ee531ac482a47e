// Passing a build in and out of the window without a file dialog: its code
// onto the clipboard (Ctrl+Shift+C), a code or a character file's text from
// the clipboard (Ctrl+V), and a character file dropped onto the window.
//
// BuildExchange is owned by Frm_Main (a child object) and changes the sheet
// only through Frm_Main::LoadAsOneStep, so every load here passes the Load
// command's checks and messages and is one step that undo takes back. The
// texts and files are read by the core (charfile/build_code.h, LoadCharFile).
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>

class QEvent;
class QMimeData;

namespace orrinwick {

class Frm_Main;

class BuildExchange final : public QObject {
  Q_OBJECT

 public:
  // Installs the shortcuts and takes the window's drops.
  explicit BuildExchange(Frm_Main& window);

  // The current build's code onto the clipboard, with a moment's tooltip
  // saying so.
  void CopyCode();
  // Loads the build the clipboard holds (a code, a character file's text, or
  // a text with a code in it); a refusal is one 読込エラー box.
  void Paste();

  // The character file a drop carries: exactly one local file that is no
  // folder. Anything else is nothing to load.
  static std::optional<std::string> DroppedFile(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // How long a tooltip from Tell stays.
  static constexpr int kTellMs = 2000;
  void Tell(const QString& text);

  Frm_Main& window_;
};

}  // namespace orrinwick
