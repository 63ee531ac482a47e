// The page's binding takes only requests from the page's own script, but a
// request of any other shape must still leave the page whole: no crash, an
// answer the script can read, and the build as it was.
#include "web/page_core.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace orrinwick::web {
namespace {

using nlohmann::json;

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
};

class OddRequestTest : public ::testing::TestWithParam<OddRequest> {};

TEST_P(OddRequestTest, ChangesNothing) {
  const json before = Start()["view"];
  ASSERT_EQ(before["captions"]["Lbl_LV"], "1");
  const json answer = Call(GetParam().request);
  ASSERT_TRUE(answer.contains("ok"));
  if (answer.contains("view")) {
    EXPECT_EQ(answer["view"], before);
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
        OddRequest{"LevelPastTheBar", R"({"op":"level","value":100})"},
        OddRequest{"LevelNot16Bits", R"({"op":"level","value":70000})"},
        OddRequest{"LevelNotANumber", R"({"op":"level","value":"5"})"},
        OddRequest{"BoxNotABox", R"({"op":"box","box":"HScr_LV","value":1})"},
        OddRequest{"BoxValueText", R"({"op":"box","box":"Chk_Bonus.0","value":"1"})"},
        OddRequest{"ClassBelowTheList", R"({"op":"class","index":-3})"},
        OddRequest{"FieldsNotAnObject", R"({"op":"entry","fields":[1,2]})"},
        OddRequest{"FieldsOfTheWrongTypes",
                   R"({"op":"entry","fields":{"Class.Class":"x","Status.LV":5,"Bonus5.Hell":1}})"},
        OddRequest{"TypedClassOutsideTheList", R"({"op":"entry","fields":{"Class.Class":400}})"},
        OddRequest{"ExplainNothing", R"({"op":"explain","figure":null})"},
        OddRequest{"CodeNotUtf8", "{\"op\":\"code\",\"text\":\"RWK1-\xff\xfe\"}"},
        OddRequest{"LoadNoBytes", R"({"op":"load","path":"/nonexistent/x.st"})"},
        OddRequest{"UndoWithNothingToUndo", R"({"op":"undo"})"}),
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

}  // namespace
}  // namespace orrinwick::web
