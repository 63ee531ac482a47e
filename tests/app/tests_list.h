// The factories of the window test classes, one per source file; each class
// is built into a program of its own (CMakeLists.txt).
#pragma once

#include <QObject>

namespace orrinwick::testing {

QObject* MakeWindowTests();
QObject* MakeInputTests();
QObject* MakeMenuTests();
QObject* MakePartsTests();
QObject* MakeAccessibilityTests();
QObject* MakePlannerTests();
QObject* MakeEntryTests();
QObject* MakeExplainerTests();
QObject* MakeExchangeTests();
QObject* MakeCompareTests();
QObject* MakeRefreshTests();
QObject* MakePlanTests();
QObject* MakeStartTests();
QObject* MakeBuildListTests();

}  // namespace orrinwick::testing
