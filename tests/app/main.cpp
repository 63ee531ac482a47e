// Runs one window test class, named at build time by ORRINWICK_TEST_FACTORY,
// in its own QApplication. Qt Test's own arguments (a function name, -o, ...)
// apply to that class alone.
#include <QApplication>
#include <QTest>
#include <memory>

#include "tests_list.h"

#ifndef ORRINWICK_TEST_FACTORY
#error "ORRINWICK_TEST_FACTORY names the test class's factory"
#endif

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  std::unique_ptr<QObject> tests(orrinwick::testing::ORRINWICK_TEST_FACTORY());
  return QTest::qExec(tests.get(), argc, argv);
}
