#include <optional>
#include <tuple>

#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::Ini_Read;
using Mod_IniFile::Ini_Write;
using Mod_IniFile::Ini_WriteAll;

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  std::vector<IniEntry> entries;
  std::string after;
  bool utf8_only = false;  // new files are UTF-8; the mark is UTF-8's own
};
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

const WriteCase kWriteCases[] = {
    {"NewFile", std::nullopt, {{"s", "k", "v"}}, "[s]\r\nk=v\r\n", true},
    {"NewFileSeveralSections",
     std::nullopt,
     {{"a", "x", "1"}, {"b", "y", "2"}, {"a", "z", "3"}},
     "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n",
     true},
    {"EmptyFile", "", {{"s", "k", "v"}}, "[s]\r\nk=v\r\n", true},
    {"ReplaceKeepsOtherKeys",
     "[a]\r\nx=1\r\ny=2\r\n[b]\r\ny=1\r\n",
     {{"a", "y", "9"}},
     "[a]\r\nx=1\r\ny=9\r\n[b]\r\ny=1\r\n"},
    {"ReplaceKeepsKeySpellingAndIndent",
     "[Sec]\r\n  Key = old ; c\r\n",
     {{"SEC", "key", "new"}},
     "[Sec]\r\n  Key=new\r\n"},
    {"NewKeyAfterLastEntryOfSection",
     "[a]\r\nx=1\r\n\r\n; next\r\n[b]\r\ny=2\r\n",
     {{"a", "z", "3"}},
     "[a]\r\nx=1\r\nz=3\r\n\r\n; next\r\n[b]\r\ny=2\r\n"},
    // A comment is no entry, though it holds "=".
    {"NewKeyAheadOfCommentWithEquals",
     "[a]\r\nx=1\r\n; old AddMana=3\r\n[b]\r\ny=2\r\n",
     {{"a", "AddMana", "4"}},
     "[a]\r\nx=1\r\nAddMana=4\r\n; old AddMana=3\r\n[b]\r\ny=2\r\n"},
    {"NewKeyInEmptySection", "[a]\r\n[b]\r\n", {{"a", "k", "1"}}, "[a]\r\nk=1\r\n[b]\r\n"},
    {"NewSectionAtEnd", "[a]\r\nx=1\r\n", {{"b", "y", "2"}}, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
    {"NoFinalLineEndNewSection", "[a]\r\nx=1", {{"b", "y", "2"}}, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
    {"NoFinalLineEndNewKey", "[a]\r\nx=1", {{"a", "y", "2"}}, "[a]\r\nx=1\r\ny=2\r\n"},
    {"NoFinalLineEndReplace", "[a]\r\nx=1", {{"a", "x", "5"}}, "[a]\r\nx=5"},
    {"LfFile", "[a]\nx=1\n", {{"a", "y", "2"}, {"b", "z", "3"}}, "[a]\nx=1\ny=2\n[b]\nz=3\n"},
    {"CrFile", "[a]\rx=1\r", {{"b", "z", "3"}}, "[a]\rx=1\r[b]\rz=3\r"},
    {"FirstLineEndRules", "[a]\nx=1\r\n", {{"b", "z", "3"}}, "[a]\nx=1\r\n[b]\nz=3\n"},
    {"DuplicateKeyOnlyFirstChanges",
     "[a]\r\nk=1\r\nk=2\r\n",
     {{"a", "k", "9"}},
     "[a]\r\nk=9\r\nk=2\r\n"},
    {"DuplicateSectionOnlyFirstChanges",
     "[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n",
     {{"a", "y", "9"}},
     "[a]\r\nx=1\r\ny=9\r\n[b]\r\n[A]\r\ny=2\r\n"},
    {"ByteOrderMarkKept",
     "\xEF\xBB\xBF[a]\r\nx=1\r\n",
     {{"a", "x", "2"}},
     "\xEF\xBB\xBF[a]\r\nx=2\r\n",
     true},
    {"OddLinesByteForByte",
     "junk line\r\n  ; c\r\n[a]\r\nx = 1 \r\n  odd\r\n\r\n",
     {{"a", "y", "2"}},
     "junk line\r\n  ; c\r\n[a]\r\nx = 1 \r\n  odd\r\ny=2\r\n\r\n"},
    {"ValueWithOuterBlanksQuoted", "[a]\r\n", {{"a", "k", " v "}}, "[a]\r\nk=\" v \"\r\n"},
    {"QuotedValueQuotedAgain", "[a]\r\n", {{"a", "k", "'v'"}}, "[a]\r\nk=\"'v'\"\r\n"},
    {"ValueCutAtNul", "[a]\r\n", {{"a", "k", std::string("ab\0cd", 5)}}, "[a]\r\nk=ab\r\n"},
    {"EmptyValue", "[a]\r\nk=1\r\n", {{"a", "k", ""}}, "[a]\r\nk=\r\n"},
    {"LaterEntryWins", "[a]\r\n", {{"a", "k", "1"}, {"a", "k", "2"}}, "[a]\r\nk=2\r\n"},
    {"NamesTrimmed", "[a]\r\n", {{" a ", " k ", "v"}}, "[a]\r\nk=v\r\n"},
    {"JapaneseNamesAndValues",
     "[クラス]\r\n名前=剣士\r\n",
     {{"クラス", "名前", "魔導士"}, {"新規", "値", "ゾ表"}},
     "[クラス]\r\n名前=魔導士\r\n[新規]\r\n値=ゾ表\r\n"},
    // A key taken out: its lines go, every other byte stays.
    {"RemoveKeepsOtherLines",
     "[a]\r\nx=1\r\nk=2\r\ny=3\r\n[b]\r\nk=4\r\n",
     {{"a", "k", "", true}},
     "[a]\r\nx=1\r\ny=3\r\n[b]\r\nk=4\r\n"},
    {"RemoveEveryLineOfTheKey",
     "[a]\r\nk=1\r\n; k=c\r\n  K = 2\r\nz=3\r\n",
     {{"A", "k", "", true}},
     "[a]\r\n; k=c\r\nz=3\r\n"},
    {"RemoveMissingKeyChangesNothing",
     "[a]\r\nx=1\r\n[b]\r\n",
     {{"a", "k", "", true}, {"c", "x", "", true}},
     "[a]\r\nx=1\r\n[b]\r\n"},
    {"RemoveLastLineWithoutLineEnd", "[a]\r\nx=1\r\nk=2", {{"a", "k", "", true}}, "[a]\r\nx=1\r\n"},
    // A bare CR before the key's line and an LF after it stay two line ends.
    {"RemoveKeepsABareCrApartFromAnLf",
     "[a]\nx=1\rk=2\n\ny=3\n",
     {{"a", "k", "", true}},
     "[a]\nx=1\r\r\ny=3\n"},
    {"RemoveThenWrite",
     "[a]\r\nk=1\r\nx=2\r\n",
     {{"a", "k", "", true}, {"a", "k", "3"}},
     "[a]\r\nx=2\r\nk=3\r\n"},
    {"RemoveJapaneseKey",
     "[クラス]\r\n名前=剣士\r\n値=1\r\n",
     {{"クラス", "名前", "", true}},
     "[クラス]\r\n値=1\r\n"},
};

class WriteFormat : public ProfileTest,
                    public ::testing::WithParamInterface<std::tuple<WriteCase, Enc>> {};

TEST_P(WriteFormat, ChangesOnlyWhatItMust) {
  const auto& [c, enc] = GetParam();
  const std::string file = Path("f.ini");
  const std::string eol = FirstLineEnd(c.before.value_or(""));
  if (c.before) WriteBytes(file, Stored(*c.before, enc, eol));

  const WriteResult result =
      c.entries.size() == 1 && !c.entries[0].remove
          ? Ini_Write(c.entries[0].section, c.entries[0].key, c.entries[0].value, file)
          : Ini_WriteAll(c.entries, file);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(ReadBytes(file), Stored(c.after, enc, eol));
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"f.ini"});

  const IniEntry& last = c.entries.back();
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read(last.section, last.key, "?", file, notify),
            last.remove ? "?" : last.value.substr(0, last.value.find('\0')));
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFormat, ::testing::ValuesIn(BothEncodings(kWriteCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  EncName(std::get<1>(info.param));
                         });

