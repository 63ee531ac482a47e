/*
 * Keeps a table, a chart and a line of reached steps in line with one plan. Typed orders, box
 * fields and sheet changes all end in Replan, which gathers the inputs and stops when they equal
 * those of the last plan. Otherwise it makes plan_ anew, and the Show methods draw from plan_ and
 * order_, whose entries match by index. FollowBuild writes the box fields that Replan reads, so on
 * a sheet change it runs first. Copied text and tooltips are read back from the table's cells, so
 * they say what the table says.
 */
#include "app/plan_window.h"
#include "app/qt_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/Frm_Main.h"
#include "app/window_font.h"
#include "app/window_parts.h"
#include "charfile/charfile_keys.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

// The build's values that a plan reads: everything but its level, its points
// and its boxes, which are the plan's.
CharFileTexts PlanInputTexts(const SheetState& state) {
  // Replan compares these texts with the last ones. With level, points and boxes blanked, a sheet
  // change that touches only those, such as loading a row of this plan, does not by itself cause a
  // new plan.
  CharFileTexts texts = CharFileTextsOf(state);
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const KeyHolds holds = CharFileKeys()[i].holds;
    if (holds == KeyHolds::Level || holds == KeyHolds::AddStat || holds == KeyHolds::Box)
      texts[i].clear();
  }
  return texts;
}

std::array<int16_t, 4> StartingValues(const SheetState& state) {
  std::array<int16_t, 4> start{};
  for (size_t a = 0; a < 4; ++a) start[a] = state.Params.BaseStat[a];
  return start;
}

// The figure a chart series draws, in the series' order: life, mana, stamina.
constexpr ControlId kSeriesFigures[3] = {{Ctl::Lbl_LIFE}, {Ctl::Lbl_MANA}, {Ctl::Lbl_STAMINA}};

}  // namespace

PlanWindow::PlanWindow(Frm_Main& window) : QWidget(&window, Qt::Window), window_(window) {
  setObjectName(QStringLiteral("Frm_Plan"));
  setWindowTitle(Q(texts::kPlanTitle));
  setFont(WindowFont());
  // Closing only hides the window, so the order and the box levels are still there when it is
  // shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The column order: level, one column per plan figure, then the steps reached. ShowTable fills
  // its cells in this same order, and Build takes the column count from here, so the list must be
  // complete before Build runs.
  heads_ << Q(FigureLabel({Ctl::Lbl_LV}));
  for (const Figure* f : PlanFigures()) heads_ << Q(FigureName(*f));
  heads_ << Q(texts::kPlanReachedColumn);
  Build();
  FollowBuild();
  Replan();

  // Ctrl+L shows it again as it was.
  AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_L), this, &PlanWindow::ShowBeside);
  AddClosingKeys(this);
  connect(&window_, &Frm_Main::SheetChanged, this, [this] {
    FollowBuild();
    Replan();
  });
}

PlanWindow::~PlanWindow() = default;

