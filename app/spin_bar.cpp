#include "app/spin_bar.h"

#include <QKeyEvent>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "rules/level_range.h"

namespace orrinwick {

QStyle* MakeBarStyle(QObject* owner) {
  QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
  if (style != nullptr) style->setParent(owner);
  return style;
}

namespace {

// Qt's scroll bars invert the arrow keys (for scrolling a view); on the level
// bar the right arrow key raises the level, as its right arrow button does.
class LevelBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
      if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        triggerAction(event->key() == Qt::Key_Right ? SliderSingleStepAdd : SliderSingleStepSub);
        event->accept();
        return;
      }
    }
    QScrollBar::keyPressEvent(event);
  }

  // Scroll bars draw no focus mark of their own; the level bar takes the
  // focus, so it shows it with the style's focus frame (colours as the style
  // has them).
  void paintEvent(QPaintEvent* event) override {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
};

QScrollBar* MakeBar(QScrollBar* bar, QStyle* style) {
  if (style != nullptr) bar->setStyle(style);
  bar->setSingleStep(1);
  return bar;
}

}  // namespace

QScrollBar* MakeSpinBar(QWidget* parent, QStyle* style) {
  QScrollBar* bar = MakeBar(new QScrollBar(Qt::Horizontal, parent), style);
  bar->setRange(0, 2);
  bar->setPageStep(1);
  bar->setValue(1);
  // Spin bars are no tab stops and a click leaves the focus where it was.
  bar->setFocusPolicy(Qt::NoFocus);
  return bar;
}

QScrollBar* MakeLevelBar(QWidget* parent, QStyle* style) {
  QScrollBar* bar = MakeBar(new LevelBar(Qt::Horizontal, parent), style);
  bar->setRange(kLowestLevel, kHighestLevel);
  bar->setPageStep(kLevelPageStep);
  bar->setValue(1);
  // A dragged thumb changes the level once, where it is dropped.
  bar->setTracking(false);
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

}  // namespace orrinwick
