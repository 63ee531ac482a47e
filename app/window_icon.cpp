#include "app/window_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace orrinwick {

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    // Read as PNG and nothing else: left to guess, the reader first loads
    // every image-format plugin to ask it, which costs more than the pictures.
    QImageReader reader(QStringLiteral(":/icons/hicolor/%1x%1/apps/orrinwick.png").arg(size),
                        "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

}  // namespace orrinwick
