#include "app/window_icon.h"

#include <QSize>
#include <QString>

namespace orrinwick {

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/orrinwick.png").arg(size),
                 QSize(size, size));
  }
  return icon;
}

}  // namespace orrinwick
