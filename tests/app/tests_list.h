// The test classes that main.cpp runs, one per source file.
#pragma once

#include <QObject>

namespace orrinwick::testing {

QObject* MakeWindowTests();
QObject* MakeInputTests();
QObject* MakeMenuTests();
QObject* MakePartsTests();

inline constexpr QObject* (*kTestClasses[])() = {MakeWindowTests, MakeInputTests, MakeMenuTests,
                                                 MakePartsTests};

}  // namespace orrinwick::testing
