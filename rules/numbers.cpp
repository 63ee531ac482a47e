#include "rules/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "profile/utf8.h"
#include "rules/decimal_chars.h"

namespace orrinwick {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

struct NumberSpan {
  size_t sign = 0;   // position of the sign, or npos
  size_t begin = 0;  // first character after the sign
  size_t end = 0;    // one past the last character of the number
  bool negative = false;
  bool any_digit = false;
};

// Scans blanks, sign, digits, point, digits from `from`.
NumberSpan ScanNumber(std::string_view t, size_t from) {
  NumberSpan n;
  size_t i = from;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    n.negative = t[i] == '-';
    ++i;
  }
  n.begin = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  n.any_digit = i > n.begin;
  n.end = i;
  if (i < t.size() && t[i] == '.') {
    size_t j = i + 1;
    while (j < t.size() && IsDigit(t[j])) ++j;
    if (j > i + 1 || n.any_digit) {
      n.any_digit = n.any_digit || j > i + 1;
      n.end = j;
    }
  }
  return n;
}

double SpanValue(std::string_view t, const NumberSpan& n) {
  const char* first = t.data() + n.begin;
  const char* last = t.data() + n.end;
  double v = 0.0;
  auto r = rules_detail::FixedFromChars(first, last, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: a non-zero digit before the point
    // means the magnitude overflowed.
    bool big = false;
    for (const char* p = first; p < last && *p != '.'; ++p) big = big || *p != '0';
    v = big ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    v = 0.0;
  }
  return n.negative ? -v : v;
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

}  // namespace

double NumVal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  NumberSpan n = ScanNumber(text, i);
  if (!n.any_digit) return 0.0;
  return SpanValue(text, n);
}

std::string NumText(double value) {
  if (value == 0.0) return "0";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Whole numbers below 1e15 are exact in a double and are their own decimal
  // text: the common case of every figure, without the 15-digit round trip.
  if (std::fabs(value) < 1e15 && std::nearbyint(value) == value) {
    return std::to_string(static_cast<long long>(value));
  }
  // Fifteen significant digits, then laid out without an exponent.
  std::array<char, 64> buf{};
  auto r =
      rules_detail::ScientificToChars(buf.data(), buf.data() + buf.size(), std::fabs(value), 14);
  std::string_view sci(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
  size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (IsDigit(c)) digits += c;
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exponent >= 0) {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole);
      out += '.';
      out += digits.substr(whole);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::optional<int16_t> ToInt16(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);  // ties to even under the default mode
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<int16_t>(r);
}

std::optional<double> TextToDouble(std::string_view text) {
  std::string_view t = Trim(text);
  NumberSpan n = ScanNumber(t, 0);
  if (!n.any_digit || n.end != t.size()) return std::nullopt;
  return SpanValue(t, n);
}

std::optional<int16_t> TextToInt16(std::string_view text) {
  std::optional<double> v = TextToDouble(text);
  if (!v) return std::nullopt;
  return ToInt16(*v);
}

std::string NarrowForms(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Char u = Utf8CharAt(text, i);
    if (u.length == 3 && u.code_point >= 0xFF01 && u.code_point <= 0xFF5E) {
      out += static_cast<char>(u.code_point - 0xFEE0);
    } else if (u.length == 3 && u.code_point == 0x3000) {
      out += ' ';
    } else {
      out.append(text.substr(i, u.length != 0 ? u.length : 1));
    }
    i += u.length != 0 ? u.length : 1;
  }
  return out;
}

namespace {

template <typename Real>
std::string Shortest(Real v) {
  if (v == 0) return "0";
  std::array<char, 400> buf{};
  const auto r = rules_detail::ShortestFixedToChars(buf.data(), buf.data() + buf.size(), v);
  if (r.ec != std::errc()) return NumText(static_cast<double>(v));
  return std::string(buf.data(), r.ptr);
}

size_t SignificantDigits(const std::string& text) {
  size_t n = 0;
  bool leading = true;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++n;
  }
  return n;
}