// The bytes made in memory for a new file are those a write to a new file
// puts on the disk.
class NewFileBytesTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(NewFileBytesTest, AreWhatAWriteToANewFileWrites) {
  const WriteCase& c = GetParam();
  const std::string file = Path("new.ini");
  ASSERT_TRUE(Ini_WriteAll(c.entries, file).ok);
  std::string bytes;
  const WriteResult made = Mod_IniFile::NewFileBytes(c.entries, bytes);
  ASSERT_TRUE(made.ok) << made.reason;
  EXPECT_EQ(bytes, ReadBytes(file));
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileBytesTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts that would break the file's lines apart are refused, and nothing is
// written: not even an entry of the same batch that was fine.
struct RefusedCase {
  const char* name;
  IniEntry entry;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

const RefusedCase kRefusedCases[] = {
    {"CrInValue", {"s", "k", "a\rb"}},
    {"LfInValue", {"s", "k", "a\nb"}},
    {"LfInKey", {"s", "k\nx", "v"}},
    {"CrLfInSection", {"s\r\nx", "k", "v"}},
    {"BracketInSection", {"s]x", "k", "v"}},
    {"EqualsInKey", {"s", "k=x", "v"}},
    {"KeyStartsLikeSection", {"s", "[k", "v"}},
    {"KeyStartsLikeComment", {"s", " ;k", "v"}},
    {"ValueNotUtf8", {"s", "k", "\xC3("}},
};

class WriteRefused : public ProfileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(WriteRefused, LeavesFileAsItWas) {
  const std::string file = Path("f.ini");
  const std::string before = "[s]\r\nk=old\r\n";
  WriteBytes(file, before);
  const WriteResult result = Ini_WriteAll({{"s", "k", "new"}, GetParam().entry}, file);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"f.ini"});
}

