// The code page 932 table against glibc's iconv ("CP932"), which made it:
// every one- and two-byte input decodes alike, byte errors included, and every
// code point encodes alike, alone and inside longer texts.
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile/cp932.h"
#include "profile/encoding.h"

namespace orrinwick::profile_detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Decoding as the reader did with iconv: each byte that starts no character
// becomes U+FFFD and iconv goes on at the next byte.
std::string IconvDecode(const Iconv& cd, std::string_view bytes) {
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  std::string out(bytes.size() * 3 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (in_left > 0) {
    if (iconv(cd.get(), &in, &in_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    for (char r : kReplacement) *dst++ = r;
    dst_left -= kReplacement.size();
    ++in;
    --in_left;
  }
  out.resize(out.size() - dst_left);
  return out;
}

// What iconv writes for the whole text; false when it refuses some of it.
bool IconvConvert(const Iconv& cd, std::string_view text, std::string& out) {
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  out.assign(text.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  if (iconv(cd.get(), &in, &in_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
    return false;
  }
  if (iconv(cd.get(), nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
    return false;
  }
  out.resize(out.size() - dst_left);
  return true;
}

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out;
}

class Cp932Table : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!decode_.ok() || !encode_.ok()) GTEST_SKIP() << "this C library's iconv has no CP932";
  }

  // The encoding as the writer did with iconv: refused where iconv refuses a
  // character, and where what it wrote does not read back as the text.
  bool IconvEncode(std::string_view text, std::string& out) const {
    return IconvConvert(encode_, text, out) && IconvDecode(decode_, out) == text;
  }

  void ExpectEncodesAlike(const std::string& text) {
    std::string expected;
    std::string got;
    const bool ok = IconvEncode(text, expected);
    ASSERT_EQ(EncodeFromUtf8(text, Encoding::Cp932, got), ok) << Hex(text);
    if (ok) {
      ASSERT_EQ(Hex(got), Hex(expected)) << Hex(text);
    }
  }

  Iconv decode_{"UTF-8", "CP932"};
  Iconv encode_{"CP932", "UTF-8"};
};

TEST_F(Cp932Table, EveryOneAndTwoByteInputDecodesAsIconv) {
  for (int b = 0; b < 0x100; ++b) {
    const std::string one(1, static_cast<char>(b));
    ASSERT_EQ(Hex(DecodeToUtf8(one, Encoding::Cp932)), Hex(IconvDecode(decode_, one))) << Hex(one);
    for (int t = 0; t < 0x100; ++t) {
      const std::string two{static_cast<char>(b), static_cast<char>(t)};
      ASSERT_EQ(Hex(DecodeToUtf8(two, Encoding::Cp932)), Hex(IconvDecode(decode_, two)))
          << Hex(two);
    }
  }
}

// What the table says iconv writes for each code point, the characters it
// writes as others and the tag characters it leaves out included.
TEST_F(Cp932Table, EveryCodePointHasIconvsForm) {
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;  // no UTF-8 text holds a surrogate
    std::string expected;
    const bool ok = IconvConvert(encode_, Utf8(cp), expected);
    const Cp932Form form = Cp932FormOf(cp);
    ASSERT_EQ(form.length >= 0, ok) << std::hex << static_cast<unsigned>(cp);
    if (!ok) continue;
    const std::string got(reinterpret_cast<const char*>(form.bytes),
                          static_cast<std::size_t>(form.length));
    ASSERT_EQ(Hex(got), Hex(expected)) << std::hex << static_cast<unsigned>(cp);
  }
}

// Alone and between an ASCII letter and a Japanese one, as a value is.
TEST_F(Cp932Table, EveryCodePointEncodesAsIconv) {
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    ExpectEncodesAlike(Utf8(cp));
    ExpectEncodesAlike("a" + Utf8(cp) + "ア");
  }
}

// Longer texts drawn from the characters where code page 932 is hard: the
// ones iconv writes as others, the tag characters, ones it has no form for,
// the NEC and IBM rows, half-width katakana and ASCII.
TEST_F(Cp932Table, MixedTextsEncodeAndDecodeAsIconv) {
  const std::vector<char32_t> pool = {
      'a',    '\\',   '~',     0x00A5,  0x203E,  0x301C,  0xFF5E, 0x2016, 0x2212, 0x00A2,
      0x00AC, 0x2460, 0x2170,  0x2252,  0x7E8A,  0x9ED1,  0xFA11, 0xFF61, 0xFF9F, 0x30A2,
      0x6F22, 0xE000, 0xE0001, 0xE0041, 0xE007F, 0x1F600, 0x00E9, 0xFFFD, 0x3000, 0x0080};
  std::mt19937 random(932);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < length; ++k) text += Utf8(pool[random() % pool.size()]);
    ExpectEncodesAlike(text);
  }
  for (int n = 0; n < 20000; ++n) {
    std::string bytes;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) {
      // Mostly lead and second bytes, so that pairs and broken pairs meet.
      const unsigned pick = random();
      bytes += static_cast<char>(pick % 4 == 0 ? pick >> 8 : 0x80 + (pick >> 8) % 0x80);
    }
    ASSERT_EQ(Hex(DecodeToUtf8(bytes, Encoding::Cp932)), Hex(IconvDecode(decode_, bytes)))
        << Hex(bytes);
  }
}

}  // namespace
}  // namespace orrinwick::profile_detail