// `exact` (a fixed-point text) cut to `digits` significant digits toward
// zero, or away from zero by one unit in the last digit kept; trailing zeros
// after the point dropped.
std::string CutDigits(const std::string& exact, int digits, bool away) {
  std::string out = exact;
  int kept = 0;
  size_t last = std::string::npos;  // the last digit kept
  const size_t point = std::min(out.find('.'), out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (c < '0' || c > '9') continue;
    if (kept == 0 && c == '0') continue;
    // A whole number keeps all of its digits.
    if (kept < digits || i < point) {
      ++kept;
      last = i;
    } else {
      c = '0';
    }
  }
  if (away && last != std::string::npos) {
    size_t i = last;
    while (true) {
      if (out[i] == '.') {
        --i;
        continue;
      }
      if (out[i] == '-') {
        out.insert(i + 1, 1, '1');
        break;
      }
      if (out[i] != '9') {
        ++out[i];
        break;
      }
      out[i] = '0';
      if (i == 0) {
        out.insert(0, 1, '1');
        break;
      }
      --i;
    }
  }
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

template <typename Real>
std::string Readable(Real v, int digits) {
  const std::string exact = Shortest(v);
  if (!std::isfinite(v) || SignificantDigits(exact) <= static_cast<size_t>(digits)) return exact;
  // Decimals that keep `digits` significant ones; a whole number keeps all
  // of its digits.
  const double d = static_cast<double>(v);
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(d))));
  const int decimals = std::max(0, digits - 1 - magnitude);
  std::array<char, 400> buf{};
  const auto r = rules_detail::FixedToChars(buf.data(), buf.data() + buf.size(), d, decimals);
  if (r.ec != std::errc()) return exact;
  std::string cut(buf.data(), r.ptr);
  if (cut.find('.') != std::string::npos) {
    while (cut.back() == '0') cut.pop_back();
    if (cut.back() == '.') cut.pop_back();
  }
  if (cut == exact) return exact;
  // A cut onto a whole or half number the value is not would hide which way
  // a floor or a rounding goes (0.9999999999999999 is no 1): the digits stay
  // on the value's side of it instead.
  const double back = std::strtod(cut.c_str(), nullptr);
  if (back != d && std::floor(back * 2) == back * 2) {
    // At least one decimal, for a whole number of `digits` digits or more.
    const int whole = static_cast<int>(SignificantDigits(IntText(static_cast<long long>(d))));
    cut = CutDigits(exact, std::max(digits, whole + 1), std::fabs(d) > std::fabs(back));
    if (cut == exact) return exact;
  }
  if (cut == "-0") cut = "0";
  return kApproximately + cut;
}

}  // namespace

std::string ExactNumber(double value) {
  return Shortest(value);
}
std::string ExactNumber(float value) {
  return Shortest(value);
}
std::string ReadableNumber(double value, int digits) {
  return Readable(value, digits);
}
std::string ReadableNumber(float value, int digits) {
  return Readable(value, digits);
}

std::string IntText(long long value) {
  return std::to_string(value);
}

std::string Format00(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::string Format0_0(double value) {
  if (value == 0.0) return "0.0";
  std::array<char, 400> buf{};
  auto r = rules_detail::FixedToChars(buf.data(), buf.data() + buf.size(), value, 1);
  if (r.ec != std::errc()) return NumText(value);
  return std::string(buf.data(), r.ptr);
}

}  // namespace orrinwick

namespace orrinwick {

namespace {

// The first number inside a shown text, wherever it starts.
std::optional<NumberSpan> FirstNumber(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool sign = (c == '+' || c == '-') && i + 1 < text.size() &&
                      (IsDigit(text[i + 1]) || text[i + 1] == '.');
    if (sign || IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      NumberSpan n = ScanNumber(text, i);
      if (n.any_digit) return n;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> NumberIn(std::string_view text) {
  const std::optional<NumberSpan> n = FirstNumber(text);
  if (!n) return std::nullopt;
  return SpanValue(text, *n);
}

int DecimalsIn(std::string_view text) {
  const std::optional<NumberSpan> n = FirstNumber(text);
  if (!n) return 0;
  const std::string_view digits = text.substr(n->begin, n->end - n->begin);
  const size_t point = digits.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(digits.size() - point - 1);
}

double RoundedToPlaces(double value, int places) {
  // Past this many places every double is its own decimal already.
  constexpr int kExactPlaces = 1074;
  if (!std::isfinite(value) || places < 0 || places >= kExactPlaces) return value;
  // The decimal rounded once, correctly, then read back as its nearest double.
  std::string buf(std::numeric_limits<double>::max_exponent10 + 3 + static_cast<size_t>(places),
                  '\0');
  const auto r = rules_detail::FixedToChars(buf.data(), buf.data() + buf.size(), value, places);
  if (r.ec != std::errc()) return value;
  const bool negative = buf[0] == '-';
  double rounded = 0.0;
  const char* first = buf.data() + (negative ? 1 : 0);
  if (rules_detail::FixedFromChars(first, r.ptr, rounded).ec != std::errc()) return value;
  return negative ? -rounded : rounded;
}

std::optional<double> ShownChange(std::string_view before, std::string_view after) {
  const std::optional<double> x = NumberIn(before);
  const std::optional<double> y = NumberIn(after);
  if (!x || !y) return std::nullopt;
  return *y - *x;
}

std::string SignedNumText(double value) {
  // Differences of shown decimals carry binary noise (0.6 - 0.5); fifteen
  // digits hide it. NumText writes a negative zero as "0".
  std::string text = NumText(value);
  return value > 0 ? "+" + text : text;
}

}  // namespace orrinwick
