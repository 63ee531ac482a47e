#include "charfile/build_code.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "charfile/crc32.h"
#include "rules/numbers.h"
#include "test_support.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::ScratchDir;
using testing::WriteBytes;

// The seventeen values in file order.
using Values = CharFileTexts;

Values StartValues() {
  return {"1", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
}

// `v` with the value of [section] key set to `text`.
Values With(Values v, const char* section, const char* key, std::string text) {
  v.at(CharFileKeyPlace(section, key).value()) = std::move(text);
  return v;
}

std::string CodeOf(const Values& v) {
  return BuildCode(v);
}

Values Read(const std::string& text) {
  const CodeRead r = ReadBuildCode(text);
  if (!r.texts) {
    ADD_FAILURE() << "refused: " << r.error << " for " << text;
    return Values{};
  }
  return *r.texts;
}

// ---- Round trips ----------------------------------------------------------

struct RoundTripCase {
  const char* name;
  Values values;
  bool window_made;  // a build the window's steps can reach: at most 40 characters
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, GivesBackEveryValueExactly) {
  const RoundTripCase& c = GetParam();
  const std::string code = CodeOf(c.values);
  EXPECT_EQ(Read(code), c.values) << code;
  EXPECT_EQ(code.rfind("RWK1-", 0), 0u) << code;
  if (c.window_made) {
    EXPECT_LE(code.size(), 40u) << code;
  }
}

// The largest values the window's steps reach: class 32766 (the last of the
// most classes a settings file can list), level 99, all 505 points on one
// attribute, the bonuses at the ends of their ranges, every box taken.
Values Extreme() {
  return {"1",    "32766", "99", "505", "0", "0", "0", "-999", "+999",
          "-999", "+999",  "1",  "1",   "1", "1", "1", "1"};
}

INSTANTIATE_TEST_SUITE_P(
    Builds, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"StartUp", StartValues(), true},
        RoundTripCase{"WindowExtremes", Extreme(), true},
        RoundTripCase{"EveryPointSpread",
                      {"1", "2", "57", "100", "120", "180", "85", "+40", "-12", "+35", "+250", "1",
                       "0", "1", "0", "1", "1"},
                      true},
        RoundTripCase{"FractionCaption", With(StartValues(), "Equip", "AddLife", "+2.5"), false},
        RoundTripCase{"FractionManaHeal", With(StartValues(), "Equip", "ManaHeal", "-0.5"), false},
        RoundTripCase{"EmptyCaptionFromMissingKey", With(StartValues(), "Equip", "AddMana", ""),
                      false},
        RoundTripCase{"PlusZeroIsNotZero", With(StartValues(), "Equip", "AddMana_P", "+0"), false},
        RoundTripCase{"LeadingZeroKept", With(StartValues(), "Status", "LV", "07"), false},
        RoundTripCase{"BlankAroundNumber", With(StartValues(), "Equip", "AddLife", " 12"), false},
        RoundTripCase{"BonusBeyondItsSteps", With(StartValues(), "Equip", "AddLife", "+1500"),
                      false},
        RoundTripCase{"NegativePoints", With(StartValues(), "Status", "STR", "-3"), false},
        RoundTripCase{"PointsBeyondNineBits", With(StartValues(), "Status", "DEX", "1200"), false},
        RoundTripCase{"JapaneseText", With(StartValues(), "Equip", "AddMana", "霧の術者"), false},
        RoundTripCase{"ByteText", With(StartValues(), "Equip", "AddLife", "a=b;[c]\x01\xff"),
                      false},
        RoundTripCase{"OtherVersion", With(StartValues(), "Quillmarsh", "Version", "1.4"), false},
        RoundTripCase{"MissingVersion", With(StartValues(), "Quillmarsh", "Version", "0"), false},
        RoundTripCase{"ClassNotANumber", With(StartValues(), "Class", "Class", "x"), false},
        RoundTripCase{"BoxTwo", With(StartValues(), "Bonus5", "Hell", "2"), false},
        RoundTripCase{"LongCaption",
                      With(StartValues(), "Equip", "AddMana_P", std::string(255, '9')), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildCodeTest, RandomBuildsRoundTrip) {
  // Texts from the pieces captions are made of, in any mix.
  std::mt19937 rng(20261220);
  const std::vector<std::string> pieces = {"+", "-", "0", "1", "9",  ".",
                                           "5", " ", "%", "a", "霧", ""};
  for (int round = 0; round < 500; ++round) {
    Values v;
    for (std::string& text : v) {
      const int n = static_cast<int>(rng() % 5);
      for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
    }
    const std::string code = CodeOf(v);
    ASSERT_EQ(Read(code), v) << code;
  }
}

// ---- What a reader forgives -----------------------------------------------

TEST(BuildCodeTest, ForgivesCaseBlanksLineBreaksAndLookAlikes) {
  const Values v = Extreme();
  const std::string code = CodeOf(v);
  std::string lower;
  for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string spaced = "  \n";
  for (size_t i = 0; i < code.size(); ++i)
    spaced += code.substr(i, 1) + (i % 4 == 3 ? "\r\n" : " ");
  std::string look_alikes;
  for (char c : code) look_alikes += c == '0' ? 'O' : c == '1' ? 'l' : c;
  for (const std::string& typed : {lower, spaced, look_alikes, code + "\n"})
    EXPECT_EQ(Read(typed), v) << typed;
  // Full-width capitals and digits lie at U+FF21 and U+FF10.
  std::string fullwidth;
  for (char c : code) {
    if (c == '-') {
      fullwidth += "\xE3\x80\x80";
      continue;
    }
    const unsigned cp = 0xFEE0u + static_cast<unsigned char>(c);
    fullwidth += static_cast<char>(0xE0 | (cp >> 12));
    fullwidth += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    fullwidth += static_cast<char>(0x80 | (cp & 0x3F));
  }
  EXPECT_EQ(Read(fullwidth), v) << fullwidth;
}

// ---- Refusals --------------------------------------------------------------

TEST(BuildCodeTest, EveryMistypedCharacterIsRefused) {
  const std::string code = CodeOf(Extreme());
  const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  for (size_t i = 5; i < code.size(); ++i) {
    for (char c : alphabet) {
      if (c == code[i]) continue;
      std::string typo = code;
      typo[i] = c;
      const CodeRead r = ReadBuildCode(typo);
      EXPECT_FALSE(r.texts) << typo;
      EXPECT_EQ(r.error, "ビルドコードが正しくありません（打ち間違いか、途中で切れています）")
          << typo;
    }
  }
}

TEST(BuildCodeTest, EverySwapOfNeighboursIsRefused) {
  const std::string code = CodeOf(With(Extreme(), "Equip", "AddLife", "+2.5"));
  for (size_t i = 5; i + 1 < code.size(); ++i) {
    if (code[i] == code[i + 1]) continue;
    std::string swapped = code;
    std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(ReadBuildCode(swapped).error,
              "ビルドコードが正しくありません（打ち間違いか、途中で切れています）")
        << swapped;
  }
}

TEST(BuildCodeTest, EveryCutIsRefused) {
  const std::string code = CodeOf(With(StartValues(), "Equip", "AddMana", "+2.5"));
  for (size_t n = 3; n < code.size(); ++n) {
    for (const std::string& cut : {code.substr(0, n), code.substr(code.size() - n)}) {
      const CodeRead r = ReadBuildCode(cut);
      EXPECT_FALSE(r.texts) << cut;
    }
    EXPECT_EQ(ReadBuildCode(code.substr(0, n)).error,
              "ビルドコードが正しくありません（打ち間違いか、途中で切れています）")
        << n;
  }
}

// A code whose check is right but whose data is no build: a forged code.
std::string Forged(const std::string& data) {
  const std::string checked = "RWK1" + data;
  uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                             reinterpret_cast<const Bytef*>(checked.data()),
                                             static_cast<uInt>(checked.size())));
  const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string check(7, '0');
  for (size_t i = 7; i-- > 0; crc >>= 5) check[i] = alphabet[crc & 31];
  return checked + check;
}

