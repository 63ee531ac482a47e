// Loads the plan window's chart module named on the command line, as the
// window does at its plan window's first opening, and draws one chart with
// it: exit 0 when the module loads and draws, 1 (and why) when not. The
// install and package tests run it on the installed module.
#include <QApplication>
#include <QPluginLoader>
#include <QWidget>
#include <cstdio>

#include "app/plan_chart.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: plan_chart_probe MODULE\n");
    return 2;
  }
  QPluginLoader loader(QString::fromLocal8Bit(argv[1]));
  auto* maker = qobject_cast<orrinwick::PlanChartMaker*>(loader.instance());
  if (maker == nullptr) {
    std::fprintf(stderr, "%s\n", qPrintable(loader.errorString()));
    return 1;
  }
  QWidget window;
  const std::unique_ptr<orrinwick::PlanChart> chart = maker->Make(&window, 99, {});
  chart->Show({QList<QPointF>{{1, 50}, {99, 300}}, {}, {}}, {{QStringLiteral("VIT=*"), 10}});
  if (chart->View() == nullptr || chart->Chart() == nullptr) {
    std::fprintf(stderr, "the module made no chart\n");
    return 1;
  }
  std::printf("plan chart module loaded and drew\n");
  return 0;
}
