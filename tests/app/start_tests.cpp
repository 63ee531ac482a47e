// What the window's start loads: the libraries of a bare Qt Widgets window and
// no more. The chart's libraries come with the plan window's first opening,
// through its module.
#include <link.h>

#include <QApplication>
#include <QStringList>
#include <QTest>

#include "app/compare_window.h"
#include "app/plan_window.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

int AddName(struct dl_phdr_info* info, size_t, void* names) {
  const QString path = QString::fromLocal8Bit(info->dlpi_name);
  if (!path.isEmpty()) static_cast<QStringList*>(names)->append(path.section(QLatin1Char('/'), -1));
  return 0;
}

// The file names of the shared objects loaded in this process now.
QStringList Loaded() {
  QStringList names;
  dl_iterate_phdr(AddName, &names);
  return names;
}

// Those of `loaded` that only the chart needs: Qt Charts, the Qt OpenGL
// libraries it pulls in, and the program's own chart module. (libOpenGL comes
// with Qt Gui itself, in a bare window too.)
QStringList ChartLibraries(const QStringList& loaded) {
  QStringList found;
  for (const QString& name : loaded)
    for (const char* prefix :
         {"libQt6Charts.", "libQt6OpenGLWidgets.", "libQt6OpenGL.", "orrinwick_plan_chart."})
      if (name.startsWith(QLatin1String(prefix))) found << name;
  return found;
}

class StartTests : public QObject {
  Q_OBJECT

 private slots:
  void ChartLibrariesLoadWithThePlanWindowOnly() {
    Harness h;
    QVERIFY(h.Show());
    // The window up, with its compare window too: no chart library yet.
    QApplication::setActiveWindow(&h.window());
    QTest::keyClick(&h.window(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(h.window().compare().window() != nullptr);
    QCOMPARE(ChartLibraries(Loaded()), QStringList());
    // The plan window's first opening brings the chart's module and Qt
    // Charts with it.
    QApplication::setActiveWindow(&h.window());
    QTest::keyClick(&h.window(), Qt::Key_L, Qt::ControlModifier);
    PlanWindow* plan = h.window().plan().window();
    QVERIFY(plan != nullptr);
    QVERIFY(plan->chart() != nullptr);
    const QStringList chart = ChartLibraries(Loaded());
    QVERIFY2(chart.contains(QStringLiteral(ORRINWICK_PLAN_CHART_NAME)),
             qPrintable(chart.join(' ')));
    QVERIFY2(chart.contains(QStringLiteral("libQt6Charts.so.6")), qPrintable(chart.join(' ')));
    QVERIFY2(chart.contains(QStringLiteral("libQt6OpenGLWidgets.so.6")),
             qPrintable(chart.join(' ')));
  }
};

}  // namespace

QObject* MakeStartTests() {
  return new StartTests;
}

}  // namespace orrinwick::testing

#include "start_tests.moc"