struct RefusalCase {
  const char* name;
  std::string text;
  std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, RefusesWithTheReason) {
  const CodeRead r = ReadBuildCode(GetParam().text);
  EXPECT_FALSE(r.texts);
  EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusalTest,
    ::testing::Values(
        RefusalCase{"Empty", "", "ビルドコードではありません"},
        RefusalCase{"Blanks", " \r\n\t ", "ビルドコードではありません"},
        RefusalCase{"Prose", "my build: level 40", "ビルドコードではありません"},
        RefusalCase{"Summary", "Class : Thornwarden\nLevel : 1   Bonus : 0\n",
                    "ビルドコードではありません"},
        RefusalCase{"CharacterFile", "[Quillmarsh]\r\nVersion=1\r\n", "ビルドコードではありません"},
        RefusalCase{"SignBeforePrefix", "#RWK1-0000", "ビルドコードではありません"},
        RefusalCase{"PrefixOnly", "RWK",
                    "ビルドコードが正しくありません（打ち間違いか、途中で切れています）"},
        RefusalCase{"VersionOnly", "RWK1-",
                    "ビルドコードが正しくありません（打ち間違いか、途中で切れています）"},
        RefusalCase{"VersionZero", "RWK0-00000000000000000000000000000",
                    "ビルドコードではありません"},
        RefusalCase{"NewerFormat", "RWK2-ANYTHING", "PGのVersionが古い為読めません"},
        RefusalCase{"ForeignCharacter", "RWK1-0000!000",
                    "ビルドコードに使えない文字「!」があります"},
        RefusalCase{"LetterU", "RWK1-000U000", "ビルドコードに使えない文字「U」があります"},
        RefusalCase{"Kana", "RWK1-00あ0", "ビルドコードに使えない文字「あ」があります"},
        RefusalCase{"CutInsideUtf8", "RWK1-00\xE3\x81",
                    "ビルドコードに使えない文字「\xE3\x81」があります"},
        RefusalCase{"NulByte",
                    std::string("RWK1-00\0"
                                "00",
                                10),
                    "ビルドコードに使えない文字「" + std::string(1, '\0') + "」があります"},
        RefusalCase{"Megabyte", "RWK1-" + std::string(1 << 20, 'Z'),
                    "ビルドコードが正しくありません（打ち間違いか、途中で切れています）"},
        // Right checks over data that is no build.
        RefusalCase{"ForgedZeros", Forged(std::string(60, '0')), "ビルドコードの中身が読めません"},
        RefusalCase{"ForgedOnes", Forged(std::string(60, 'Z')), "ビルドコードの中身が読めません"},
        RefusalCase{"ForgedHugeLength", Forged("Y000000" + std::string(20, 'Z')),
                    "ビルドコードの中身が読めません"},
        RefusalCase{"ForgedNoDataIsCut", Forged(""),
                    "ビルドコードが正しくありません（打ち間違いか、途中で切れています）"},
        RefusalCase{"ForgedTrailingCharacter", Forged(CodeOf(StartValues()).substr(5, 23) + "0"),
                    "ビルドコードの中身が読めません"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A forged length under a memory limit ----------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define ORRINWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORRINWICK_ASAN 1
#endif
#endif

// Bits written as '0' and '1', five to a character of the code's alphabet.
std::string Characters(const std::string& bits) {
  const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string out;
  for (size_t i = 0; i < bits.size(); i += 5)
    out += alphabet[std::stoul(bits.substr(i, 5), nullptr, 2)];
  return out;
}

// A code of 38 characters whose first value is a text of bytes claiming the
// longest length a code can name: 31 zeros in its Exp-Golomb length, 2^32 - 2
// bytes, where the code holds about a hundred bits.
std::string LongestClaim() {
  // A value as a text (1), of bytes (1), its length.
  const std::string bits = "11" + std::string(31, '0') + "1" + std::string(31, '1');
  return Forged(Characters(bits + std::string(135 - bits.size(), '1')));
}

// Reads the code with no more address space than the process maps now plus
// 64 MiB, and ten seconds of processor time: a reader that believed the
// length would run out of memory (SIGABRT) or time (SIGXCPU) long before it
// got through. Exits 0 when the code was refused as unreadable.
void ReadUnderLimits(const std::string& code) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const rlim_t memory = pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) + (size_t{64} << 20);
  const rlimit as{memory, memory};
  const rlimit cpu{10, 10};
  if (::setrlimit(RLIMIT_AS, &as) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0) std::_Exit(2);
  const CodeRead r = ReadBuildCode(code);
  if (r.texts || r.error != "ビルドコードの中身が読めません") {
    std::fprintf(stderr, "not refused as unreadable: %s\n", r.error.c_str());
    std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(BuildCodeTest, ForgedLengthIsRefusedBeforeAnythingIsHeldForIt) {
#ifdef ORRINWICK_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
  const std::string code = LongestClaim();
  ASSERT_EQ(code.size(), 38u);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReadUnderLimits(code), ::testing::ExitedWithCode(0), "");
}

// ---- Loading through the Load command's gate --------------------------------

class BuildTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseSettings(dir_);
    sheet_.StartUp();
    other_.StartUp();
  }

  ScratchDir dir_;
  RecordingNotifier rec_;
  Sheet sheet_{rec_};
  Sheet other_;
};

