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
  // setAccessibleDescription tells a listening screen reader of the change.
  if (describes_) setAccessibleDescription(text());
  if (!isVisible() || !measured_) {
    // Measured at its first paint (or when asked): the window fills its
    // labels, sizes them and sets their font before its first frame, and
    // measuring a text loads its glyphs, which would hold up the window's
    // map when done as the labels are shown.
    shown_ = text();
    fitted_ = false;
    return;
  }
  Fit();
  update();
}

void FittingLabel::Fit() {
  const QString& whole = text();
  fitted_ = true;
  const int room = contentsRect().width();
  const QFontMetrics metrics = fontMetrics();
  shown_ = metrics.horizontalAdvance(whole) <= room
               ? whole
               : metrics.elidedText(whole, Qt::ElideRight, room);
  const QString tip = shown_ == whole ? QString() : PlainToolTip(whole);
  if (toolTip() != tip) setToolTip(tip);
}

void FittingLabel::EnsureFitted() {
  if (fitted_ || !isVisible()) return;
  measured_ = true;
  Fit();
}

// Asking is measuring: a label is never a const object, only seen through
// a const view, so the measure that a paint would take is taken here.
const QString& FittingLabel::ShownText() const {
  const_cast<FittingLabel*>(this)->EnsureFitted();
  return shown_;
}

bool FittingLabel::Elided() const {
  return ShownText() != text();
}

void FittingLabel::paintEvent(QPaintEvent* event) {
  // Measured here, before it is drawn, the first time it is painted.
  EnsureFitted();
  if (shown_ == text()) {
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

void FittingLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Refit();
}

}  // namespace orrinwick