TEST_P(WriteRefused, CreatesNoFile) {
  const WriteResult result = Ini_WriteAll({GetParam().entry}, Path("f.ini"));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(Entries(dir_).empty());
}

TEST_P(WriteRefused, NewFileBytesRefusedAlike) {
  const WriteResult written = Ini_WriteAll({GetParam().entry}, Path("f.ini"));
  std::string bytes;
  const WriteResult made = Mod_IniFile::NewFileBytes({GetParam().entry}, bytes);
  EXPECT_FALSE(made.ok);
  EXPECT_EQ(made.reason, written.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A code page 932 file stays code page 932, so a character it has no form for
// cannot go into it; a UTF-8 file takes it.
class WriteUnencodable : public ProfileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WriteUnencodable, RefusedInCp932File) {
  const std::string file = Path("f.ini");
  const std::string before = ToCp932("[クラス]\r\n名前=剣士\r\n");
  WriteBytes(file, before);
  const WriteResult result = Ini_Write("クラス", "名前", GetParam(), file);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("CP932"), std::string::npos) << result.reason;
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_P(WriteUnencodable, StoredInUtf8File) {
  const std::string file = Path("f.ini");
  WriteBytes(file, "[クラス]\r\n名前=剣士\r\n");
  ASSERT_TRUE(Ini_Write("クラス", "名前", GetParam(), file).ok);
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("クラス", "名前", "", file, notify), GetParam());
}

