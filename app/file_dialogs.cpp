#include "app/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "texts/program_texts.h"

namespace orrinwick {

std::unique_ptr<QFileDialog> QtFileDialogs::MakeDialog(Mode mode) const {
  auto dialog = std::make_unique<QFileDialog>(parent_.data());
  // Qt's own dialog: a platform dialog may insist that an opened file exists
  // or ask before overwriting.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog->setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Each filter is its shown name, then its pattern group, which
  // HideNameFilterDetails keeps out of sight: "全てのファイル(*.*)" is shown but
  // matches every name, also one without a dot.
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setNameFilters(QStringList{QString::fromUtf8(texts::kCharFileFilter),
                                     QString::fromUtf8(texts::kAllFilesFilter)});
  dialog->setDefaultSuffix(QString());
  if (!CurrentPath().empty()) dialog->selectFile(LastPath());
  return dialog;
}

std::optional<std::string> QtFileDialogs::Ask(Mode mode) {
  const std::unique_ptr<QFileDialog> dialog = MakeDialog(mode);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  SetCurrentPath(files.front().toStdString());
  return CurrentPath();
}

}  // namespace orrinwick
