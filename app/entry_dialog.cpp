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
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <optional>
#include <tuple>

#include "app/Frm_Main.h"
#include "app/window_font.h"
#include "app/window_parts.h"
#include "charfile/charfile.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

constexpr size_t Index(EntryField f) {
  return static_cast<size_t>(f);
}

EntryField TotalField(int i) {
  return static_cast<EntryField>(Index(EntryField::STR) + i);
}

QLabel* PlainLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A label's text with its access key: underlined where the text holds the
// key's letter, after the text otherwise ("Bonus+5(&1)").
QString KeyText(const char* label, char key) {
  std::string text = label;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) == key) {
      text.insert(i, 1, '&');
      return QString::fromStdString(text);
    }
  }
  return QString::fromStdString(texts::EntryKeyAfter(text, key));
}

QLabel* KeyLabel(const char* text, char key, QWidget* parent) {
  auto* label = new QLabel(KeyText(text, key), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A figure shown live, named as the window names it; its text is its
// accessible description too, as the window's figures have it.
QLabel* LiveLabel(ControlId id, Qt::Alignment align, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("Entry_") + ControlObjectName(id));
  label->setAccessibleName(QString::fromStdString(orrinwick::FigureLabel(id)));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

void ShowText(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  label->setText(text);
  // setAccessibleDescription tells a listening screen reader of the change.
  label->setAccessibleDescription(text);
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

double NumberField::Value() const {
  return NumVal(NarrowForms(Text().toStdString()));
}

void NumberField::SetValue(double value) {
  SetText(QString::fromStdString(NumText(value)));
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
  const BuildEntry start = EntryOf(sheet_.State());
  auto* grid = new QGridLayout;
  int row = 0;
  BuildClassAndLevel(*grid, start, row);
  BuildBoxes(*grid, start, row);
  const int first_number_row = row;
  BuildNumbers(*grid, start, row);
  BuildFigures(*grid, first_number_row);
  BuildLabelFields(*grid, row);
  BuildStatusAndButtons();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(status_);
  layout->addWidget(buttons_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The status line wraps within the width the fields give the dialog.
  status_->setMaximumWidth(grid->sizeHint().width());

  SetFieldOrder();
  ConnectFields();
  class_->setFocus(Qt::OtherFocusReason);
}

void EntryDialog::AddFieldLabel(QGridLayout& grid, EntryField f, QWidget* field, int row) {
  QLabel* label =
      KeyLabel(FindFigure(EntryControl(f))->label, texts::kEntryFieldKeys[Index(f)], this);
  label->setBuddy(field);
  grid.addWidget(label, row, 0);
}

NumberField* EntryDialog::MakeNumberField(EntryField f, const std::string& text) {
  auto* field = new NumberField(f, this);
  field->SetText(QString::fromStdString(text));
  fields_[Index(f)] = field;
  return field;
}

void EntryDialog::BuildClassAndLevel(QGridLayout& grid, const BuildEntry& start, int& row) {
  const SheetState& s = sheet_.State();
  class_ = new QComboBox(this);
  class_->setObjectName(QStringLiteral("Entry_Class"));
  class_->setAccessibleName(QString::fromStdString(EntryFieldName(EntryField::Class)));
  // The class list's order; with no settings file the one nameless class.
  const size_t classes =
      std::max<size_t>(1, static_cast<size_t>(std::max<int16_t>(s.ClassCount, 0)));
  for (size_t i = 0; i < classes && i < s.ClassList.size(); ++i)
    class_->addItem(QString::fromStdString(s.ClassList[i]));
  class_->setCurrentIndex(start.class_index);
  AddFieldLabel(grid, EntryField::Class, class_, row);
  grid.addWidget(class_, row++, 1, 1, 3);

  NumberField* level = MakeNumberField(EntryField::Level, start.level);
  AddFieldLabel(grid, EntryField::Level, level, row);
  grid.addWidget(level, row, 1);
  grid.addWidget(RowLabel({Ctl::Lbl_Bonus}, this), row, 2);
  unspent_ = LiveLabel({Ctl::Lbl_Bonus}, Qt::AlignRight, this);
  unspent_->setObjectName(QStringLiteral("Entry_Bonus"));
  grid.addWidget(unspent_, row++, 3);
}

void EntryDialog::BuildBoxes(QGridLayout& grid, const BuildEntry& start, int& row) {
  // One row per difficulty, the boxes as the window sets them out.
  for (int q = 0; q < 3; ++q) {
    grid.addWidget(RowLabel({Ctl::Chk_Bonus, q}, this), row, 0);
    for (auto [boxes, taken, ctl, column, key] :
         {std::tuple{&points_boxes_, start.points_boxes[q], Ctl::Chk_Bonus, 1, q},
          std::tuple{&life_boxes_, start.life_boxes[q], Ctl::Chk_Life, 2, 3 + q}}) {
      const ControlId id{ctl, q};
      const char* caption = FindFigure(id)->words;
      auto* box = new QCheckBox(KeyText(caption, texts::kEntryBoxKeys[key]), this);
      box->setChecked(taken);
      box->setObjectName(QStringLiteral("Entry_%1(%2)").arg(QString::fromUtf8(caption)).arg(q));
      box->setAccessibleName(QString::fromStdString(orrinwick::FigureLabel(id)));
      (*boxes)[static_cast<size_t>(q)] = box;
      grid.addWidget(box, row, column, 1, column == 2 ? 2 : 1);
    }
    ++row;
  }
}

void EntryDialog::BuildNumbers(QGridLayout& grid, const BuildEntry& start, int& row) {
  // The totals, then the bonuses, each with its unit where the window has one.
  for (size_t f = Index(EntryField::STR); f < fields_.size(); ++f) {
    const auto field = static_cast<EntryField>(f);
    const ControlId id = EntryControl(field);
    AddFieldLabel(grid, field, MakeNumberField(field, EntryText(start, field)), row);
    grid.addWidget(fields_[f], row, 1);
    if (*Unit(id) != '\0') grid.addWidget(PlainLabel(Unit(id), this), row, 2);
    ++row;
  }
}

void EntryDialog::BuildLabelFields(QGridLayout& grid, int& row) {
  const SheetState& s = sheet_.State();
  for (auto [field, label, key, name, text] :
       {std::tuple{&name_, texts::kEntryNameLabel, texts::kEntryNameKey, "Entry_Name",
                   &s.BuildName},
        std::tuple{&note_, texts::kEntryNoteLabel, texts::kEntryNoteKey, "Entry_Note",
                   &s.BuildNote}}) {
    auto* edit = new QLineEdit(QString::fromStdString(*text), this);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(QString::fromUtf8(label));
    // What the file will give back is what the field shows: one line, no
    // longer than a read returns.
    connect(edit, &QLineEdit::textChanged, this, [edit] {
      const QString kept = QString::fromStdString(LabelText(edit->text().toStdString()));
      if (kept == edit->text()) return;
      const int cursor = std::min(edit->cursorPosition(), static_cast<int>(kept.size()));
      edit->setText(kept);
      edit->setCursorPosition(cursor);
    });
    auto* shown = new QLabel(QString::fromStdString(texts::EntryKeyAfter(label, key)), this);
    shown->setTextFormat(Qt::PlainText);
    shown->setBuddy(edit);
    grid.addWidget(shown, row, 0);
    grid.addWidget(edit, row++, 1, 1, 7);
    *field = edit;
  }
}

void EntryDialog::BuildStatusAndButtons() {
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
}

void EntryDialog::SetFieldOrder() {
  // Tab order: class, level, the Bonus+5 boxes, the Life+20 boxes, the totals,
  // the bonuses, the name, the note, OK, Cancel.
  QWidget* previous = class_;
  const auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(fields_[Index(EntryField::Level)]);
  for (QCheckBox* box : points_boxes_) chain(box);
  for (QCheckBox* box : life_boxes_) chain(box);
  for (size_t f = Index(EntryField::STR); f < fields_.size(); ++f) chain(fields_[f]);
  chain(name_);
  chain(note_);
  chain(buttons_->button(QDialogButtonBox::Ok));
  chain(buttons_->button(QDialogButtonBox::Cancel));
}

void EntryDialog::ConnectFields() {
  // Every change of a field checks the build again.
  connect(class_, &QComboBox::currentIndexChanged, this, &EntryDialog::Recheck);
  for (NumberField* field : fields_)
    if (field != nullptr) connect(field, &NumberField::TextChanged, this, &EntryDialog::Recheck);
  for (QCheckBox* box : points_boxes_)
    connect(box, &QCheckBox::toggled, this, &EntryDialog::Recheck);
  for (QCheckBox* box : life_boxes_) connect(box, &QCheckBox::toggled, this, &EntryDialog::Recheck);
}

void EntryDialog::BuildFigures(QGridLayout& grid, int first_row) {
  // The figures the build gives, from the figure table: what Calc_Status
  // derives, less the totals typed here. A figure beside another in the
  // window (the value with equipment) stands beside it here; the
  // regeneration per second beside its bonus, as in the window.
  int row = first_row;
  grid.setColumnMinimumWidth(4, fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 3);
  for (const Figure& f : Figures()) {
    if (f.kind != FigureKind::Derived || f.id.ctl == Ctl::Lbl_Status) continue;
    const bool own_row = f.row == f.id;
    QLabel* shown = LiveLabel(f.id, own_row ? Qt::AlignRight : Qt::AlignLeft, this);
    live_.push_back({f.id, shown});
    if (own_row) {
      grid.addWidget(RowLabel(f.id, this), row, 5);
      grid.addWidget(shown, row++, 6);
    } else if (FindFigure(f.row)->kind == FigureKind::Derived) {
      grid.addWidget(shown, row - 1, 7);
    } else {
      // Beside the field of its row's bonus.
      grid.addWidget(
          shown, first_row + static_cast<int>(Index(EntryField::ManaHeal) - Index(EntryField::STR)),
          3);
    }
  }
}

QWidget* EntryDialog::Field(EntryField field) const {
  if (field == EntryField::Class) return class_;
  return fields_[Index(field)];
}

BuildEntry EntryDialog::Entry() const {
  BuildEntry e;
  e.class_index = static_cast<int16_t>(std::max(0, class_->currentIndex()));
  for (size_t q = 0; q < 3; ++q) {
    e.points_boxes[q] = points_boxes_[q]->isChecked();
    e.life_boxes[q] = life_boxes_[q]->isChecked();
  }
  for (EntryField f : kNumberFields) EntryText(e, f) = fields_[Index(f)]->Text().toStdString();
  e.name = name_->text().toStdString();
  e.note = note_->text().toStdString();
  return e;
}

std::string EntryDialog::Name() const {
  return LabelText(name_->text().toStdString());
}

std::string EntryDialog::Note() const {
  return LabelText(note_->text().toStdString());
}

void EntryDialog::Recheck() {
  // Worked out on silent copies: nothing can open a box while typing.
  SilentNotifier quiet;
  check_ = CheckEntry(sheet_, Entry(), quiet);
  ShowText(unspent_, QString::fromStdString(check_.unspent));
  // The figures OK would give: those of the very dry run it applies.
  for (const auto& [id, label] : live_)
    ShowText(label, check_.ok && check_.state ? QString::fromStdString(CaptionIn(*check_.state, id))
                                              : QString());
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
  AddWindowKey(&window_, QKeySequence(Qt::CTRL | Qt::Key_E), this, [this] { Open(); });

  // The figures the dialog types: class, level, totals, bonuses.
  const auto watch = [this](ControlId id, EntryField field) {
    if (QWidget* w = window_.Control(id)) {
      figures_.insert(w, field);
      w->installEventFilter(this);
    }
  };
  watch(EntryControl(EntryField::Class), EntryField::Class);
  for (EntryField f : kNumberFields) watch(EntryControl(f), f);
}

EntryDialog* EntryOpener::Open(EntryField focus) {
  if (dialog_) {
    dialog_->raise();
    return dialog_;
  }
  auto* dialog = new EntryDialog(window_.sheet(), &window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  // The values, the name and the note, as the editor applies a typed
  // build: one step.
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    if (dialog->Check().texts) window_.ApplyEntry(dialog->Entry());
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
