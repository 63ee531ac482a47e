// Decimal text of doubles and floats, and doubles from decimal text, as
// std::from_chars and std::to_chars give them. Where the C++ library has
// them for floating point (__cpp_lib_to_chars), they are used; where it has
// them only for integers, the C library's strtod and snprintf give the same
// results: both round correctly, and they run in the "C" locale whatever the
// process's locale is.
#pragma once

#include <charconv>
#include <system_error>

namespace orrinwick::rules_detail {

// The C library forms, built everywhere so that a test can hold them against
// the C++ library's.

// std::from_chars(first, last, value, std::chars_format::fixed) for text of
// digits with an optional point (no sign, no exponent): ptr is past the number,
// ec is result_out_of_range with value unchanged when the number is too large
// for a double or non-zero and too small, invalid_argument with no digit.
std::from_chars_result CFixedFromChars(const char* first, const char* last, double& value);
// std::to_chars(first, last, value, std::chars_format::scientific, precision).
std::to_chars_result CScientificToChars(char* first, char* last, double value, int precision);
// std::to_chars(first, last, value, std::chars_format::fixed, precision).
std::to_chars_result CFixedToChars(char* first, char* last, double value, int precision);
// std::to_chars(first, last, value, std::chars_format::fixed): the fewest
// characters that read back as the same value.
std::to_chars_result CShortestFixedToChars(char* first, char* last, double value);
std::to_chars_result CShortestFixedToChars(char* first, char* last, float value);

#if defined(__cpp_lib_to_chars)

inline std::from_chars_result FixedFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::fixed);
}
inline std::to_chars_result ScientificToChars(char* first, char* last, double value,
                                              int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
inline std::to_chars_result FixedToChars(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::fixed, precision);
}
template <typename Real>
std::to_chars_result ShortestFixedToChars(char* first, char* last, Real value) {
  return std::to_chars(first, last, value, std::chars_format::fixed);
}

#else

inline std::from_chars_result FixedFromChars(const char* first, const char* last, double& value) {
  return CFixedFromChars(first, last, value);
}
inline std::to_chars_result ScientificToChars(char* first, char* last, double value,
                                              int precision) {
  return CScientificToChars(first, last, value, precision);
}
inline std::to_chars_result FixedToChars(char* first, char* last, double value, int precision) {
  return CFixedToChars(first, last, value, precision);
}
template <typename Real>
std::to_chars_result ShortestFixedToChars(char* first, char* last, Real value) {
  return CShortestFixedToChars(first, last, value);
}

#endif

}  // namespace orrinwick::rules_detail
