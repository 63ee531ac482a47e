// The core's messages as modal message boxes: the text, the caption (the
// application title when the core gives none), an exclamation icon and an OK
// button.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "profile/notifier.h"

namespace orrinwick {

class QtNotifier final : public Notifier {
 public:
  explicit QtNotifier(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Notify(const std::string& text, const std::string& caption) override;

  // The box as it is shown, not yet executed.
  static std::unique_ptr<QMessageBox> MakeBox(const std::string& text, const std::string& caption,
                                              QWidget* parent);

 private:
  QPointer<QWidget> parent_;
};

}  // namespace orrinwick
