#include "app/window_icon.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <algorithm>
#include <array>

namespace orrinwick {
namespace {

constexpr std::array<int, 7> kSizes = {16, 24, 32, 48, 64, 128, 256};
constexpr int kLargestHanded = 128;

// Decodes a size when it is asked for and keeps nothing: the window system
// takes each size once, when the icon is set, and keeps its own copy, so
// holding the seven decoded pictures too would only add to the memory.
class PngIconEngine final : public QIconEngine {
 public:
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const int want = std::max(size.width(), size.height());
    // The smallest picture at least as large, else the largest.
    int from = kSizes.back();
    for (int s : kSizes) {
      if (s >= want) {
        from = s;
        break;
      }
    }
    // Read as PNG and nothing else: left to guess, the reader first loads
    // every image-format plugin to ask it, which costs more than the pictures.
    QImageReader reader(QStringLiteral(":/icons/hicolor/%1x%1/apps/orrinwick.png").arg(from),
                        "png");
    reader.setAutoDetectImageFormat(false);
    // Kept in the format read (32-bit with alpha): the window system wants
    // just that, and takes it then without a converted copy of each size.
    QPixmap picture = QPixmap::fromImage(reader.read(), Qt::NoFormatConversion);
    if (picture.isNull()) return picture;
    if (picture.width() > size.width() || picture.height() > size.height())
      picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A disabled or selected look is made as for any icon.
    if (mode != QIcon::Normal) return QIcon(picture).pixmap(picture.size(), mode, state);
    return picture;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int want = std::min(std::max(size.width(), size.height()), kSizes.back());
    const int side = std::min({want, size.width(), size.height()});
    return QSize(side, side);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  // The sizes handed to the window manager, largest first: the window system
  // converts them in this order into one growing list, which then grows
  // least while the largest is converted. They stop at 128: the size of 256
  // would cost its 256 KiB three times over while it is converted (the
  // picture, a copy and the list), for the few switchers that draw one that
  // large; launchers and docks take the installed theme icon, which the
  // desktop file names. pixmap() still draws any size from the largest.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (auto s = kSizes.rbegin(); s != kSizes.rend(); ++s)
      if (*s <= kLargestHanded) sizes.append(QSize(*s, *s));
    return sizes;
  }

  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("orrinwick-png"); }
  QIconEngine* clone() const override { return new PngIconEngine; }
};

}  // namespace

QIcon AppIcon() {
  return QIcon(new PngIconEngine);
}

}  // namespace orrinwick
