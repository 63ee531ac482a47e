/*
 * Holds the link reader and writer to each other and to fixed texts: ReadLink must split a link
 * into builds and refused parts, and BuildLink and SetLink must write links that it reads back
 * unchanged. Tables of cases pin single forms, with marks in their texts that Expand turns into
 * real codes. Random builds then go from writer to reader, and random bytes go through
 * ExpectStable from reader to writer and back to the reader. Very large inputs take the same paths
 * at the end.
 */
#include "charfile/build_link.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "profile/utf8.h"

namespace orrinwick {

// What a failing comparison shows of a build.
void PrintTo(const LinkedBuild& b, std::ostream* os) {
  *os << "{code " << ::testing::PrintToString(b.code) << ", plan "
      << (b.plan ? OrderText(b.plan->order) +
                       (b.plan->boxes ? " boxes " + BoxLevelsText(*b.plan->boxes) : "")
                 : "none")
      << ", name " << ::testing::PrintToString(b.name) << ", note "
      << ::testing::PrintToString(b.note) << "}";
}
// Both printers stand in the namespace of the types they print and outside the unnamed one,
// because googletest finds PrintTo through the argument's own namespace. The field comes out as
// its number in LinkField.
void PrintTo(const LinkRefusal& r, std::ostream* os) {
  *os << "{" << static_cast<int>(r.field) << ", " << ::testing::PrintToString(r.part) << ", "
      << r.reason << "}";
}

namespace {

// Two builds' codes: the start-up build, and one at level 30 with points
// spent, a bonus and a box.
std::string CodeA() {
  return BuildCode(
      {"1", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
}
std::string CodeB() {
  return BuildCode({"1", "1", "30", "40", "20", "60", "25", "+30", "0", "0", "+2", "1", "0", "0",
                    "0", "1", "0"});
}
// A code with a cut check: refused, with the reason a typed code gets.
std::string CutCode() {
  const std::string b = CodeB();
  return b.substr(0, b.size() - 2);
}

// "{A}", "{B}" and "{CUT}" in a case's text stand for those codes.
std::string Expand(std::string text) {
  const std::pair<const char*, std::string> codes[] = {
      {"{A}", CodeA()}, {"{B}", CodeB()}, {"{CUT}", CutCode()}};
  // After a replacement the search goes on from where the inserted code starts, so that further
  // marks are found; a code that held its own mark would keep the loop going without end. A text
  // without marks passes through as it is.
  for (const auto& [mark, code] : codes)
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, std::string_view(mark).size(), code);
  return text;
}

// Expected plans are compared as parsed orders, not as texts, so a case may write blanks that the
// link lacks. An order that does not parse marks the failure and gives an empty order, since a
// function that returns a value cannot use ASSERT_TRUE.
SpendingOrder Order(std::string_view text) {
  const OrderRead r = ReadSpendingOrder(text);
  EXPECT_TRUE(r.order) << text;
  return r.order.value_or(SpendingOrder{});
}

// What one build of a link must read as. An absent plan stands both for a link that has none and
// for a plan that was refused; refused tells the two apart.
struct Expected {
  std::string code;  // with the marks of Expand
  bool code_reads = true;
  std::optional<LinkPlan> plan;
  std::string name;
  std::string note;
  std::vector<LinkRefusal> refused;  // their parts with the marks of Expand
};

struct ReadCase {
  const char* name;
  std::string text;
  bool set = false;
  // In the order of the link. A refusal that belongs to one build stands in that build's Expected,
  // one that belongs to none in the refused list below.
  std::vector<Expected> builds;
  std::vector<LinkRefusal> refused;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

Expected E(std::string code, bool code_reads = true, std::optional<LinkPlan> plan = std::nullopt,
           std::string name = "", std::string note = "", std::vector<LinkRefusal> refused = {}) {
  return Expected{std::move(code), code_reads,      std::move(plan),
                  std::move(name), std::move(note), std::move(refused)};
}

LinkedBuild Linked(std::string code, std::optional<LinkPlan> plan = std::nullopt,
                   std::string name = "", std::string note = "") {
  return LinkedBuild{std::move(code), std::move(plan), std::move(name), std::move(note)};
}

LinkPlan Plan(std::string_view order, std::optional<BoxLevels> boxes = std::nullopt) {
  return LinkPlan{Order(order), boxes};
}

// In a link this is 20,40,60,20,0,0: an absent level is written as 0.
const BoxLevels kSomeBoxes{20, 40, 60, 20, std::nullopt, std::nullopt};

class ReadLinkTest : public ::testing::TestWithParam<ReadCase> {};

// Each case passes through ReadLink once, and the outcome is compared on two levels: the refusals
// of the link as a whole, then each build with its own. A refused part must leave the other parts
// of the same build as they are.
TEST_P(ReadLinkTest, ReadsEachPartOrRefusesItByItself) {
  const ReadCase& c = GetParam();
  const LinkRead read = ReadLink(Expand(c.text));
  EXPECT_EQ(read.set, c.set);
  EXPECT_EQ(read.refused, c.refused);
  ASSERT_EQ(read.builds.size(), c.builds.size());
  for (size_t i = 0; i < c.builds.size(); ++i) {
    SCOPED_TRACE("build " + std::to_string(i));
    const Expected& e = c.builds[i];
    const LinkBuildRead& b = read.builds[i];
    const std::string code = Expand(e.code);
    EXPECT_EQ(b.build.code, code);
    // The code is read as a typed code is, whatever else the link holds.
    const CodeRead alone = ReadBuildCode(code);
    // The comparison with ReadBuildCode shows that the two readers agree; code_reads then pins
    // which answer is right, so that both failing alike would still show.
    EXPECT_EQ(b.read.texts, alone.texts);
    EXPECT_EQ(b.read.error, alone.error);
    EXPECT_EQ(b.read.texts.has_value(), e.code_reads) << b.read.error;
    EXPECT_EQ(b.build.plan, e.plan);
    EXPECT_EQ(b.build.name, e.name);
    EXPECT_EQ(b.build.note, e.note);
    std::vector<LinkRefusal> refused = e.refused;
    for (LinkRefusal& r : refused) r.part = Expand(r.part);
    EXPECT_EQ(b.refused, refused);
  }
}

// The reason given for a step whose target is not a whole number. The reader puts the step in
// front, so the refused part plan=STR=1x comes with "STR=1x: " and this text.
constexpr const char* kWhole = "目標の値は整数で書いてください";

// BlanksAndCaseAsTyped shows the order of the steps: in "name = %20Lev" the blanks around the
// value are dropped before it is decoded, so the encoded one survives and the name is " Lev"; the
// code keeps its trailing blank. A bad order or bad boxes drop the whole plan, while a second
// plan= is refused and the first stays. Before a set's first code a part has no build to go to and
// is refused at the link's level.
INSTANTIATE_TEST_SUITE_P(
    Links, ReadLinkTest,
    ::testing::Values(
        ReadCase{"PlainCode", "{A}", false, {E("{A}")}, {}},
        ReadCase{"CodeWithPlanAndBoxes",
                 "{B};plan=STR=60,DEX=45,VIT=*;boxes=20,40,60,20,0,0",
                 false,
                 {E("{B}", true, Plan("STR=60, DEX=45, VIT=*", kSomeBoxes))},
                 {}},
        ReadCase{"PlanWithoutBoxesCountsTheBuildsBoxes",
                 "{B};plan=ENE=80",
                 false,
                 {E("{B}", true, Plan("ENE=80"))},
                 {}},
        ReadCase{"EmptyOrderSpendsNothing", "{A};plan=", false, {E("{A}", true, Plan(""))}, {}},
        ReadCase{"WholeAddress",
                 "https://example.org/orrinwick/?x=1#{A};plan=VIT=*",
                 false,
                 {E("{A}", true, Plan("VIT=*"))},
                 {}},
        // ＳＴＲ＝６０、ＶＩＴ＝＊ as an input method types it, encoded as a
        // browser encodes it.
        ReadCase{"FullWidthOrderEncoded",
                 "{A};plan=%EF%BC%B3%EF%BC%B4%EF%BC%B2%EF%BC%9D%EF%BC%96%EF%BC%90%E3%80%81"
                 "%EF%BC%B6%EF%BC%A9%EF%BC%B4%EF%BC%9D%EF%BC%8A",
                 false,
                 {E("{A}", true, Plan("STR=60, VIT=*"))},
                 {}},
        ReadCase{"BlanksAndCaseAsTyped",
                 "{B} ; PLAN = str=30, vit = * ;\tBoxes=1,0,0,0,0,0 ; name = %20Lev ;",
                 false,
                 {E("{B} ", true,
                    Plan("STR=30, VIT=*", BoxLevels{1, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt}),
                    " Lev")},
                 {}},
        ReadCase{"RefusedOrderKeepsTheBuild",
                 "{B};plan=STR=1x;boxes=1,0,0,0,0,0",
                 false,
                 {E("{B}", true, std::nullopt, "", "",
                    {{LinkField::Plan, "plan=STR=1x", std::string("STR=1x: ") + kWhole}})},
                 {}},
        ReadCase{"OrderRestBeforeTheLastStep",
                 "{A};plan=VIT=*,STR=30",
                 false,
                 {E("{A}", true, std::nullopt, "", "",
                    {{LinkField::Plan, "plan=VIT=*,STR=30",
                      "VIT=*: 「*」（残りすべて）は最後の手順にだけ書けます"}})},
                 {}},
        ReadCase{"RefusedBoxesRefuseThePlan",
                 "{A};plan=VIT=*;boxes=1,2,3",
                 false,
                 {E("{A}", true, std::nullopt, "", "",
                    {{LinkField::Plan, "boxes=1,2,3",
                      "取得レベルは 0（なし）から 99 までの数 6 つをコンマで区切って書いてくだ"
                      "さい"}})},
                 {}},
        ReadCase{"BoxesWithoutPlan",
                 "{A};boxes=1,0,0,0,0,0;name=x",
                 false,
                 {E("{A}", true, std::nullopt, "x", "",
                    {{LinkField::Plan, "boxes=1,0,0,0,0,0",
                      "取得レベル（boxes=）は振り分け順（plan=）と一緒に書いてください"}})},
                 {}},
        ReadCase{"SecondPlanRefused",
                 "{A};plan=STR=30;plan=DEX=30",
                 false,
                 {E("{A}", true, Plan("STR=30"), "", "",
                    {{LinkField::Plan, "plan=DEX=30", "同じ項目が二度目です"}})},
                 {}},
        ReadCase{"UnknownPartRefusedThePlanRead",
                 "{A};colour=red;plan=VIT=*",
                 false,
                 {E("{A}", true, Plan("VIT=*"), "", "",
                    {{LinkField::Other, "colour=red", "リンクにない項目です"}})},
                 {}},
        ReadCase{"RefusedCodeKeepsItsPlan",
                 "{CUT};plan=VIT=*",
                 false,
                 {E("{CUT}", false, Plan("VIT=*"))},
                 {}},
        ReadCase{"SecondCodeInABuildLink",
                 "{A};{B}",
                 false,
                 {E("{A}", true, std::nullopt, "", "",
                    {{LinkField::Other, "{B}",
                      "ビルド一つのリンクにコードが二つあります（いくつものビルドは「set;」で始めま"
                      "す）"}})},
                 {}},
        ReadCase{"NameAndNoteDecoded",
                 "{A};name=%E8%82%B2%E6%88%90+1;note=to%2040%3B%20then%20%23end",
                 false,
                 {E("{A}", true, std::nullopt, "育成+1", "to 40; then #end")},
                 {}},
        ReadCase{"StrayPercentStandsForItself",
                 "{A};name=100%;note=%zz%4",
                 false,
                 {E("{A}", true, std::nullopt, "100%", "%zz%4")},
                 {}},
        ReadCase{"NameNotUtf8",
                 "{A};name=%FF%FE;note=ok",
                 false,
                 {E("{A}", true, std::nullopt, "", "ok",
                    {{LinkField::Name, "name=%FF%FE", "文字として読めないバイトがあります"}})},
                 {}},
        ReadCase{"NoteWithALineBreak",
                 "{A};note=a%0Ab",
                 false,
                 {E("{A}", true, std::nullopt, "", "",
                    {{LinkField::Note, "note=a%0Ab", "改行などの制御文字は使えません"}})},
                 {}},
        ReadCase{"EmptyText", "", false, {E("", false)}, {}},
        ReadCase{"NotACode", "hello", false, {E("hello", false)}, {}},
        ReadCase{"SetOfThreeWithABadCodeAndABadName",
                 "set;{A};name=Levelling;note=to%2040;{CUT};name=broken;{B};name=%C3;plan=VIT=*",
                 true,
                 {E("{A}", true, std::nullopt, "Levelling", "to 40"),
                  E("{CUT}", false, std::nullopt, "broken"),
                  E("{B}", true, Plan("VIT=*"), "", "",
                    {{LinkField::Name, "name=%C3", "文字として読めないバイトがあります"}})},
                 {}},
        ReadCase{"SetInCapitalsBehindAnAddress",
                 "orrinwick.html#SET; {B} ;;{A};",
                 true,
                 {E("{B}"), E("{A}")},
                 {}},
        ReadCase{"SetPartBeforeItsFirstCode",
                 "set;name=x;{A}",
                 true,
                 {E("{A}")},
                 {{LinkField::Other, "name=x", "どのビルドの項目でもありません"}}},
        ReadCase{"SetOfNone",
                 "set;;",
                 true,
                 {},
                 {{LinkField::Other, "set", "ビルドが一つもありません"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The writer -------------------------------------------------------------

struct WriteCase {
  const char* name;
  LinkedBuild build;  // the code with the marks of Expand
  std::string link;   // what the writer gives, with the marks of Expand
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteLinkTest : public ::testing::TestWithParam<WriteCase> {};

// The link is compared as exact text first, then read back. With set false and no refusals, the
// writer must have escaped whatever the reader would take for a separator or for the start of a
// set.
TEST_P(WriteLinkTest, WritesTheFormAndReadsBackExactly) {
  LinkedBuild build = GetParam().build;
  build.code = Expand(build.code);
  const std::string link = BuildLink(build);
  EXPECT_EQ(link, Expand(GetParam().link));
  const LinkRead read = ReadLink(link);
  EXPECT_FALSE(read.set);
  ASSERT_EQ(read.builds.size(), 1u);
  EXPECT_EQ(read.builds[0].build, build);
  EXPECT_EQ(read.builds[0].refused, std::vector<LinkRefusal>{});
  EXPECT_EQ(read.refused, std::vector<LinkRefusal>{});
}

// What is escaped depends on the place: = is %3D in a code, where it would make the part look like
// a named one, but stays plain in a note, as do the comma and the star. The code Set becomes
// %53et, since read plain it would open a set; one escaped letter is enough. A plus sign becomes
// %2B, though the reader leaves a plain + as it is.
INSTANTIATE_TEST_SUITE_P(
    Links, WriteLinkTest,
    ::testing::Values(
        WriteCase{"CodeAlone", Linked("{A}"), "{A}"},
        WriteCase{"PlanAndBoxes", Linked("{B}", Plan("STR=60, DEX=45, VIT=*", kSomeBoxes)),
                  "{B};plan=STR=60,DEX=45,VIT=*;boxes=20,40,60,20,0,0"},
        WriteCase{"PlanOfTheBuildsBoxes", Linked("{B}", Plan("ENE=-5")), "{B};plan=ENE=-5"},
        WriteCase{"EmptyOrder", Linked("{A}", Plan("")), "{A};plan="},
        WriteCase{"NameAndNote", Linked("{A}", std::nullopt, "育成 a;b", "100% #1, =*+"),
                  "{A};name=%E8%82%B2%E6%88%90%20a%3Bb;note=100%25%20%231,%20=*%2B"},
        WriteCase{"CodeTextOfAnyBytes", Linked("a;b=c#d%\xFF "), "a%3Bb%3Dc%23d%25%FF%20"},
        WriteCase{"CodeTextThatOpensASet", Linked("Set"), "%53et"},
        WriteCase{"EmptyCode", Linked("", std::nullopt, "x"), ";name=x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first word marks a set; each build starts at its code, and within a build the parts
// follow in the order plan, boxes, name, note. The second build has an empty note, which is left
// out of the link.
TEST(SetLinkTest, WritesEachBuildAfterSet) {
  const std::vector<LinkedBuild> builds = {
      Linked(CodeA(), std::nullopt, "Levelling", "to 40"),
      Linked(CodeB(), Plan("VIT=*", kSomeBoxes), "End"),
  };
  const std::string link = SetLink(builds);
  EXPECT_EQ(link, "set;" + CodeA() + ";name=Levelling;note=to%2040;" + CodeB() +
                      ";plan=VIT=*;boxes=20,40,60,20,0,0;name=End");
  const LinkRead read = ReadLink(link);
  EXPECT_TRUE(read.set);
  ASSERT_EQ(read.builds.size(), 2u);
  EXPECT_EQ(read.builds[0].build, builds[0]);
  EXPECT_EQ(read.builds[1].build, builds[1]);
  EXPECT_EQ(SetLink({}), "set");
}

// ---- Round trips of anything ----------------------------------------------

// A text from pieces that mean something in a link, in any mix.
std::string RandomText(std::mt19937& rng, bool any_bytes) {
  // Half and whole escapes are among the pieces: a literal %41 must come back as %41 and not as A,
  // so the writer has to escape the percent sign. Each piece is valid UTF-8, which makes a text of
  // pieces alone valid too.
  static const std::vector<std::string> pieces = {
      "a", "Z", "0", "9", "-", ".", "_", "~", " ",   "%",     "%2", "%41",    ";",
      "=", ",", "*", "#", "+", "&", "?", "/", "set", "plan=", "霧", "ＳＴＲ", "\xE3\x80\x81"};
  // Bytes a name or a note may not hold.
  static constexpr char kBytes[] = {'\t', '\n', '\x01', '\x7F', '\xFF', '\xC3', '\0'};
  std::string text;
  const int n = static_cast<int>(rng() % 8);
  for (int k = 0; k < n; ++k) {
    if (any_bytes && rng() % 4 == 0) {
      // The array holds single characters, so sizeof gives their number, 7. The zero byte is
      // appended as a character and stays in the text, where a C string would end.
      text += kBytes[rng() % sizeof kBytes];
    } else {
      text += pieces[rng() % pieces.size()];
    }
  }
  return text;
}

// Draws only what the reader accepts, because the callers demand equality: a value the reader
// refuses or rewrites would fail the round trip without any fault in the writer.
LinkedBuild RandomBuild(std::mt19937& rng, bool in_set) {
  LinkedBuild b;
  b.code = rng() % 3 == 0 ? CodeB() : RandomText(rng, true);
  // A set's build begins at its code, so a set holds no empty code.
  if (in_set && b.code.empty()) b.code = "x";
  if (rng() % 2 == 0) {
    LinkPlan p;
    const int steps = static_cast<int>(rng() % 5);
    for (int s = 0; s < steps; ++s) {
      PlanStep step;
      step.attribute = static_cast<int>(rng() % 4);
      // A step without a total is the star that takes the rest, which the reader allows only as
      // the last step, so earlier steps get a total each time. The difference covers the whole
      // 16-bit range: 0 gives -32768 and 65535 gives 32767.
      if (s + 1 < steps || rng() % 3 != 0)
        step.total = static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768);
      p.order.push_back(step);
    }
    if (rng() % 2 == 0) {
      // Levels run from 1 to 99 or stay absent. Zero is not drawn, as the link uses it for an
      // absent level and would give that back.
      BoxLevels levels;
      for (auto& l : levels)
        if (rng() % 3 != 0) l = 1 + static_cast<int>(rng() % 99);
      p.boxes = levels;
    }
    b.plan = p;
  }
  // Names and notes as the reader takes them: UTF-8 without control characters.
  b.name = RandomText(rng, false);
  b.note = rng() % 2 == 0 ? RandomText(rng, false) : "";
  return b;
}

// Bytes an address's fragment may hold as they are: a link needs no more
// encoding to go into one, or into a forum post.
bool FragmentSafe(const std::string& link) {
  for (char c : link) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter && std::string_view("-._~%;=,*").find(c) == std::string_view::npos) return false;
  }
  return true;
}

TEST(LinkRoundTripTest, AnyBuildsComeBackExactly) {
  // The fixed seed repeats the same rounds on each run: the standard lays down what mt19937 gives,
  // and the builds are drawn from it by remainders only.
  std::mt19937 rng(20270104);
  for (int round = 0; round < 3000; ++round) {
    const LinkedBuild one = RandomBuild(rng, false);
    const std::string link = BuildLink(one);
    ASSERT_TRUE(FragmentSafe(link)) << link;
    const LinkRead read = ReadLink(link);
    // A random code may be just the text set, so this also checks that the writer hides it from
    // the reader.
    ASSERT_FALSE(read.set) << link;
    ASSERT_EQ(read.builds.size(), 1u) << link;
    ASSERT_EQ(read.builds[0].build, one) << link;
    ASSERT_TRUE(read.builds[0].refused.empty()) << link;

    std::vector<LinkedBuild> set;
    const int n = static_cast<int>(rng() % 5);
    for (int k = 0; k < n; ++k) set.push_back(RandomBuild(rng, true));
    const std::string set_link = SetLink(set);
    ASSERT_TRUE(FragmentSafe(set_link)) << set_link;
    const LinkRead set_read = ReadLink(set_link);
    ASSERT_TRUE(set_read.set) << set_link;
    std::vector<LinkedBuild> back;
    // Refusals of the link as a whole are not looked at here, since a set without builds can bring
    // one, as SetOfNone shows; what matters is that no build lost a part.
    for (const LinkBuildRead& b : set_read.builds) {
      ASSERT_TRUE(b.refused.empty()) << set_link;
      back.push_back(b.build);
    }
    ASSERT_EQ(back, set) << set_link;
  }
}

// What a link of any bytes reads as, written and read once more, reads the
// same: the writer is the reader's inverse on all it gives.
void ExpectStable(const std::string& text) {
  const LinkRead read = ReadLink(text);
  for (const LinkRefusal& r : read.refused) EXPECT_FALSE(r.reason.empty());
  std::vector<LinkedBuild> builds;
  for (const LinkBuildRead& b : read.builds) {
    // A code gives either texts or an error, never both and never neither.
    EXPECT_EQ(b.read.texts.has_value(), b.read.error.empty());
    for (const LinkRefusal& r : b.refused) EXPECT_FALSE(r.reason.empty());
    EXPECT_TRUE(IsValidUtf8(b.build.name));
    EXPECT_TRUE(IsValidUtf8(b.build.note));
    // Only the builds are carried on. Refused parts are gone from the rewritten link, so the
    // second read is compared by builds and not by refusals.
    builds.push_back(b.build);
  }
  if (!read.set) {
    // Whatever its bytes, a link that is no set holds exactly one build, even if its code is
    // empty.
    ASSERT_EQ(builds.size(), 1u);
    const LinkRead again = ReadLink(BuildLink(builds[0]));
    ASSERT_EQ(again.builds.size(), 1u);
    EXPECT_EQ(again.builds[0].build, builds[0]);
  } else {
    const LinkRead again = ReadLink(SetLink(builds));
    std::vector<LinkedBuild> back;
    for (const LinkBuildRead& b : again.builds) back.push_back(b.build);
    EXPECT_EQ(back, builds);
  }
}

TEST(LinkRoundTripTest, AnyBytesReadOrAreRefusedAndReadTheSameOnceWritten) {
  std::mt19937 rng(1104);
  const std::vector<std::string> parts = {";",        "=",           "%",     "#",      "set",
                                          "plan=",    "boxes=",      "name=", "note=",  "STR=60",
                                          ",VIT=*",   "1,0,0,0,0,0", "%FF",   "%E8%82", "\xFF",
                                          "\xE8\x82", " ",           "\n",    CodeA(),  CodeB(),
                                          "x"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) {
      if (rng() % 5 == 0) {
        text += static_cast<char>(rng() % 256);
      } else {
        text += parts[rng() % parts.size()];
      }
    }
    SCOPED_TRACE(text);
    ExpectStable(text);
    // ExpectStable reports without ending this test, so the loop looks for failures itself and
    // stops at the first bad text instead of going through the remaining rounds.
    if (::testing::Test::HasFailure()) return;
  }
}

struct OddCase {
  const char* name;
  std::string text;
};

void PrintTo(const OddCase& c, std::ostream* os) {
  *os << c.name;
}

// 100 000 steps as an input method types them, joined by ideographic commas.
std::string HugeOrder() {
  // Each step is five full-width characters and an ideographic comma of 3 bytes each, 18 bytes, so
  // the order comes to about 1.8 MB.
  std::string order = "x;plan=";
  for (int i = 0; i < 100000; ++i) order += "ＳＴＲ＝１\xE3\x80\x81";
  return order + "VIT=*";
}

class OddBytesTest : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddBytesTest, ReadsOrRefusesAndStaysStable) {
  ExpectStable(GetParam().text);
}

// NulBytes gives its length, 12, because a string built from a plain literal would end at the
// first zero byte. CutUtf8Everywhere puts a broken character into the code, the plan, the name
// and, encoded, the note. The large cases repeat one piece over and over, where work per piece
// that grows with the text would show as a very slow test.
INSTANTIATE_TEST_SUITE_P(
    Links, OddBytesTest,
    ::testing::Values(OddCase{"LonePercent", "%"}, OddCase{"PercentAtTheEnd", "RWK1-%4"},
                      OddCase{"NulBytes", std::string("set;\0;name=\0", 12)},
                      OddCase{"HashesOnly", "###"}, OddCase{"SeparatorsOnly", ";;;;"},
                      OddCase{"EqualsOnly", "=;=;="},
                      OddCase{"CutUtf8Everywhere", "\xE8;plan=\xE8;name=\xE8\x82;note=%E8"},
                      OddCase{"HugePercents", std::string(1 << 20, '%')},
                      OddCase{"HugeName", "x;name=" + std::string(1 << 20, 'a')},
                      OddCase{"HugeOrder", "x;plan=" + std::string(1 << 18, ',')},
                      OddCase{"HugeOrderOfIdeographicCommas", HugeOrder()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkRoundTripTest, AHugeSetReadsEveryBuild) {
  std::string link = "set";
  const std::string member = ";" + CodeB() + ";name=b;plan=VIT=*";
  const size_t n = (1 << 20) / member.size();
  for (size_t i = 0; i < n; ++i) link += member;
  const LinkRead read = ReadLink(link);
  ASSERT_EQ(read.builds.size(), n);
  for (const LinkBuildRead& b : read.builds) {
    ASSERT_TRUE(b.read.texts);
    ASSERT_EQ(b.build.name, "b");
    ASSERT_TRUE(b.build.plan);
  }
}

}  // namespace
}  // namespace orrinwick
