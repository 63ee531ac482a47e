// A file parsed while it is read, a stretch at a time, is parsed exactly as
// the same bytes parsed whole: the same encoding, byte-order mark and index of
// sections, whatever the stretches and wherever they cut the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile_doc.h"

namespace orrinwick::profile_test {
namespace {

using profile_detail::ProfileDoc;

// Feeds text in stretches of `stretch` bytes into room reserved for
// `reserved` bytes; what does not fit is appended, as for a file that grew.
// The room may hold the bytes of a file read before (`old`).
ProfileDoc ReadInStretches(std::string_view text, std::size_t stretch, std::size_t reserved,
                           std::string old = std::string()) {
  std::string room = std::move(old);
  room.reserve(std::max(reserved, room.size()));
  ProfileDoc::Reading reading(std::move(room));
  std::size_t at = 0;
  while (at < std::min(text.size(), reserved)) {
    const std::size_t want = std::min({stretch, text.size() - at, reserved - at});
    char* into = reading.Room(want);
    std::copy_n(text.data() + at, want, into);
    reading.Took(want);
    at += want;
  }
  if (at < text.size()) reading.Append(text.substr(at));
  return std::move(reading).Finish();
}

// The same, as a thread reading ahead gives the bytes: the room made three
// stretches ahead of them, each stretch handed over once it is written.
ProfileDoc ReadAheadInStretches(std::string_view text, std::size_t stretch, std::size_t reserved,
                                std::string old = std::string()) {
  std::string room = std::move(old);
  room.reserve(std::max(reserved, room.size()));
  ProfileDoc::Reading reading(std::move(room));
  const std::size_t end = std::min(text.size(), reserved);
  char* const base = reading.RoomTo(std::min(end, 3 * stretch));
  std::size_t at = 0;
  while (at < end) {
    EXPECT_EQ(reading.RoomTo(std::min(end, at + 3 * stretch)), base) << "the buffer moved";
    const std::size_t n = std::min(stretch, end - at);
    std::copy_n(text.data() + at, n, base + at);
    at += n;
    reading.Arrived(at);
  }
  if (at < text.size()) reading.Append(text.substr(at));
  return std::move(reading).Finish();
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string ManySections(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    // Every seventh name again in other case: the first of each stays found.
    const int n = i % 7 == 6 ? i - 3 : i;
    s += (i % 7 == 6 ? "[SECTION" : "[section") + std::to_string(n) +
         "]\r\nkey=" + std::to_string(i) + "\r\n";
  }
  return s;
}

struct Case {
  const char* name;
  std::string text;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Empty", ""},
      {"TwoBytes", "[a"},
      {"NoLineEnd", "[a]\nk=v"},
      {"ByteOrderMark", "\xEF\xBB\xBF[a]\nk=v\n[b]\nk=w\n"},
      {"ByteOrderMarkOnly", "\xEF\xBB\xBF"},
      {"HalfAByteOrderMark", "\xEF\xBB"},
      {"ByteOrderMarkThenCodePage932", "\xEF\xBB\xBF[a]\nk=\x96\xb6\n[b]\n"},
      {"CrLf", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
      {"CrOnly", "[a]\rk=1\r[b]\rk=2\r"},
      {"BlanksBeforeHeader", "  \t[a]\nk=1\n x[b]\n\t[c] \n"},
      {"DuplicateInOtherCase", "[Sect]\nk=1\n[SECT]\nk=2\n[sect]\nk=3\n"},
      {"Utf8Names", "[霧沼の剣士]\nk=1\n[追加 Life]\nk=2\n[霧沼の剣士]\nk=3\n"},
      {"CodePage932Names", "[\x96\xb6\x8f\xc0]\nk=1\n[\x81\x5d]\nk=2\n"},
      {"CodePage932AfterManyValidLines",
       std::string(3000, ';') + "\n[a]\nk=1\n[\x96\xb6]\nk=2\n[a]\nk=3\n"},
      {"InvalidLastByte", "[a]\nk=1\n[b]\nk=\xff"},
      {"LongLineWithoutEnd", "[a]\nk=" + std::string(5000, 'v') + "[b]" + std::string(3000, 'w')},
      {"ManySections", ManySections(5000)},
      // Over 2 MiB: the index is built in parts.
      {"SectionsInSeveralParts", ManySections(120000)},
  };
  return cases;
}

class ReadingTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ReadingTest, ParsesAsTheWholeBytes) {
  const std::size_t stretch = GetParam();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const ProfileDoc whole = ProfileDoc::Parse(c.text);
    EXPECT_TRUE(ReadInStretches(c.text, stretch, c.text.size()) == whole);
    // The file grew after its size was taken: the rest is appended.
    EXPECT_TRUE(ReadInStretches(c.text, stretch, c.text.size() / 2) == whole);
    // Into the buffer of a longer file read before, whose bytes go on where
    // this file ends: none of them is part of the parse.
    const std::string old = Repeat("[Old]\r\nkey=stale\r\n", 1 + c.text.size() / 16);
    EXPECT_TRUE(ReadInStretches(c.text, stretch, c.text.size(), old) == whole);
    EXPECT_TRUE(ReadInStretches(c.text, stretch, c.text.size() / 2, old) == whole);
    // The same four, read ahead on a thread of their own.
    EXPECT_TRUE(ReadAheadInStretches(c.text, stretch, c.text.size()) == whole);
    EXPECT_TRUE(ReadAheadInStretches(c.text, stretch, c.text.size() / 2) == whole);
    EXPECT_TRUE(ReadAheadInStretches(c.text, stretch, c.text.size(), old) == whole);
    EXPECT_TRUE(ReadAheadInStretches(c.text, stretch, c.text.size() / 2, old) == whole);
  }
}

