// The page's binding takes only requests from the page's own script, but a
// request of any other shape must still leave the page whole: no crash, an
// answer the script can read, and the build as it was.
#include "web/page_core.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "charfile/build_code.h"
#include "charfile/build_link.h"
#include "charfile/charfile_keys.h"
#include "charfile/level_plan.h"
#include "editor_actions.h"
#include "profile/Mod_IniFile.h"

namespace orrinwick::web {
namespace {

using nlohmann::json;
using testing::ActionStep;
using testing::Do;
using testing::EditorCase;

json Call(const std::string& request) {
  const json answer = json::parse(Handle(request), nullptr, false);
  EXPECT_TRUE(answer.is_object()) << request;
  return answer;
}

json Start() {
  return Call(R"({"op":"start"})");
}

struct OddRequest {
  const char* name;
  std::string request;
  // Refused as a request (its members missing or of another type), rather
  // than taken and found to move nothing.
  bool refused = true;
};

class OddRequestTest : public ::testing::TestWithParam<OddRequest> {};

// Away from every default a member could fall back to: level 10, a box
// taken, the second class.
TEST_P(OddRequestTest, ChangesNothing) {
  Start();
  Call(R"({"op":"class","index":1})");
  Call(R"({"op":"level","value":10})");
  const json before = Call(R"({"op":"box","box":"Chk_Bonus.0","value":1})")["view"];
  ASSERT_EQ(before["captions"]["Lbl_LV"], "10");
  ASSERT_EQ(before["inputs"]["Class.Class"], 1);
  ASSERT_EQ(before["inputs"]["Bonus5.Normal"], true);
  const json answer = Call(GetParam().request);
  ASSERT_TRUE(answer.contains("ok"));
  EXPECT_EQ(answer["ok"], !GetParam().refused);
  if (answer.contains("view")) {
    EXPECT_EQ(answer["view"], before);
    EXPECT_EQ(answer["changed"], false);
  }
  EXPECT_EQ(Call(R"({"op":"view"})")["view"], before);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, OddRequestTest,
    ::testing::Values(
        OddRequest{"Empty", ""}, OddRequest{"NotJson", "{op"}, OddRequest{"Array", "[1,2]"},
        OddRequest{"OpNotText", R"({"op":5})"}, OddRequest{"UnknownOp", R"({"op":"fly"})"},
        OddRequest{"BarNotText", R"({"op":"step","bar":5,"up":"yes"})"},
        OddRequest{"NoSuchBar", R"({"op":"step","bar":"HScr_Status.9","up":true})"},
        OddRequest{"CaptionForABar", R"({"op":"step","bar":"Lbl_LV","up":true})"},
        OddRequest{"LevelPastTheBar", R"({"op":"level","value":100})", false},
        OddRequest{"LevelNot16Bits", R"({"op":"level","value":70000})"},
        OddRequest{"LevelNotANumber", R"({"op":"level","value":"5"})"},
        OddRequest{"LevelMissing", R"({"op":"level"})"},
        OddRequest{"LevelFraction", R"({"op":"level","value":5.5})"},
        OddRequest{"StepMissingUp", R"({"op":"step","bar":"HScr_LV"})"},
        OddRequest{"StepUpNotAFlag", R"({"op":"step","bar":"HScr_LV","up":1})"},
        OddRequest{"StepPageNotAFlag", R"({"op":"step","bar":"HScr_LV","up":true,"page":1})"},
        OddRequest{"BoxMissingValue", R"({"op":"box","box":"Chk_Bonus.0"})"},
        OddRequest{"BoxValueTwo", R"({"op":"box","box":"Chk_Bonus.0","value":2})"},
        OddRequest{"BoxValueFlag", R"({"op":"box","box":"Chk_Bonus.0","value":false})"},
        OddRequest{"ClassIndexText", R"({"op":"class","index":"3"})"},
        OddRequest{"ClassMissing", R"({"op":"class"})"},
        OddRequest{"EntryMissingFields", R"({"op":"entry"})"},
        OddRequest{"EntryUnknownField", R"({"op":"entry","fields":{"Status.XYZ":"1"}})"},
        OddRequest{"EntryPreviewNotAFlag",
                   R"({"op":"entry","fields":{"Status.LV":"5"},"preview":"yes"})"},
        OddRequest{"CodeMissing", R"({"op":"code"})"},
        OddRequest{"CodeNotText", R"({"op":"code","text":7})"},
        OddRequest{"LoadMissingName", R"({"op":"load"})"},
        OddRequest{"StartSettingsNotText", R"({"op":"start","settings":5})"},
        OddRequest{"BeginNotABar", R"({"op":"begin","bar":"Lbl_LV"})"},
        OddRequest{"BoxNotABox", R"({"op":"box","box":"HScr_LV","value":1})"},
        OddRequest{"BoxValueText", R"({"op":"box","box":"Chk_Bonus.0","value":"1"})"},
        OddRequest{"ClassBelowTheList", R"({"op":"class","index":-3})"},
        OddRequest{"FieldsNotAnObject", R"({"op":"entry","fields":[1,2]})"},
        OddRequest{"FieldsOfTheWrongTypes",
                   R"({"op":"entry","fields":{"Class.Class":"x","Status.LV":5,"Bonus5.Hell":1}})"},
        OddRequest{"TypedClassOutsideTheList", R"({"op":"entry","fields":{"Class.Class":400}})",
                   false},
        OddRequest{"ExplainNothing", R"({"op":"explain","figure":null})"},
        OddRequest{"CodeRefused", R"({"op":"code","text":"RWK1-AAAA"})"},
        OddRequest{"CodeNotUtf8", "{\"op\":\"code\",\"text\":\"RWK1-\xff\xfe\"}"},
        OddRequest{"LoadNoBytes", R"({"op":"load","path":"/nonexistent/x.st"})"},
        OddRequest{"PlanOrderMissing", R"({"op":"plan","boxes":[null,null,null,null,null,null]})"},
        OddRequest{"PlanOrderNotText",
                   R"({"op":"plan","order":5,"boxes":[null,null,null,null,null,null]})"},
        OddRequest{"PlanBoxesMissing", R"({"op":"plan","order":"VIT=*"})"},
        OddRequest{"PlanBoxesNotAList", R"({"op":"plan","order":"VIT=*","boxes":{"0":1}})"},
        OddRequest{"PlanFiveBoxes", R"({"op":"plan","order":"VIT=*","boxes":[0,0,0,0,0]})"},
        OddRequest{"PlanSevenBoxes", R"({"op":"plan","order":"VIT=*","boxes":[0,0,0,0,0,0,0]})"},
        OddRequest{"PlanBoxPastTheTop", R"({"op":"plan","order":"VIT=*","boxes":[100,0,0,0,0,0]})"},
        OddRequest{"PlanBoxBelowNever", R"({"op":"plan","order":"VIT=*","boxes":[0,-1,0,0,0,0]})"},
        OddRequest{"PlanBoxText", R"({"op":"plan","order":"VIT=*","boxes":["20",0,0,0,0,0]})"},
        OddRequest{"PlanBoxFraction", R"({"op":"plan","order":"VIT=*","boxes":[2.5,0,0,0,0,0]})"},
        OddRequest{"PlanLoadPastTheLevels",
                   R"({"op":"plan","order":"VIT=*","boxes":[0,0,0,0,0,0],"load":100})"},
        OddRequest{"PlanLoadBelowTheLevels",
                   R"({"op":"plan","order":"VIT=*","boxes":[0,0,0,0,0,0],"load":0})"},
        OddRequest{"PlanLoadNotANumber",
                   R"({"op":"plan","order":"VIT=*","boxes":[0,0,0,0,0,0],"load":"20"})"},
        // Only asks: the plan, with the build as it was.
        OddRequest{"PlanWithoutLoad",
                   R"({"op":"plan","order":"VIT=*","boxes":[null,null,null,null,null,null]})",
                   false},
        OddRequest{"PlanRefusedOrder", R"({"op":"plan","order":"LUK=5","boxes":[0,0,0,0,0,0]})",
                   false},
        OddRequest{"LinkMissing", R"({"op":"link"})"},
        OddRequest{"LinkNotText", R"({"op":"link","text":["RWK1-"]})"},
        OddRequest{"LinkWithoutABuild", R"({"op":"link","text":";plan=VIT=*"})"},
        OddRequest{"LinkOfABadCode", R"({"op":"link","text":"RWK1-AAAA;plan=VIT=*"})"},
        OddRequest{"BuildsOfNothing", R"({"op":"builds"})"},
        OddRequest{"BuildsCodesNotAList", R"({"op":"builds","codes":"RWK1-AAAA"})"},
        OddRequest{"BuildsCodeNotText", R"({"op":"builds","codes":["RWK1-AAAA",5]})"},
        OddRequest{"BuildsSetAmongCodes", R"({"op":"builds","codes":["set;RWK1-AAAA"]})"},
        OddRequest{"BuildsBaseOfNone", R"({"op":"builds","codes":[],"base":0})"},
        OddRequest{"BuildsBaseRefused", R"({"op":"builds","codes":["RWK1-AAAA"],"base":0})"},
        OddRequest{"BuildsBaseNotANumber", R"({"op":"builds","text":"RWK1-AAAA","base":"0"})"},
        OddRequest{"BuildsOfARefusedCode", R"({"op":"builds","text":"RWK1-AAAA"})", false},
        OddRequest{"BuildsOfASet",
                   R"({"op":"builds","text":"set;RWK1-4M050A1J10G500CFYR68NAG185YQ0J"})", false},
        OddRequest{"SetLinkOfNothing", R"({"op":"setlink"})"},
        OddRequest{"SetLinkItemNotAnObject", R"({"op":"setlink","builds":["RWK1-AAAA"]})"},
        OddRequest{"SetLinkItemWithoutCode",
                   R"({"op":"setlink","builds":[{"name":"a","note":""}]})"},
        OddRequest{"SetLinkNameNotText",
                   R"({"op":"setlink","builds":[{"code":"RWK1-AAAA","name":1,"note":""}]})"},
        OddRequest{"PinCodeNotText", R"({"op":"pin","code":5})"},
        OddRequest{"PinCodeRefused", R"({"op":"pin","code":"RWK1-AAAA"})"},
        OddRequest{"PinASet", R"({"op":"pin","code":"set;RWK1-4M050A1J10G500CFYR68NAG185YQ0J"})"},
        OddRequest{"CodeOfASet",
                   R"({"op":"code","text":"set;RWK1-4M050A1J10G500CFYR68NAG185YQ0J"})", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The table above is no table of requests that are all ignored: the same
// requests in their right shapes move the build.
TEST(PageCoreTest, WellFormedRequestsAct) {
  Start();
  EXPECT_EQ(Call(R"({"op":"step","bar":"HScr_LV","up":true})")["view"]["captions"]["Lbl_LV"], "2");
  EXPECT_EQ(Call(R"({"op":"level","value":10})")["view"]["captions"]["Lbl_Bonus"], "45");
  EXPECT_EQ(Call(R"({"op":"box","box":"Chk_Bonus.0","value":1})")["view"]["captions"]["Lbl_Bonus"],
            "50");
  const json refused = Call(R"({"op":"entry","fields":{"Status.STR":"3"}})");
  EXPECT_EQ(refused["refusal"]["key"], "Status.STR");
  EXPECT_EQ(refused["view"]["captions"]["Lbl_Bonus"], "50");
  EXPECT_EQ(Call(R"({"op":"undo"})")["view"]["captions"]["Lbl_Bonus"], "45");
}

// A settings file too large to hold is refused as a read of it is, and the
// page goes on as it was: its build, its undo steps, its class list.
TEST(PageCoreTest, RefusedSettingsFileChangesNothing) {
  Start();
  Call(R"({"op":"level","value":12})");
  const json before = Call(R"({"op":"view"})")["view"];
  const std::string big(Mod_IniFile::kLargestHeldFile + 1, 'x');
  const json answer =
      json::parse(Handle(R"({"op":"start","settings":"huge.ini"})", big), nullptr, false);
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["view"], before);
  ASSERT_EQ(answer["messages"].size(), 1u);
  EXPECT_NE(answer["messages"][0]["text"].get<std::string>().find("huge.ini"), std::string::npos);
  EXPECT_EQ(Call(R"({"op":"undo"})")["view"]["captions"]["Lbl_LV"], "1");
}

// The shared table of user actions, as the page's script sends them.
class PageActionTest : public ::testing::TestWithParam<EditorCase> {
 protected:
  json view_;
  std::string typed_key_, typed_text_;

  void Send(const json& request) {
    const json answer = Call(request.dump());
    EXPECT_EQ(answer["messages"].size(), 0u) << request.dump();
    view_ = answer["view"];
  }

  void Run(const ActionStep& s) {
    switch (s.what) {
      case Do::Step:
        Send({{"op", "step"}, {"bar", s.key}, {"up", s.up}});
        break;
      case Do::Hold:
        Send({{"op", "begin"}, {"bar", s.key}});
        break;
      case Do::Release:
        Send({{"op", "end"}});
        break;
      case Do::Box:
        Send({{"op", "box"}, {"box", s.key}, {"value", view_["values"][s.key] == 1 ? 0 : 1}});
        break;
      case Do::Type: {
        typed_key_ = s.key;
        typed_text_ = s.text;
        const json before = view_;
        Send({{"op", "entry"}, {"fields", {{s.key, s.text}}}, {"preview", true}});
        EXPECT_EQ(view_, before) << "a preview changed the build";
        break;
      }
      case Do::Commit:
        Send({{"op", "entry"}, {"fields", {{typed_key_, typed_text_}}}});
        break;
      case Do::Cancel:
        break;
      case Do::Code: {
        CharFileTexts t = *ReadBuildCode(view_["code"].get<std::string>()).texts;
        t.at(CharFileKeyPlace("Status", "LV").value()) = std::to_string(s.value);
        Send({{"op", "code"}, {"text", BuildCode(t)}});
        break;
      }
      case Do::Undo:
        Send({{"op", "undo"}});
        break;
      case Do::Redo:
        Send({{"op", "redo"}});
        break;
      case Do::Pin:
        Send({{"op", "pin"}});
        break;
    }
  }
};

TEST_P(PageActionTest, MakesItsUndoStepsAndLeavesItsBuild) {
  const EditorCase& c = GetParam();
  view_ = Start()["view"];
  for (const ActionStep& s : c.set) Run(s);
  const json start = view_;
  for (const ActionStep& s : c.act) Run(s);
  EXPECT_EQ(view_["undo"].get<int>() - start["undo"].get<int>(), c.undo_steps);
  EXPECT_EQ(view_["captions"]["Lbl_LV"], c.level);
  EXPECT_EQ(view_["captions"]["Lbl_Bonus"], c.bonus);
  EXPECT_EQ(view_["pinned"], c.pinned);
  if (c.undo_steps > 0) {
    for (int i = 0; i < c.undo_steps; ++i) Send({{"op", "undo"}});
    EXPECT_EQ(view_["captions"], start["captions"]);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, PageActionTest, ::testing::ValuesIn(testing::EditorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// While a field is typed the page shows the figures it would give, marked as
// a preview; a refused text has no preview but its refusal.
TEST(PageCoreTest, PreviewShowsTheTypedBuildsFigures) {
  Start();
  const json preview = Call(R"({"op":"entry","fields":{"Status.LV":"20"},"preview":true})");
  EXPECT_EQ(preview["preview"]["Lbl_Bonus"], "95");
  EXPECT_EQ(preview["view"]["captions"]["Lbl_Bonus"], "0");
  EXPECT_EQ(preview["refusal"], nullptr);
  const json refused = Call(R"({"op":"entry","fields":{"Status.LV":"150"},"preview":true})");
  EXPECT_EQ(refused["preview"], nullptr);
  EXPECT_EQ(refused["refusal"]["key"], "Status.LV");
}

json Plan(const std::string& order, const std::string& boxes, const std::string& more = "") {
  return Call(R"({"op":"plan","order":)" + json(order).dump() + R"(,"boxes":)" + boxes + more +
              "}");
}

constexpr const char* kFollow = "[null,null,null,null,null,null]";

// The figure a plan row shows of one of PlanFigures.
std::string Cell(const json& plan, int level, ControlId id) {
  const auto figures = PlanFigures();
  for (size_t c = 0; c < figures.size(); ++c)
    if (figures[c]->id == id) return plan["rows"][level - 1]["cells"][c].get<std::string>();
  ADD_FAILURE() << "no such column";
  return {};
}
const ControlId kUnspent{Ctl::Lbl_Bonus};
const ControlId kStr{Ctl::Lbl_Status, 0};
const ControlId kLife{Ctl::Lbl_LIFE};

// A refused order is said, and the last order read stays planned, as in
// the plan window; a level chosen is one undo step that takes that level's
// build.
TEST(PagePlanTest, RefusedOrderKeepsTheLastAndALevelBecomesTheBuild) {
  Start();
  const json first = Plan("ＳＴＲ＝６０、VIT=*", kFollow)["plan"];
  EXPECT_EQ(first["refusal"], "");
  EXPECT_EQ(first["order"], "STR=60, VIT=*");
  ASSERT_EQ(first["rows"].size(), 99u);
  ASSERT_EQ(first["steps"].size(), 1u);
  const int reached = first["steps"][0]["level"].get<int>();
  EXPECT_EQ(first["rows"][reached - 1]["reached"], "STR=60");
  EXPECT_EQ(Cell(first, reached, kStr), "60");
  EXPECT_NE(Cell(first, reached - 1, kStr), "60");
  EXPECT_EQ(first["steps"][0]["text"], "STR=60: Level " + std::to_string(reached));

  const json refused = Plan("STR=60, LUK=*", kFollow);
  EXPECT_EQ(refused["ok"], true);
  EXPECT_NE(refused["plan"]["refusal"].get<std::string>().find("LUK"), std::string::npos);
  EXPECT_EQ(refused["plan"]["rows"], first["rows"]);
  EXPECT_EQ(refused["view"]["undo"], 0);

  const json loaded = Plan("STR=60, LUK=*", kFollow, R"(,"load":40)");
  EXPECT_EQ(loaded["ok"], true);
  EXPECT_EQ(loaded["changed"], true);
  EXPECT_EQ(loaded["view"]["undo"], 1);
  EXPECT_EQ(loaded["view"]["captions"]["Lbl_LV"], "40");
  EXPECT_EQ(loaded["view"]["captions"]["Lbl_Status.0"], Cell(first, 40, kStr));
  EXPECT_EQ(loaded["view"]["captions"]["Lbl_LIFE"], Cell(first, 40, kLife));
  EXPECT_EQ(loaded["view"]["captions"]["Lbl_Bonus"], Cell(first, 40, kUnspent));
  EXPECT_EQ(Call(R"({"op":"undo"})")["view"]["captions"]["Lbl_LV"], "1");
}

// A box field not set follows the build (a box taken there counts from level
// 1); a set one counts from its level, and rides in the link.
TEST(PagePlanTest, BoxesFollowTheBuildUntilSet) {
  Start();
  Call(R"({"op":"box","box":"Chk_Bonus.0","value":1})");
  // No step: every point stays unspent.
  const json followed = Plan("", kFollow)["plan"];
  EXPECT_EQ(followed["boxes"], json::parse("[1,0,0,0,0,0]"));
  EXPECT_EQ(Cell(followed, 1, kUnspent), "5");
  const std::string code = Call(R"({"op":"view"})")["view"]["code"];
  EXPECT_EQ(followed["link"], code + ";plan=");

  const json set = Plan("", "[30,null,0,null,null,20]")["plan"];
  EXPECT_EQ(set["boxes"], json::parse("[30,0,0,0,0,20]"));
  EXPECT_EQ(Cell(set, 29, kUnspent), "140");
  EXPECT_EQ(Cell(set, 30, kUnspent), "150");
  EXPECT_EQ(set["link"], code + ";plan=;boxes=30,0,0,0,0,20");
  // And the link read back is this plan.
  const LinkRead read = ReadLink(set["link"].get<std::string>());
  ASSERT_EQ(read.builds.size(), 1u);
  ASSERT_TRUE(read.builds[0].build.plan);
  EXPECT_TRUE(read.builds[0].build.plan->order.empty());
  EXPECT_EQ(BoxLevelsText(*read.builds[0].build.plan->boxes), "30,0,0,0,0,20");
}

// A link opens its build as its code would, with the plan it carries; a
// refused plan part is said and the build still opens; a link without a plan
// opens as a code.
TEST(PagePlanTest, LinksOpenTheirBuildAndPlan) {
  Start();
  Call(R"({"op":"level","value":12})");
  const std::string code = Call(R"({"op":"view"})")["view"]["code"];
  struct Row {
    const char* name;
    std::string text;
    json plan;
    bool refused;
  };
  const Row rows[] = {
      {"CodeAlone", code, nullptr, false},
      {"Plan", code + ";plan=STR=60,DEX=45,VIT=*",
       json::parse(R"({"order":"STR=60, DEX=45, VIT=*","boxes":[null,null,null,null,null,null]})"),
       false},
      {"PlanAndBoxes", code + ";plan=VIT%3D*;boxes=20,40,60,20,0,0",
       json::parse(R"({"order":"VIT=*","boxes":[20,40,60,20,0,0]})"), false},
      {"RefusedOrder", code + ";plan=STR=1x", nullptr, true},
      {"RefusedBoxes", code + ";plan=VIT=*;boxes=1,2", nullptr, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Start();
    const json answer = Call(R"({"op":"link","text":)" + json(r.text).dump() + "}");
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["view"]["code"], code);
    EXPECT_EQ(answer["view"]["undo"], 1);
    EXPECT_EQ(answer["link"]["plan"], r.plan);
    EXPECT_EQ(answer["link"]["refusal"].get<std::string>().empty(), !r.refused);
    EXPECT_EQ(answer["messages"].size(), 0u);
  }
}

// The build list's builds are worked out as loading them would give them, and
// leave the sheet, its undo steps and its pin as they were.
TEST(PageCoreTest, BuildsAreWorkedOutAsLoadingThemGives) {
  Start();
  Call(R"({"op":"level","value":30})");
  Call(R"({"op":"step","bar":"HScr_Status.2","up":true})");
  const json a = Call(R"({"op":"view"})")["view"];
  Call(R"({"op":"entry","fields":{"Equip.AddLife":"+50"}})");
  const json b = Call(R"({"op":"view"})")["view"];
  const json set = Call(R"({"op":"setlink","builds":[{"code":")" + a["code"].get<std::string>() +
                        R"(","name":"Levelling","note":"to 40; then; more"},{"code":")" +
                        b["code"].get<std::string>() + R"(","name":"","note":""}]})");
  ASSERT_EQ(set["ok"], true);
  const std::string link = set["link"];
  const json answer =
      Call(json{{"op", "builds"}, {"text", "https://x/page.html#" + link}, {"base", 0}}.dump());
  ASSERT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["changed"], false);
  EXPECT_EQ(answer["view"], b);
  ASSERT_EQ(answer["builds"].size(), 2u);
  EXPECT_EQ(answer["builds"][0]["name"], "Levelling");
  EXPECT_EQ(answer["builds"][0]["note"], "to 40; then; more");
  EXPECT_EQ(answer["refused"].size(), 0u);
  for (int i = 0; i < 2; ++i) {
    const json& want = i == 0 ? a : b;
    const json& got = answer["builds"][i];
    EXPECT_EQ(got["code"], want["code"]);
    EXPECT_EQ(got["refused"].size(), 0u);
    for (const auto& [key, text] : want["captions"].items())
      EXPECT_EQ(got["figures"][key], text) << key;
    EXPECT_EQ(got["figures"]["Chk_Bonus.0"], "0");
  }
  // Against the first: its changes are those the pinned first shows.
  Call(json{{"op", "pin"}, {"code", a["code"]}}.dump());
  const json pinned = Call(R"({"op":"view"})")["view"];
  ASSERT_EQ(pinned["pinned"], true);
  EXPECT_EQ(pinned["undo"], b["undo"]);
  EXPECT_EQ(answer["builds"][1]["deltas"], pinned["deltas"]);
  EXPECT_EQ(answer["builds"][0]["deltas"]["Lbl_LIFE"], "0");
  // The second has 50 more LIFE with its equipment (against the first's
  // LIFE, which shows none); neither is best at what they share.
  EXPECT_EQ(answer["best"]["Lbl_RealLife"], json::array({1}));
  EXPECT_EQ(answer["best"]["Lbl_Enchant.0"], json::array({1}));
  EXPECT_EQ(answer["best"]["Lbl_Enchant.2"], json::array());
  EXPECT_FALSE(answer["best"].contains("Lbl_LV"));
  EXPECT_FALSE(answer["best"].contains("Chk_Bonus.0"));
}

// A set link's refused parts are refused by themselves, each said; the rest
// is worked out. A refused code has no figures.
TEST(PageCoreTest, RefusedPartsOfASetAreSaidAndTheRestRead) {
  Start();
  Call(R"({"op":"level","value":12})");
  const std::string code = Call(R"({"op":"view"})")["view"]["code"];
  const json answer = Call(json{
      {"op", "builds"},
      {"text",
       "set;name=stray;" + code + ";name=a;note=%FF;RWK1-AAAA;name=b;" + code +
           ";plan=STR=1x"}}.dump());
  ASSERT_EQ(answer["ok"], true);
  ASSERT_EQ(answer["builds"].size(), 3u);
  EXPECT_EQ(answer["refused"].size(), 1u);
  EXPECT_EQ(answer["builds"][0]["name"], "a");
  EXPECT_EQ(answer["builds"][0]["note"], "");
  EXPECT_EQ(answer["builds"][0]["refused"].size(), 1u);
  EXPECT_EQ(answer["builds"][0]["figures"]["Lbl_LV"], "12");
  EXPECT_EQ(answer["builds"][1]["figures"], nullptr);
  EXPECT_EQ(answer["builds"][1]["refused"].size(), 1u);
  EXPECT_EQ(answer["builds"][2]["figures"]["Lbl_LV"], "12");
  EXPECT_EQ(answer["builds"][2]["refused"].size(), 1u);
  // Builds all alike have no best.
  EXPECT_EQ(answer["best"]["Lbl_LIFE"], json::array());
}

// Opening a build of the list is the code loaded: one undo step, as Load.
TEST(PageCoreTest, AListedCodeOpensAsOneUndoStep) {
  Start();
  Call(R"({"op":"level","value":20})");
  const std::string code = Call(R"({"op":"view"})")["view"]["code"];
  Call(R"({"op":"level","value":5})");
  const json opened = Call(json{{"op", "code"}, {"text", code}}.dump())["view"];
  EXPECT_EQ(opened["captions"]["Lbl_LV"], "20");
  EXPECT_EQ(opened["undo"], 3);
  EXPECT_EQ(Call(R"({"op":"undo"})")["view"]["captions"]["Lbl_LV"], "5");
}

// Thousands of requests drawn at random from every operation, with members
// of the right and of the wrong types, in any order: the binding answers
// each with an object, a refused request changes nothing, and the build
// stays one the core can show (its view and its undo count hold together).
TEST(PageCoreTest, AnySequenceOfRequestsKeepsThePageWhole) {
  std::mt19937 random(20270104);
  const auto pick = [&random](const std::vector<json>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  const std::vector<json> values = {
      nullptr,
      true,
      false,
      0,
      1,
      2,
      -1,
      5,
      99,
      100,
      32767,
      70000,
      2.5,
      "",
      "1",
      "20",
      "RWK1-",
      "HScr_LV",
      "Chk_Bonus.0",
      "Status.LV",
      json::array(),
      json::object(),
      json::array({0, 0, 0, 0, 0, 0}),
      json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr})};
  const std::vector<json> ops = {"step",    "begin", "end",  "level",  "box",     "class", "entry",
                                 "code",    "load",  "save", "undo",   "redo",    "pin",   "unpin",
                                 "explain", "plan",  "link", "builds", "setlink", "view",  "fly"};
  const std::vector<json> members = {"bar",  "up",    "value",  "box",    "index",  "fields",
                                     "text", "name",  "figure", "order",  "boxes",  "load",
                                     "code", "codes", "base",   "builds", "preview"};
  const std::vector<json> bars = {"HScr_LV", "HScr_Class", "HScr_Status.0", "HScr_Enchant.2",
                                  "HScr_ManaHeal"};
  Start();
  std::string code = Call(R"({"op":"view"})")["view"]["code"];
  for (int n = 0; n < 3000; ++n) {
    json req = {{"op", pick(ops)}};
    // Mostly requests of a sensible shape, some of any.
    if (std::uniform_int_distribution<int>(0, 3)(random) != 0) {
      const std::string op = req["op"];
      if (op == "step") req.update({{"bar", pick(bars)}, {"up", pick({true, false})}});
      if (op == "begin") req["bar"] = pick(bars);
      if (op == "level") req["value"] = std::uniform_int_distribution<int>(-2, 102)(random);
      if (op == "box")
        req.update({{"box", pick({"Chk_Bonus.0", "Chk_Life.2"})}, {"value", pick({0, 1})}});
      if (op == "class") req["index"] = std::uniform_int_distribution<int>(0, 4)(random);
      if (op == "entry")
        req["fields"] = {{pick({"Status.LV", "Status.STR", "Equip.AddLife", "Build.Name"}),
                          pick({"1", "20", "150", "500", "+3", "", "x", "１５"})}};
      if (op == "code" || op == "link")
        req["text"] = pick({json(code), json("%"), json("set;" + code)});
      if (op == "plan")
        req.update({{"order", pick({"STR=60, VIT=*", "LUK=5", ""})},
                    {"boxes", json::array({0, 20, nullptr, 0, 0, 99})}});
      if (op == "builds") req["codes"] = json::array({code, "RWK1-AAAA"});
      if (op == "pin" && std::uniform_int_distribution<int>(0, 1)(random)) req["code"] = code;
    } else {
      for (int m = std::uniform_int_distribution<int>(0, 3)(random); m > 0; --m)
        req[pick(members).get<std::string>()] = pick(values);
    }
    const json before = Call(R"({"op":"view"})")["view"];
    const json answer = Call(req.dump());
    ASSERT_TRUE(answer.contains("ok")) << req.dump();
    ASSERT_TRUE(answer.contains("view")) << req.dump();
    const json& view = answer["view"];
    ASSERT_TRUE(view["captions"].is_object()) << req.dump();
    ASSERT_GE(view["undo"].get<int>(), 0);
    if (answer["ok"] == false && answer.contains("changed")) {
      // A request refused as a request changed nothing; a refused load or
      // code changed nothing of the build either.
      EXPECT_EQ(view["captions"], before["captions"]) << req.dump();
      EXPECT_EQ(view["undo"], before["undo"]) << req.dump();
    }
    code = view["code"];
  }
}

}  // namespace
}  // namespace orrinwick::web
