// The C library's decimal conversions, which builds without the C++ library's
// floating-point from_chars/to_chars use, against those of the C++ library:
// the same text, the same value and the same error for every input, in the
// "C" locale and in one whose decimal separator is a comma.
#include "rules/decimal_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orrinwick::rules_detail {
namespace {

struct Written {
  std::errc ec;
  std::string text;
  bool operator==(const Written&) const = default;
};

void PrintTo(const Written& w, std::ostream* os) {
  *os << static_cast<int>(w.ec) << " \"" << w.text << "\"";
}

Written Text(char* buf, std::to_chars_result r) {
  // After an error to_chars leaves the buffer's content unspecified, so the text is dropped and
  // two failures compare by error code alone.
  return {r.ec, r.ec == std::errc() ? std::string(buf, r.ptr) : std::string()};
}

template <typename Write>
Written WriteInto(std::size_t room, Write write) {
  // One char more than the writer is told of: with room 0 an empty vector's data() could be null.
  std::vector<char> buf(room + 1);
  return Text(buf.data(), write(buf.data(), buf.data() + room));
}

// Doubles where decimal text is hardest: zeros, the subnormals' and normals'
// ends, every power of two and of ten, the integers around 2^53, the tenths
// the sheet's parameters are, halfway cases of one decimal, and random bit
// patterns over the whole range.
std::vector<double> HardDoubles() {
  // 9007199254740993 is 2^53 + 1, which no double holds; the literal becomes 9007199254740992.
  std::vector<double> v = {0.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::nextafter(std::numeric_limits<double>::min(), 0.0),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::epsilon(),
                           0.05,
                           0.15,
                           0.25,
                           0.35,
                           2.5,
                           -0.04,
                           -0.05,
                           9007199254740991.0,
                           9007199254740993.0,
                           1e15,
                           1e15 + 0.5,
                           123456789012345.6};
  // 2^-1074 is the smallest subnormal and 2^1023 the largest finite power. Among normal doubles
  // the spacing above a power of two is twice that below it, so both neighbours are taken as well.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    v.insert(v.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL), -p});
  }
  // 1e-324 would round to zero and 1e309 to infinity.
  for (int e = -323; e <= 308; ++e) v.push_back(std::pow(10.0, e));
  for (int k = -20000; k <= 20000; ++k) v.push_back(k / 10.0);
  // 0.05, 0.15 and so on up to 199.95. Not all are exact ties in binary: 0.25 is one, 0.15 lies
  // just below, so the stored value decides the rounding.
  for (int k = 0; k < 2000; ++k) v.push_back((k + 0.5) / 10.0);
  std::mt19937_64 random(932);
  // The values above number 51044, so 8956 random ones follow. The fixed seed gives the same ones
  // on each run.
  while (v.size() < 60000) {
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) v.push_back(d);
  }
  return v;
}

// Float counterpart without the powers of ten and the halfway cases. The powers of two run from
// 2^-149, the smallest subnormal, to 2^127.
std::vector<float> HardFloats() {
  std::vector<float> v = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(), std::numeric_limits<float>::max()};
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    v.insert(v.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, HUGE_VALF)});
  }
  for (int k = -20000; k <= 20000; ++k) v.push_back(static_cast<float>(k / 10.0));
  std::mt19937 random(932);
  while (v.size() < 60000) {
    const std::uint32_t bits = random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) v.push_back(f);
  }
  return v;
}

struct LocaleCase {
  const char* name;
  std::vector<const char*> candidates;  // the first one installed is used
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << c.name;
}

class DecimalChars : public ::testing::TestWithParam<LocaleCase> {
 protected:
  // Sets the locale of the whole process, which C's printf and strtod families obey and to_chars
  // and from_chars do not. A null return means the name is not available and the next is tried;
  // with none left the test body is skipped, though TearDown still runs.
  void SetUp() override {
    for (const char* name : GetParam().candidates) {
      if (std::setlocale(LC_ALL, name) != nullptr) return;
    }
    GTEST_SKIP() << "no such locale installed";
  }
  // Without this the comma locale would stay in force for later tests in the same process.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(DecimalChars, ScientificAndFixedTextsAreTheLibrarys) {
  for (const double d : HardDoubles()) {
    for (const int precision : {0, 1, 14, 17}) {
      const auto lib = [&](char* f, char* l) {
        return std::to_chars(f, l, d, std::chars_format::scientific, precision);
      };
      const auto c = [&](char* f, char* l) { return CScientificToChars(f, l, d, precision); };
      EXPECT_EQ(WriteInto(64, c), WriteInto(64, lib)) << d << " %." << precision << "e";
    }
    for (const int precision : {0, 1, 3}) {
      const auto lib = [&](char* f, char* l) {
        return std::to_chars(f, l, d, std::chars_format::fixed, precision);
      };
      const auto c = [&](char* f, char* l) { return CFixedToChars(f, l, d, precision); };
      // The largest double has 309 digits before the point, so 400 leaves room for sign and
      // decimals too.
      EXPECT_EQ(WriteInto(400, c), WriteInto(400, lib)) << d << " %." << precision << "f";
    }
    // EXPECT lets all precisions of one value report before the loop ends; going on could print
    // tens of thousands of failures for one defect.
    if (HasFailure()) break;
  }
}

