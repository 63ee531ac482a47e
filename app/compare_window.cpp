#include "app/compare_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "app/Frm_Main.h"
#include "app/file_dialogs.h"
#include "app/window_font.h"
#include "app/window_parts.h"
#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

// The figures of the main window that a comparison shows: the class, the
// level, the unspent points and everything Calc_Status writes; the bonuses
// and boxes the player enters are not compared.
std::vector<const Figure*> CompareFigures() {
  std::vector<const Figure*> rows;
  for (const Figure& f : Figures())
    if (f.kind != FigureKind::Bonus && f.kind != FigureKind::Box) rows.push_back(&f);
  return rows;
}

// The inputs, below the figures, in the character file's key order: the
// points added to each attribute, the equipment and regeneration bonuses and
// the boxes (the class and the level are rows of the figures already).
std::vector<CompareWindow::Row> CompareInputs() {
  std::vector<CompareWindow::Row> rows;
  for (const CharFileKey& k : CharFileKeys()) {
    CompareWindow::Row row;
    if (k.holds == KeyHolds::AddStat) {
      row.added = k.control.index;
      row.name = texts::BreakdownAddedTo(FigureLabel(k.control));
      row.control = QStringLiteral("AddStat(%1)").arg(k.control.index);
    } else if (k.holds == KeyHolds::Caption || k.holds == KeyHolds::Box) {
      row.figure = FindFigure(k.control);
      row.name = FigureName(*row.figure);
      row.control = ControlObjectName(k.control);
    } else {
      continue;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

QLabel* Cell(QWidget* parent, const QString& object_name, const QString& accessible_name,
             Qt::Alignment align) {
  auto* label = new QLabel(parent);
  label->setObjectName(object_name);
  label->setAccessibleName(accessible_name);
  label->setAlignment(align | Qt::AlignVCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAccessibleDescription(QString::fromUtf8(texts::kCompareEmptyCell));
  return label;
}

// `note` follows the text in the description, for what the screen does
// not say in the cell itself.
void Show(QLabel* label, const QString& text, const QString& note = QString()) {
  // A screen reader reads the value as the description; an empty cell says so.
  QString description = text.isEmpty() ? QString::fromUtf8(texts::kCompareEmptyCell) : text;
  if (!note.isEmpty())
    description =
        QString::fromStdString(texts::WithAside(description.toStdString(), note.toStdString()));
  if (label->text() == text && label->accessibleDescription() == description) return;
  label->setText(text);
  label->setAccessibleDescription(description);
  QAccessibleEvent changed(label, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

// An unchanged row in the palette's disabled text colour, a changed one in
// the ordinary one: palette roles only, so that every theme keeps its own.
void Dim(QLabel* label, bool dim) {
  // Only the text colour is set; every other role, and the ordinary text of
  // a changed row, follows the window's palette as it changes.
  QPalette palette;
  if (dim) {
    const QColor disabled =
        label->parentWidget()->palette().color(QPalette::Disabled, QPalette::WindowText);
    palette.setColor(QPalette::Active, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, disabled);
  }
  label->setPalette(palette);
}

// The compare window reads as a window to a screen reader (AT-SPI "frame"),
// not as a plain client area.
QAccessibleInterface* CompareAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("orrinwick::CompareWindow") && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

CompareWindow::CompareWindow(Frm_Main& window)
    : QWidget(&window, Qt::Window), window_(window), figures_(CompareFigures()) {
  for (const Figure* f : figures_) {
    rows_.push_back(f->id);
    Row row;
    row.figure = f;
    row.name = FigureName(*f);
    row.control = ControlObjectName(f->id);
    all_rows_.push_back(std::move(row));
  }
  for (Row& row : CompareInputs()) all_rows_.push_back(std::move(row));
  static const bool accessible = [] {
    QAccessible::installFactory(CompareAccessible);
    return true;
  }();
  (void)accessible;
  setObjectName(QStringLiteral("Frm_Compare"));
  setWindowTitle(QString::fromUtf8(texts::kCompareTitle));
  setFont(WindowFont());
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildCells();

  AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_D), this, &CompareWindow::PinCurrent);
  AddClosingKeys(this);
  connect(&window_, &Frm_Main::SheetChanged, this, [this] {
    if (reference()) Refresh();
  });
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::BuildCells() {
  auto* outer = new QVBoxLayout(this);
  source_ = new QLabel(this);
  source_->setObjectName(QStringLiteral("Lbl_CompareSource"));
  outer->addWidget(source_);

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  const char* const heads[] = {"", texts::kCompareReference, texts::kCompareCurrent,
                               texts::kCompareChange};
  for (int c = 1; c < 4; ++c) {
    auto* head = new QLabel(QString::fromUtf8(heads[c]), this);
    head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(head, 0, c);
  }
  for (size_t r = 0; r < all_rows_.size(); ++r) {
    const Row& line = all_rows_[r];
    const std::string& name = line.name;
    const QString& control = line.control;
    // The inputs below the figures, after a gap.
    const int row = static_cast<int>(r) + 1 + (r >= figures_.size() ? 1 : 0);
    if (r == figures_.size()) grid->setRowMinimumHeight(row - 1, fontMetrics().height() / 2);
    auto* row_label = new QLabel(QString::fromStdString(name), this);
    grid->addWidget(row_label, row, 0);
    const auto cell_name = [&name](const char* column) {
      return QString::fromStdString(texts::CompareCellName(name, column));
    };
    Cells cells;
    cells.name = row_label;
    const bool text_only = line.figure != nullptr && line.figure->kind == FigureKind::Name;
    const Qt::Alignment align = text_only ? Qt::AlignLeft : Qt::AlignRight;
    cells.ref = Cell(this, QStringLiteral("Ref(%1)").arg(control),
                     cell_name(texts::kCompareReference), align);
    cells.cur = Cell(this, QStringLiteral("Cur(%1)").arg(control),
                     cell_name(texts::kCompareCurrent), align);
    cells.change = Cell(this, QStringLiteral("Chg(%1)").arg(control),
                        cell_name(texts::kCompareChange), Qt::AlignRight);
    grid->addWidget(cells.ref, row, 1);
    grid->addWidget(cells.cur, row, 2);
    grid->addWidget(cells.change, row, 3);
    cells_.push_back(cells);
  }
  outer->addLayout(grid);

  // The reference's sources: the current build, a file, the code typed or
  // pasted into the field above the buttons.
  auto* code_row = new QHBoxLayout();
  auto* code_label = new QLabel(QString::fromUtf8(texts::kCompareCodeLabel), this);
  code_ = new QLineEdit(this);
  code_->setObjectName(QStringLiteral("Txt_RefCode"));
  code_->setAccessibleName(QString::fromUtf8(texts::kCompareCodeName));
  code_->setPlaceholderText(QString::fromUtf8(texts::kCompareCodePlaceholder));
  code_label->setBuddy(code_);
  code_row->addWidget(code_label);
  code_row->addWidget(code_, 1);
  outer->addLayout(code_row);

  auto* buttons = new QHBoxLayout();
  auto* pin = new QPushButton(QString::fromUtf8(texts::kComparePinButton), this);
  pin->setObjectName(QStringLiteral("Btn_PinCurrent"));
  pin->setAccessibleName(QString::fromUtf8(texts::kComparePinName));
  pin->setToolTip(QStringLiteral("Ctrl+D"));
  auto* file = new QPushButton(QString::fromUtf8(texts::kCompareFileButton), this);
  file->setObjectName(QStringLiteral("Btn_RefFile"));
  file->setAccessibleName(QString::fromUtf8(texts::kCompareFileName));
  auto* from_code = new QPushButton(QString::fromUtf8(texts::kCompareCodeButton), this);
  from_code->setObjectName(QStringLiteral("Btn_RefCode"));
  from_code->setAccessibleName(QString::fromUtf8(texts::kCompareCodeButtonName));
  buttons->addWidget(pin);
  buttons->addWidget(file);
  buttons->addWidget(from_code);
  buttons->addStretch(1);
  outer->addLayout(buttons);

  connect(pin, &QPushButton::clicked, this, &CompareWindow::PinCurrent);
  connect(file, &QPushButton::clicked, this, &CompareWindow::ReferenceFromFile);
  connect(from_code, &QPushButton::clicked, this, &CompareWindow::ReferenceFromCode);
  connect(code_, &QLineEdit::returnPressed, this, &CompareWindow::ReferenceFromCode);
  setTabOrder(code_, pin);
  setTabOrder(pin, file);
  setTabOrder(file, from_code);
}

void CompareWindow::PinCurrent() {
  window_.editor().Pin();
  ShowReference(QString::fromUtf8(texts::kCompareFromPin));
}

void CompareWindow::ReferenceFromFile() {
  // The file dialog and a refusal's box belong to the main window, which
  // takes the keyboard when they close: it comes back here.
  const KeyboardBack back(*this);
  const std::optional<std::string> path = window_.dialogs().AskOpenPath();
  if (!path) return;
  ReferenceFromPath(*path);
}

void CompareWindow::ReferenceFromPath(const std::string& path) {
  const LoadDryRun run = TryLoadCharFile(window_.sheet(), path, window_.notifier());
  if (!run.state) return;  // refused in a box, as Load refuses it
  const QString file = QFileInfo(QString::fromStdString(path)).fileName();
  SetReference(*run.state, QString::fromStdString(texts::CompareFromFile(file.toStdString())));
}

void CompareWindow::ReferenceFromCode() {
  const KeyboardBack back(*this);
  const std::string text = code_->text().toStdString();
  const LoadDryRun run = TryLoadBuildText(window_.sheet(), text, window_.notifier());
  if (!run.state) return;  // refused in a box, as pasting it is refused
  // A code found in a longer text beside another: which one was taken.
  const std::string note = ReadBuildText(text).note;
  SetReference(*run.state, QString::fromStdString(
                               note.empty() ? std::string(texts::kCompareFromCode)
                                            : texts::WithNote(texts::kCompareFromCode, note)));
}

CompareWindow::KeyboardBack::KeyboardBack(CompareWindow& window)
    : window_(window), focus_(window.focusWidget()) {}

CompareWindow::KeyboardBack::~KeyboardBack() {
  if (!window_.isVisible()) return;
  window_.raise();
  window_.activateWindow();
  if (focus_ != nullptr) focus_->setFocus(Qt::OtherFocusReason);
}

const std::optional<SheetState>& CompareWindow::reference() const {
  return window_.editor().Pinned();
}

void CompareWindow::SetReference(const SheetState& state, const QString& source) {
  window_.editor().Pin(state);
  ShowReference(source);
}

void CompareWindow::ShowReference(const QString& source) {
  source_->setText(source);
  Refresh();
  ShowBeside();
}

const CompareWindow::Cells* CompareWindow::Find(ControlId id) const {
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r] == id) return &cells_[r];
  return nullptr;
}

QString CompareWindow::RefText(ControlId id) const {
  const Cells* c = Find(id);
  return c != nullptr ? c->ref->text() : QString();
}
QString CompareWindow::CurText(ControlId id) const {
  const Cells* c = Find(id);
  return c != nullptr ? c->cur->text() : QString();
}
QString CompareWindow::ChangeText(ControlId id) const {
  const Cells* c = Find(id);
  return c != nullptr ? c->change->text() : QString();
}

std::string CompareWindow::RowText(const Row& row, const SheetState& state) {
  return row.figure != nullptr ? FigureText(state, *row.figure)
                               : IntText(state.AddStat.at(static_cast<size_t>(row.added)));
}

std::optional<double> CompareWindow::RowChange(const Row& row, const SheetState& before,
                                               const SheetState& after) {
  if (row.figure != nullptr) return FigureDelta(*row.figure, before, after);
  const auto i = static_cast<size_t>(row.added);
  return static_cast<double>(after.AddStat.at(i)) - before.AddStat.at(i);
}

void CompareWindow::Refresh() {
  if (!reference()) return;
  const SheetState& reference_state = *reference();
  const SheetState& current = window_.sheet().State();
  for (size_t r = 0; r < all_rows_.size(); ++r) {
    const Row& row = all_rows_[r];
    const Cells& cells = cells_[r];
    // The same change, read the same way, as the companion tool's --diff.
    const std::optional<double> change = RowChange(row, reference_state, current);
    const std::string ref = RowText(row, reference_state);
    const std::string cur = RowText(row, current);
    // Where one side shows no figure with equipment, its plain one was taken.
    QString note;
    if (row.figure != nullptr) {
      const SheetState& ref_state = reference_state;
      for (const auto& [side, other, column] :
           {std::tuple{&ref_state, &current, texts::kCompareReference},
            std::tuple{&current, &ref_state, texts::kCompareCurrent}}) {
        if (!ComparesPlain(*row.figure, *side, *other)) continue;
        const Figure* plain = PlainFigure(*row.figure);
        note = QString::fromStdString(
            texts::CompareAgainstPlain(column, FigureName(*plain), CaptionIn(*side, plain->id)));
      }
    }
    Show(cells.ref, QString::fromStdString(ref));
    Show(cells.cur, QString::fromStdString(cur));
    Show(cells.change, change ? QString::fromStdString(MarkedChange(*change)) : QString(), note);
    const bool unchanged = change ? *change == 0 : ref == cur;
    for (QLabel* label : {cells.name, cells.ref, cells.cur, cells.change}) Dim(label, unchanged);
  }
}

void CompareWindow::ShowBeside() {
  orrinwick::ShowBeside(*this, window_, Side::Right, placed_);
}

void CompareWindow::changeEvent(QEvent* event) {
  // A new theme's disabled text colour for the unchanged rows.
  if (event->type() == QEvent::PaletteChange) Refresh();
  QWidget::changeEvent(event);
}

void CompareWindow::closeEvent(QCloseEvent* event) {
  window_.editor().Unpin();
  QWidget::closeEvent(event);
}

}  // namespace orrinwick