TEST_F(BuildTextTest, CodeLoadsToTheSheetItsFileLoads) {
  const std::string file =
      "[Quillmarsh]\nVersion=1\n[Class]\nClass=1\n[Status]\nLV=12\nSTR=3\n"
      "DEX=0\nVIT=7\nENE=2\n[Equip]\nAddLife=+2.5\nManaHeal=+30\n"
      "[Bonus5]\nNormal=1\nHell=1\n[Life20]\nNightMare=1\n";
  WriteBytes(dir_ / "b.st", file);
  ASSERT_TRUE(LoadCharFile(other_, dir_ / "b.st", rec_).ok);
  const std::string code = BuildCodeOf(other_.State());
  ASSERT_TRUE(LoadBuildText(sheet_, code, rec_).ok);
  EXPECT_TRUE(sheet_.State() == other_.State());
  EXPECT_EQ(sheet_.State().Lbl_Enchant[1], "");  // the key the file left out
  EXPECT_TRUE(rec_.boxes.empty());

  // The file's own text, pasted, gives the same sheet too.
  Sheet pasted;
  pasted.StartUp();
  ASSERT_TRUE(LoadBuildText(pasted, file, rec_).ok);
  EXPECT_TRUE(pasted.State() == other_.State());
}

struct GateCase {
  const char* name;
  std::string text;
  std::string error;
};

