#include "app/plan_chart.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace orrinwick {

PlanChartMaker* LoadPlanChartMaker(QString* why) {
  // In the modules folder beside the program; kept loaded for the run.
  static QPluginLoader* loader = nullptr;
  if (loader == nullptr) {
    loader = new QPluginLoader(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral(ORRINWICK_PLAN_CHART_FILE)),
                               qApp);
  }
  auto* maker = qobject_cast<PlanChartMaker*>(loader->instance());
  if (maker == nullptr && why != nullptr) {
    *why = loader->errorString();
  }
  return maker;
}

}  // namespace orrinwick
