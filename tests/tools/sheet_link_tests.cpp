// orrinwick-sheet --from-code on links, run as a user would: a link's plan
// (--link-plan) prints as --plan prints the same order and box levels, a set
// link's builds print as the files they were saved from, and each part a
// link refuses is said by itself while the rest prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recording.h"
#include "tool_test_util.h"
#include "tools/sheet_tool.h"

extern char** environ;

namespace orrinwick {
namespace {

namespace fs = std::filesystem;
using sheet_tool::JsonString;
using testing::ReadBytes;
using testing::WriteBytes;
using namespace tool_testing;

const std::string kSettings = std::string(
                                  "[Class]\n"
                                  "Class-00=Thornwarden\n"
                                  "Class-01=霧の術者\n") +
                              kTwoClasses;

std::string CharFile(int klass, int lv, int vit, const std::string& add_life, int normal_box) {
  return "[Quillmarsh]\nVersion=1\n[Class]\nClass=" + std::to_string(klass) +
         "\n[Status]\nLV=" + std::to_string(lv) + "\nSTR=1\nDEX=0\nVIT=" + std::to_string(vit) +
         "\nENE=2\n[Equip]\nAddLife=" + add_life +
         "\nAddMana=0\nAddMana_P=10\nManaHeal=+30\n[Bonus5]\nNormal=" + std::to_string(normal_box) +
         "\nNightMare=0\nHell=1\n[Life20]\nNormal=1\nNightMare=0\nHell=0\n";
}

class LinkToolTest : public ToolFolderTest {
 protected:
  void SetUp() override {
    MakeFolder("orrinwick-link", kSettings);
    if (HasFatalFailure()) return;
    files_ = {File("a.st", CharFile(0, 10, 4, "0", 0)), File("b.st", CharFile(1, 22, 6, "+10", 1)),
              File("c.st", CharFile(0, 40, 30, "-3", 1))};
    for (const std::string& f : files_) {
      const Output o = Tool({"--code", f});
      ASSERT_EQ(o.status, 0) << o.err;
      codes_.push_back(o.out.substr(0, o.out.find('\n')));
    }
  }

  // Runs the tool with the test's settings, standard output and standard
  // error to files.
  Output Tool(const std::vector<std::string>& args) {
    std::vector<std::string> all{ORRINWICK_SHEET_EXE, "--settings", settings_};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(std::move(all), (dir_ / "stdout").string(), (dir_ / "stderr").string());
  }

  // "{A}", "{B}" and "{C}" in a text stand for the codes of a.st, b.st and c.st.
  std::string Expand(std::string text) const {
    for (size_t i = 0; i < codes_.size(); ++i) {
      const std::string mark = std::string("{") + static_cast<char>('A' + i) + "}";
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), codes_[i]);
    }
    return text;
  }

  std::vector<std::string> files_;
  std::vector<std::string> codes_;
};

// ---- A link's plan ----------------------------------------------------------

struct LinkPlanCase {
  const char* name;
  std::string link;                       // with the marks of Expand
  std::string code;                       // the code it holds
  std::string order;                      // what --plan is given for the same plan
  std::optional<std::string> box_levels;  // and --box-levels
};

void PrintTo(const LinkPlanCase& c, std::ostream* os) {
  *os << c.name;
}

class LinkPlanTest : public LinkToolTest, public ::testing::WithParamInterface<LinkPlanCase> {};

