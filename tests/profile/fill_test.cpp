/*
 * Checks texts::Fill against a table of patterns: each row's a and b are handed over as the parts
 * for %1 and %2, and the one parameterized test compares the whole text that comes back with the
 * row's expected one.
 */
#include <gtest/gtest.h>

#include <string>

#include "texts/fill.h"

namespace orrinwick {
namespace {

struct FillCase {
  const char* name;
  const char* pattern;
  std::string a;
  std::string b;
  std::string expected;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, PlacesEachPartOnce) {
  const FillCase& c = GetParam();
  EXPECT_EQ(texts::Fill(c.pattern, {c.a, c.b}), c.expected);
}

// Only two parts are given, so %3 stays as written, and so does a percent sign with no digit after
// it.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FillTest,
    ::testing::Values(
        FillCase{"in_order", "「%1」を読めません（%2）", "a.st", "Permission denied",
                 "「a.st」を読めません（Permission denied）"},
        FillCase{"reordered", "%2 / %1", "x", "y", "y / x"},
        // A part is never scanned again: a file name holding a place stays as written.
        FillCase{"part_holds_a_place", "「%1」（%2）", "%2.st", "reason", "「%2.st」（reason）"},
        FillCase{"place_without_part", "%1 %3", "x", "y", "x %3"},
        FillCase{"percent_sign_kept", "100% %1", "x", "y", "100% x"},
        FillCase{"trailing_percent", "%1%", "x", "y", "x%"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick
