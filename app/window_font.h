// The one font of the window and every control: 12 pt, regular. The first two
// families are the intended ones; where they are missing, IPAGothic stands in
// with their metrics. Header only, so the start-up baseline of bench/ can use
// the very same font without linking the window.
#pragma once

#include <QFont>
#include <QString>

namespace orrinwick {

inline QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                    QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                    QStringLiteral("VL Gothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                    QStringLiteral("monospace")});
  font.setPointSize(12);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace orrinwick
