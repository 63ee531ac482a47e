#include "app/Frm_Main.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "app/accessibility.h"
#include "app/app_info.h"
#include "app/build_exchange.h"
#include "app/build_list.h"
#include "app/client_area.h"
#include "app/compare_window.h"
#include "app/entry_dialog.h"
#include "app/explainer.h"
#include "app/file_dialogs.h"
#include "app/fitting_label.h"
#include "app/plan_window.h"
#include "app/planner.h"
#include "app/window_icon.h"
#include "app/window_parts.h"
#include "charfile/charfile.h"
#include "texts/program_texts.h"

namespace orrinwick {

QString ControlObjectName(ControlId id) {
  QString name = QString::fromLatin1(ControlName(id.ctl));
  if (ArraySize(id.ctl) > 1) name += QStringLiteral("(%1)").arg(id.index);
  return name;
}

Frm_Main::Frm_Main(Notifier& notifier, FileDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      notifier_(*this, notifier),
      dialogs_(dialogs),
      sheet_(notifier_),
      editor_(sheet_, notifier_) {
  setObjectName(QStringLiteral("Frm_Main"));
  // Left to right in every language: Qt's translation for a right-to-left
  // language would mirror the menu bar, the labels and the spin bars. Qt's
  // dialogs, which are windows of their own, still follow the language.
  setLayoutDirection(Qt::LeftToRight);
  // The sheet first, before any widget: a large settings file is then read
  // and let go while the process is still small, so its bytes never add to
  // the window's peak memory. The controls show the sheet once built.
  sheet_.StartUp();
  // Fixed single border: minimize and close, no maximize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  BuildMenu();
  BuildControls();
  SetTabOrder();
  // The window is as large as the menu bar and the fixed client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  Form_Load();
  NameControls(*this);
  // The features, each a child of the window over its controls.
  planner_ = new Planner(*this);
  entry_ = new EntryOpener(*this);
  explainer_ = new FigureExplainer(*this);
  exchange_ = new BuildExchange(*this);
  // Ctrl+D pins the build in the compare window; Ctrl+L shows the plan.
  compare_ =
      new CompareOpener(*this, QKeySequence(Qt::CTRL | Qt::Key_D), &CompareWindow::PinCurrent);
  plan_ = new PlanOpener(*this, QKeySequence(Qt::CTRL | Qt::Key_L), &PlanWindow::ShowBeside);
  build_list_ =
      new BuildListOpener(*this, QKeySequence(Qt::CTRL | Qt::Key_B), &BuildListWindow::ShowBeside);
}

void Frm_Main::BoxGuard::Notify(const std::string& text, const std::string& caption) {
  // A release ends a held arrow's repeat; a bar that is not pressed ignores it.
  for (const ControlId& id : AllControls()) {
    auto* bar = IsBar(id.ctl) ? static_cast<QScrollBar*>(window_.Control(id)) : nullptr;
    if (bar == nullptr) continue;
    const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
  }
  target_.Notify(text, caption);
}

Frm_Main::~Frm_Main() {
  sheet_.SetView(nullptr);
}

void Frm_Main::BuildMenu() {
  QMenuBar* bar = menuBar();
  // The menus keep the desktop's menu font; the controls get the window's.
  bar->setFont(QApplication::font(bar));
  QMenu* file = bar->addMenu(QString::fromUtf8(texts::kMenuFile));
  file->setObjectName(QStringLiteral("M_FILE"));
  QAction* load = file->addAction(QString::fromUtf8(texts::kMenuLoad));
  load->setObjectName(QStringLiteral("M_LOAD"));
  file->addSeparator()->setObjectName(QStringLiteral("SEP00"));
  QAction* save = file->addAction(QString::fromUtf8(texts::kMenuSave));
  save->setObjectName(QStringLiteral("M_SAVE"));
  file->addSeparator()->setObjectName(QStringLiteral("SEP01"));
  QAction* close = file->addAction(QString::fromUtf8(texts::kMenuClose));
  close->setObjectName(QStringLiteral("M_CLOSE"));
  connect(load, &QAction::triggered, this, &Frm_Main::M_LOAD_Click);
  connect(save, &QAction::triggered, this, &Frm_Main::M_SAVE_Click);
  connect(close, &QAction::triggered, this, &Frm_Main::M_CLOSE_Click);
}

void Frm_Main::Form_Load() {
  // The etched line is the client area's background (ClientArea::paintEvent).
  setWindowTitle(QString::fromStdString(AppCaption()));
  // Class list, equipment and regeneration texts "0", class 0 and Set_Class
  // are in the sheet already (the constructor's first step).
  ShowAllControls();
  sheet_.SetView(this);
}

void Frm_Main::showEvent(QShowEvent* event) {
  if (!centred_ && !event->spontaneous()) {
    centred_ = true;
    // The icon goes to the window manager once the window is on the screen
    // (its first expose, its first frame painted): decoding its seven sizes
    // would otherwise hold up the map. A window mapped where it is not seen
    // (another desktop) is not exposed: it has its icon a moment later.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
    QTimer::singleShot(kIconLatestMs, this, &Frm_Main::SetIcon);
    if (QScreen* s = screen()) {
      QRect r = frameGeometry();
      r.moveCenter(s->geometry().center());
      move(r.topLeft());
    }
  }
  QMainWindow::showEvent(event);
}

bool Frm_Main::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    watched->removeEventFilter(this);
    // Queued: the frame of this expose is painted and flushed first.
    QTimer::singleShot(0, this, &Frm_Main::SetIcon);
  }
  return QMainWindow::eventFilter(watched, event);
}

