#include "rules/decimal_chars.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orrinwick::rules_detail {
namespace {

// The "C" locale for the calling thread while it lives: the decimal point of
// strtod and snprintf is then always '.', whatever setlocale chose. In the
// browser nothing can choose another locale, and the page would pay at its
// start for the C library's locale code and the environment it reads.
#if defined(__EMSCRIPTEN__)
class CLocaleScope {
 public:
  CLocaleScope() {}  // NOLINT: a scope, not a value
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;
};
#else
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  static locale_t CLocale() {
    // Never freed: it serves every thread until the process ends.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
  }
  // uselocale(0) changes nothing, so a failed newlocale leaves the locale as it is.
  locale_t previous_;
};
#endif

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// snprintf into [first, last) as to_chars writes: no terminating NUL, and
// value_too_large when the text does not fit.
template <typename... Args>
std::to_chars_result Print(char* first, char* last, const char* format, Args... args) {
  char buffer[512];
  int n;
  {
    CLocaleScope c;
    n = std::snprintf(buffer, sizeof buffer, format, args...);
  }
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
    return {last, std::errc::value_too_large};  // more than any finite double's text
  }
  if (n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer, static_cast<std::size_t>(n));
  return {first + n, std::errc()};
}

double ReadBack(const char* text, double) {
  return std::strtod(text, nullptr);
}
float ReadBack(const char* text, float) {
  return std::strtof(text, nullptr);
}

// The same decimal text one unit larger in its last digit ("0.19" to "0.20",
// "9.9" to "10.0"), its sign kept.
std::string NextUp(std::string text) {
  std::size_t i = text.size();
  while (i-- > 0) {
    char& c = text[i];
    if (c == '.') continue;
    if (c == '-') break;
    if (c != '9') {
      ++c;
      return text;
    }
    c = '0';
  }
  text.insert(i + 1, 1, '1');  // every digit was 9: one more in front, after any sign
  return text;
}

template <typename Real>
std::to_chars_result ShortestFixed(char* first, char* last, Real value) {
  if (!std::isfinite(value)) return Print(first, last, "%f", static_cast<double>(value));
  // Fewer digits after the point never read back when the first significant
  // digit lies further right than that.
  int precision = 0;
  if (value != 0 && std::fabs(value) < 1) {
    char sci[64];
    {
      CLocaleScope c;
      std::snprintf(sci, sizeof sci, "%.0e", static_cast<double>(std::fabs(value)));
    }
    precision = std::max(0, -std::atoi(std::strchr(sci, 'e') + 1) - 1);
  }
  char text[512];
  const auto found = [&](const std::string& digits) -> std::to_chars_result {
    if (digits.size() > static_cast<std::size_t>(last - first)) {
      return {last, std::errc::value_too_large};
    }
    std::memcpy(first, digits.data(), digits.size());
    return {first + digits.size(), std::errc()};
  };
  for (;; ++precision) {
    CLocaleScope c;
    const int n = std::snprintf(text, sizeof text, "%.*f", precision, static_cast<double>(value));
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) {
      return {last, std::errc::value_too_large};
    }
    const Real back = ReadBack(text, value);
    if (back == value) return found(text);
    // The nearest text of this many digits lies outside what reads back as
    // value. Just above a power of two the values are twice as far apart as
    // just below it, so the next text up may still read back where the
    // nearest, below value, does not.
    if (std::fabs(back) < std::fabs(value)) {
      const std::string up = NextUp(text);
      if (ReadBack(up.c_str(), value) == value) return found(up);
    }
  }
}

}  // namespace

std::from_chars_result CFixedFromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  bool nonzero = false;
  bool any_digit = false;
  for (; p < last && IsDigit(*p); ++p) {
    any_digit = true;
    nonzero = nonzero || *p != '0';
  }
  if (p < last && *p == '.') {
    const char* q = p + 1;
    for (; q < last && IsDigit(*q); ++q) {
      any_digit = true;
      nonzero = nonzero || *q != '0';
    }
    if (any_digit) p = q;
  }
  if (!any_digit) return {first, std::errc::invalid_argument};
  // The number alone, so that strtod reads no exponent or hexadecimal form.
  const std::string text(first, p);
  double v;
  {
    CLocaleScope c;
    v = std::strtod(text.c_str(), nullptr);
  }
  if (std::isinf(v) || (v == 0 && nonzero)) return {p, std::errc::result_out_of_range};
  value = v;
  return {p, std::errc()};
}

std::to_chars_result CScientificToChars(char* first, char* last, double value, int precision) {
  return Print(first, last, "%.*e", precision, value);
}

std::to_chars_result CFixedToChars(char* first, char* last, double value, int precision) {
  return Print(first, last, "%.*f", precision, value);
}

std::to_chars_result CShortestFixedToChars(char* first, char* last, double value) {
  return ShortestFixed(first, last, value);
}

std::to_chars_result CShortestFixedToChars(char* first, char* last, float value) {
  return ShortestFixed(first, last, value);
}

}  // namespace orrinwick::rules_detail
