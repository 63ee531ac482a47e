/*
 * Closes a window by key, and opens a secondary window next to the main one. Placement happens
 * once per caller-held flag; later calls just show and raise.
 */
#include "app/window_parts.h"

#include <QScreen>

#include <algorithm>

namespace orrinwick {

void AddClosingKeys(QWidget* window) {
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* close_keys = new QShortcut(keys, window);
    close_keys->setContext(Qt::WindowShortcut);
    QObject::connect(close_keys, &QShortcut::activated, window, &QWidget::close);
  }
}

void ShowBeside(QWidget& window, const QWidget& main, Side side, bool& placed) {
  if (!window.isVisible()) {
    window.show();
    if (!placed) {
      placed = true;
      const QRect m = main.frameGeometry();
      const QSize size = window.frameGeometry().size();
      const int left = m.left() - size.width() - 8;
      const int right = m.right() + 8;
      QPoint at(side == Side::Left ? left : right, m.top());
      if (QScreen* s = main.screen()) {
        const QRect screen = s->availableGeometry();
        if (side == Side::Left) {
          // On a screen from 0 to 1919, with the main window from 300 to 1799 and a 400 wide
          // window, left is -108, so x becomes min(1807, 1519) = 1519: it overlaps the main window
          // rather than leave the screen.
          if (at.x() < screen.left()) at.setX(std::min(right, screen.right() - size.width()));
          at.setX(std::max(at.x(), screen.left()));
        } else if (at.x() + size.width() > screen.right()) {
          at.setX(std::max(screen.left(), left));
        }
        // A window taller than the screen keeps its top edge visible.
        if (at.y() + size.height() > screen.bottom())
          at.setY(std::max(screen.top(), screen.bottom() - size.height()));
      }
      window.move(at);
    }
  }
  window.raise();
}

}  // namespace orrinwick