INSTANTIATE_TEST_SUITE_P(Stretches, ReadingTest, testing::Values(1, 2, 3, 7, 64, 4096, 1 << 20));

TEST(ReadingTest, FindsWhatTheFileHolds) {
  // The comparison above holds only if equal parses find the same: here the
  // values themselves, for a header cut by the stretches.
  const std::string text = ";x\n[Class]\nName=霧沼の剣士\n[Other]\nName=b\n";
  const ProfileDoc doc = ReadInStretches(text, 5, text.size());
  std::string_view value;
  ASSERT_TRUE(doc.Find("class", "name", value));
  EXPECT_EQ(value, "霧沼の剣士");
  ASSERT_TRUE(doc.Find("other", "name", value));
  EXPECT_EQ(value, "b");
  EXPECT_FALSE(doc.Find("missing", "name", value));
}

// A file large enough for an index in several parts, in either encoding: every
// name is found, the first of its duplicates, and a name it lacks is not.
struct PartsCase {
  const char* name;
  bool cp932;
};

class IndexInParts : public testing::TestWithParam<PartsCase> {};

TEST_P(IndexInParts, FindsTheFirstOfEveryName) {
  constexpr int kSections = 150000;
  std::string text = ManySections(kSections);
  // A name of code page 932 makes the whole file one of that code page.
  if (GetParam().cp932) text = "[\x96\xb6]\r\nkey=cp932\r\n" + text;
  ASSERT_GT(text.size(), 3u << 20);
  const ProfileDoc doc = ReadInStretches(text, 128 << 10, text.size());
  ASSERT_EQ(doc.encoding(),
            GetParam().cp932 ? profile_detail::Encoding::Cp932 : profile_detail::Encoding::Utf8);
  for (int i = 0; i < kSections; ++i) {
    if (i % 7 == 6) continue;  // the duplicate of section i - 3
    std::string_view value;
    ASSERT_TRUE(doc.Find("section" + std::to_string(i), "key", value)) << i;
    ASSERT_EQ(value, std::to_string(i));
  }
  std::string_view value;
  EXPECT_FALSE(doc.Find("section" + std::to_string(kSections), "key", value));
  EXPECT_FALSE(doc.Find("section6", "key", value));
}

INSTANTIATE_TEST_SUITE_P(Encodings, IndexInParts,
                         testing::Values(PartsCase{"Utf8", false}, PartsCase{"Cp932", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that repeat their sections, as a settings file pasted many times
// does: whatever the spelling of a repeat and however far it lies from the
// name's first section, every name finds its first section, read in
// stretches and parsed whole, and a name the file lacks is not found.
struct RepeatCase {
  const char* name;
  int names;   // distinct section names
  int copies;  // of each, in turns: the names in order, then again
  // The spelling of copy c of name n, as it stands in the file.
  std::string (*spelling)(int n, int c);
  bool cp932 = false;  // a name in code page 932 opens the file
};

std::string Plain(int n, int) {
  return "Sect" + std::to_string(n);
}
// Later copies in upper case or with blanks around the name.
std::string Respelled(int n, int c) {
  if (c % 3 == 1) return "SECT" + std::to_string(n);
  if (c % 3 == 2) return " \tsect" + std::to_string(n) + " ";
  return Plain(n, c);
}
// Names longer than the eight bytes a hash takes at a time, in either case.
std::string Long(int n, int c) {
  return (c % 2 == 0 ? "a section name of some length, number "
                     : "A SECTION NAME OF SOME LENGTH, NUMBER ") +
         std::to_string(n);
}

void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << c.name;
}

const RepeatCase kRepeatCases[] = {
    // A few names many times, in several parts of the index.
    {"FewNamesManyTimes", 9, 20000, Respelled},
    // More names between two copies of one than a scan keeps in mind.
    {"ManyNamesBetweenCopies", 5000, 3, Respelled},
    {"CodePage932", 9, 20000, Respelled, true},
    {"LongNames", 300, 50, Long},
};

class RepeatedSections : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedSections, FindTheirFirstSection) {
  const RepeatCase& c = GetParam();
  std::string text = c.cp932 ? "[\x96\xb6]\r\nkey=cp932\r\n" : "";
  for (int copy = 0; copy < c.copies; ++copy)
    for (int n = 0; n < c.names; ++n)
      text += "[" + c.spelling(n, copy) + "]\r\nkey=" + std::to_string(copy) + "\r\n";
  for (const ProfileDoc& doc :
       {ReadInStretches(text, 128 << 10, text.size()), ProfileDoc::Parse(text)}) {
    ASSERT_EQ(doc.encoding(),
              c.cp932 ? profile_detail::Encoding::Cp932 : profile_detail::Encoding::Utf8);
    for (int copy = 0; copy < c.copies; ++copy) {
      for (int n = 0; n < c.names; ++n) {
        const std::string spelled =
            profile_detail::FoldName(profile_detail::TrimBlanks(c.spelling(n, copy)));
        std::string_view value;
        ASSERT_TRUE(doc.Find(spelled, "key", value)) << spelled;
        // The first copy spelled so (names differ only in case and blanks
        // otherwise).
        int first = 0;
        while (profile_detail::FoldName(profile_detail::TrimBlanks(c.spelling(n, first))) !=
               spelled)
          ++first;
        ASSERT_EQ(value, std::to_string(first)) << spelled;
      }
    }
    std::string_view value;
    EXPECT_FALSE(doc.Find("sect" + std::to_string(c.names), "key", value));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RepeatedSections, testing::ValuesIn(kRepeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick::profile_test