void PlanWindow::Build() {
  auto* outer = new QVBoxLayout(this);

  auto* order_row = new QHBoxLayout();
  auto* order_label = new QLabel(Q(texts::kPlanOrderLabel), this);
  order_field_ = new QLineEdit(this);
  order_field_->setObjectName(QStringLiteral("Txt_PlanOrder"));
  order_field_->setAccessibleName(Q(texts::kPlanOrderName));
  order_field_->setPlaceholderText(Q(texts::kPlanOrderPlaceholder));
  // An order is as long as the player makes it (the tool takes any length):
  // a field that cut it would plan, or refuse, what was not typed.
  order_field_->setMaxLength(std::numeric_limits<int>::max());
  order_label->setBuddy(order_field_);
  refusal_ = new QLabel(this);
  refusal_->setObjectName(QStringLiteral("Lbl_PlanRefusal"));
  // The refusal quotes the typed step: text, never markup.
  refusal_->setTextFormat(Qt::PlainText);
  refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Runs at each change of the text, so a half-typed order is read too; if it is refused, order_
  // keeps the last good one.
  connect(order_field_, &QLineEdit::textChanged, this, &PlanWindow::Replan);
  order_row->addWidget(order_label);
  order_row->addWidget(order_field_, 2);
  order_row->addWidget(refusal_, 3);
  outer->addLayout(order_row);

  auto* box_row = new QHBoxLayout();
  box_row->addWidget(new QLabel(Q(texts::kPlanBoxesLabel), this));
  for (size_t p = 0; p < box_fields_.size(); ++p) {
    const std::string name = FigureLabel(BoxOfPlace(p));
    auto* label = new QLabel(Q(name), this);
    auto* field = new QSpinBox(this);
    field->setObjectName(QStringLiteral("Num_PlanBox(%1)").arg(p));
    field->setAccessibleName(Q(texts::PlanBoxName(name)));
    field->setRange(0, kPlanTopLevel);
    // 0: the box is never taken.
    field->setSpecialValueText(Q(texts::kPlanBoxNever));
    label->setBuddy(field);
    box_row->addWidget(label);
    box_row->addWidget(field);
    box_fields_[p] = field;
    // A change by the player marks the field as set, and from then on FollowBuild leaves it alone.
    // Changes made by FollowBuild itself are let through without marking or planning.
    connect(field, &QSpinBox::valueChanged, this, [this, p] {
      if (showing_boxes_) return;
      box_set_[p] = true;
      Replan();
    });
  }
  box_row->addStretch(1);
  outer->addLayout(box_row);

  reached_ = new QLabel(this);
  reached_->setObjectName(QStringLiteral("Lbl_PlanReached"));
  reached_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(reached_);

  // One row per level, level r + 1 in row r. Every cell gets its item here, once, so the methods
  // that read or fill the table use item() without a null check.
  table_ = new QTableWidget(kPlanTopLevel, static_cast<int>(heads_.size()), this);
  table_->setObjectName(QStringLiteral("Tbl_Plan"));
  table_->setAccessibleName(Q(texts::kPlanTableName));
  table_->setHorizontalHeaderLabels(heads_);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab moves on to the chart instead of walking through the cells.
  table_->setTabKeyNavigation(false);
  // Sized to the contents once per plan (ShowTable), not at every cell.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  for (int r = 0; r < kPlanTopLevel; ++r)
    for (int c = 0; c < table_->columnCount(); ++c) {
      auto* item = new QTableWidgetItem();
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      item->setData(Qt::AccessibleTextRole,
                    Q(texts::PlanCellName(heads_[c].toStdString(), IntText(r + 1))));
      table_->setItem(r, c, item);
    }
  table_->installEventFilter(this);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row) { LoadRow(row); });
  // Bound to the table's own focus, so that Ctrl+C in the order field still copies the typed text.
  auto* copy = new QShortcut(QKeySequence::Copy, table_);
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, &PlanWindow::CopyTable);

  BuildChart();
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(table_);
  split->addWidget(chart_view_);
  // Extra width goes to the chart; the table keeps the minimum that ShowTable sets.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  outer->addWidget(split, 1);

  setTabOrder(order_field_, box_fields_[0]);
  for (size_t p = 0; p + 1 < box_fields_.size(); ++p)
    setTabOrder(box_fields_[p], box_fields_[p + 1]);
  setTabOrder(box_fields_.back(), table_);
  setTabOrder(table_, chart_view_);
  resize(1280, 680);
}

// Both ways out set chart_view_, which Build then puts in the splitter and the tab order. Without
// the module chart_ stays empty, and ShowChart and ShowTipAt check for that.
void PlanWindow::BuildChart() {
  QString why;
  if (PlanChartMaker* maker = LoadPlanChartMaker(&why)) {
    chart_ = maker->Make(this, kPlanTopLevel,
                         [this](const QPoint& at, const QPoint& global) { ShowTipAt(at, global); });
    chart_view_ = chart_->View();
    return;
  }
  // The table is the plan whole; without its module the chart's place says
  // why it is missing.
  auto* missing = new QLabel(Q(texts::PlanChartMissing(why.toStdString())), this);
  missing->setObjectName(QStringLiteral("Lbl_PlanChartMissing"));
  missing->setTextFormat(Qt::PlainText);
  missing->setWordWrap(true);
  missing->setAlignment(Qt::AlignCenter);
  missing->setMinimumWidth(420);
  chart_view_ = missing;
}