void Frm_Main::SetIcon() {
  if (icon_set_) return;
  icon_set_ = true;
  setWindowIcon(AppIcon());
}

void Frm_Main::Register(ControlId id, QWidget* widget) {
  auto& elements = controls_[static_cast<size_t>(id.ctl)];
  if (elements.size() <= static_cast<size_t>(id.index))
    elements.resize(static_cast<size_t>(id.index) + 1);
  elements[static_cast<size_t>(id.index)] = widget;
  widget->setObjectName(ControlObjectName(id));
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
    connect(bar, &QScrollBar::valueChanged, this, [this, id](int v) { OnWidgetChanged(id, v); });
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    connect(button, &QPushButton::toggled, this,
            [this, id](bool on) { OnWidgetChanged(id, on ? 1 : 0); });
  }
}

QWidget* Frm_Main::Control(ControlId id) const {
  const size_t c = static_cast<size_t>(id.ctl);
  if (c >= controls_.size() || id.index < 0) return nullptr;
  const auto& elements = controls_[c];
  return static_cast<size_t>(id.index) < elements.size() ? elements[static_cast<size_t>(id.index)]
                                                         : nullptr;
}

void Frm_Main::OnWidgetChanged(ControlId id, int value) {
  // A widget taking the sheet's own value back: the sheet has it already.
  if (showing_sheet_) return;
  RunAction([this, id, value] {
    editor_.SetControl(id, static_cast<int16_t>(value));
    // A refused change (an overflow) leaves the sheet as it was: the widget
    // follows.
    ControlChanged(id);
  });
}

void Frm_Main::RunAction(const std::function<void()>& action) {
  if (action_depth_ > 0) {
    action();
    return;
  }
  const SheetState before = sheet_.Snapshot();
  {
    const QScopedValueRollback<int> depth(action_depth_, 1);
    action();
  }
  if (!(sheet_.State() == before)) emit SheetChanged();
}

void Frm_Main::ControlChanged(ControlId id) {
  QWidget* w = Control(id);
  if (w == nullptr) return;
  const QScopedValueRollback<bool> guard(showing_sheet_, true);
  if (IsCaption(id.ctl)) {
    // Every caption label is a FittingLabel: a text too wide is elided.
    static_cast<FittingLabel*>(w)->SetWholeText(QString::fromStdString(sheet_.Caption(id)));
  } else if (IsBar(id.ctl)) {
    static_cast<QScrollBar*>(w)->setValue(sheet_.Value(id));
  } else if (IsCheck(id.ctl)) {
    // Only a value of exactly 1 is a taken reward.
    static_cast<QPushButton*>(w)->setChecked(sheet_.Value(id) == 1);
  }
}

void Frm_Main::ShowAllControls() {
  for (const ControlId& id : AllControls()) ControlChanged(id);
}

void Frm_Main::M_LOAD_Click() {
  const std::optional<std::string> path = dialogs_.AskOpenPath();
  if (!path) return;  // cancelled: silent, nothing changes
  RunAction([this, &path] { editor_.LoadFile(*path); });
}

LoadResult Frm_Main::LoadAsOneStep(const std::function<LoadResult(Sheet&, Notifier&)>& load) {
  LoadResult result;
  // A refused load leaves the sheet as it was: no step to take back.
  RunAction([this, &load, &result] { result = editor_.Load(load); });
  return result;
}

void Frm_Main::LoadEntry(const CharFileTexts& texts) {
  RunAction([this, &texts] { editor_.LoadTexts(texts); });
}

void Frm_Main::ApplyEntry(const BuildEntry& entry) {
  RunAction([this, &entry] { editor_.ApplyEntry(entry); });
}

void Frm_Main::M_SAVE_Click() {
  const std::optional<std::string> path = dialogs_.AskSavePath();
  if (!path) return;
  SaveCharFile(sheet_, *path, notifier_);
}

void Frm_Main::M_CLOSE_Click() {
  // Nothing is saved and nothing is asked.
  close();
}

}  // namespace orrinwick
