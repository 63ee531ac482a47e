#include "app/compare_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/Frm_Main.h"
#include "app/file_dialogs.h"
#include "app/window_font.h"
#include "charfile/build_code.h"
#include "charfile/charfile.h"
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

void Show(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  label->setText(text);
  // A screen reader reads the value as the description; an empty cell says so.
  label->setAccessibleDescription(text.isEmpty() ? QString::fromUtf8(texts::kCompareEmptyCell)
                                                 : text);
  QAccessibleEvent changed(label, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace

CompareWindow::CompareWindow(Frm_Main& window)
    : QWidget(&window, Qt::Window), window_(window), figures_(CompareFigures()) {
  for (const Figure* f : figures_) rows_.push_back(f->id);
  setObjectName(QStringLiteral("Frm_Compare"));
  setWindowTitle(QString::fromUtf8(texts::kCompareTitle));
  setFont(WindowFont());
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildCells();

  auto* pin = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  pin->setContext(Qt::WindowShortcut);
  pin->setAutoRepeat(false);
  connect(pin, &QShortcut::activated, this, &CompareWindow::PinCurrent);
  connect(&window_, &Frm_Main::SheetChanged, this, [this] {
    if (reference_) Refresh();
  });
}

CompareWindow::~CompareWindow() = default;

CompareOpener::CompareOpener(Frm_Main& window) : QObject(&window), window_(window) {
  auto* pin = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), &window_);
  pin->setContext(Qt::WindowShortcut);
  pin->setAutoRepeat(false);
  connect(pin, &QShortcut::activated, this, &CompareOpener::Pin);
}

void CompareOpener::Pin() {
  if (compare_ == nullptr) compare_ = new CompareWindow(window_);
  compare_->PinCurrent();
}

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
  for (size_t r = 0; r < figures_.size(); ++r) {
    const Figure& figure = *figures_[r];
    const std::string name = FigureName(figure);
    const QString control = ControlObjectName(figure.id);
    const int row = static_cast<int>(r) + 1;
    grid->addWidget(new QLabel(QString::fromStdString(name), this), row, 0);
    const auto cell_name = [&name](const char* column) {
      return QString::fromStdString(texts::CompareCellName(name, column));
    };
    Cells cells;
    const Qt::Alignment align = figure.kind == FigureKind::Name ? Qt::AlignLeft : Qt::AlignRight;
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
  SetReference(window_.sheet().Snapshot(), QString::fromUtf8(texts::kCompareFromPin));
}

void CompareWindow::ReferenceFromFile() {
  const std::optional<std::string> path = window_.dialogs().AskOpenPath();
  if (!path) return;
  const LoadDryRun run = TryLoadCharFile(window_.sheet(), *path, window_.notifier());
  if (!run.state) return;  // refused in a box, as Load refuses it
  const QString file = QFileInfo(QString::fromStdString(*path)).fileName();
  SetReference(*run.state, QString::fromStdString(texts::CompareFromFile(file.toStdString())));
}

void CompareWindow::ReferenceFromCode() {
  const LoadDryRun run =
      TryLoadBuildText(window_.sheet(), code_->text().toStdString(), window_.notifier());
  if (!run.state) return;  // refused in a box, as pasting it is refused
  SetReference(*run.state, QString::fromUtf8(texts::kCompareFromCode));
}

void CompareWindow::SetReference(const SheetState& state, const QString& source) {
  reference_ = state;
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

void CompareWindow::Refresh() {
  if (!reference_) return;
  const SheetState& current = window_.sheet().State();
  for (size_t r = 0; r < figures_.size(); ++r) {
    const Figure& figure = *figures_[r];
    // The same change, read the same way, as the companion tool's --diff.
    const std::optional<double> change = FigureDelta(figure, *reference_, current);
    Show(cells_[r].ref, QString::fromStdString(FigureText(*reference_, figure)));
    Show(cells_[r].cur, QString::fromStdString(FigureText(current, figure)));
    Show(cells_[r].change, change ? QString::fromStdString(SignedNumText(*change)) : QString());
  }
}

void CompareWindow::ShowBeside() {
  if (!isVisible()) {
    show();
    if (!placed_) {
      // Placed once it is shown, when its size is final: to the right of the
      // main window, or to its left when the screen ends there, level with
      // its top as far as the screen's height allows.
      placed_ = true;
      const QRect main = window_.frameGeometry();
      const QSize size = frameGeometry().size();
      QPoint at(main.right() + 8, main.top());
      if (QScreen* s = window_.screen()) {
        const QRect screen = s->availableGeometry();
        if (at.x() + size.width() > screen.right())
          at.setX(std::max(screen.left(), main.left() - size.width() - 8));
        if (at.y() + size.height() > screen.bottom())
          at.setY(std::max(screen.top(), screen.bottom() - size.height()));
      }
      move(at);
    }
  }
  raise();
}

void CompareWindow::closeEvent(QCloseEvent* event) {
  reference_.reset();
  QWidget::closeEvent(event);
}

}  // namespace orrinwick
