// The level plan window's chart: LIFE, MANA and STAMINA over the levels, and
// one dashed vertical line at each step's first level.
//
// It is drawn with Qt Charts, which pulls in Qt OpenGL Widgets and Qt OpenGL
// (libOpenGL comes with Qt Gui itself). They live in a module of their own,
// orrinwick_plan_chart (a Qt plugin in modules/ beside the program), which the
// plan window loads when it is first made: the program's start-up loads none
// of them, and a player who never opens 育成計画 never pays for them. The
// window and the module meet only through the two interfaces below; the plan
// window computes every point, the module draws it.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QtPlugin>
#include <array>
#include <functional>
#include <memory>

class QChart;
class QPoint;
class QWidget;

namespace orrinwick {

// A dashed vertical line at a level, named by the step it marks ("STR=60").
struct PlanChartMark {
  QString name;
  double level = 0;
};

class PlanChart {
 public:
  virtual ~PlanChart() = default;
  // The chart's view ("Chv_Plan"), a child of the plan window.
  virtual QWidget* View() = 0;
  // The chart the view shows, for a test to read its series.
  virtual QChart* Chart() = 0;
  // Draws the life, mana and stamina series (points of level and value), in
  // that order, and the marks; the value axis fits them.
  virtual void Show(const std::array<QList<QPointF>, 3>& series,
                    const QList<PlanChartMark>& marks) = 0;
  // The level under a point of the view, or 0 when the point is off the plot.
  virtual int LevelAt(const QPoint& view_pos) const = 0;
};

// Where the pointer moves over the chart's view: in the view's coordinates and
// on the screen.
using PlanChartPointer = std::function<void(const QPoint& view_pos, const QPoint& global_pos)>;

// What the module gives the plan window.
class PlanChartMaker {
 public:
  virtual ~PlanChartMaker() = default;
  // A chart of levels 1 to `top_level` in a view made with `parent`.
  virtual std::unique_ptr<PlanChart> Make(QWidget* parent, int top_level,
                                          PlanChartPointer on_move) = 0;
};

// The module in modules/ beside the program (its own folder, links
// resolved), loaded at the first call and kept; nullptr when it cannot be
// loaded, with the reason in `why`.
PlanChartMaker* LoadPlanChartMaker(QString* why);

}  // namespace orrinwick

#define ORRINWICK_PLAN_CHART_IID "org.orrinwick.PlanChartMaker/1"
Q_DECLARE_INTERFACE(orrinwick::PlanChartMaker, ORRINWICK_PLAN_CHART_IID)
