#include "app/build_list.h"
#include "app/qt_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/Frm_Main.h"
#include "app/compare_window.h"
#include "app/file_dialogs.h"
#include "app/window_font.h"
#include "app/window_parts.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

// A refusal on one line, for a cell.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// The path as the system names the file: the bytes the folder listing gave.
std::string SystemPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The list reads as a window to a screen reader (AT-SPI "frame"), as 比較
// does, not as a plain client area.
QAccessibleInterface* ListAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("orrinwick::BuildListWindow") && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

BuildListWindow::BuildListWindow(Frm_Main& window)
    : QWidget(&window, Qt::Window), window_(window), figures_(ListFigures()) {
  static const bool accessible = [] {
    QAccessible::installFactory(ListAccessible);
    return true;
  }();
  (void)accessible;
  setObjectName(QStringLiteral("Frm_BuildList"));
  setWindowTitle(Q(texts::kBuildListTitle));
  setFont(WindowFont());
  setAttribute(Qt::WA_DeleteOnClose, false);
  heads_ << Q(texts::kBuildListFileColumn) << Q(texts::kBuildListNameColumn);
  for (const Figure* f : figures_) heads_ << Q(FigureName(*f));
  heads_ << Q(texts::kBuildListNoteColumn);
  Build();

  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &BuildListWindow::Reread);
  // A hidden list reads the folder when it is shown again.
  const auto changed = [this] {
    if (isVisible()) settle_.start();
  };
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
  // A Load through the dialog may have moved the current file elsewhere.
  connect(&window_, &Frm_Main::SheetChanged, this, [this] {
    if (isVisible() && CurrentFolder() != folder_) Reread();
  });

  AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_B), this, &BuildListWindow::Reread);
  AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_D), this, &BuildListWindow::CompareCurrent);
  AddClosingKeys(this);
}

BuildListWindow::~BuildListWindow() = default;

void BuildListWindow::Build() {
  auto* outer = new QVBoxLayout(this);
  folder_line_ = new QLabel(this);
  folder_line_->setObjectName(QStringLiteral("Lbl_BuildListFolder"));
  folder_line_->setTextFormat(Qt::PlainText);
  folder_line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(folder_line_);

  table_ = new QTableWidget(0, static_cast<int>(heads_.size()), this);
  table_->setObjectName(QStringLiteral("Tbl_BuildList"));
  table_->setAccessibleName(Q(texts::kBuildListTableName));
  table_->setHorizontalHeaderLabels(heads_);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->installEventFilter(this);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { LoadCurrent(); });
  outer->addWidget(table_, 1);

  keys_ = new QLabel(this);
  keys_->setObjectName(QStringLiteral("Lbl_BuildListKeys"));
  keys_->setTextFormat(Qt::PlainText);
  outer->addWidget(keys_);
  resize(860, 320);
}

QString BuildListWindow::CurrentFolder() const {
  const std::string& current = window_.dialogs().CurrentPath();
  if (current.empty()) return QDir::currentPath();
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(current))).absolutePath();
}

void BuildListWindow::ShowBeside() {
  Reread();
  if (!placed_) {
    // Wide enough for every column as first read, within the screen.
    int width = 2 * table_->frameWidth() + 2 * layout()->contentsMargins().left();
    for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
    if (QScreen* s = window_.screen())
      width = std::min(width, s->availableGeometry().width() * 4 / 5);
    resize(std::max(width, this->width()), height());
  }
  // To the left of the main window: 比較, which Ctrl+D opens, goes to its right.
  orrinwick::ShowBeside(*this, window_, Side::Left, placed_);
  activateWindow();
  table_->setFocus();
}

