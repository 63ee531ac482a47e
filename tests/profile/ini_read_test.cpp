#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

#include "profile/cache_hold.h"
#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_ReadAll;

struct ReadCase {
  const char* name;
  std::string content;  // UTF-8; converted for the code page 932 rows
  std::string section;
  std::string key;
  std::string def;
  std::string expected;
  bool utf8_only = false;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

const ReadCase kReadCases[] = {
    {"Plain", "[Class-00]\r\nName=剣士\r\n", "Class-00", "Name", "?", "剣士"},
    {"NamesIgnoreAsciiCase", "[CLASS-00]\r\nname=x\r\n", "class-00", "NAME", "?", "x"},
    {"FullWidthLettersKeepTheirCase", "[Ａ]\r\nk=1\r\n", "ａ", "k", "?", "?"},
    {"BlanksAroundNamesAndValue", "  [ Sec ]  \r\n  Key  =  v w  \r\n", "Sec", "Key", "?", "v w"},
    {"QueryNamesTrimmed", "[Sec]\r\nKey=v\r\n", " Sec\t", "\tKey ", "?", "v"},
    {"TabsAreBlanks", "[s]\r\n\tk\t=\tv\t\r\n", "s", "k", "?", "v"},
    {"DoubleQuotesRemoved", "[s]\r\nk=\"  a b  \"\r\n", "s", "k", "?", "  a b  "},
    {"SingleQuotesRemoved", "[s]\r\nk= 'x' \r\n", "s", "k", "?", "x"},
    {"OnlyOneQuotePairRemoved", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "?", "\"x\""},
    {"MismatchedQuotesKept", "[s]\r\nk=\"x'\r\n", "s", "k", "?", "\"x'"},
    {"LoneQuoteKept", "[s]\r\nk=\"\r\n", "s", "k", "?", "\""},
    {"CommentLineSkipped", "[s]\r\n;k=1\r\nk=2\r\n", "s", "k", "?", "2"},
    {"IndentedComment", "[s]\r\n  ;k=1\r\n", "s", "k", "?", "?"},
    {"SemicolonInValueIsNoComment", "[s]\r\nk=a ;b\r\n", "s", "k", "?", "a ;b"},
    {"EqualsInValue", "[s]\r\nk=a=b\r\n", "s", "k", "?", "a=b"},
    {"FirstDuplicateKeyWins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "?", "1"},
    {"FirstDuplicateSectionWins", "[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n", "s", "a", "?", "1"},
    {"KeyOnlyInLaterDuplicateSection", "[s]\r\na=1\r\n[S]\r\nb=3\r\n", "s", "b", "?", "?"},
    {"LfLineEnds", "[s]\na=1\nb=2\n", "s", "b", "?", "2"},
    {"CrLineEnds", "[s]\ra=1\rb=2\r", "s", "b", "?", "2"},
    {"MixedLineEnds", "[s]\ra=1\nb=2\r\nc=3", "s", "c", "?", "3"},
    {"NoFinalLineEnd", "[s]\r\nk=last", "s", "k", "?", "last"},
    {"EmptyValueIsNotDefault", "[s]\r\nk=\r\n", "s", "k", "0", ""},
    {"BlankValueIsEmpty", "[s]\r\nk=   \r\n", "s", "k", "0", ""},
    {"MissingKey", "[s]\r\nk=1\r\n", "s", "other", "dflt", "dflt"},
    {"MissingSection", "[s]\r\nk=1\r\n", "t", "k", "dflt", "dflt"},
    {"KeyAheadOfAnySection", "k=1\r\n[s]\r\n", "s", "k", "?", "?"},
    {"KeyOfAnotherSection", "[a]\r\nk=1\r\n[b]\r\n", "b", "k", "?", "?"},
    {"HeaderEndsAtFirstBracket", "[a]b]\r\nk=1\r\n", "a", "k", "?", "1"},
    {"LineWithoutEqualsIgnored", "[s]\r\nk\r\nk=2\r\n", "s", "k", "?", "2"},
    {"ValueCutAtNul", std::string("[s]\r\nk=ab\0cd\r\n", 14), "s", "k", "?", "ab"},
    {"JapaneseNames", "[クラス]\r\n名前=魔導士\r\n", "クラス", "名前", "?", "魔導士"},
    // 0x5C and 0x5D are second bytes of these characters in code page 932.
    {"SecondBytesLikeBackslashAndBracket", "[ゾ表]\r\nソ=ゾ\\表\r\n", "ゾ表", "ソ", "?", "ゾ\\表"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "?", "v", true},
    {"EmptyFile", "", "s", "k", "dflt", "dflt", true},
};

class ReadFormat : public ProfileTest,
                   public ::testing::WithParamInterface<std::tuple<ReadCase, Enc>> {};

TEST_P(ReadFormat, ReadsAsStored) {
  const auto& [c, enc] = GetParam();
  const std::string file = Path("f.ini");
  WriteBytes(file, Stored(c.content, enc));
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read(c.section, c.key, c.def, file, notify), c.expected);
  EXPECT_TRUE(notify.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFormat, ::testing::ValuesIn(BothEncodings(kReadCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  EncName(std::get<1>(info.param));
                         });

// Bytes that no encoding explains come back as U+FFFD; the read never fails.
struct RawCase {
  const char* name;
  std::string bytes;
  std::string expected;
};
void PrintTo(const RawCase& c, std::ostream* os) {
  *os << c.name;
}

const RawCase kRawCases[] = {
    {"LeadByteBeforeLineEnd", "[s]\r\nk=a\x82\r\n", "a\xEF\xBF\xBD"},
    {"Byte80", "[s]\r\nk=\x80z\r\n", "\xEF\xBF\xBDz"},
    {"ByteFF", "[s]\r\nk=\xFF\r\n", "\xEF\xBF\xBD"},
    {"ValidNeighboursSurvive", "[s]\r\nk=\x82\xA0\xFF\x82\xA2\r\n", "あ\xEF\xBF\xBDい"},
    {"InvalidUtf8AfterByteOrderMark", "\xEF\xBB\xBF[s]\r\nk=\xC3(\r\n", "\xEF\xBF\xBD("},
};

class ReadInvalidBytes : public ProfileTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(ReadInvalidBytes, BecomeReplacementCharacters) {
  const std::string file = Path("f.ini");
  WriteBytes(file, GetParam().bytes);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "?", file, notify), GetParam().expected);
  EXPECT_TRUE(notify.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadInvalidBytes, ::testing::ValuesIn(kRawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The read buffer holds 255 bytes of code page 932, whole characters only,
// whatever the file's encoding: a character counts its code page 932 length,
// one that code page has no exact form for its UTF-8 length. So a value reads
// the same from either file.
struct CutCase {
  const char* name;
  std::string value;
  std::string expected;
  bool utf8_only = false;  // characters code page 932 cannot hold
};
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

const CutCase kCutCases[] = {
    {"Ascii300", Repeat("a", 300), Repeat("a", 255)},
    {"Ascii255Whole", Repeat("a", 255), Repeat("a", 255)},
    {"Japanese100Whole", Repeat("あ", 100), Repeat("あ", 100)},
    {"Japanese127Whole", Repeat("あ", 127), Repeat("あ", 127)},
    {"DoubleByteChars", Repeat("あ", 200), Repeat("あ", 127)},
    {"ExactFit", "a" + Repeat("あ", 200), "a" + Repeat("あ", 127)},
    {"NoSplitOfLastChar", "ab" + Repeat("あ", 200), "ab" + Repeat("あ", 126)},
    {"HalfWidthKanaOneByte", Repeat("ﾃ", 300), Repeat("ﾃ", 255)},
    {"MixedWidths", Repeat("ﾃあ", 100), Repeat("ﾃあ", 85)},
    {"NotInCp932CountsUtf8Length", Repeat("한", 100), Repeat("한", 85), true},
    {"FourByteCharsCountFour", Repeat("😀", 70), Repeat("😀", 63), true},
    {"HeldAndNotHeldMixed", Repeat("あ한", 60), Repeat("あ한", 51), true},
    // Code page 932 would write these as other characters: no exact form.
    {"YenSignCountsUtf8Length", Repeat("¥", 200), Repeat("¥", 127), true},
    {"WaveDashCountsUtf8Length", Repeat("〜", 100), Repeat("〜", 85), true},
};

class ReadCut : public ProfileTest,
                public ::testing::WithParamInterface<std::tuple<CutCase, Enc>> {};

TEST_P(ReadCut, KeepsWhatTheBufferHolds) {
  const auto& [c, enc] = GetParam();
  const std::string file = Path("f.ini");
  WriteBytes(file, Stored("[s]\r\nk=" + c.value + "\r\n", enc));
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "", file, notify), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadCut, ::testing::ValuesIn(BothEncodings(kCutCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  EncName(std::get<1>(info.param));
                         });

// A default too long for the buffer is cut by the same count, whether the
// file is missing, UTF-8 or code page 932.
enum class DefaultFile { Missing, Utf8, Cp932 };

std::string DefaultFileName(DefaultFile kind) {
  switch (kind) {
    case DefaultFile::Missing:
      return "MissingFile";
    case DefaultFile::Utf8:
      return "Utf8File";
    case DefaultFile::Cp932:
      return "Cp932File";
  }
  return "?";
}

class DefaultCut : public ProfileTest,
                   public ::testing::WithParamInterface<std::tuple<CutCase, DefaultFile>> {};

TEST_P(DefaultCut, SameAsAStoredValue) {
  const auto& [c, kind] = GetParam();
  const std::string file = Path("f.ini");
  if (kind != DefaultFile::Missing) {
    const Enc enc = kind == DefaultFile::Utf8 ? Enc::Utf8 : Enc::Cp932;
    WriteBytes(file, Stored("[s]\r\nother=1\r\n", enc));
  }
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", c.value, file, notify), c.expected);
  const std::vector<IniKey> keys{{"s", "k", c.value}};
  EXPECT_EQ(Ini_ReadAll(keys, file, notify), std::vector<std::string>{c.expected});
  EXPECT_TRUE(notify.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultCut,
                         ::testing::Combine(::testing::ValuesIn(kCutCases),
                                            ::testing::Values(DefaultFile::Missing,
                                                              DefaultFile::Utf8,
                                                              DefaultFile::Cp932)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  DefaultFileName(std::get<1>(info.param));
                         });

using ReadMissing = ProfileTest;

TEST_F(ReadMissing, FileGivesDefaultAndIsNotCreated) {
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "dflt", Path("none.ini"), notify), "dflt");
  EXPECT_EQ(Ini_Read("s", "k", "dflt", Path("no-folder/none.ini"), notify), "dflt");
  EXPECT_TRUE(Entries(dir_).empty());
  EXPECT_TRUE(notify.messages.empty());
}

TEST_F(ReadMissing, PathThroughARegularFileGivesDefault) {
  WriteBytes(Path("plain"), "[s]\r\nk=1\r\n");
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "dflt", Path("plain/f.ini"), notify), "dflt");
  EXPECT_TRUE(notify.messages.empty());
}

// A file that exists but cannot be read: one message under the application
// title, naming the file and the system's reason, and the empty text.
struct FailCase {
  const char* name;
  std::function<std::string(const std::string& dir)> make;  // gives the path to read
  std::string reason;
  bool needs_non_root = false;
};
void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

const FailCase kFailCases[] = {
    {"Folder",
     [](const std::string& dir) {
       const std::string path = dir + "/f.ini";
       ::mkdir(path.c_str(), 0755);
       return path;
     },
     std::strerror(EISDIR)},
    {"SymbolicLinkLoop",
     [](const std::string& dir) {
       const std::string path = dir + "/f.ini";
       ::symlink("f.ini", path.c_str());
       return path;
     },
     std::strerror(ELOOP)},
    // Opens, but every read of its first page fails.
    {"ReadItselfFails", [](const std::string&) { return std::string("/proc/self/mem"); },
     std::strerror(EIO)},
    {"NoPermission",
     [](const std::string& dir) {
       const std::string path = dir + "/f.ini";
       WriteBytes(path, "[s]\r\nk=1\r\n");
       ::chmod(path.c_str(), 0);
       return path;
     },
     std::strerror(EACCES), true},
};

class ReadFailure : public ProfileTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ReadFailure, NotifiesOnceAndGivesEmptyText) {
  const FailCase& c = GetParam();
  if (c.needs_non_root && ::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = c.make(dir_);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("s", "k", "dflt", path, notify), "");
  const std::vector<Message> expected{{"「" + path + "」を読めません（" + c.reason + "）", ""}};
  EXPECT_EQ(notify.messages, expected);
}

