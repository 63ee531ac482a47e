// The window's client area: a fixed 442 x 264 px surface below the menu bar
// that every control sits on, with the etched line under the menu bar drawn
// as its background.
#pragma once

#include <QWidget>

namespace orrinwick {

class ClientArea final : public QWidget {
  Q_OBJECT
 public:
  explicit ClientArea(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orrinwick