void PrintTo(const GateCase& c, std::ostream* os) {
  *os << c.name;
}

class GateTest : public BuildTextTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, RefusalIsOneBoxAndTheSheetStays) {
  sheet_.SetValue({Ctl::HScr_LV}, 20);
  const SheetState before = sheet_.Snapshot();
  const LoadResult r = LoadBuildText(sheet_, GetParam().text, rec_);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, GetParam().error);
  ASSERT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(rec_.boxes[0].text, GetParam().error);
  EXPECT_EQ(rec_.boxes[0].caption, "読込エラー");
  EXPECT_TRUE(sheet_.State() == before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GateTest,
    ::testing::Values(
        GateCase{"ProseIsNeither", "level 40, all VIT",
                 "ビルドコードでもキャラデータでもありません"},
        GateCase{"SummaryIsNeither", "Class : Thornwarden\n",
                 "ビルドコードでもキャラデータでもありません"},
        GateCase{"SectionWithoutVersion", "[Quillmarsh]\nClass=1\n",
                 "ビルドコードでもキャラデータでもありません"},
        GateCase{"CutCode", CodeOf(StartValues()).substr(0, 20),
                 "ビルドコードが正しくありません（打ち間違いか、途中で切れています）"},
        GateCase{"ClassOutsideTheTable", CodeOf(With(StartValues(), "Class", "Class", "3")),
                 "「Class」の値「3」は読み込めません"},
        GateCase{"LevelZero", CodeOf(With(StartValues(), "Status", "LV", "0")),
                 "「LV」の値「0」は読み込めません"},
        GateCase{"NewerFileVersionInACode",
                 CodeOf(With(StartValues(), "Quillmarsh", "Version", "2")),
                 "PGのVersionが古い為読めません"},
        GateCase{"FileTextOfNewerVersion", "[Quillmarsh]\nVersion=2\n",
                 "PGのVersionが古い為読めません"}),
    [](const auto& info) { return std::string(info.param.name); });

