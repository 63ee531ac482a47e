// The module orrinwick_plan_chart: the plan window's chart drawn with Qt
// Charts (app/plan_chart.h). It links Qt Charts; nothing else of the program
// does.
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QObject>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/plan_chart.h"
#include "app/qt_text.h"
#include "rules/level_range.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

// Same order as the series handed to Show: index s names series_[s], so a reorder on one side
// alone would put the wrong name on a line.
constexpr const char* kSeriesNames[3] = {texts::kPlanLifeSeries, texts::kPlanManaSeries,
                                         texts::kPlanStaminaSeries};

// The view, telling the plan window where the pointer is over it.
class ChartView final : public QChartView {
 public:
  ChartView(QChart* chart, QWidget* parent, PlanChartPointer on_move)
      : QChartView(chart, parent), on_move_(std::move(on_move)) {
    // Qt sends move events without a pressed button only to widgets that track the mouse. In a
    // graphics view the viewport is what the pointer is over, so it needs the setting too.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (on_move_) on_move_(event->position().toPoint(), event->globalPosition().toPoint());
    // The base class still gets the event, so the view's own mouse handling goes on.
    QChartView::mouseMoveEvent(event);
  }

 private:
  PlanChartPointer on_move_;
};

// Holds plain pointers into a Qt ownership tree: the parent owns the view, the view the chart, the
// chart its axes and series. Deleting this object therefore deletes no widget, and its pointers
// are good only while the view lives.
class QtPlanChart final : public PlanChart {
 public:
  QtPlanChart(QWidget* parent, int top_level, PlanChartPointer on_move) : top_level_(top_level) {
    chart_ = new QChart();
    x_ = new QValueAxis(chart_);
    x_->setObjectName(QStringLiteral("Axis_PlanLevel"));
    x_->setTitleText(Q(texts::kPlanLevelAxis));
    x_->setRange(kLowestLevel, top_level);
    x_->setLabelFormat(QStringLiteral("%d"));
    // A grid line every ten levels.
    x_->setTickType(QValueAxis::TicksDynamic);
    // Ticks count from 0, not from the lowest level, so the grid lines fall on 10, 20, 30 and not
    // on 1, 11, 21.
    x_->setTickAnchor(0);
    x_->setTickInterval(10);
    y_ = new QValueAxis(chart_);
    y_->setObjectName(QStringLiteral("Axis_PlanValue"));
    y_->setTitleText(Q(texts::kPlanValueAxis));
    y_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(x_, Qt::AlignBottom);
    chart_->addAxis(y_, Qt::AlignLeft);
    for (size_t s = 0; s < series_.size(); ++s) {
      series_[s] = new QLineSeries(chart_);
      series_[s]->setName(Q(kSeriesNames[s]));
      // The series must be in the chart, and the axes added, before attachAxis can join them.
      chart_->addSeries(series_[s]);
      series_[s]->attachAxis(x_);
      series_[s]->attachAxis(y_);
    }
    chart_->legend()->setAlignment(Qt::AlignBottom);
    view_ = new ChartView(chart_, parent, std::move(on_move));
    view_->setObjectName(QStringLiteral("Chv_Plan"));
    view_->setAccessibleName(Q(texts::kPlanChartName));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setMinimumWidth(420);
  }

  QWidget* View() override { return view_; }
  QChart* Chart() override { return chart_; }

  void Show(const std::array<QList<QPointF>, 3>& series,
            const QList<PlanChartMark>& marks) override {
    for (QLineSeries* mark : marks_) {
      // removeSeries hands the series back to the caller, so it is deleted here; otherwise the old
      // marks would pile up with every new plan.
      chart_->removeSeries(mark);
      delete mark;
    }
    marks_.clear();
    // Starting both at 0 keeps zero on the axis, and gives empty series a defined range.
    double low = 0, high = 0;
    for (size_t s = 0; s < series_.size(); ++s) {
      for (const QPointF& p : series[s]) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
      }
      series_[s]->replace(series[s]);
    }
    // A grid line at a round step, at most eight of them.
    double step = 1;
    // Tries 1, 2, 5, 10, 20, 50 and so on. For values from 0 to 730, a step of 50 gives 14.6
    // intervals and 100 gives 7.3, so 100 is taken; the break leaves the inner loop and the outer
    // condition then ends the search.
    for (double scale = 1; (high - low) / step > 8; scale *= 10)
      for (double m : {1.0, 2.0, 5.0}) {
        step = m * scale;
        if ((high - low) / step <= 8) break;
      }
    y_->setTickType(QValueAxis::TicksDynamic);
    y_->setTickAnchor(0);
    y_->setTickInterval(step);
    // Widens the range to whole steps: 0 to 730 with step 100 becomes 0 to 800. The floor of one
    // step on the top keeps the axis from having no height when all values are 0.
    y_->setRange(std::floor(low / step) * step, std::max(std::ceil(high / step), 1.0) * step);
    for (const PlanChartMark& m : marks) {
      auto* mark = new QLineSeries(chart_);
      mark->setName(m.name);
      // A mark runs over the full height of the axis, so it can be made only after setRange above.
      mark->append(m.level, y_->min());
      mark->append(m.level, y_->max());
      chart_->addSeries(mark);
      mark->attachAxis(x_);
      mark->attachAxis(y_);
      QPen pen = mark->pen();
      pen.setStyle(Qt::DashLine);
      mark->setPen(pen);
      marks_.append(mark);
    }
    // The legend lays its markers out again only when shown anew.
    chart_->legend()->hide();
    chart_->legend()->show();
  }

  // Goes from view to scene to chart coordinates, then to axis values. An x of 22.6 gives level
  // 23, the nearest one. The first series serves only to pick the axes, which all series share.
  int LevelAt(const QPoint& view_pos) const override {
    const QPointF at = chart_->mapFromScene(view_->mapToScene(view_pos));
    if (!chart_->plotArea().contains(at)) return 0;
    const int level = static_cast<int>(std::lround(chart_->mapToValue(at, series_[0]).x()));
    return level >= kLowestLevel && level <= top_level_ ? level : 0;
  }

 private:
  int top_level_;
  QChart* chart_ = nullptr;  // owned by the view
  QValueAxis* x_ = nullptr;
  QValueAxis* y_ = nullptr;
  std::array<QLineSeries*, 3> series_{};  // life, mana, stamina
  // The lines of the last Show, kept so that the next one can remove them.
  QList<QLineSeries*> marks_;
  ChartView* view_ = nullptr;  // owned by the plan window
};

}  // namespace

// Q_INTERFACES is what lets the loader's qobject_cast find PlanChartMaker in the plugin's object.
class PlanChartModule final : public QObject, public PlanChartMaker {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ORRINWICK_PLAN_CHART_IID)
  Q_INTERFACES(orrinwick::PlanChartMaker)

 public:
  std::unique_ptr<PlanChart> Make(QWidget* parent, int top_level,
                                  PlanChartPointer on_move) override {
    return std::make_unique<QtPlanChart>(parent, top_level, std::move(on_move));
  }
};

}  // namespace orrinwick

#include "plan_chart_module.moc"