TEST_P(LinkPlanTest, PrintsAsPlanPrintsTheSameOrderAndBoxLevels) {
  const LinkPlanCase& c = GetParam();
  for (const char* format : {"", "--json", "--csv"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> link_args{"--link-plan", "--from-code", Expand(c.link)};
    std::vector<std::string> plan_args{"--plan", c.order};
    if (c.box_levels) plan_args.insert(plan_args.end(), {"--box-levels", *c.box_levels});
    plan_args.insert(plan_args.end(), {"--from-code", Expand(c.code)});
    if (*format) {
      link_args.insert(link_args.begin(), format);
      plan_args.insert(plan_args.begin(), format);
    }
    const Output from_link = Tool(link_args);
    const Output from_plan = Tool(plan_args);
    ASSERT_EQ(from_plan.status, 0) << from_plan.err;
    EXPECT_EQ(from_link.status, 0) << from_link.err;
    EXPECT_EQ(from_link.err, "");
    EXPECT_EQ(from_link.out, from_plan.out);
    EXPECT_GT(Lines(from_link.out).size(), 99u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkPlanTest,
    ::testing::Values(
        LinkPlanCase{"OrderAndBoxLevels", "{B};plan=STR=40,VIT=*;boxes=20,0,35,0,60,0", "{B}",
                     "STR=40, VIT=*", "20,0,35,0,60,0"},
        LinkPlanCase{"TheBuildsOwnBoxes", "{C};plan=ENE=60,DEX=*", "{C}", "ENE=60, DEX=*",
                     std::nullopt},
        LinkPlanCase{"EmptyOrder", "{A};plan=", "{A}", "", std::nullopt},
        // ＶＩＴ＝４０、ＳＴＲ＝＊ as typed in the plan window, as an address
        // encodes it.
        LinkPlanCase{"FullWidthOrder",
                     "{A};plan=%EF%BC%B6%EF%BC%A9%EF%BC%B4%EF%BC%9D%EF%BC%94%EF%BC%90%E3%80%81"
                     "%EF%BC%B3%EF%BC%B4%EF%BC%B2%EF%BC%9D%EF%BC%8A",
                     "{A}", "ＶＩＴ＝４０、ＳＴＲ＝＊", std::nullopt},
        LinkPlanCase{"WholeAddressAsPostedInAForum",
                     "https://example.org/orrinwick/#{B};plan=DEX=50;boxes=1,0,0,0,0,0", "{B}",
                     "DEX=50", "1,0,0,0,0,0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Refused parts ----------------------------------------------------------

struct RefusedPartCase {
  const char* name;
  std::string link;  // with the marks of Expand
  std::string line;  // what standard error says, after "orrinwick-sheet: " and the build's head
  bool with_plan;    // whether --link-plan plans the build anyway (the plan survives)
  bool unplanned;    // whether the part is refused also when no plan is asked for
};

void PrintTo(const RefusedPartCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedPartTest : public LinkToolTest,
                        public ::testing::WithParamInterface<RefusedPartCase> {};

// The figures print as the code's own, the part is said, and the exit status
// tells a script that the link was not whole. A plan that fits no class is
// known only when planned.
TEST_P(RefusedPartTest, IsSaidAndTheBuildStillPrints) {
  const RefusedPartCase& c = GetParam();
  const Output o = Tool({"--json", "--from-code", Expand(c.link)});
  EXPECT_EQ(o.status, c.unplanned ? 1 : 0);
  EXPECT_EQ(o.err, c.unplanned ? "orrinwick-sheet: " + Expand(c.line) + "\n" : "");
  const Output code = Tool({"--json", "--from-code", codes_[0]});
  EXPECT_EQ(o.out, code.out);
}

TEST_P(RefusedPartTest, PlansOnlyWhatTheLinkHolds) {
  const RefusedPartCase& c = GetParam();
  const Output o = Tool({"--json", "--link-plan", "--from-code", Expand(c.link)});
  EXPECT_EQ(o.status, 1);
  if (c.with_plan) {
    EXPECT_EQ(o.err, "orrinwick-sheet: " + Expand(c.line) + "\n");
    EXPECT_NE(o.out.find("\"levels\": ["), std::string::npos) << o.out;
  } else {
    // Said once, and the build's object is a refusal with the same words.
    EXPECT_EQ(o.err, "orrinwick-sheet: " + Expand(c.line) + "\n");
    const std::string said = Expand(c.line).substr(codes_[0].size() + 2);
    EXPECT_EQ(o.out, "[\n  {\"file\": " + JsonString(codes_[0]) +
                         ", \"ok\": false, \"error\": " + JsonString(said) + "}\n]\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, RefusedPartTest,
    ::testing::Values(
        RefusedPartCase{"OrderNotWhole", "{A};plan=STR=3O;boxes=1,0,0,0,0,0",
                        "{A}: plan=STR=3O: STR=3O: 目標の値は整数で書いてください", false, true},
        RefusedPartCase{"FiveBoxLevels", "{A};plan=VIT=*;boxes=1,0,0,0,0",
                        "{A}: boxes=1,0,0,0,0: 取得レベルは 0（なし）から 99 までの数 6 "
                        "つをコンマで区切って書いてください",
                        false, true},
        RefusedPartCase{"BoxLevelsWithoutOrder", "{A};boxes=1,0,0,0,0,0",
                        "{A}: boxes=1,0,0,0,0,0: 取得レベル（boxes=）は振り分け順（plan=）と"
                        "一緒に書いてください",
                        false, true},
        RefusedPartCase{"OrderBelowTheClasssStart", "{A};plan=STR=19",
                        "{A}: plan=STR=19: STR=19: 開始値 20 より小さくできません", false, false},
        RefusedPartCase{"NoPlanAtAll", "{A};", "{A}: the link carries no plan (;plan=ORDER)", false,
                        false},
        RefusedPartCase{"UnknownPart", "{A};plan=VIT=*;colour=red",
                        "{A}: colour=red: リンクにない項目です", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A set ------------------------------------------------------------------

// The JSON objects of a run, each without its "file" member (and a link's
// name and note), which name the file or the code.
std::vector<std::string> Figures(const std::string& json) {
  std::vector<std::string> objects;
  for (const std::string& line : Lines(json)) {
    if (line.rfind("  {\"file\": ", 0) != 0) continue;
    const size_t ok = line.find(", \"ok\": ");
    objects.push_back(ok == std::string::npos ? line : line.substr(ok));
  }
  return objects;
}

TEST_F(LinkToolTest, ASetPrintsItsBuildsAsTheirFilesSideBySide) {
  const std::string set =
      Expand("set;{A};name=Levelling;note=to%2040;{B};{C};name=%E7%B5%82%E7%9B%A4");
  const Output json = Tool({"--json", "--from-code", set});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(Figures(json.out), Figures(Tool({"--json", files_[0], files_[1], files_[2]}).out));
  const std::vector<std::string> lines = Lines(json.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].rfind("  {\"file\": " + JsonString(codes_[0]) +
                               ", \"name\": \"Levelling\", \"note\": \"to 40\", \"ok\": true, ",
                           0),
            0u)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("  {\"file\": " + JsonString(codes_[1]) + ", \"ok\": true, ", 0), 0u)
      << lines[2];
  EXPECT_EQ(lines[3].rfind("  {\"file\": " + JsonString(codes_[2]) + ", \"name\": \"終盤\", ", 0),
            0u)
      << lines[3];

  // The table: a build's name heads its column, its code when it has none;
  // every other line is the files' own.
  const Output table = Tool({"--from-code", set});
  const Output files = Tool(files_);
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> rows = Lines(table.out);
  const std::vector<std::string> file_rows = Lines(files.out);
  ASSERT_EQ(rows.size(), file_rows.size());
  EXPECT_EQ(Cells(rows[0]), (std::vector<std::string>{"Levelling", codes_[1], "終盤"}));
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(Cells(rows[i]), Cells(file_rows[i])) << i;

  // Beside another link, or a code, the set's builds are columns like theirs.
  const Output more = Tool({"--json", "--from-code", codes_[2], set});
  EXPECT_EQ(Figures(more.out),
            Figures(Tool({"--json", files_[2], files_[0], files_[1], files_[2]}).out));
}

TEST_F(LinkToolTest, ASetsBadPartIsRefusedByItselfAndTheRestPrints) {
  const std::string cut = codes_[1].substr(0, codes_[1].size() - 2);
  const std::string set =
      Expand("set;name=early;{A};name=%FF;" + cut + ";name=Broken;{C};name=End;plan=STR=1x");
  const Output o = Tool({"--json", "--from-code", set});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "orrinwick-sheet: name=early: どのビルドの項目でもありません\n"
            "orrinwick-sheet: " +
                codes_[0] +
                ": name=%FF: 文字として読めないバイトがあります\n"
                "orrinwick-sheet: Broken: ビルドコードが正しくありません（打ち間違いか、途中で切れ"
                "ています）\n"
                "orrinwick-sheet: End: plan=STR=1x: STR=1x: 目標の値は整数で書いてください\n");
  const std::vector<std::string> objects = Figures(o.out);
  ASSERT_EQ(objects.size(), 3u);
  const std::vector<std::string> files = Figures(Tool({"--json", files_[0], files_[2]}).out);
  EXPECT_EQ(objects[0], files[0]);
  EXPECT_NE(o.out.find("{\"file\": " + JsonString(cut) +
                       ", \"name\": \"Broken\", \"ok\": false, \"error\": "),
            std::string::npos)
      << o.out;
  EXPECT_EQ(objects[2], files[1]);
}

TEST_F(LinkToolTest, DiffOfASetOfTwoIsTheDiffOfTheirFiles) {
  const Output o = Tool({"--diff", "--from-code", Expand("set;{A};{B}")});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> rows = Lines(o.out);
  const std::vector<std::string> file_rows = Lines(Tool({"--diff", files_[0], files_[1]}).out);
  ASSERT_EQ(rows.size(), file_rows.size());
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(Cells(rows[i]), Cells(file_rows[i])) << i;
  // Three builds are not two, however many arguments hold them.
  ExpectUsage(Tool({"--diff", "--from-code", Expand("set;{A};{B};{C}")}));
  ExpectUsage(
      Tool({"--diff", "--from-code", Expand("set;{A}"), Expand("{B};plan=VIT=*"), Expand("{C}")}));
}

TEST_F(LinkToolTest, ALinkOfOnlyACodePrintsAsTheCode) {
  for (const std::string& link : {"#" + codes_[1], "https://example.org/#" + codes_[1] + ";"}) {
    SCOPED_TRACE(link);
    for (const char* format : {"--json", "--code"}) {
      const Output o = Tool({format, "--from-code", link});
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(o.out, Tool({format, "--from-code", codes_[1]}).out);
    }
  }
}

// ---- Usage -------------------------------------------------------------------

struct LinkUsageCase {
  const char* name;
  std::vector<std::string> args;  // "{A}" is a.st's code
  const char* reason;             // the first line on standard error
};

void PrintTo(const LinkUsageCase& c, std::ostream* os) {
  *os << c.name;
}

class LinkUsageTest : public LinkToolTest, public ::testing::WithParamInterface<LinkUsageCase> {};

TEST_P(LinkUsageTest, IsAUsageErrorNamingTheFault) {
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "a.st" ? files_[0] : Expand(a));
  const Output o = Tool(args);
  ExpectUsage(o);
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), GetParam().reason) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Usage, LinkUsageTest,
    ::testing::Values(
        LinkUsageCase{"LinkPlanOfFiles",
                      {"--link-plan", "a.st"},
                      "orrinwick-sheet: --link-plan reads the plan of each link; it goes with "
                      "--from-code"},
        LinkUsageCase{"TwoPlans",
                      {"--link-plan", "--plan", "VIT=*", "--from-code", "{A};plan=STR=30"},
                      "orrinwick-sheet: --plan and --link-plan are two plans; give one"},
        LinkUsageCase{"BoxLevelsBesideTheLinks",
                      {"--link-plan", "--box-levels", "1,0,0,0,0,0", "--from-code", "{A}"},
                      "orrinwick-sheet: --link-plan takes the box levels from each link; not "
                      "with --box-levels"},
        LinkUsageCase{"LinkPlanWithDiff",
                      {"--link-plan", "--diff", "--from-code", "{A};plan=", "{A};plan="},
                      "orrinwick-sheet: --link-plan prints a plan, not with --diff, --explain or "
                      "--code"},
        LinkUsageCase{"LinkPlanWithCode",
                      {"--link-plan", "--code", "--from-code", "{A};plan="},
                      "orrinwick-sheet: --link-plan prints a plan, not with --diff, --explain or "
                      "--code"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick
