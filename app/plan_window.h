// The level plan window "育成計画": the build's class and equipment climbing
// from level 1 to 99 with the points spent in a spending order, as a table
// and a chart.
//
// The main window's opener (WindowOpener, Ctrl+L) makes the PlanWindow at
// the first press (so it costs the start-up nothing); the window is
// non-modal, beside the main window, like 比較. Every row is the core's
// PlanLevels (charfile/level_plan.h) of the main window's sheet, the same
// rows `orrinwick-sheet --plan` prints; nothing here computes a figure.
//
// Data flow
//   The order field, the six box fields and Frm_Main::SheetChanged (a change
//   of class, equipment or boxes there) -> Replan: the order read against the
//   class's starting values (a refusal is said beside the field; the last
//   plan stays shown), PlanLevels, then the table, the chart and the line of
//   each step's first level. A box field the player has not set follows the
//   build (a taken box counts from level 1).
//   A double-click on a row, or Return or the keypad's Enter on it ->
//   Frm_Main::LoadEntry of that level's values: Load's checks, one undo
//   step. Ctrl+C in the table copies it as tab-separated text with a header
//   row. Escape or Ctrl+W closes the window; Ctrl+L shows it again with its
//   order and box levels.
//
// Chart: LIFE, MANA and STAMINA over the levels, named in Japanese, and one
// dashed vertical line at each step's first level, named by the step
// ("STR=60"); the colours are the library's own. Hovering the plot shows
// that level's row as a tooltip. It is drawn by a module loaded when the
// window is first made (app/plan_chart.h), so the program's start-up loads
// no chart library.
//
// Names: the window is "Frm_Plan"; the order field "Txt_PlanOrder", its
// refusal "Lbl_PlanRefusal", the box fields "Num_PlanBox(0)" .. (5) in
// BoxLevels' order, the steps' line "Lbl_PlanReached", the table "Tbl_Plan",
// the chart "Chv_Plan". Each cell's accessible name is its column and level
// ("LIFE, Level 23"), its text the description ("なし" when empty).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/plan_chart.h"
#include "app/window_parts.h"
#include "charfile/level_plan.h"

class QChart;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace orrinwick {

class Frm_Main;
class PlanWindow;

class PlanWindow final : public QWidget {
  Q_OBJECT

 public:
  // A hidden window over `window`'s sheet, its order empty.
  explicit PlanWindow(Frm_Main& window);
  ~PlanWindow() override;

  // Shows the window beside the main window and puts the focus in the order
  // field.
  void ShowBeside();

  // The plan shown, and the order it was made with.
  const LevelPlan& plan() const { return plan_; }
  const SpendingOrder& order() const { return order_; }
  // The six box levels the plan was made with.
  const BoxLevels& box_levels() const { return boxes_; }

  // Loads the build of a row (level row + 1) into the main window.
  void LoadRow(int row);
  // The table as tab-separated text: the header row, then each level.
  QString TableText() const;
  // A row as the chart's tooltip shows it.
  QString RowTip(int row) const;

  QTableWidget* table() const { return table_; }
  // The chart, or nullptr when its module could not be loaded (the window
  // then says why in its place).
  QChart* chart() const { return chart_ ? chart_->Chart() : nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void BuildChart();
  void Replan();
  void FollowBuild();
  void ShowTable();
  void ShowChart();
  void ShowReached();
  void CopyTable() const;
  void ShowTipAt(const QPoint& view_pos, const QPoint& global_pos);

  Frm_Main& window_;
  QLineEdit* order_field_ = nullptr;
  QLabel* refusal_ = nullptr;
  std::array<QSpinBox*, 6> box_fields_{};
  // The box fields the player has set; the others follow the build.
  std::array<bool, 6> box_set_{};
  bool showing_boxes_ = false;
  QLabel* reached_ = nullptr;
  QTableWidget* table_ = nullptr;
  std::unique_ptr<PlanChart> chart_;
  // The chart's view, or the line saying why there is none.
  QWidget* chart_view_ = nullptr;
  QStringList heads_;
  SpendingOrder order_;
  BoxLevels boxes_{};
  LevelPlan plan_;
  // What the last plan was made from (the build's values without its level
  // and points, the box levels, the order): it is made again only when one
  // of them changes.
  struct Inputs {
    CharFileTexts texts;
    BoxLevels boxes;
    SpendingOrder order;
    bool operator==(const Inputs&) const = default;
  };
  std::optional<Inputs> planned_from_;
  bool placed_ = false;
};

}  // namespace orrinwick