// Many keys from one look at the file give what one read each would give.
TEST_P(ReadFailure, ReadAllNotifiesOnceForAllKeys) {
  const FailCase& c = GetParam();
  if (c.needs_non_root && ::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = c.make(dir_);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_ReadAll({{"s", "k", "a"}, {"s", "j", "b"}}, path, notify),
            (std::vector<std::string>{"", ""}));
  EXPECT_EQ(notify.messages.size(), 1u);
}

using ReadAll = ProfileTest;

TEST_F(ReadAll, SameAsOneReadEach) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[S]\r\nK=1\r\nempty=\r\n[T]\r\nK=\"2\"\r\n");
  const std::vector<IniKey> keys{{"s", "k", "d"},
                                 {"S", "empty", "d"},
                                 {"t", "K", "d"},
                                 {"S", "missing", "d"},
                                 {"U", "K", "d"}};
  RecordingNotifier notify;
  std::vector<std::string> one_each;
  for (const IniKey& k : keys) one_each.push_back(Ini_Read(k.section, k.key, k.def, file, notify));
  EXPECT_EQ(one_each, (std::vector<std::string>{"1", "", "2", "d", "d"}));
  EXPECT_EQ(Ini_ReadAll(keys, file, notify), one_each);
  EXPECT_EQ(Ini_ReadAll(keys, Path("none.ini"), notify),
            (std::vector<std::string>{"d", "d", "d", "d", "d"}));
  EXPECT_TRUE(notify.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFailure, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file read into the buffer that the parse of a file read before gave
// back: none of the older file's bytes is found in it, neither where the file
// ends nor past a read cut short (the file shortened after its size was
// taken). The older file is the longer one, with other bytes at the places
// where the newer one ends.
struct ReuseCase {
  const char* name;
  std::string older;
  std::string file;
  std::size_t readable;  // bytes the reads of file give; npos: all of them
  std::string section, key, expected;
};
void PrintTo(const ReuseCase& c, std::ostream* os) {
  *os << c.name;
}

// Comment lines of n bytes in all.
std::string Padding(std::size_t n) {
  return ";" + std::string(n - 3, 'x') + "\r\n";
}

const std::string kPad = Padding(6000);
// Comment lines of 3 MiB in all: a file that a second thread reads ahead.
const std::string kLargePad = Repeat("; a comment line\r\n", (3 << 20) / 18);

const ReuseCase kReuseCases[] = {
    {"LastValueWithoutLineEnd", kPad + "[s]\r\nk=v and the older file's value\r\n" + Padding(3000),
     kPad + "[s]\r\nk=v", std::string::npos, "s", "k", "v"},
    {"SectionPastTheEnd", kPad + "[s]\r\nk=1\r\n[old]\r\nk=stale\r\n" + Padding(3000),
     kPad + "[s]\r\nk=1\r\n", std::string::npos, "old", "k", "d"},
    {"ReadCutShort", kPad + "[s]\r\nk=1\r\n[cut]\r\nk=stale\r\n" + Padding(3000),
     kPad + "[s]\r\nk=1\r\n[cut]\r\nk=2\r\n", kPad.size() + 10, "cut", "k", "d"},
    {"ReadCutInAValue", kPad + "[s]\r\nk=12 and the older file's value\r\n" + Padding(3000),
     kPad + "[s]\r\nk=123456\r\n", kPad.size() + 9, "s", "k", "12"},
    // Not UTF-8: parsed once the whole file is read.
    {"CodePage932", kPad + "[s]\r\nk=\x96\xb6 and the older file's value\r\n" + Padding(3000),
     kPad + "[s]\r\nk=\x96\xb6", std::string::npos, "s", "k", "霧"},
    {"LargeLastValueWithoutLineEnd",
     kLargePad + "[s]\r\nk=v and the older file's value\r\n" + Padding(3000),
     kLargePad + "[s]\r\nk=v", std::string::npos, "s", "k", "v"},
    {"LargeReadCutShort", kLargePad + "[s]\r\nk=1\r\n[cut]\r\nk=stale\r\n" + Padding(3000),
     kLargePad + "[s]\r\nk=1\r\n[cut]\r\nk=2\r\n", kLargePad.size() + 10, "cut", "k", "d"},
};

// Reads give at most `readable` bytes of a file in all, then its end.
class CutShort final : public Mod_IniFile::FileOps {
 public:
  explicit CutShort(std::size_t readable) : left_(readable) {}
  ssize_t Read(int fd, char* data, std::size_t size) override {
    const ssize_t n = FileOps::Read(fd, data, std::min(size, left_));
    if (n > 0) left_ -= static_cast<std::size_t>(n);
    return n;
  }

 private:
  std::size_t left_;
};

class ReadIntoReusedBuffer : public ProfileTest, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(ReadIntoReusedBuffer, FindsOnlyItsOwnBytes) {
  const ReuseCase& c = GetParam();
  const std::string older = Path("older.ini");
  const std::string file = Path("file.ini");
  WriteBytes(older, c.older);
  WriteBytes(file, c.file);
  RecordingNotifier notify;
  EXPECT_NE(Ini_Read("s", "k", "d", older, notify), "d");
  // The older parse ends; its buffer is free for the next read.
  Mod_IniFile::ClearCacheForTesting();
  CutShort cut(c.readable);
  Mod_IniFile::SetFileOpsForTesting(&cut);
  EXPECT_EQ(Ini_Read(c.section, c.key, "d", file, notify), c.expected);
  Mod_IniFile::SetFileOpsForTesting(nullptr);
  EXPECT_TRUE(notify.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadIntoReusedBuffer, ::testing::ValuesIn(kReuseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A parsed file holds at most about twice its bytes, whatever its shape; the
// key looked for comes last, behind everything the shape repeats.
struct ShapeCase {
  const char* name;
  std::function<std::string()> body;
};

std::string NumberedSections(int count, const std::string& prefix, const std::string& lines) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "[" + prefix + std::to_string(i) + "]\n" + lines;
  return s;
}

const ShapeCase kShapeCases[] = {
    {"SectionsOfTenKeys",
     [] { return NumberedSections(20000, "Section", Repeat("Key=value of this key\n", 10)); }},
    {"MillionTinySections", [] { return NumberedSections(1000000, "", ""); }},
    {"MillionSectionsOfOneKey", [] { return NumberedSections(1000000, "S", "k=1\n"); }},
    {"OneLongLine", [] { return std::string(4 << 20, 'x') + "\n"; }},
    {"OneSectionOfManyKeys", [] { return "[s]\n" + Repeat("k=1\n", 1000000); }},
    {"JapaneseSectionsInCp932", [] { return ToCp932(NumberedSections(200000, "剣士", "力=1\n")); }},
};

class ParsedSize : public ProfileTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ParsedSize, IsAtMostTwiceTheFile) {
  const std::string bytes = GetParam().body() + "[Last]\nWanted=found\n";
  const std::string file = Path("shape.ini");
  WriteBytes(file, bytes);
  Mod_IniFile::ClearCacheForTesting();
  // Large parses are kept only under a hold.
  const Mod_IniFile::CacheHold hold;
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("Last", "Wanted", "", file, notify), "found");
  EXPECT_TRUE(notify.messages.empty());
  EXPECT_LE(Mod_IniFile::CachedBytesForTesting(), 2 * bytes.size());
  EXPECT_GE(Mod_IniFile::CachedBytesForTesting(), bytes.size()) << "the parse was not kept";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParsedSize, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files from 2 MiB on are read by a second thread a few stretches ahead of the
// scan: whatever the reads give, a read finds what it finds in a file read on
// one thread, and a read that fails is reported as there.
enum class ReadsGive {
  All,
  AtMost1000Bytes,
  EveryOtherInterrupted,
  FailureMidway,
  EndMidway,
  More
};

struct LargeReadCase {
  const char* name;
  std::string text;
  ReadsGive reads;
  std::string section, key, expected;  // read with the default "d"
  std::string failure;                 // the reason reported, if any
};
void PrintTo(const LargeReadCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr std::size_t kMidway = 3u << 19;

// Sections of ten keys, about 3 MiB of them, around `middle` halfway through.
std::string LargeFile(const std::string& middle) {
  const std::string half =
      NumberedSections(5000, "Section", Repeat("Key=value of this key\r\n", 10));
  return half + middle + half;
}

const LargeReadCase kLargeReadCases[] = {
    {"Whole", LargeFile("[s]\r\nk=1\r\n") + "[Last]\r\nk=found\r\n", ReadsGive::All, "last", "k",
     "found", ""},
    {"FirstOfTwiceSeen", LargeFile("[s]\r\nk=1\r\n") + "[S]\r\nk=2\r\n", ReadsGive::All, "s", "k",
     "1", ""},
    {"ByteOrderMark", "\xEF\xBB\xBF[s]\r\nk=1\r\n" + LargeFile(""), ReadsGive::All, "s", "k", "1",
     ""},
    {"OneLongLine", ";" + std::string(3u << 20, 'x') + "\r\n[s]\r\nk=1\r\n", ReadsGive::All, "s",
     "k", "1", ""},
    // Not UTF-8 halfway: parsed as code page 932 once the whole file is read.
    {"CodePage932Midway", LargeFile("[s]\r\nk=\x96\xb6\r\n"), ReadsGive::All, "s", "k", "霧", ""},
    {"ShortReads", LargeFile("[s]\r\nk=1\r\n") + "[Last]\r\nk=found\r\n",
     ReadsGive::AtMost1000Bytes, "last", "k", "found", ""},
    {"InterruptedReads", LargeFile("[s]\r\nk=1\r\n") + "[Last]\r\nk=found\r\n",
     ReadsGive::EveryOtherInterrupted, "last", "k", "found", ""},
    {"ReadFailsMidway", LargeFile("[s]\r\nk=1\r\n"), ReadsGive::FailureMidway, "s", "k", "",
     std::strerror(EIO)},
    // The file ends sooner than its size said: what was read is all there is.
    {"EndsMidway", LargeFile("[s]\r\nk=1\r\n") + "[Last]\r\nk=found\r\n", ReadsGive::EndMidway,
     "last", "k", "d", ""},
    {"FoundBeforeItEnds", "[s]\r\nk=1\r\n" + LargeFile(""), ReadsGive::EndMidway, "s", "k", "1",
     ""},
    // The file grew after its size was taken: the rest is read too.
    {"GrewSince", LargeFile("[s]\r\nk=1\r\n"), ReadsGive::More, "grown", "k", "late", ""},
};

// The real reads, changed as a row says. Called by one thread at a time.
class LargeReads final : public Mod_IniFile::FileOps {
 public:
  explicit LargeReads(ReadsGive give) : give_(give) {}
  ssize_t Read(int fd, char* data, std::size_t size) override {
    if (give_ == ReadsGive::AtMost1000Bytes) size = std::min<std::size_t>(size, 1000);
    if (give_ == ReadsGive::EveryOtherInterrupted && (interrupt_ = !interrupt_)) {
      errno = EINTR;
      return -1;
    }
    if (give_ == ReadsGive::FailureMidway && read_ >= kMidway) {
      errno = EIO;
      return -1;
    }
    if (give_ == ReadsGive::EndMidway) size = std::min(size, kMidway - std::min(read_, kMidway));
    ssize_t n = FileOps::Read(fd, data, size);
    if (n == 0 && give_ == ReadsGive::More && !grown_) {
      const std::string_view more = "[grown]\r\nk=late\r\n";
      n = static_cast<ssize_t>(std::min(more.size(), size));
      std::memcpy(data, more.data(), static_cast<std::size_t>(n));
      grown_ = true;
    }
    if (n > 0) read_ += static_cast<std::size_t>(n);
    return n;
  }

 private:
  const ReadsGive give_;
  std::size_t read_ = 0;
  bool interrupt_ = false;
  bool grown_ = false;
};

class LargeRead : public ProfileTest, public ::testing::WithParamInterface<LargeReadCase> {};

TEST_P(LargeRead, FindsWhatOneThreadFinds) {
  const LargeReadCase& c = GetParam();
  ASSERT_GE(c.text.size(), 2u << 20);
  const std::string file = Path("large.ini");
  WriteBytes(file, c.text);
  Mod_IniFile::ClearCacheForTesting();
  LargeReads reads(c.reads);
  Mod_IniFile::SetFileOpsForTesting(&reads);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read(c.section, c.key, "d", file, notify), c.expected);
  Mod_IniFile::SetFileOpsForTesting(nullptr);
  std::vector<Message> expected;
  if (!c.failure.empty())
    expected.push_back({"「" + file + "」を読めません（" + c.failure + "）", ""});
  EXPECT_EQ(notify.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeRead, ::testing::ValuesIn(kLargeReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick::profile_test
