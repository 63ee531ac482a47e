// The number rules every figure of the sheet goes through. All of them are
// independent of the process locale and never change the rounding mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrinwick {

// The number at the start of a text: leading blanks, an optional sign, digits,
// an optional point and digits; reading stops at the first character that does
// not fit; no number gives 0. "+50" is 50, "(52)" is 0. Too many digits give
// an infinity.
double NumVal(std::string_view text);

// Decimal text of a double with at most 15 significant digits, never an
// exponent, no trailing zeros, no point for whole values, "0" for -0.
std::string NumText(double value);

// Nearest integer, ties to even; nullopt for a result outside the 16-bit range
// and for NaN or an infinity (the overflow error).
std::optional<int16_t> ToInt16(double value);

// Strict conversions of a whole numeric text (blanks around it allowed);
// nullopt for an empty or non-numeric text, or a result beyond 16 bits.
std::optional<int16_t> TextToInt16(std::string_view text);
std::optional<double> TextToDouble(std::string_view text);

// The text with the full-width forms a Japanese input method types in its
// full-width mode (U+FF01..U+FF5E: "１２０", "－５", "．") as their ASCII
// characters and the ideographic blank (U+3000) as a blank; everything else,
// invalid UTF-8 included, stays as it is. The number fields read a text
// through it, as the build codes do.
std::string NarrowForms(std::string_view text);

// A number as a player reads it: the shortest decimal text that reads back
// as the same double (or float), never an exponent, "0" for -0; when that
// takes more than `digits` significant digits, the value rounded to them
// (ties to even) after "≈": 119.21066666666667 is "≈119.211", 0.6f is "0.6".
std::string ExactNumber(double value);
std::string ExactNumber(float value);
std::string ReadableNumber(double value, int digits = 6);
std::string ReadableNumber(float value, int digits = 6);
inline constexpr const char* kApproximately = "\u2248";

// Plain decimal text of an integer.
std::string IntText(long long value);

// The "00" pattern: at least two digits.
std::string Format00(long long value);

// The "0.0" pattern: one decimal, at least one digit before the point.
std::string Format0_0(double value);

}  // namespace orrinwick

namespace orrinwick {
// The first number inside a shown text: "(123)" gives 123, "0.6/s" 0.6,
// "(-22)" -22, "+50" 50; a text with no number (an empty caption, a class
// name) gives nullopt.
std::optional<double> NumberIn(std::string_view text);

// The digits after the point of that first number: "+2.50" has 2, "0.6/s"
// 1, "(123)" 0; a text with no number has 0.
int DecimalsIn(std::string_view text);

// `value` rounded to `places` digits after the point, as the double nearest
// that decimal: 0.3000000000000007 to one place is 0.3. A difference of two
// shown decimals, rounded to the places they are written with, is their
// difference as decimals.
double RoundedToPlaces(double value, int places);

// The change of a shown figure from `before` to `after`: the difference of
// the first numbers in the two texts ("(120)" to "(131)" is 11), or nullopt
// when either holds no number. The companion tool's comparison and the
// window's compare view both read changes here.
std::optional<double> ShownChange(std::string_view before, std::string_view after);

// A number with "+" before it when positive, NumText otherwise: a change
// ("+12", "-0.3", "0"), and the shown form of an equipment or regeneration
// bonus as its step writes it ("+5", "0", "-7", "+2.5").
std::string SignedNumText(double value);
}  // namespace orrinwick