// A code as it sits in a chat line: the word that begins with the format's
// name and version, up to the first character no code holds.
struct FindCase {
  const char* name;
  const char* around;  // "%" stands for the code, "&" for another one
  bool found;
  bool another_differs;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class FindTest : public ::testing::TestWithParam<FindCase> {};

std::string Around(std::string_view around, const std::string& code, const std::string& other) {
  std::string out;
  for (char c : around) {
    if (c == '%') {
      out += code;
    } else if (c == '&') {
      out += other;
    } else {
      out += c;
    }
  }
  return out;
}

TEST_P(FindTest, FindsTheFirstCodeWord) {
  const FindCase& c = GetParam();
  const std::string code = CodeOf(StartValues());
  const std::string other = CodeOf(With(StartValues(), "Status", "LV", "30"));
  const std::string text = Around(c.around, code, other);
  const std::optional<CodeFound> found = FindBuildCode(text);
  ASSERT_EQ(found.has_value(), c.found) << text;
  if (!found) return;
  EXPECT_EQ(found->another_differs, c.another_differs) << text;
  // The first code's very characters, as they stand in the text.
  const CodeRead read = ReadBuildCode(found->code);
  ASSERT_TRUE(read.texts) << found->code << ": " << read.error;
  EXPECT_EQ(*read.texts, StartValues());
  EXPECT_EQ(text.find(found->code), text.find(code)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    ChatLines, FindTest,
    ::testing::Values(FindCase{"Alone", "%", true, false},
                      FindCase{"AfterWords", "my build: %", true, false},
                      FindCase{"InJapaneseBrackets", "「%」", true, false},
                      FindCase{"FullStopAfter", "%.", true, false},
                      FindCase{"CommaAndMore", "try %, it is good", true, false},
                      FindCase{"InAJapaneseSentence", "ビルドは%です。", true, false},
                      FindCase{"InParentheses", "(%)", true, false},
                      FindCase{"OnALineOfItsOwn", "Class : X\nLevel : 1\n%\n", true, false},
                      FindCase{"TheSameCodeTwice", "% or %", true, false},
                      FindCase{"TwoDifferentCodes", "% then &", true, true},
                      FindCase{"NoCode", "level 40 with all VIT", false, false},
                      FindCase{"PrefixInsideAWord", "xRWK1-AB", false, false},
                      FindCase{"PrefixWithoutVersion", "RWK is the format", false, false},
                      FindCase{"PrefixAndALetter", "RWKS are fun", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindBuildCodeTest, ReadingForgivesTheFoundWordToo) {
  const std::string code = CodeOf(StartValues());
  std::string lower;
  for (char c : code) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::string chat = "see " + lower + "!";
  const std::optional<CodeFound> found = FindBuildCode(chat);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->code, lower);
  // Full-width, as an input method types it.
  const std::string typed = "\uFF32\uFF37\uFF2B\uFF11-" + code.substr(5) + "\u3002";
  const std::optional<CodeFound> wide = FindBuildCode(typed);
  ASSERT_TRUE(wide);
  EXPECT_TRUE(ReadBuildCode(wide->code).texts);
}

TEST_F(BuildTextTest, ACodeInAChatLineLoads) {
  const std::string code = BuildCodeOf(other_.State());
  // A link the page made under a chosen settings file carries its tag after
  // the code; pasted, it is the same build.
  for (const std::string& text : {"my build: " + code, "「" + code + "」", code + ".",
                                  code + ";classes=0123abcd", "#" + code + ";classes=0123abcd"}) {
    Sheet sheet;
    sheet.StartUp();
    const LoadResult r = LoadBuildText(sheet, text, rec_);
    EXPECT_TRUE(r.ok) << text << ": " << r.error;
    EXPECT_TRUE(sheet.State() == other_.State()) << text;
    EXPECT_EQ(ReadBuildText(text).note, "") << text;
  }
  EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(BuildTextTest, TwoDifferentCodesTakeTheFirstAndSaySo) {
  Sheet level30;
  level30.StartUp();
  level30.SetValue({Ctl::HScr_LV}, 30);
  const std::string first = BuildCodeOf(level30.State());
  const std::string second = BuildCodeOf(other_.State());
  const CodeRead read = ReadBuildText("A: " + first + "\nB: " + second);
  ASSERT_TRUE(read.texts) << read.error;
  EXPECT_EQ(*read.texts, CharFileTextsOf(level30.State()));
  EXPECT_EQ(read.note, "別のビルドコードもありますが、最初のコードを読みました");
  // A broken first code says so, and names the second one too.
  const CodeRead broken = ReadBuildText("A: " + first.substr(0, 20) + " B: " + second);
  EXPECT_FALSE(broken.texts);
  EXPECT_EQ(broken.error,
            "ビルドコードが正しくありません（打ち間違いか、途中で切れています）\n"
            "別のビルドコードもありますが、最初のコードを読みました");
}

TEST_F(BuildTextTest, TheSummaryPastesBackAsTheBuild) {
  const std::string summary = SummaryWithCode(other_.State());
  const std::string code = BuildCodeOf(other_.State());
  // The readable summary first, the code its last line.
  EXPECT_EQ(summary.rfind(code + "\n"), summary.size() - code.size() - 1);
  EXPECT_EQ(summary.find("Class : "), 0u) << summary;
  const LoadResult r = LoadBuildText(sheet_, summary, rec_);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(sheet_.State() == other_.State());
}

// The table the browser build checks codes with gives zlib's CRC for every
// length up to a few blocks and for every byte value in every position.
TEST(Crc32Test, TableEqualsZlib) {
  std::string bytes;
  uint32_t seed = 12345;
  for (size_t n = 0; n < 600; ++n) {
    const auto zlib = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                                  reinterpret_cast<const Bytef*>(bytes.data()),
                                                  static_cast<uInt>(bytes.size())));
    ASSERT_EQ(Crc32ByTable(bytes), zlib) << "length " << n;
    ASSERT_EQ(Crc32(bytes), zlib) << "length " << n;
    seed = seed * 1103515245U + 12345U;
    bytes += static_cast<char>(n < 256 ? n : (seed >> 16) & 0xFFU);
  }
}

}  // namespace
}  // namespace orrinwick
