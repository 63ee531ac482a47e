#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

struct GatherCase {
  const char* name;
  std::vector<Message> reported;
  std::vector<Message> shown;
  std::string text;
};
void PrintTo(const GatherCase& c, std::ostream* os) {
  *os << c.name;
}

const GatherCase kGatherCases[] = {
    {"Nothing", {}, {}, ""},
    {"One", {{"a", ""}}, {{"a", ""}}, "a"},
    {"SameCaptionJoined", {{"a", ""}, {"b", ""}}, {{"a\nb", ""}}, "a\nb"},
    {"RepeatsDropped", {{"a", ""}, {"b", ""}, {"a", ""}}, {{"a\nb", ""}}, "a\nb"},
    {"OneMessagePerCaptionInArrivalOrder",
     {{"a", "読込エラー"}, {"b", ""}, {"c", "読込エラー"}},
     {{"a\nc", "読込エラー"}, {"b", ""}},
     "a\nc\nb"},
    {"SameTextUnderTwoCaptions", {{"a", "x"}, {"a", ""}}, {{"a", "x"}, {"a", ""}}, "a"},
};

class Gathering : public ::testing::TestWithParam<GatherCase> {};

TEST_P(Gathering, FoldsIntoOneMessagePerCaption) {
  RecordingNotifier target;
  {
    GatheringNotifier gather(target);
    for (const Message& m : GetParam().reported) gather.Notify(m.text, m.caption);
    EXPECT_TRUE(target.messages.empty());
    EXPECT_EQ(gather.Text(), GetParam().text);
    EXPECT_EQ(gather.Empty(), GetParam().reported.empty());
  }
  EXPECT_EQ(target.messages, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Gathering, ::testing::ValuesIn(kGatherCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GatheringNotifier, FlushPassesOnceThenStartsAfresh) {
  RecordingNotifier target;
  GatheringNotifier gather(target);
  gather.Notify("a", "");
  gather.Flush();
  gather.Flush();
  gather.Notify("b", "");
  gather.Flush();
  EXPECT_EQ(target.messages, (std::vector<Message>{{"a", ""}, {"b", ""}}));
  EXPECT_TRUE(gather.Empty());
}

TEST(GatheringNotifier, DiscardShowsNothing) {
  RecordingNotifier target;
  {
    GatheringNotifier gather(target);
    gather.Notify("a", "");
    gather.Discard();
  }
  EXPECT_TRUE(target.messages.empty());
}

// Many failing reads in one operation still make one message.
TEST(GatheringNotifier, FailingReadsOfOneOperation) {
  RecordingNotifier target;
  {
    GatheringNotifier gather(target);
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(Mod_IniFile::Ini_Read("s", "k" + std::to_string(i), "d", "/proc/self/mem", gather),
                "");
    }
  }
  ASSERT_EQ(target.messages.size(), 1u);
  EXPECT_EQ(target.messages[0].caption, "");
  EXPECT_NE(target.messages[0].text.find("/proc/self/mem"), std::string::npos);
  EXPECT_EQ(target.messages[0].text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace orrinwick::profile_test
