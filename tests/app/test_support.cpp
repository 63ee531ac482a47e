/*
 * Builds the window over a scratch settings file, drives it with simulated mouse and key input,
 * and compares its widgets with the sheet behind them. A test makes a Harness, calls Show when it
 * needs focus or an active window, acts through helpers such as Spin, Press or Load, then asks
 * ViewMismatch or Differs, where an empty string means agreement. Widgets are found by objectName,
 * the same text ControlObjectName gives for a control's id.
 */
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QStyleOptionSlider>
#include <QTest>

#include "profile/Mod_IniFile.h"
#include "rules/summary.h"

namespace orrinwick::testing {

// A Class-NN value is also the name of the section with that class's numbers, so renaming a class
// takes a change in both places. The window tests expect figures from here, such as stamina 80.
const char* const kSettings =
    "[Class]\n"
    "Class-00=Fenwalker\n"
    "Class-01=霧の番人\n"
    "[Fenwalker]\n"
    "StartSTR=10\nStartDEX=10\nStartVIT=10\nStartENE=10\n"
    "StartSTAM=80\nStartLIFE=50\nStartMANA=20\n"
    "UpSTAM=1\nUpLIFE=2.5\nUpMANA=1.5\nVIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n"
    "[霧の番人]\n"
    "StartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=5\n"
    "StartSTAM=90\nStartLIFE=70\nStartMANA=5\n"
    "UpSTAM=2\nUpLIFE=3\nUpMANA=0.5\nVIT2STAM=1\nVIT2LIFE=2\nENE2MANA=1\n";

Harness::Harness(const char* settings) {
  const QString ini = dir_.filePath(QStringLiteral("orrinwick.ini"));
  if (settings != nullptr) {
    QFile f(ini);
    if (f.open(QIODevice::WriteOnly)) f.write(settings);
  }
  // The file is closed by now, since f ended with the block above, and the window is built after
  // the path is set. Without settings the path names a file that does not exist.
  Mod_IniFile::Ini_Init(ini.toStdString());
  window_ = std::make_unique<Frm_Main>(notifier, dialogs);
}

Harness::~Harness() {
  // The window closes and goes while the notifier, the dialogs and the folder still exist.
  window_->close();
  window_.reset();
}

bool Harness::Show() {
  window_->show();
  if (!QTest::qWaitForWindowExposed(window_.get())) return false;
  // Key helpers go by QApplication::focusWidget(), which is null until a window of the program is
  // active.
  window_->activateWindow();
  return QTest::qWaitForWindowActive(window_.get());
}

QLabel* Harness::Label(const QString& name) const {
  return window_->findChild<QLabel*>(name);
}
QScrollBar* Harness::Bar(const QString& name) const {
  return window_->findChild<QScrollBar*>(name);
}
QPushButton* Harness::Button(const QString& name) const {
  return window_->findChild<QPushButton*>(name);
}
QString Harness::Text(const QString& name) const {
  const QLabel* label = Label(name);
  // A missing label yields a text with its name, so a comparison fails readably instead of
  // dereferencing null.
  return label != nullptr ? label->text() : QStringLiteral("<no label %1>").arg(name);
}

std::optional<ControlId> IdByName(const QString& name) {
  for (const ControlId& id : AllControls())
    if (ControlObjectName(id) == name) return id;
  return std::nullopt;
}

// Fills the style option by hand because QScrollBar::initStyleOption is protected, then asks the
// bar's own style, so clicks land right whatever style is in use.
QRect BarPart(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.activeSubControls = QStyle::SC_None;
  opt.orientation = bar->orientation();
  // initFrom knows nothing of orientation, and styles read this flag as well as opt.orientation.
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

void ClickBarPart(QScrollBar* bar, QStyle::SubControl part) {
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, BarPart(bar, part).center());
}

QString ViewMismatch(const Frm_Main& window) {
  const Sheet& sheet = window.sheet();
  for (const ControlId& id : AllControls()) {
    const QWidget* w = window.Control(id);
    // The name is checked before any value, so a widget registered under the wrong id is reported
    // as such.
    const QString name = ControlObjectName(id);
    if (w == nullptr) return name + QStringLiteral(": no widget");
    if (w->objectName() != name) return name + QStringLiteral(": widget named ") + w->objectName();
    if (IsCaption(id.ctl)) {
      const QString want = QString::fromStdString(sheet.Caption(id));
      // The id's kind vouches for the static_casts here and below: captions are labels, bars
      // scroll bars, the rest push buttons.
      const QString have = static_cast<const QLabel*>(w)->text();
      if (have != want) return QStringLiteral("%1 shows '%2', sheet '%3'").arg(name, have, want);
    } else if (IsBar(id.ctl)) {
      const int have = static_cast<const QScrollBar*>(w)->value();
      if (have != sheet.Value(id))
        return QStringLiteral("%1 at %2, sheet %3").arg(name).arg(have).arg(sheet.Value(id));
    } else {
      const bool have = static_cast<const QPushButton*>(w)->isChecked();
      // A box counts as checked for the value 1 alone.
      if (have != (sheet.Value(id) == 1))
        return QStringLiteral("%1 checked %2, sheet %3").arg(name).arg(have).arg(sheet.Value(id));
    }
  }
  return {};
}

QString Differs(Harness& h, const SheetState& want) {
  const SheetState have = h.window().sheet().Snapshot();
  if (!(have == want))
    return QStringLiteral("sheet holds\n%1but should hold\n%2")
        .arg(QString::fromStdString(BuildSummary(have)),
             QString::fromStdString(BuildSummary(want)));
  // Reached when the sheet is right, so a text from here means that the widgets lag behind it.
  return ViewMismatch(h.window());
}

void Press(Harness& h, Qt::Key key, Qt::KeyboardModifiers mods) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target != nullptr ? target : &h.window(), key, mods);
}

void Undo(Harness& h) {
  Press(h, Qt::Key_Z, Qt::ControlModifier);
}

void Redo(Harness& h) {
  Press(h, Qt::Key_Y, Qt::ControlModifier);
}

void Spin(Harness& h, const char* bar, bool up, int times) {
  for (int i = 0; i < times; ++i)
    ClickBarPart(h.Bar(QString::fromLatin1(bar)),
                 up ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
}

void LevelUp(Harness& h, int levels) {
  // The key goes straight to the level bar, wherever the focus is, unlike Press.
  for (int i = 0; i < levels; ++i) QTest::keyClick(h.Bar(QStringLiteral("HScr_LV")), Qt::Key_Right);
}

void ClickBox(Harness& h, const char* box) {
  QTest::mouseClick(h.Button(QString::fromLatin1(box)), Qt::LeftButton);
}

void Load(Harness& h, const std::string& path) {
  // The answer must be queued before the trigger: the dialog is asked during it, and an empty
  // script counts as a cancel.
  h.dialogs.answers.push_back(path);
  h.window().findChild<QAction*>(QStringLiteral("M_LOAD"))->trigger();
}

QString CaptionMismatch(const Sheet& reference, const Sheet& sheet) {
  for (const ControlId& id : AllControls()) {
    if (!IsCaption(id.ctl)) continue;
    if (reference.Caption(id) != sheet.Caption(id))
      return QStringLiteral("%1: '%2', the rules give '%3'")
          .arg(ControlObjectName(id), QString::fromStdString(sheet.Caption(id)),
               QString::fromStdString(reference.Caption(id)));
  }
  return {};
}

}  // namespace orrinwick::testing