// Copies the build's box levels into the fields the player has not set; a box without a level
// shows as 0. setValue emits valueChanged at once, so without showing_boxes_ each changed field
// would count as set by the player and would start a plan from half-updated fields.
void PlanWindow::FollowBuild() {
  const BoxLevels build = BoxLevelsOf(window_.sheet().State());
  showing_boxes_ = true;
  for (size_t p = 0; p < box_fields_.size(); ++p)
    if (!box_set_[p]) box_fields_[p]->setValue(build[p].value_or(0));
  showing_boxes_ = false;
}

void PlanWindow::Replan() {
  const Sheet& sheet = window_.sheet();
  const OrderRead read =
      ReadSpendingOrder(order_field_->text().toStdString(), StartingValues(sheet.State()));
  // A refused order is said beside the field; the last plan stays shown.
  const QString refusal = Q(read.refusal);
  // Only a changed refusal is announced, so a screen reader does not repeat the same one at every
  // keystroke.
  if (refusal_->text() != refusal) {
    refusal_->setText(refusal);
    refusal_->setAccessibleDescription(refusal);
    QAccessibleEvent changed(refusal_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
  // A refusal leaves order_ as it was but does not end the method: a change of boxes or build made
  // meanwhile is still planned, with the last good order.
  if (read.order) order_ = *read.order;
  for (size_t p = 0; p < box_fields_.size(); ++p) {
    const int level = box_fields_[p]->value();
    // The field's 0 stands for a box never taken and becomes an empty optional; 12 stays level 12.
    boxes_[p] = level > 0 ? std::optional<int>(level) : std::nullopt;
  }
  Inputs inputs{PlanInputTexts(sheet.State()), boxes_, order_};
  // planned_from_ is empty at first, so the first call from the constructor gets past this test
  // and fills the table.
  if (planned_from_ == inputs) return;
  planned_from_ = std::move(inputs);
  // The class table's messages were shown when the class was chosen.
  SilentNotifier silent;
  plan_ = PlanLevels(sheet, order_, boxes_, silent);
  ShowTable();
  ShowChart();
  ShowReached();
}

void PlanWindow::ShowTable() {
  // The table keeps its columns whole; the chart takes the rest.
  const auto fit_width = [this] {
    const int width = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                      table_->verticalScrollBar()->sizeHint().width();
    // The minimum only grows, so the splitter does not jump back and forth as plans with wider and
    // narrower texts follow each other.
    table_->setMinimumWidth(std::max(table_->minimumWidth(), width));
  };
  const auto figures = PlanFigures();
  const int last = table_->columnCount() - 1;
  // Spans outlive the texts: a row refused in the last plan would otherwise still hide its figures
  // in this one.
  table_->clearSpans();
  for (int r = 0; r < kPlanTopLevel; ++r) {
    const PlanRow& row = plan_.rows[static_cast<size_t>(r)];
    // Several steps can be reached at one level, and their texts are then joined by a space. A
    // step not reached has an empty optional, which equals no level.
    std::string reached;
    for (size_t i = 0; i < order_.size(); ++i)
      if (plan_.reached[i] == row.level)
        reached += (reached.empty() ? "" : " ") + StepText(order_[i]);
    QStringList cells{Q(IntText(row.level))};
    for (const Figure* f : figures) cells << Q(PlanCell(row, *f));
    if (!row.state) {
      // A level Load refuses says why across its figures.
      cells[1] = Q(row.refusal);
      // The span starts after the level and covers just the figures, so the last column stays
      // visible.
      table_->setSpan(r, 1, 1, static_cast<int>(figures.size()));
    }
    cells << Q(reached);
    QFont font = table_->font();
    // Set for every row, not just the bold ones, so that a row loses the bold when its step moves
    // to another level.
    font.setBold(!reached.empty());
    for (int c = 0; c <= last; ++c) {
      QTableWidgetItem* item = table_->item(r, c);
      item->setText(cells[c]);
      item->setFont(font);
      item->setData(Qt::AccessibleDescriptionRole,
                    cells[c].isEmpty() ? Q(texts::kCompareEmptyCell) : cells[c]);
    }
  }
  // Comes after all texts and fonts, because bold text is wider; fit_width in turn reads the
  // column widths found here.
  table_->resizeColumnsToContents();
  fit_width();
}

void PlanWindow::ShowChart() {
  if (!chart_) return;
  std::array<QList<QPointF>, 3> series;
  for (size_t s = 0; s < series.size(); ++s) {
    const Figure& figure = *FindFigure(kSeriesFigures[s]);
    // The number is read back from the cell's text, so the line shows the same value as the table.
    for (const PlanRow& row : plan_.rows) {
      // A refused level has no figure: the line goes on from the next one.
      const std::optional<double> v = NumberIn(PlanCell(row, figure));
      if (v) series[s].append(QPointF(row.level, *v));
    }
  }
  QList<PlanChartMark> marks;
  // A step that is not reached gets no line.
  for (size_t i = 0; i < order_.size(); ++i)
    if (plan_.reached[i])
      marks.append({Q(StepText(order_[i])), static_cast<double>(*plan_.reached[i])});
  chart_->Show(series, marks);
}

void PlanWindow::ShowReached() {
  QStringList parts;
  for (size_t i = 0; i < order_.size(); ++i) {
    // A step without a total is left out of the line altogether.
    if (!order_[i].total) continue;
    const std::string step = StepText(order_[i]);
    parts << Q(plan_.reached[i] ? texts::PlanStepReached(step, IntText(*plan_.reached[i]))
                                : texts::PlanStepNotReached(step));
  }
  reached_->setText(parts.join(Q(texts::kPlanStepSeparator)));
}

// Empty cells keep their tab, so columns stay aligned when pasted, and the last row ends in a
// newline too.
QString PlanWindow::TableText() const {
  QString text = heads_.join(QLatin1Char('\t')) + QLatin1Char('\n');
  for (int r = 0; r < table_->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table_->columnCount(); ++c) cells << table_->item(r, c)->text();
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

void PlanWindow::CopyTable() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(TableText());
}

// Takes a zero-based row that must exist in the table. Empty cells give no line, so a level at
// which no step is reached has no entry for that column.
QString PlanWindow::RowTip(int row) const {
  QStringList lines;
  for (int c = 0; c < table_->columnCount(); ++c) {
    const QString cell = table_->item(row, c)->text();
    if (cell.isEmpty()) continue;
    // A refused row's reason stands alone.
    const bool reason = c == 1 && !plan_.rows[static_cast<size_t>(row)].state;
    lines << (reason ? cell : Q(texts::PlanTipItem(heads_[c].toStdString(), cell.toStdString())));
  }
  return lines.join(QLatin1Char('\n'));
}

void PlanWindow::ShowTipAt(const QPoint& view_pos, const QPoint& global_pos) {
  // 0 means off the plot, or no chart at all. Otherwise level 23 is row 22, hence the minus one
  // below.
  const int level = chart_ ? chart_->LevelAt(view_pos) : 0;
  if (level == 0) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(global_pos, RowTip(level - 1), chart_view_);
}

void PlanWindow::LoadRow(int row) {
  // currentRow gives -1 when the table has no current cell, so Return pressed then does nothing.
  if (row < 0 || row >= static_cast<int>(plan_.rows.size())) return;
  // Through Load's checks, as one step that undo takes back.
  window_.LoadEntry(plan_.rows[static_cast<size_t>(row)].texts);
}

bool PlanWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter comes with the keypad's flag and no other modifier.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      LoadRow(table_->currentRow());
      // Stops the event here, so the table does not act on the same key as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PlanWindow::ShowBeside() {
  // To the left of the main window: 比較 opens to its right.
  orrinwick::ShowBeside(*this, window_, Side::Left, placed_);
  // The window is activated first, since a field gets the keyboard only in the active window.
  activateWindow();
  order_field_->setFocus();
}

}  // namespace orrinwick