TEST_P(DecimalChars, ShortestFixedTextsAreTheLibrarys) {
  for (const double d : HardDoubles()) {
    const auto lib = [&](char* f, char* l) {
      return std::to_chars(f, l, d, std::chars_format::fixed);
    };
    const auto c = [&](char* f, char* l) { return CShortestFixedToChars(f, l, d); };
    ASSERT_EQ(WriteInto(400, c), WriteInto(400, lib)) << std::hexfloat << d;
  }
  for (const float x : HardFloats()) {
    const auto lib = [&](char* f, char* l) {
      return std::to_chars(f, l, x, std::chars_format::fixed);
    };
    // A float has to be shortened as a float: 0.1f gives 0.1, while the same value as a double
    // needs 0.10000000149011612.
    const auto c = [&](char* f, char* l) { return CShortestFixedToChars(f, l, x); };
    ASSERT_EQ(WriteInto(400, c), WriteInto(400, lib)) << std::hexfloat << x;
  }
}

TEST_P(DecimalChars, TooLittleRoomIsTheLibrarysError) {
  // 0.5 takes exactly 3 characters, and 123.25 with one decimal, 123.2, exactly 5. Both must
  // succeed in that room, since to_chars writes no terminating zero; snprintf needs space for one.
  for (const double d : {0.5, 123.25, -1e300, 1e-300}) {
    for (const std::size_t room : {0, 1, 3, 5}) {
      const auto lib = [&](char* f, char* l) {
        return std::to_chars(f, l, d, std::chars_format::fixed);
      };
      const auto c = [&](char* f, char* l) { return CShortestFixedToChars(f, l, d); };
      EXPECT_EQ(WriteInto(room, c), WriteInto(room, lib)) << d << " in " << room;
      const auto lib1 = [&](char* f, char* l) {
        return std::to_chars(f, l, d, std::chars_format::fixed, 1);
      };
      const auto c1 = [&](char* f, char* l) { return CFixedToChars(f, l, d, 1); };
      EXPECT_EQ(WriteInto(room, c1), WriteInto(room, lib1)) << d << " in " << room;
    }
  }
}

struct Read {
  std::errc ec;
  std::ptrdiff_t used;
  double value;
  bool operator==(const Read& o) const {
    // Compares the bits, so 0.0 and -0.0 count as different.
    return ec == o.ec && used == o.used && std::memcmp(&value, &o.value, sizeof value) == 0;
  }
};

void PrintTo(const Read& r, std::ostream* os) {
  *os << static_cast<int>(r.ec) << " used " << r.used << " " << std::hexfloat << r.value;
}

// Runs one parser over the text and keeps the error, the number of characters taken and the value.
// from_chars leaves its target alone on failure, so a parser that stores something anyway is
// caught by the -7.
template <typename Parse>
Read ReadWith(const std::string& text, Parse parse) {
  double v = -7.0;  // stays where the text gives no value
  const auto r = parse(text.data(), text.data() + text.size(), v);
  return {r.ec, r.ptr - text.data(), v};
}

void ExpectSameRead(const std::string& text) {
  const auto lib = [](const char* f, const char* l, double& v) {
    return std::from_chars(f, l, v, std::chars_format::fixed);
  };
  EXPECT_EQ(ReadWith(text, CFixedFromChars), ReadWith(text, lib)) << text;
}

// strtod alone would read some of these differently: 0x10 must stop after the 0, and 3,5 after the
// 3 even where the comma is the separator. 17976931348623157 with 292 zeros is the largest double;
// with 159 at the end it is out of range. Half the smallest subnormal is about 2.4703e-324, so
// 2.47e-324 rounds to zero and 2.48e-324 up to that subnormal. 9007199254740993 is a tie and goes
// to the even 9007199254740992, but a nonzero digit far behind the point turns it to
// 9007199254740994.
TEST_P(DecimalChars, ReadsTextsAsTheLibrary) {
  const std::string zeros324(324, '0');
  for (const std::string& text :
       std::vector<std::string>{"",
                                ".",
                                "..5",
                                "0",
                                "5.",
                                ".5",
                                "007.250",
                                "1.2.3",
                                "12abc",
                                "1e5",
                                "0x10",
                                "3,5",
                                "1" + std::string(308, '0'),
                                "1" + std::string(309, '0'),
                                "17976931348623157" + std::string(292, '0'),
                                "17976931348623159" + std::string(292, '0'),
                                "0." + std::string(320, '0') + "1",
                                "0." + std::string(330, '0') + "1",
                                "0." + zeros324,
                                "0." + zeros324.substr(1) + "247",
                                "0." + zeros324.substr(1) + "248",
                                "0." + zeros324.substr(1) + "25",
                                "0.1000000000000000055511151231257827021181583404541015625",
                                "9007199254740993",
                                "9007199254740993.0000000000000000001"}) {
    ExpectSameRead(text);
  }
  std::mt19937_64 random(932);
  char buf[400];
  for (const double d : HardDoubles()) {
    const double magnitude = std::fabs(d);
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
    ExpectSameRead(std::string(buf, r.ptr));
    // With 0 to 29 decimals some texts are cut short and read as another value, others carry more
    // digits than needed. The longest has 309 + 1 + 29 characters, which buf holds.
    r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed,
                      static_cast<int>(random() % 30));
    ExpectSameRead(std::string(buf, r.ptr));
    if (HasFailure()) break;
  }
}

// The C locale is part of every C library, so that case always runs; decimal_comma is skipped
// where none of its four names is installed.
INSTANTIATE_TEST_SUITE_P(Locales, DecimalChars,
                         ::testing::Values(LocaleCase{"C", {"C"}},
                                           LocaleCase{
                                               "decimal_comma",
                                               {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick::rules_detail
