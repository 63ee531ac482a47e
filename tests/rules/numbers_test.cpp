/*
 * Fixes how numbers are read from texts and written back, including rounding, range limits and odd
 * input. Two ways of reading are kept apart: NumVal takes the number at the front and falls back
 * to 0, while TextToInt16 and TextToDouble accept a whole numeric text or give no value. Writing
 * is split as well, into NumText with fifteen digits, ReadableNumber with a mark where digits were
 * cut, ExactNumber and the fixed patterns. NarrowForms runs ahead of the readers so that
 * full-width input reaches them as plain characters. The last test checks that the process locale
 * changes none of this.
 */
#include "rules/numbers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <clocale>
#include <cmath>
#include <limits>

namespace orrinwick {
namespace {

struct NumValCase {
  const char* name;
  const char* text;
  double expected;
};

// Rows print as their name in test listings.
void PrintTo(const NumValCase& c, std::ostream* os) {
  *os << c.name;
}

class NumValTest : public ::testing::TestWithParam<NumValCase> {};

TEST_P(NumValTest, ReadsTheLeadingNumber) {
  // An exact comparison: "1.3" has to give the very double of the literal 1.3, not a neighbour of
  // it.
  EXPECT_EQ(NumVal(GetParam().text), GetParam().expected) << GetParam().text;
}

// Reading stops at the first character that cannot continue the number, so "1.2.3" gives 1.2 and
// "1e3" gives 1. With no digit at the start, as in "(52)" or "- 5", the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumValTest,
    ::testing::Values(NumValCase{"plus_sign", "+50", 50}, NumValCase{"minus_sign", "-3", -3},
                      NumValCase{"empty", "", 0}, NumValCase{"bracketed", "(52)", 0},
                      NumValCase{"leading_blanks", "   12", 12},
                      NumValCase{"fraction", "+2.5", 2.5}, NumValCase{"stops_at_letter", "1abc", 1},
                      NumValCase{"stops_at_slash", "0.6/s", 0.6},
                      NumValCase{"stops_at_second_point", "1.2.3", 1.2},
                      NumValCase{"point_without_digits", "5.", 5},
                      NumValCase{"leading_point", ".5", 0.5}, NumValCase{"sign_only", "-", 0},
                      NumValCase{"blank_after_sign", "- 5", 0}, NumValCase{"no_exponent", "1e3", 1},
                      NumValCase{"tenths_exact", "1.3", 1.3}),
    [](const auto& info) { return std::string(info.param.name); });

// Too many digits overflow to infinity with either sign, and a fraction too small for a double
// becomes 0; neither case is an error.
TEST(NumVal, FourHundredDigitsIsInfinite) {
  EXPECT_TRUE(std::isinf(NumVal(std::string(400, '9'))));
  EXPECT_TRUE(std::isinf(NumVal("-" + std::string(400, '9'))));
  EXPECT_EQ(NumVal("0." + std::string(400, '0') + "1"), 0.0);
}

struct NumTextCase {
  const char* name;
  double value;
  const char* expected;
};

// Rows print as their name in test listings.
void PrintTo(const NumTextCase& c, std::ostream* os) {
  *os << c.name;
}

class NumTextTest : public ::testing::TestWithParam<NumTextCase> {};

TEST_P(NumTextTest, WritesFifteenDigitsWithoutExponent) {
  EXPECT_EQ(NumText(GetParam().value), GetParam().expected);
}

// 2.3 - 1 is 1.2999999999999998 in doubles, and fifteen digits bring it back to "1.3". Very large
// and very small values are written out in full, without an exponent, and negative zero loses its
// sign.
INSTANTIATE_TEST_SUITE_P(
    Values, NumTextTest,
    ::testing::Values(NumTextCase{"whole", 505, "505"}, NumTextCase{"negative", -45, "-45"},
                      NumTextCase{"fifteen_digits_round", 1.2999999999999998, "1.3"},
                      NumTextCase{"negative_zero", -0.0, "0"}, NumTextCase{"zero", 0.0, "0"},
                      NumTextCase{"half", -0.5, "-0.5"},
                      NumTextCase{"stepped_regen", 2.3 - 1, "1.3"},
                      NumTextCase{"large_whole", 32810, "32810"},
                      NumTextCase{"beyond_fifteen_digits", 1e20, "100000000000000000000"},
                      NumTextCase{"tiny", 1.5e-7, "0.00000015"},
                      NumTextCase{"near_one", 0.9999999999999999, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToInt16Case {
  const char* name;
  double value;
  // Empty when the rounded value does not fit, or when there is no number to round.
  std::optional<int16_t> expected;
};

// Rows print as their name in test listings.
void PrintTo(const ToInt16Case& c, std::ostream* os) {
  *os << c.name;
}

class ToInt16Test : public ::testing::TestWithParam<ToInt16Case> {};

TEST_P(ToInt16Test, RoundsHalfToEvenWithinSixteenBits) {
  EXPECT_EQ(ToInt16(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ToInt16Test,
    ::testing::Values(
        ToInt16Case{"tie_down_to_even", 2.5, 2}, ToInt16Case{"tie_up_to_even", 3.5, 4},
        ToInt16Case{"negative_tie", -2.5, -2}, ToInt16Case{"just_below_tie", 5.499999999999999, 5},
        ToInt16Case{"top", 32767.4, 32767}, ToInt16Case{"tie_at_bottom_stays_in", -32768.5, -32768},
        ToInt16Case{"above_top", 32767.5, std::nullopt},
        ToInt16Case{"below_bottom", -32769, std::nullopt},
        ToInt16Case{"nan", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        ToInt16Case{"infinity", std::numeric_limits<double>::infinity(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct StrictCase {
  const char* name;
  const char* text;
  // Kept apart from as_double because the two can differ for one text: "40000" is a good double
  // but does not fit in sixteen bits.
  std::optional<int16_t> as_int;
  std::optional<double> as_double;
};

// Rows print as their name in test listings.
void PrintTo(const StrictCase& c, std::ostream* os) {
  *os << c.name;
}

class StrictConversionTest : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictConversionTest, AcceptsOnlyAWholeNumericText) {
  EXPECT_EQ(TextToInt16(GetParam().text), GetParam().as_int);
  EXPECT_EQ(TextToDouble(GetParam().text), GetParam().as_double);
}

// Blanks around the number are allowed, but "12x" is refused where NumVal would read 12. "2.5"
// becomes the integer 2, because a tie goes to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrictConversionTest,
    ::testing::Values(StrictCase{"plain", "12", 12, 12.0},
                      StrictCase{"blanks_around", "  -7 ", -7, -7.0},
                      StrictCase{"fraction_rounds", "2.5", 2, 2.5},
                      StrictCase{"plus", "+3", 3, 3.0},
                      StrictCase{"empty", "", std::nullopt, std::nullopt},
                      StrictCase{"blank_only", "  ", std::nullopt, std::nullopt},
                      StrictCase{"letters", "abc", std::nullopt, std::nullopt},
                      StrictCase{"trailing_garbage", "12x", std::nullopt, std::nullopt},
                      StrictCase{"too_big_for_16_bits", "40000", std::nullopt, 40000.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct NarrowCase {
  const char* name;
  const char* text;
  const char* want;
};

void PrintTo(const NarrowCase& c, std::ostream* os) {
  *os << c.name;
}

class NarrowFormsTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowFormsTest, FullWidthFormsReadAsPlainOnes) {
  EXPECT_EQ(NarrowForms(GetParam().text), GetParam().want);
}

// The full-width forms U+FF01 to U+FF5E lie 0xFEE0 above their ASCII characters, so U+FF11 becomes
// 0x31, the digit 1. The ideographic blank U+3000 is outside that block and becomes a plain blank.
INSTANTIATE_TEST_SUITE_P(
    Texts, NarrowFormsTest,
    ::testing::Values(NarrowCase{"digits", "\uFF11\uFF12\uFF10", "120"},
                      NarrowCase{"signs_and_point", "\uFF0D\uFF15\uFF0E\uFF15 \uFF0B\uFF13",
                                 "-5.5 +3"},
                      NarrowCase{"ideographic_blank", "\u3000\uFF17\u3000", " 7 "},
                      NarrowCase{"mixed_with_plain", "1\uFF12", "12"},
                      NarrowCase{"letters_too", "\uFF41\uFF3A", "aZ"},
                      NarrowCase{"japanese_stays", "追加", "追加"},
                      // Half-width katakana and the full-width yen lie outside
                      // the block of ASCII's full-width forms.
                      NarrowCase{"outside_the_block", "\uFF61\uFFE5", "\uFF61\uFFE5"},
                      NarrowCase{"invalid_utf8_kept", "\xEF\xBC", "\xEF\xBC"},
                      NarrowCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first text narrows to " -12.5" with a leading blank, which the strict reader allows, and the
// second to "+50".
TEST(NarrowForms, FullWidthTextsReadAsNumbers) {
  EXPECT_EQ(TextToDouble(NarrowForms("\u3000\uFF0D\uFF11\uFF12\uFF0E\uFF15")), -12.5);
  EXPECT_EQ(NumVal(NarrowForms("\uFF0B\uFF15\uFF10")), 50);
}

struct ReadableCase {
  const char* name;
  double value;
  const char* readable;
};

void PrintTo(const ReadableCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadableNumberTest : public ::testing::TestWithParam<ReadableCase> {};

// The mark ≈ appears only when the digits shown are not the whole value: 43.5 stays as it is,
// while 119.21066666666667 is cut to ≈119.211.
TEST_P(ReadableNumberTest, SixDigitsAtMostAndApproximatelyWhereCut) {
  EXPECT_EQ(ReadableNumber(GetParam().value), GetParam().readable);
}

// Plain rounding to six digits would turn 0.9999999999999999 into 1, and a floor of the shown
// number would then not match the value's; ≈0.999999 stays below. Big numbers keep all digits
// before the point, so 1234567.25 shows more than six.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadableNumberTest,
    ::testing::Values(ReadableCase{"short_stays", 43.5, "43.5"}, ReadableCase{"whole", 113, "113"},
                      ReadableCase{"six_digits_stay", 1.23456, "1.23456"},
                      ReadableCase{"regeneration_step", 119.21066666666667, "≈119.211"},
                      ReadableCase{"sum_of_tenths", 0.1 + 0.2, "≈0.3"},
                      ReadableCase{"negative", -5.632222222, "≈-5.63222"},
                      ReadableCase{"small", 0.0853333333333, "≈0.0853333"},
                      // Just below or above a whole or half number: the digits stay on the
                      // value's side, so a floor or a rounding after it reads right.
                      ReadableCase{"just_below_one", 0.9999999999999999, "≈0.999999"},
                      ReadableCase{"just_below_a_half", 5.499999999999999, "≈5.49999"},
                      ReadableCase{"just_above_one", 1.0000000000000002, "≈1.00001"},
                      ReadableCase{"just_above_minus_a_half", -0.4999999999999999, "≈-0.499999"},
                      ReadableCase{"just_below_minus_two", -2.0000000000000004, "≈-2.00001"},
                      ReadableCase{"carry_through_nines", 9.999999999999998, "≈9.99999"},
                      ReadableCase{"big_whole_keeps_its_digits", 1234567.25, "≈1234567.3"},
                      ReadableCase{"big_number_below_a_whole_one", 123456.75, "≈123456.7"},
                      ReadableCase{"minus_zero", -0.0, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadableNumber, FloatsAreShortAsFloats) {
  // As a double, 0.6f is about 0.60000002. It must be written with the few digits that identify
  // the float, and without the ≈ mark.
  EXPECT_EQ(ReadableNumber(0.6f), "0.6");
  EXPECT_EQ(ExactNumber(0.6f), "0.6");
  EXPECT_EQ(ExactNumber(119.21066666666667), "119.21066666666667");
  EXPECT_EQ(ReadableNumber(1.0f / 3.0f), "≈0.333333");
  // Eight digits are needed here to tell this float from its neighbours.
  EXPECT_EQ(ExactNumber(1.0f / 3.0f), "0.33333334");
}

TEST(Patterns, TwoDigitsAndOneDecimal) {
  EXPECT_EQ(Format00(3), "03");
  EXPECT_EQ(Format00(20), "20");
  // Two digits are a minimum, so a longer number is not cut.
  EXPECT_EQ(Format00(123), "123");
  EXPECT_EQ(Format0_0(0.0), "0.0");
  EXPECT_EQ(Format0_0(static_cast<float>(6 / 10.0)), "0.6");
  EXPECT_EQ(Format0_0(static_cast<float>(-2 / 10.0)), "-0.2");
  // A float need not hold 3000.9 exactly, but rounding to one decimal still gives the expected
  // digits.
  EXPECT_EQ(Format0_0(static_cast<float>(30009 / 10.0)), "3000.9");
}

TEST(Locale, NumbersIgnoreTheProcessLocale) {
  // A locale whose decimal separator is a comma, where one is installed.
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
    // setlocale returns null and leaves the locale as it was when the name is not installed, so
    // the loop goes on to the next one.
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  // Without such a locale the checks below would pass whatever the code did, so the test is
  // reported as skipped.
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(NumText(1.5), "1.5");
  EXPECT_EQ(NumVal("2.5"), 2.5);
  EXPECT_EQ(Format0_0(0.5), "0.5");
  // The locale belongs to the whole process, so it is set back for the tests that run later. The
  // EXPECT checks above do not leave the test when they fail, so this line is still reached.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace orrinwick
