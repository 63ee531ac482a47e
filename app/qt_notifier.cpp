#include "app/qt_notifier.h"

#include "app/app_info.h"

namespace orrinwick {

std::unique_ptr<QMessageBox> QtNotifier::MakeBox(const std::string& text,
                                                 const std::string& caption, QWidget* parent) {
  const QString title =
      caption.empty() ? QString::fromUtf8(AppTitle()) : QString::fromStdString(caption);
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title,
                                           QString::fromStdString(text), QMessageBox::Ok, parent);
  // Paths and class names are shown as they are, never as markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

void QtNotifier::Notify(const std::string& text, const std::string& caption) {
  const std::unique_ptr<QMessageBox> box = MakeBox(text, caption, parent_.data());
  box->exec();
}

}  // namespace orrinwick
