#include "app/client_area.h"

#include <QPainter>
#include <QPalette>

namespace orrinwick {

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {}

void ClientArea::paintEvent(QPaintEvent*) {
  // The etched line: button shadow on the top row, button highlight on the
  // row below (10 twips round to 1 px), in the palette's own colours so a dark
  // theme keeps its look.
  QPainter p(this);
  const int right = width() - 1;
  p.setPen(QPen(palette().color(QPalette::Dark), 0));
  p.drawLine(0, 0, right, 0);
  p.setPen(QPen(palette().color(QPalette::Light), 0));
  p.drawLine(0, 1, right, 1);
}

}  // namespace orrinwick
