// Asking the user for a character file's path.
//
// The window's Load and Save commands go through FileDialogs, so tests answer
// with a fake and never block on a modal dialog. QtFileDialogs is the one the
// program uses: Qt's own file dialog, the same for both commands.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QFileDialog;

namespace orrinwick {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The path (UTF-8) of a file to load, or nullopt when the user cancels.
  virtual std::optional<std::string> AskOpenPath() = 0;
  // The path (UTF-8) to save to, or nullopt when the user cancels.
  virtual std::optional<std::string> AskSavePath() = 0;

  // The current file: the path either dialog returned last, or a file
  // loaded without them since (from the build list); the next dialog opens
  // on it. Empty before the first.
  const std::string& CurrentPath() const { return current_; }
  void SetCurrentPath(std::string path) { current_ = std::move(path); }

 private:
  std::string current_;
};

// Both dialogs show the filters "キャラデータファイル(*.st)" and "全てのファイル(*.*)"
// (the second matches every file name, with or without a dot), take a
// typed name whether or not the file exists (Load then refuses a missing file
// as not a character file), never ask before overwriting, add no extension,
// and open on the path chosen last in either of them.
class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  std::optional<std::string> AskOpenPath() override { return Ask(Mode::Open); }
  std::optional<std::string> AskSavePath() override { return Ask(Mode::Save); }

  enum class Mode { Open, Save };
  // The dialog as it is shown, not yet executed.
  std::unique_ptr<QFileDialog> MakeDialog(Mode mode) const;
  QString LastPath() const { return QString::fromStdString(CurrentPath()); }

 private:
  std::optional<std::string> Ask(Mode mode);

  QPointer<QWidget> parent_;
};

}  // namespace orrinwick
