// The entry dialog "数値入力": the whole build typed as numbers, every input
// of the window reachable from the keyboard.
//
// Overview
//   EntryDialog  the modal dialog: the class list, the level, the six reward
//                boxes, the four attribute totals, the equipment and
//                regeneration bonuses, the unspent count, the figures the
//                build gives and a status line. Every field's label has an
//                access key (Alt+letter) that reaches the field.
//   NumberField  an editable number field; Up and Down step it as the
//                window's bars step the same figure (charfile/build_entry.h).
//   EntryOpener  opens the dialog on Ctrl+E, or on a double-click on one of
//                the window's input figures, with that figure's field focused.
//
// Data flow
//   A field changes -> CheckEntry on copies of the window's sheet (the Load
//   command's dry run, plus the window's own limits) -> the unspent count, the
//   figures of that dry run (STAMINA, LIFE, MANA, ManaHeal /s) and the
//   refusal, if any, are shown and OK is enabled only for a build that can be
//   applied. OK -> the seventeen values of the equivalent character file
//   loaded as Frm_Main::LoadEntry loads them, and the name and note typed
//   below them, as one undo step. Cancel and Escape change nothing.
#pragma once

#include <QAbstractSpinBox>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "charfile/build_entry.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace orrinwick {

class Frm_Main;

class NumberField final : public QAbstractSpinBox {
  Q_OBJECT
  // What Qt's accessibility reads of a spin box: the number typed (0 for a
  // text that is none) and the range the field takes.
  Q_PROPERTY(double value READ Value WRITE SetValue)
  Q_PROPERTY(double minimum READ Minimum)
  Q_PROPERTY(double maximum READ Maximum)

 public:
  NumberField(EntryField field, QWidget* parent);

  EntryField field() const { return field_; }
  QString Text() const;
  void SetText(const QString& text);
  // The lowest value a down-step reaches (the class's starting value).
  void SetFloor(int floor) { floor_ = floor; }
  double Value() const;
  void SetValue(double value);
  double Minimum() const { return EntryFieldRange(field_, floor_).lowest; }
  double Maximum() const { return EntryFieldRange(field_, floor_).highest; }

  void stepBy(int steps) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void TextChanged();

 protected:
  StepEnabled stepEnabled() const override;

 private:
  EntryField field_;
  int floor_ = -32768;
};

class EntryDialog final : public QDialog {
  Q_OBJECT

 public:
  // The fields start from what `sheet` shows; `sheet` must outlive the dialog.
  EntryDialog(const Sheet& sheet, QWidget* parent);

  // The widget of a field (QComboBox for the class, NumberField otherwise).
  QWidget* Field(EntryField field) const;
  BuildEntry Entry() const;
  const EntryCheck& Check() const { return check_; }
  // The name and the note as typed, in the form the build keeps (LabelText).
  std::string Name() const;
  std::string Note() const;

  void accept() override;

 private:
  // The dialog's widgets, in the steps below, each adding its rows to the
  // grid from `row` on and leaving `row` after them.
  void Build();
  void BuildClassAndLevel(QGridLayout& grid, const BuildEntry& start, int& row);
  // The Bonus+5 and Life+20 boxes, one row per difficulty.
  void BuildBoxes(QGridLayout& grid, const BuildEntry& start, int& row);
  // The four totals, then the four bonuses.
  void BuildNumbers(QGridLayout& grid, const BuildEntry& start, int& row);
  // The figures the typed build gives, beside the fields from `first_row`.
  void BuildFigures(QGridLayout& grid, int first_row);
  // The name and the note, across the grid.
  void BuildLabelFields(QGridLayout& grid, int& row);
  // The status line and OK and Cancel.
  void BuildStatusAndButtons();
  void SetFieldOrder();
  void ConnectFields();
  // A field's label with its access key, in the grid's first column.
  void AddFieldLabel(QGridLayout& grid, EntryField f, QWidget* field, int row);
  NumberField* MakeNumberField(EntryField f, const std::string& text);
  void Recheck();

  const Sheet& sheet_;
  QComboBox* class_ = nullptr;
  std::array<NumberField*, static_cast<size_t>(EntryField::ManaHeal) + 1> fields_{};
  std::array<QCheckBox*, 3> points_boxes_{};
  std::array<QCheckBox*, 3> life_boxes_{};
  QLineEdit* name_ = nullptr;
  QLineEdit* note_ = nullptr;
  QLabel* unspent_ = nullptr;
  std::vector<std::pair<ControlId, QLabel*>> live_;
  QLabel* status_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  EntryCheck check_;
};

class EntryOpener final : public QObject {
  Q_OBJECT

 public:
  // Installs Ctrl+E and the double-click on the window's input figures; the
  // window's controls must already exist.
  explicit EntryOpener(Frm_Main& window);

  // Opens the dialog (modal, returning at once) with `focus` focused.
  EntryDialog* Open(EntryField focus = EntryField::Class);
  EntryDialog* dialog() const { return dialog_.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Frm_Main& window_;
  QHash<const QObject*, EntryField> figures_;
  QPointer<EntryDialog> dialog_;
};

}  // namespace orrinwick
