/*
 * Feeds settings texts to LoadClassList and LoadClassParams and checks the class names, parameters
 * and messages that come out. The loaders receive only a notifier, so the SettingsFile object has
 * to be built before the call and still be alive during it. A name found under [Class] is also the
 * name of the section that holds that class's parameters. RecordingNotifier keeps the message
 * boxes; an empty list means the load raised no complaint.
 */
#include "rules/class_table.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "rules_test_util.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::SettingsFile;

TEST(ClassList, AllTwentyOneKeysAndNoMore) {
  std::string ini = "[Class]\n";
  // Runs to 21 inclusive and so writes 22 keys, one more than the loader takes. Numbers below ten
  // get a leading zero.
  for (int i = 0; i <= 21; ++i)
    ini += "Class-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=C" +
           std::to_string(i) + "\n";
  SettingsFile settings(ini);
  RecordingNotifier notify;
  ClassList list = LoadClassList(notify);
  ASSERT_EQ(list.count, 21);
  ASSERT_EQ(list.names.size(), 21u);
  EXPECT_EQ(list.names.front(), "C0");
  EXPECT_EQ(list.names.back(), "C20");  // Class-21 is never read
  EXPECT_TRUE(notify.boxes.empty());
}

TEST(ClassList, GapsAndEmptyValuesCloseUp) {
  // The order comes from the key numbers, not from the lines: Class-00 stands third in the text
  // and is first in the list. The empty Class-03 takes no place, and the value under both 00 and
  // 07 is kept twice.
  SettingsFile settings("[Class]\nClass-03=\nClass-05=霧の番人\nClass-00=灯\nClass-07=灯\n");
  RecordingNotifier notify;
  ClassList list = LoadClassList(notify);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.names, (std::vector<std::string>{"灯", "霧の番人", "灯"}));
}

TEST(ClassList, OnlyOneKeyGivesIndexZero) {
  SettingsFile settings("[Class]\nClass-03=Solo\n");
  RecordingNotifier notify;
  ClassList list = LoadClassList(notify);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.names, std::vector<std::string>{"Solo"});
}

TEST(ClassList, NoSettingsFileLeavesOneEntryWithoutText) {
  SettingsFile settings = SettingsFile::Missing();
  RecordingNotifier notify;
  ClassList list = LoadClassList(notify);
  EXPECT_EQ(list.count, 0);
  // names keeps one empty entry although count is 0, so names[0] can be read even then; the number
  // of classes is count, not names.size().
  EXPECT_EQ(list.names, std::vector<std::string>{""});
  EXPECT_TRUE(notify.boxes.empty());
}

struct TenthsCase {
  const char* name;
  const char* text;
  int16_t tenths;
};

// Rows print as their name in test listings.
void PrintTo(const TenthsCase& c, std::ostream* os) {
  *os << c.name;
}

class TenthsTest : public ::testing::TestWithParam<TenthsCase> {};

// The product by 10 is a double, rounded to nearest with ties to even.
TEST_P(TenthsTest, DecimalParameterIsHeldInTenths) {
  SettingsFile settings(std::string("[Class]\nClass-00=K\n[K]\nUpLIFE=") + GetParam().text + "\n");
  RecordingNotifier notify;
  ClassParams p = LoadClassParams("K", false, notify);
  EXPECT_EQ(p.UpLIFE10, GetParam().tenths);
  EXPECT_TRUE(notify.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, TenthsTest,
    ::testing::Values(TenthsCase{"half", "2.5", 25}, TenthsCase{"tie_to_even_down", "1.25", 12},
                      TenthsCase{"rounds_up", "1.35", 14}, TenthsCase{"double_tie", "0.15", 2},
                      TenthsCase{"quarter_to_even", "0.25", 2},
                      TenthsCase{"three_quarters_to_even", "0.75", 8},
                      TenthsCase{"negative", "-0.5", -5}, TenthsCase{"blanks", " 3 ", 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassParams, ReadsAllThirteenInTableOrder) {
  SettingsFile settings(
      "[Class]\nClass-00=剣士\n[剣士]\nStartSTR=1\nStartDEX=2\nStartVIT=3\nStartENE=4\n"
      "StartSTAM=5\nStartLIFE=6\nStartMANA=7\nUpSTAM=0.1\nUpLIFE=0.2\nUpMANA=0.3\n"
      "VIT2STAM=0.4\nVIT2LIFE=0.5\nENE2MANA=0.6\n");
  RecordingNotifier notify;
  ClassParams p = LoadClassParams("剣士", false, notify);
  EXPECT_EQ(p.BaseStat, (std::array<int16_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(p.UpSTAM10, 1);
  EXPECT_EQ(p.UpLIFE10, 2);
  EXPECT_EQ(p.UpMANA10, 3);
  EXPECT_EQ(p.VIT2STAM10, 4);
  EXPECT_EQ(p.VIT2LIFE10, 5);
  EXPECT_EQ(p.ENE2MANA10, 6);
}

TEST(ClassParams, MissingSectionOrFileGivesZeros) {
  SettingsFile settings("[Class]\nClass-00=Ghost\n");
  RecordingNotifier notify;
  // An absent key is zero without a message, unlike a key that is there with an empty value.
  EXPECT_EQ(LoadClassParams("Ghost", false, notify), ClassParams{});
  SettingsFile none = SettingsFile::Missing();
  EXPECT_EQ(LoadClassParams("Ghost", false, notify), ClassParams{});
  EXPECT_TRUE(notify.boxes.empty());
}

TEST(ClassParams, ExistingFileWithoutClassListGivesZeros) {
  SettingsFile settings("[Other]\nStartSTR=9\n[]\nStartSTR=9\n");
  RecordingNotifier notify;
  ClassList list = LoadClassList(notify);
  ASSERT_EQ(list.count, 0);
  EXPECT_EQ(LoadClassParams(list.names[0], true, notify), ClassParams{});
  EXPECT_TRUE(notify.boxes.empty());
}

TEST(ClassParams, FaultyValuesCountAsZeroInOneMessage) {
  // 40000 is above 32767, the top of int16_t, and 3276.8 becomes 32768 in tenths, one too many.
  // The good StartDEX and UpLIFE among the faulty keys are still taken.
  SettingsFile settings(
      "[Class]\nClass-00=K\n[K]\nStartSTR=abc\nStartDEX=12\nStartVIT=\nStartENE=40000\n"
      "UpSTAM=3276.8\nUpLIFE=2.5\nUpMANA=x1\n");
  RecordingNotifier notify;
  ClassParams p = LoadClassParams("K", false, notify);
  EXPECT_EQ(p.BaseStat[0], 0);
  EXPECT_EQ(p.BaseStat[1], 12);
  EXPECT_EQ(p.BaseStat[2], 0);
  EXPECT_EQ(p.BaseStat[3], 0);
  EXPECT_EQ(p.UpSTAM10, 0);
  EXPECT_EQ(p.UpLIFE10, 25);
  EXPECT_EQ(p.UpMANA10, 0);
  ASSERT_EQ(notify.boxes.size(), 1u);
  // One line per faulty key, in table order and with its raw text; absent keys, such as StartLIFE,
  // are not listed.
  EXPECT_EQ(notify.boxes[0].text,
            "設定ファイルの値を読めません\n[K] StartSTR=abc\n[K] StartVIT=\n[K] StartENE=40000\n"
            "[K] UpSTAM=3276.8\n[K] UpMANA=x1");
  EXPECT_EQ(notify.boxes[0].caption, "");
}

}  // namespace
}  // namespace orrinwick
