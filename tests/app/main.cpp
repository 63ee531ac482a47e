// Runs every test class of the window in one QApplication.
#include <QApplication>
#include <QTest>
#include <memory>

#include "tests_list.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  int failed = 0;
  for (auto* make : orrinwick::testing::kTestClasses) {
    std::unique_ptr<QObject> tests(make());
    failed += QTest::qExec(tests.get(), argc, argv);
  }
  return failed == 0 ? 0 : 1;
}