// Code page 932 writes U+00A5, U+203E, U+2016, U+301C and U+2212 as the
// bytes of other characters (the backslash, ~, U+2225, U+FF5E, U+FF0D), which
// they would then read back as: they have no exact form there either.
INSTANTIATE_TEST_SUITE_P(Cases, WriteUnencodable,
                         ::testing::Values("한국", "😀", "剣士€", "¥100", "‾", "‖", "〜", "−1"),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

// The characters those are written as have their exact form and go in.
class WriteExactForm : public ProfileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WriteExactForm, ReadsBackFromCp932File) {
  const std::string file = Path("f.ini");
  WriteBytes(file, ToCp932("[クラス]\r\n名前=剣士\r\n"));
  const WriteResult result = Ini_Write("クラス", "名前", GetParam(), file);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_FALSE(IsUtf8(*ReadBytes(file)));
  RecordingNotifier notify;
  EXPECT_EQ(Ini_Read("クラス", "名前", "", file, notify), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteExactForm,
                         ::testing::Values("\\100", "~", "∥", "～", "－1", "￢", "ｱｲｳ"),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

// A code page 932 file whose rewritten bytes would happen to be valid UTF-8
// would be read as UTF-8 from then on, every non-ASCII text as other
// characters. It goes over to UTF-8 whole instead; one that would keep bytes
// that are no code page 932 text, which UTF-8 could not give back, is left as
// it was.
struct ExpectedRead {
  std::string section;
  std::string key;
  std::string value;
};

struct Cp932RewriteCase {
  const char* name;
  std::string before;  // raw bytes, not valid UTF-8
  std::vector<IniEntry> entries;
  bool ok;
  std::string after;                // raw bytes
  std::vector<ExpectedRead> reads;  // every text of the file, before and after
  std::string refusal = "";         // the reason, when the write is refused
};
void PrintTo(const Cp932RewriteCase& c, std::ostream* os) {
  *os << c.name;
}

const Cp932RewriteCase kCp932RewriteCases[] = {
    // 闡ｦ is E8 91 A6 in code page 932, the UTF-8 form of 葦.
    {"ValueBytesAreUtf8",
     "[S]\r\nK=\x82\xA0\r\n",
     {{"S", "K", "闡ｦ"}},
     true,
     "[S]\r\nK=闡ｦ\r\n",
     {{"S", "K", "闡ｦ"}}},
    {"OtherValueWouldBeMisread",
     ToCp932("[S]\r\nA=闡ｦ\r\nK=あ\r\n"),
     {{"S", "K", "1"}},
     true,
     "[S]\r\nA=闡ｦ\r\nK=1\r\n",
     {{"S", "A", "闡ｦ"}, {"S", "K", "1"}}},
    {"NamesWouldBeMisread",
     ToCp932("[闡ｦ]\r\n闡ｦ=x\r\n[S]\r\nK=あ\r\n"),
     {{"S", "K", "2"}},
     true,
     "[闡ｦ]\r\n闡ｦ=x\r\n[S]\r\nK=2\r\n",
     {{"闡ｦ", "闡ｦ", "x"}, {"S", "K", "2"}}},
    {"SeveralEntries",
     ToCp932("[S]\r\nK=あ\r\n[T]\r\nA=x\r\n"),
     {{"S", "K", "1"}, {"T", "A", "闡ｦ"}},
     true,
     "[S]\r\nK=1\r\n[T]\r\nA=闡ｦ\r\n",
     {{"S", "K", "1"}, {"T", "A", "闡ｦ"}}},
    {"StillNotUtf8StaysCp932",
     ToCp932("[S]\r\nA=あ\r\nK=x\r\n"),
     {{"S", "K", "闡ｦ"}},
     true,
     ToCp932("[S]\r\nA=あ\r\nK=闡ｦ\r\n"),
     {{"S", "A", "あ"}, {"S", "K", "闡ｦ"}}},
    {"BrokenByteKeepsItCp932",
     "[S]\r\nA=\xFF\r\nK=x\r\n",
     {{"S", "K", "闡ｦ"}},
     true,
     "[S]\r\nA=\xFF\r\nK=\xE8\x91\xA6\r\n",
     {{"S", "A", "\xEF\xBF\xBD"}, {"S", "K", "闡ｦ"}}},
    // The fuzzer's find: the stray bytes go with the value they were in.
    {"BrokenBytesReplacedMovesToUtf8",
     "[S]\r\nK=+\xF5\xFF\xFFx=0\r\n",
     {{"S", "K", "  <闡ｦ*  "}},
     true,
     "[S]\r\nK=\"  <闡ｦ*  \"\r\n",
     {{"S", "K", "  <闡ｦ*  "}}},
    {"AsciiAfterwardsReadsAlike",
     ToCp932("[S]\r\nK=あ\r\n"),
     {{"S", "K", "1"}},
     true,
     "[S]\r\nK=1\r\n",
     {{"S", "K", "1"}}},
    // C2 80 is U+0080 in UTF-8 but half-width ﾂ and a stray byte here.
    {"BytesNoCp932TextRefused",
     "[S]\r\nA=\xC2\x80\r\nK=\x82\xA0\r\n",
     {{"S", "K", "1"}},
     false,
     "[S]\r\nA=\xC2\x80\r\nK=\x82\xA0\r\n",
     {{"S", "A", "ﾂ\xEF\xBF\xBD"}, {"S", "K", "あ"}},
     "書くとファイルが UTF-8 として読まれますが、CP932 の文字でないバイトが残るため UTF-8 "
     "に移せません"},
};

enum class WriteMode { OneEach, All };

class Cp932Rewrite : public ProfileTest,
                     public ::testing::WithParamInterface<std::tuple<Cp932RewriteCase, WriteMode>> {
};

TEST_P(Cp932Rewrite, EveryTextReadsAsWritten) {
  const auto& [c, mode] = GetParam();
  ASSERT_FALSE(IsUtf8(c.before));
  const std::string file = Path("f.ini");
  WriteBytes(file, c.before);
  bool ok = true;
  std::string reason;
  if (mode == WriteMode::All) {
    const WriteResult result = Ini_WriteAll(c.entries, file);
    ok = result.ok;
    reason = result.reason;
  } else {
    for (const IniEntry& e : c.entries) {
      const WriteResult result = Ini_Write(e.section, e.key, e.value, file);
      ok = ok && result.ok;
      reason += result.reason;
    }
  }
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(reason, c.refusal);
  EXPECT_EQ(ReadBytes(file), c.after);
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"f.ini"});
  for (const bool cold : {false, true}) {
    if (cold) Mod_IniFile::ClearCacheForTesting();
    RecordingNotifier notify;
    for (const ExpectedRead& r : c.reads) {
      EXPECT_EQ(Ini_Read(r.section, r.key, "?", file, notify), r.value)
          << r.section << "/" << r.key << (cold ? " (cold)" : " (cached)");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Cp932Rewrite,
                         ::testing::Combine(::testing::ValuesIn(kCp932RewriteCases),
                                            ::testing::Values(WriteMode::OneEach, WriteMode::All)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == WriteMode::All ? "_WriteAll"
                                                                             : "_Write");
                         });

using WriteAllTest = ProfileTest;

TEST_F(WriteAllTest, NoEntriesTouchesNothing) {
  EXPECT_TRUE(Ini_WriteAll({}, Path("f.ini")).ok);
  EXPECT_TRUE(Entries(dir_).empty());
}

TEST_F(WriteAllTest, ManyEntriesReadBackInBothEncodings) {
  for (const bool cp932 : {false, true}) {
    const std::string file = Path(cp932 ? "cp932.ini" : "utf8.ini");
    const std::string start = "[クラス]\r\n名前=剣士\r\n";
    WriteBytes(file, cp932 ? ToCp932(start) : start);
    std::vector<IniEntry> entries;
    for (int i = 0; i < 17; ++i) {
      entries.push_back(
          {i % 2 ? "Status" : "クラス", "Key" + std::to_string(i), "値" + std::to_string(i)});
    }
    ASSERT_TRUE(Ini_WriteAll(entries, file).ok);
    const std::string bytes = *ReadBytes(file);
    EXPECT_EQ(IsUtf8(bytes), !cp932);
    RecordingNotifier notify;
    for (const IniEntry& e : entries) {
      EXPECT_EQ(Ini_Read(e.section, e.key, "?", file, notify), e.value) << e.key;
    }
    EXPECT_EQ(Ini_Read("クラス", "名前", "?", file, notify), "剣士");
  }
}

}  // namespace
}  // namespace orrinwick::profile_test
