// The test classes that main.cpp runs, one per source file.
#pragma once

#include <QObject>

namespace orrinwick::testing {

QObject* MakeWindowTests();
QObject* MakeInputTests();
QObject* MakeMenuTests();
QObject* MakePartsTests();
QObject* MakeAccessibilityTests();
QObject* MakePlannerTests();

inline constexpr QObject* (*kTestClasses[])() = {MakeWindowTests,        MakeInputTests,
                                                 MakeMenuTests,          MakePartsTests,
                                                 MakeAccessibilityTests, MakePlannerTests};

}  // namespace orrinwick::testing
