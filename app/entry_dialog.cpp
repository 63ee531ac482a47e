#include "app/entry_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <tuple>

#include "app/Frm_Main.h"
#include "app/window_font.h"
#include "rules/figures.h"
#include "texts/planner_texts.h"

namespace orrinwick {
namespace {

constexpr size_t Index(EntryField f) {
  return static_cast<size_t>(f);
}

EntryField TotalField(int i) {
  return static_cast<EntryField>(Index(EntryField::STR) + i);
}
EntryField BonusField(int i) {
  return static_cast<EntryField>(Index(EntryField::AddLife) + i);
}

QLabel* PlainLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The window's label naming a figure's row ("STR     :"), from the figure
// table, and the unit after it ("%").
QLabel* RowLabel(ControlId id, QWidget* parent) {
  return PlainLabel(FindFigure(id)->label, parent);
}
const char* Unit(ControlId id) {
  return FindFigure(id)->unit;
}

}  // namespace

NumberField::NumberField(EntryField field, QWidget* parent)
    : QAbstractSpinBox(parent), field_(field) {
  setAccessibleName(QString::fromStdString(EntryFieldName(field)));
  setObjectName(QStringLiteral("Entry_") + accessibleName());
  setAlignment(Qt::AlignRight);
  setFocusPolicy(Qt::StrongFocus);
  connect(lineEdit(), &QLineEdit::textChanged, this, &NumberField::TextChanged);
}

QString NumberField::Text() const {
  return lineEdit()->text();
}

void NumberField::SetText(const QString& text) {
  lineEdit()->setText(text);
}

void NumberField::stepBy(int steps) {
  std::string text = Text().toStdString();
  for (int n = 0; n < (steps < 0 ? -steps : steps); ++n)
    text = StepEntryField(field_, text, steps > 0, floor_);
  SetText(QString::fromStdString(text));
  // As in Qt's own spin boxes: typing after a step replaces the value.
  selectAll();
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const {
  return StepUpEnabled | StepDownEnabled;
}

QSize NumberField::sizeHint() const {
  // Room for the widest figure a field holds in practice, as Qt's spin boxes
  // size themselves from their widest value.
  ensurePolished();
  const QFontMetrics fm(font());
  const int width = fm.horizontalAdvance(QStringLiteral("-32768.5")) + 6;
  QStyleOptionSpinBox opt;
  initStyleOption(&opt);
  const QSize contents(width, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, contents, this);
}

EntryDialog::EntryDialog(const Sheet& sheet, QWidget* parent) : QDialog(parent), sheet_(sheet) {
  setObjectName(QStringLiteral("Frm_Entry"));
  setWindowTitle(QString::fromUtf8(texts::kEntryTitle));
  setWindowModality(Qt::ApplicationModal);
  setFont(WindowFont());
  Build();
  Recheck();
}

void EntryDialog::Build() {
  const SheetState& s = sheet_.State();
  const BuildEntry start = EntryOf(s);
  auto* grid = new QGridLayout;
  int row = 0;

  grid->addWidget(RowLabel({Ctl::Lbl_Class}, this), row, 0);
  class_ = new QComboBox(this);
  class_->setObjectName(QStringLiteral("Entry_Class"));
  class_->setAccessibleName(QString::fromStdString(EntryFieldName(EntryField::Class)));
  // The class list's order; with no settings file the one nameless class.
  const size_t classes =
      std::max<size_t>(1, static_cast<size_t>(std::max<int16_t>(s.ClassCount, 0)));
  for (size_t i = 0; i < classes && i < s.ClassList.size(); ++i)
    class_->addItem(QString::fromStdString(s.ClassList[i]));
  class_->setCurrentIndex(start.class_index);
  grid->addWidget(class_, row++, 1, 1, 3);

  const auto number = [this](EntryField f, const std::string& text) {
    auto* field = new NumberField(f, this);
    field->SetText(QString::fromStdString(text));
    fields_[Index(f)] = field;
    return field;
  };
  grid->addWidget(RowLabel({Ctl::Lbl_LV}, this), row, 0);
  grid->addWidget(number(EntryField::Level, start.level), row, 1);
  grid->addWidget(RowLabel({Ctl::Lbl_Bonus}, this), row, 2);
  unspent_ = new QLabel(this);
  unspent_->setObjectName(QStringLiteral("Entry_Bonus"));
  unspent_->setAccessibleName(QString::fromStdString(FigureLabel({Ctl::Lbl_Bonus})));
  unspent_->setTextFormat(Qt::PlainText);
  unspent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(unspent_, row++, 3);

  // One row per difficulty, the boxes as the window sets them out.
  for (int q = 0; q < 3; ++q) {
    grid->addWidget(RowLabel({Ctl::Chk_Bonus, q}, this), row, 0);
    for (auto [boxes, taken, ctl, column] :
         {std::tuple{&points_boxes_, start.points_boxes[q], Ctl::Chk_Bonus, 1},
          std::tuple{&life_boxes_, start.life_boxes[q], Ctl::Chk_Life, 2}}) {
      const ControlId id{ctl, q};
      const QString caption = QString::fromUtf8(FindFigure(id)->words);
      auto* box = new QCheckBox(caption, this);
      box->setChecked(taken);
      box->setObjectName(QStringLiteral("Entry_%1(%2)").arg(caption).arg(q));
      box->setAccessibleName(QString::fromStdString(FigureLabel(id)));
      (*boxes)[static_cast<size_t>(q)] = box;
      grid->addWidget(box, row, column, 1, column == 2 ? 2 : 1);
    }
    ++row;
  }

  // The totals, then the bonuses, each with its unit where the window has one.
  for (size_t f = Index(EntryField::STR); f < fields_.size(); ++f) {
    const auto field = static_cast<EntryField>(f);
    const ControlId id = EntryControl(field);
    grid->addWidget(RowLabel(id, this), row, 0);
    const std::string& text = f < Index(EntryField::AddLife)
                                  ? start.totals[f - Index(EntryField::STR)]
                                  : start.bonuses[f - Index(EntryField::AddLife)];
    grid->addWidget(number(field, text), row, 1);
    if (*Unit(id) != '\0') grid->addWidget(PlainLabel(Unit(id), this), row, 2);
    ++row;
  }

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("Entry_Status"));
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for a refusal of two lines, so the dialog keeps its size.
  status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 2);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons_->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("Entry_OK"));
  ok->setDefault(true);
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Entry_Cancel"));
  connect(buttons_, &QDialogButtonBox::accepted, this, &EntryDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &EntryDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(status_);
  layout->addWidget(buttons_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The status line wraps within the width the fields give the dialog.
  status_->setMaximumWidth(grid->sizeHint().width());

  // Tab order: class, level, the Bonus+5 boxes, the Life+20 boxes, the totals,
  // the bonuses, OK, Cancel.
  QWidget* previous = class_;
  const auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(fields_[Index(EntryField::Level)]);
  for (QCheckBox* box : points_boxes_) chain(box);
  for (QCheckBox* box : life_boxes_) chain(box);
  for (size_t f = Index(EntryField::STR); f < fields_.size(); ++f) chain(fields_[f]);
  chain(ok);
  chain(buttons_->button(QDialogButtonBox::Cancel));

  connect(class_, &QComboBox::currentIndexChanged, this, &EntryDialog::Recheck);
  for (NumberField* field : fields_)
    if (field != nullptr) connect(field, &NumberField::TextChanged, this, &EntryDialog::Recheck);
  for (QCheckBox* box : points_boxes_)
    connect(box, &QCheckBox::toggled, this, &EntryDialog::Recheck);
  for (QCheckBox* box : life_boxes_) connect(box, &QCheckBox::toggled, this, &EntryDialog::Recheck);
  class_->setFocus(Qt::OtherFocusReason);
}

QWidget* EntryDialog::Field(EntryField field) const {
  if (field == EntryField::Class) return class_;
  return fields_[Index(field)];
}

BuildEntry EntryDialog::Entry() const {
  BuildEntry e;
  e.class_index = static_cast<int16_t>(std::max(0, class_->currentIndex()));
  e.level = fields_[Index(EntryField::Level)]->Text().toStdString();
  for (size_t q = 0; q < 3; ++q) {
    e.points_boxes[q] = points_boxes_[q]->isChecked();
    e.life_boxes[q] = life_boxes_[q]->isChecked();
  }
  for (int i = 0; i < 4; ++i) {
    e.totals[static_cast<size_t>(i)] = fields_[Index(TotalField(i))]->Text().toStdString();
    e.bonuses[static_cast<size_t>(i)] = fields_[Index(BonusField(i))]->Text().toStdString();
  }
  return e;
}

void EntryDialog::Recheck() {
  // Worked out on silent copies: nothing can open a box while typing.
  SilentNotifier quiet;
  check_ = CheckEntry(sheet_, Entry(), quiet);
  unspent_->setText(QString::fromStdString(check_.unspent));
  const QString refusal = QString::fromStdString(check_.refusal);
  status_->setText(refusal);
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(check_.ok);
  for (int i = 0; i < 4; ++i) {
    // A total steps down no further than the class's starting value.
    if (check_.starting)
      fields_[Index(TotalField(i))]->SetFloor((*check_.starting)[static_cast<size_t>(i)]);
  }
  // The field at fault carries the reason too, for a screen reader.
  for (size_t f = 0; f <= Index(EntryField::ManaHeal); ++f) {
    const bool at_fault = check_.field && Index(*check_.field) == f;
    Field(static_cast<EntryField>(f))->setAccessibleDescription(at_fault ? refusal : QString());
  }
}

void EntryDialog::accept() {
  Recheck();
  // A build that cannot be applied is never applied, not even in part.
  if (!check_.ok || !check_.texts) return;
  QDialog::accept();
}

EntryOpener::EntryOpener(Frm_Main& window) : QObject(&window), window_(window) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), &window_);
  shortcut->setContext(Qt::WindowShortcut);
  shortcut->setAutoRepeat(false);
  connect(shortcut, &QShortcut::activated, this, [this] { Open(); });

  // The figures the dialog types: class, level, totals, bonuses.
  const auto watch = [this](ControlId id, EntryField field) {
    if (QWidget* w = window_.Control(id)) {
      figures_.insert(w, field);
      w->installEventFilter(this);
    }
  };
  watch({Ctl::Lbl_Class}, EntryField::Class);
  watch({Ctl::Lbl_LV}, EntryField::Level);
  for (int i = 0; i < 4; ++i) watch({Ctl::Lbl_Status, i}, TotalField(i));
  for (int i = 0; i < 3; ++i) watch({Ctl::Lbl_Enchant, i}, BonusField(i));
  watch({Ctl::Lbl_ManaHeal}, EntryField::ManaHeal);
}

EntryDialog* EntryOpener::Open(EntryField focus) {
  if (dialog_) {
    dialog_->raise();
    return dialog_;
  }
  auto* dialog = new EntryDialog(window_.sheet(), &window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    if (dialog->Check().texts) window_.LoadEntry(*dialog->Check().texts);
  });
  // The keyboard goes back to the window, also where no window manager (or
  // the offscreen platform) hands it back on its own.
  connect(dialog, &QDialog::finished, &window_, [this] { window_.activateWindow(); });
  dialog->Field(focus)->setFocus(Qt::OtherFocusReason);
  dialog->show();
  dialog->activateWindow();
  if (auto* field = qobject_cast<NumberField*>(dialog->Field(focus))) field->selectAll();
  return dialog;
}

bool EntryOpener::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const auto it = figures_.constFind(watched);
    if (it != figures_.cend()) {
      Open(*it);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orrinwick
