// What the window's start loads: the libraries of a bare Qt Widgets window and
// no more. The chart's libraries come with the plan window's first opening,
// through its module; without the module the plan window says so.
#include <link.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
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

  // Without its module beside the program, the plan window is its table and
  // a line in the chart's place saying why. Run in a copy of this program in
  // a folder of its own (no modules/ there), which runs this function alone.
  void WithoutItsModuleThePlanWindowSaysWhy() {
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(own + QStringLiteral("/modules/") +
                          QStringLiteral(ORRINWICK_PLAN_CHART_NAME))) {
      QTemporaryDir dir;
      QVERIFY(dir.isValid());
      const QString copy = dir.filePath(QStringLiteral("start_tests"));
      QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
      QProcess run;
      run.setProcessChannelMode(QProcess::MergedChannels);
      run.start(copy, {QStringLiteral("WithoutItsModuleThePlanWindowSaysWhy")});
      QVERIFY(run.waitForFinished(60000));
      QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
               run.readAll().constData());
      return;
    }
    Harness h;
    QVERIFY(h.Show());
    QApplication::setActiveWindow(&h.window());
    QTest::keyClick(&h.window(), Qt::Key_L, Qt::ControlModifier);
    PlanWindow* plan = h.window().plan().window();
    QVERIFY(plan != nullptr);
    QVERIFY(plan->chart() == nullptr);
    auto* missing = plan->findChild<QLabel*>(QStringLiteral("Lbl_PlanChartMissing"));
    QVERIFY(missing != nullptr);
    QVERIFY2(missing->text().startsWith(QStringLiteral("グラフを表示できません（")) &&
                 missing->text().endsWith(QStringLiteral("）")) && missing->text().size() > 14,
             qPrintable(missing->text()));
    // The plan itself is all there, and no box opened.
    QCOMPARE(plan->table()->rowCount(), 99);
    QCOMPARE(plan->table()->item(98, 1)->text(), QStringLiteral("490"));
    QVERIFY(h.notifier.boxes.empty());
    QVERIFY(ChartLibraries(Loaded()).isEmpty());
  }
};

}  // namespace

QObject* MakeStartTests() {
  return new StartTests;
}

}  // namespace orrinwick::testing

#include "start_tests.moc"