void BuildListWindow::Reread() {
  settle_.stop();
  const Row* current = CurrentRow();
  const QString current_path = current != nullptr ? current->path : QString();
  folder_ = CurrentFolder();
  rows_.clear();
  const QFileInfoList files = QDir(folder_).entryInfoList(
      {QStringLiteral("*.st")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  // Worked out on copies of the sheet with nothing said: a refusal is
  // shown in its row, and reading touches no file.
  SilentNotifier quiet;
  for (const QFileInfo& info : files) {
    Row row;
    row.path = info.absoluteFilePath();
    row.file = info.fileName();
    row.run = TryLoadCharFile(window_.sheet(), SystemPath(row.path), quiet);
    rows_.push_back(std::move(row));
  }
  ShowRows();
  Watch();
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].path == current_path) table_->setCurrentCell(static_cast<int>(r), 0);
  if (table_->currentRow() < 0 && !rows_.empty()) table_->setCurrentCell(0, 0);
}

void BuildListWindow::ShowRows() {
  folder_line_->setText(Q(texts::BuildListFolder(QDir::toNativeSeparators(folder_).toStdString())));
  keys_->setText(Q(rows_.empty() ? texts::kBuildListNone : texts::kBuildListKeys));
  table_->setRowCount(static_cast<int>(rows_.size()));
  const QColor refused = palette().color(QPalette::Disabled, QPalette::Text);
  const int note_column = static_cast<int>(heads_.size()) - 1;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const Row& row = rows_[r];
    const std::optional<SheetState>& state = row.run.state;
    QStringList cells{row.file};
    if (state) {
      cells << Q(state->BuildName);
      for (const Figure* f : figures_) cells << Q(FigureText(*state, *f));
      cells << Q(state->BuildNote);
    } else {
      // Why, in the wide last column: no name, no figures.
      for (int c = 1; c < note_column; ++c) cells << QString();
      cells << Q(texts::BuildListRefused(OneLine(row.run.result.error)));
    }
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      const bool figure = c >= 2 && c < note_column;
      const bool number = figure && figures_[static_cast<size_t>(c - 2)]->id.ctl != Ctl::Lbl_Class;
      item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      item->setData(Qt::AccessibleTextRole,
                    Q(texts::BuildListCellName(heads_[c].toStdString(), row.file.toStdString())));
      item->setData(Qt::AccessibleDescriptionRole, cells[c]);
      if (!cells[c].isEmpty()) item->setToolTip(cells[c]);
      if (!state) item->setForeground(refused);
      table_->setItem(static_cast<int>(r), c, item);
    }
  }
  table_->resizeColumnsToContents();
  // A name may be long (255 bytes): it is elided, whole in its tooltip.
  const int widest = fontMetrics().horizontalAdvance(QChar(0x3042)) * kWidestName;
  for (int c = 0; c < 2; ++c)
    if (table_->columnWidth(c) > widest) table_->setColumnWidth(c, widest);
}

void BuildListWindow::Watch() {
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  // A folder that is gone has nothing to follow.
  if (!QFileInfo(folder_).isDir()) return;
  QStringList paths{folder_};
  // A save in place changes a file without changing the folder.
  for (const Row& row : rows_) paths << row.path;
  watcher_.addPaths(paths);
}

const BuildListWindow::Row* BuildListWindow::CurrentRow() const {
  const int r = table_->currentRow();
  if (r < 0 || r >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(r)];
}

void BuildListWindow::LoadCurrent() {
  const Row* row = CurrentRow();
  if (row == nullptr) return;
  const std::string path = SystemPath(row->path);
  // As the Load command after its dialog: the file becomes the current one,
  // then its checks, its refusal box, one undo step.
  window_.dialogs().SetCurrentPath(path);
  window_.LoadAsOneStep(
      [&path](Sheet& sheet, Notifier& notify) { return LoadCharFile(sheet, path, notify); });
  // A refusal's box belongs to the main window: the keyboard comes back here.
  activateWindow();
  table_->setFocus();
}

void BuildListWindow::CompareCurrent() {
  const Row* row = CurrentRow();
  if (row == nullptr) return;
  window_.compare().Made().ReferenceFromPath(SystemPath(row->path));
}

void BuildListWindow::changeEvent(QEvent* event) {
  // Back from the main window, where a file may have been saved elsewhere.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && CurrentFolder() != folder_)
    Reread();
  QWidget::changeEvent(event);
}

bool BuildListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      LoadCurrent();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orrinwick
