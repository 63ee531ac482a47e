// FittingLabel: a label whose text is elided at its right end when it is
// wider than the label, so that the fixed layout never moves. text() stays
// the whole text (the sheet's caption); the elided form is only painted.
// While elided, the whole text is the label's tooltip and so reaches a
// screen reader too; a label that describes its text (the figures, whose
// accessible name is the row's name) also carries it as its accessible
// description, kept in step with every change.
#pragma once

#include <QLabel>
#include <QString>

namespace orrinwick {

// A tooltip that looks like markup is shown as rich text; texts from files
// (class names) are data, so such a text is given escaped inside an explicit
// rich-text frame and shows exactly as it stands.
QString PlainToolTip(const QString& text);

class FittingLabel final : public QLabel {
  Q_OBJECT

 public:
  FittingLabel(const QString& text, QWidget* parent);

  // Shows `text`: whole when it fits, elided otherwise.
  void SetWholeText(const QString& text);
  // The text as painted now: text() itself, or its elided form. A shown
  // label is measured at its first paint or when asked here, whichever comes
  // first; a hidden one gives text().
  const QString& ShownText() const;
  bool Elided() const;
  // When on, the accessible description is the whole text.
  void SetDescribesText(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Refit();
  // Measures the text against the room now: shown_ and the tooltip.
  void Fit();
  void EnsureFitted();

  QString shown_;
  bool describes_ = false;
  bool fitted_ = false;    // shown_ and the tooltip measured for the text and room now
  bool measured_ = false;  // measured once: later changes are measured at once
};

}  // namespace orrinwick
