#include "app/fitting_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace orrinwick {

QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

FittingLabel::FittingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  Refit();
}

void FittingLabel::SetWholeText(const QString& text) {
  setText(text);
  Refit();
}

void FittingLabel::SetDescribesText(bool on) {
  describes_ = on;
  setAccessibleDescription(on ? text() : QString());
}

void FittingLabel::Refit() {
  const QString& whole = text();
  // setAccessibleDescription tells a listening screen reader of the change.
  if (describes_) setAccessibleDescription(whole);
  if (!isVisible()) {
    // Measured once shown (showEvent): the window fills its labels, sizes
    // them and sets their font before its first frame, and a hidden label
    // paints nothing.
    shown_ = whole;
    fitted_ = false;
    return;
  }
  fitted_ = true;
  const int room = contentsRect().width();
  const QFontMetrics metrics = fontMetrics();
  shown_ = metrics.horizontalAdvance(whole) <= room
               ? whole
               : metrics.elidedText(whole, Qt::ElideRight, room);
  const QString tip = shown_ == whole ? QString() : PlainToolTip(whole);
  if (toolTip() != tip) setToolTip(tip);
  update();
}

void FittingLabel::paintEvent(QPaintEvent* event) {
  if (!Elided()) {
    QLabel::paintEvent(event);
    return;
  }
  // As QLabel draws a plain text without a frame, with the elided text.
  QPainter painter(this);
  QStyleOption opt;
  opt.initFrom(this);
  const int flags =
      QStyle::visualAlignment(layoutDirection(), alignment()) |
      (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
  style()->drawItemText(&painter, contentsRect(), flags, opt.palette, isEnabled(), shown_,
                        foregroundRole());
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Refit();
}

void FittingLabel::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  if (!fitted_) Refit();
}

void FittingLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Refit();
}

}  // namespace orrinwick
