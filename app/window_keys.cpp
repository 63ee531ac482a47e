/*
 * Gives a window two shortcuts, each owned by that window as its child, that close it while it is
 * active.
 */
#include "app/window_keys.h"

namespace orrinwick {

void AddClosingKeys(QWidget* window) {
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* close_keys = new QShortcut(keys, window);
    close_keys->setContext(Qt::WindowShortcut);
    QObject::connect(close_keys, &QShortcut::activated, window, &QWidget::close);
  }
}

}  // namespace orrinwick
