// The page's own JSON: every request text a browser's JSON.stringify could
// send is read as nlohmann/json reads it, anything else is no request; and
// every answer is JSON that nlohmann/json reads back to what was written.
#include "web/page_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace orrinwick::web {
namespace {

struct ReadCase {
  const char* name;
  std::string text;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class JsonReadTest : public ::testing::TestWithParam<ReadCase> {};

// The reader takes exactly what the library takes.
TEST_P(JsonReadTest, TakesWhatTheLibraryTakes) {
  const std::string& text = GetParam().text;
  const bool library = nlohmann::json::accept(text);
  EXPECT_EQ(JsonValue::Parse(text).has_value(), library) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReadTest,
    ::testing::Values(
        ReadCase{"Object", R"({"op":"step","bar":"HScr_LV","up":true})"},
        ReadCase{"Nested", R"({"op":"entry","fields":{"Status.LV":"5","Bonus5.Hell":false}})"},
        ReadCase{"Blanks", " \t\r\n{ \"a\" : [ 1 , -2 , 3.5e+2 , null ] }\n"},
        ReadCase{"Escapes", R"({"t":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})"},
        ReadCase{"Utf8", "{\"t\":\"霧の術者\"}"},
        ReadCase{"NumbersOfEveryForm", R"([0,-0,10,1.5,-1.5e-3,1E9,123456789012345678901234])"},
        ReadCase{"Empty", ""}, ReadCase{"Unclosed", R"({"op":"x")"},
        ReadCase{"TrailingComma", R"({"a":1,})"}, ReadCase{"TrailingText", R"({"a":1} x)"},
        ReadCase{"SingleQuotes", "{'a':1}"}, ReadCase{"BareName", "{a:1}"},
        ReadCase{"LeadingZero", "[01]"}, ReadCase{"LonePoint", "[1.]"},
        ReadCase{"PlusSign", "[+1]"}, ReadCase{"BadEscape", R"(["\x41"])"},
        ReadCase{"ShortUnicodeEscape", R"(["\u12"])"},
        ReadCase{"LoneHighSurrogate", R"(["\ud83d"])"},
        ReadCase{"LoneLowSurrogate", R"(["\ude00"])"}, ReadCase{"RawLineEndInText", "[\"a\nb\"]"},
        ReadCase{"NotUtf8", "[\"\xff\xfe\"]"}, ReadCase{"OverlongUtf8", "[\"\xc0\xaf\"]"},
        ReadCase{"TrueMisspelt", "[tru]"}));

TEST(JsonReadTest, ValuesAsRead) {
  const auto v = JsonValue::Parse(
      R"({"op":"level","value":12,"up":false,"big":99999999999999999999,"half":1.5,)"
      R"("t":"a\u00e9\ud83d\ude00","op":"step"})");
  ASSERT_TRUE(v.has_value());
  // A name given twice is the last.
  EXPECT_EQ(v->Text("op"), "step");
  EXPECT_EQ(v->Integer("value"), 12);
  EXPECT_EQ(v->Flag("up"), false);
  // Numbers that are no 64-bit integer are numbers only.
  EXPECT_EQ(v->Integer("big"), std::nullopt);
  EXPECT_EQ(v->Integer("half"), std::nullopt);
  EXPECT_EQ(v->Text("t"), "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(v->Text("value"), std::nullopt);
  EXPECT_EQ(v->Find("none"), nullptr);
}

// A list's items are kept in order, each of its own kind.
TEST(JsonReadTest, ListItemsAsRead) {
  const std::optional<JsonValue> v = JsonValue::Parse(R"({"boxes":[20,null,"3",2.5,-1,[]]})");
  ASSERT_TRUE(v.has_value());
  const JsonValue* boxes = v->Find("boxes");
  ASSERT_NE(boxes, nullptr);
  const auto& items = boxes->Items();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].AsInteger(), 20);
  EXPECT_EQ(items[1].kind(), JsonValue::Kind::Null);
  EXPECT_EQ(items[2].AsInteger(), std::nullopt);
  EXPECT_EQ(items[3].AsInteger(), std::nullopt);
  EXPECT_EQ(items[4].AsInteger(), -1);
  EXPECT_EQ(items[5].kind(), JsonValue::Kind::Array);
  EXPECT_TRUE(v->Items().empty());
}

TEST(JsonReadTest, DeepNestingIsNoRequestAndNoCrash) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(JsonValue::Parse(deep).has_value());
  const std::string fine = std::string(60, '[') + std::string(60, ']');
  EXPECT_TRUE(JsonValue::Parse(fine).has_value());
}

TEST(JsonWriteTest, ReadsBackAsWritten) {
  JsonWriter w;
  w.Open()
      .Member("text", std::string("q\"b\\s\n\r\t\x01\x7f 霧"))
      .Member("n", -32768)
      .Member("on", true)
      .Key("none")
      .Null()
      .Key("list")
      .OpenList()
      .Integer(1)
      .Open()
      .Close()
      .OpenList()
      .CloseList()
      .Text("")
      .CloseList()
      .Close();
  const std::string out = w.Take();
  const nlohmann::json read = nlohmann::json::parse(out);
  EXPECT_EQ(read, nlohmann::json::parse(R"({"text":"q\"b\\s\n\r\t\u0001\u007f 霧","n":-32768,)"
                                        R"("on":true,"none":null,"list":[1,{},[],""]})"));
}

TEST(JsonWriteTest, BytesThatAreNoUtf8AreReplaced) {
  JsonWriter w;
  // Code page 932's あ (82 A0) after a byte of no character: three bytes
  // that start none, each replaced.
  w.OpenList().Text("a\xff\x82\xA0z").CloseList();
  EXPECT_EQ(w.Take(), "[\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\"]");
}

}  // namespace
}  // namespace orrinwick::web
