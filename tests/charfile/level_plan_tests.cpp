// The level plan: every row is the sheet that loading the same character file
// gives, the points are spent in the order's steps, the boxes count from their
// levels, and an order is read or refused with its reason.
#include "charfile/level_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "charfile/charfile_keys.h"
#include "rules/numbers.h"
#include "test_support.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::ScratchDir;
using testing::WriteBytes;

// The totals and the unspent count a row must show at one level.
struct Spot {
  int level;
  std::array<int, 4> totals;  // STR, DEX, VIT, ENE
  int unspent;
};

struct PlanCase {
  const char* name;
  int16_t class_index;
  const char* order;
  BoxLevels boxes;
  std::array<const char*, 4> equipment;  // AddLife, AddMana, AddMana_P, ManaHeal
  std::vector<std::optional<int>> reached;
  std::vector<Spot> spots;
};

// The test settings' classes start at Thornwarden 20/15/25/10, 霧の術者
// 10/20/15/30 and Emberline 25/20/20/15.
const PlanCase kPlanCases[] = {
    {"StrengthThenTheRestIntoVitality",
     0,
     "STR=30, VIT=*",
     {},
     {"0", "0", "0", "0"},
     {3, std::nullopt},
     {{1, {20, 15, 25, 10}, 0},
      {2, {25, 15, 25, 10}, 0},
      {3, {30, 15, 25, 10}, 0},
      {4, {30, 15, 30, 10}, 0},
      {99, {30, 15, 505, 10}, 0}}},
    {"TwoStepsThenPointsStayUnspent",
     1,
     "ENE=60, DEX=40",
     {},
     {"+10", "+5", "+20", "+40"},
     {7, 11},
     {{7, {10, 20, 15, 60}, 0},
      {10, {10, 35, 15, 60}, 0},
      {11, {10, 40, 15, 60}, 0},
      {12, {10, 40, 15, 60}, 5},
      {99, {10, 40, 15, 60}, 440}}},
    {"FullWidthOrderWithBoxesTakenOnTheWay",
     2,
     "ＳＴＲ＝４０，　ＶＩＴ＝＊",
     {10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 50},
     {"-5", "0", "0", "+2.5"},
     {4, std::nullopt},
     {{3, {35, 20, 20, 15}, 0},
      {4, {40, 20, 20, 15}, 0},
      {9, {40, 20, 45, 15}, 0},
      {10, {40, 20, 55, 15}, 0},
      {99, {40, 20, 500, 15}, 0}}},
    {"NoOrderLeavesEveryPointUnspent",
     0,
     "",
     {1, 1, 1, 1, 1, 1},
     {"0", "0", "0", "0"},
     {},
     {{1, {20, 15, 25, 10}, 15}, {99, {20, 15, 25, 10}, 505}}},
    {"TotalNotReachableBy99",
     0,
     "STR=600, DEX=20",
     {},
     {"0", "0", "0", "0"},
     {std::nullopt, std::nullopt},
     {{98, {505, 15, 25, 10}, 0}, {99, {510, 15, 25, 10}, 0}}},
    {"TheSameAttributeTwice",
     1,
     "VIT=20, ENE=40, VIT=30, ENE=*",
     {std::nullopt, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"0", "0", "0", "0"},
     {2, 4, 5, std::nullopt},
     {{2, {10, 20, 20, 30}, 0},
      {4, {10, 20, 20, 40}, 0},
      {5, {10, 20, 30, 40}, 0},
      {6, {10, 20, 30, 45}, 0},
      {7, {10, 20, 30, 50}, 0}}},
};

// A character file of the build, written key by key as a user's editor would
// write it.
std::string CharFileText(int16_t class_index, int level, const std::array<int16_t, 4>& added,
                         const std::array<const char*, 4>& equipment,
                         const std::array<int, 6>& boxes) {
  std::string t = "[Quillmarsh]\nVersion=1\n[Class]\nClass=" + IntText(class_index) +
                  "\n[Status]\nLV=" + IntText(level) + "\n";
  const char* const names[4] = {"STR", "DEX", "VIT", "ENE"};
  for (size_t a = 0; a < 4; ++a) t += std::string(names[a]) + "=" + IntText(added[a]) + "\n";
  t += std::string("[Equip]\nAddLife=") + equipment[0] + "\nAddMana=" + equipment[1] +
       "\nAddMana_P=" + equipment[2] + "\nManaHeal=" + equipment[3] + "\n";
  const char* const difficulties[3] = {"Normal", "NightMare", "Hell"};
  for (size_t p = 0; p < 6; ++p) {
    if (p % 3 == 0) t += p == 0 ? "[Bonus5]\n" : "[Life20]\n";
    t += std::string(difficulties[p % 3]) + "=" + IntText(boxes[p]) + "\n";
  }
  return t;
}

class PlanFixture {
 public:
  PlanFixture() {
    testing::UseSettings(dir_);
    sheet_.StartUp();
  }
  // The sheet of the window after choosing the class and the equipment.
  void ChooseBuild(int16_t class_index, const std::array<const char*, 4>& equipment) {
    sheet_.SetClassIndex(class_index);
    sheet_.Set_Class();
    for (int i = 0; i < 3; ++i) sheet_.SetCaption({Ctl::Lbl_Enchant, i}, equipment[i]);
    sheet_.SetCaption({Ctl::Lbl_ManaHeal}, equipment[3]);
    sheet_.Calc_Status();
  }
  // What the Load command gives for a file of this text, in a fresh sheet.
  std::optional<SheetState> Loaded(const std::string& text) {
    const std::string path = dir_ / "build.st";
    WriteBytes(path, text);
    Sheet fresh;
    fresh.StartUp();
    SilentNotifier silent;
    if (!LoadCharFile(fresh, path, silent).ok) return std::nullopt;
    return fresh.Snapshot();
  }

  ScratchDir dir_;
  RecordingNotifier rec_;
  Sheet sheet_{rec_};
};

void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, EveryRowIsTheLoadedFile) {
  const PlanCase& c = GetParam();
  PlanFixture f;
  f.ChooseBuild(c.class_index, c.equipment);
  const SheetState before = f.sheet_.Snapshot();
  const OrderRead read = ReadSpendingOrder(c.order);
  ASSERT_TRUE(read.order) << read.refusal;
  SilentNotifier silent;
  const LevelPlan plan = PlanLevels(f.sheet_, *read.order, c.boxes, silent);
  EXPECT_EQ(f.sheet_.Snapshot(), before) << "the plan touched the sheet";
  EXPECT_EQ(plan.reached, c.reached);
  ASSERT_EQ(plan.rows.size(), 99U);

  std::array<int, 4> last_totals{};
  for (size_t r = 0; r < plan.rows.size(); ++r) {
    const PlanRow& row = plan.rows[r];
    const int level = static_cast<int>(r) + 1;
    SCOPED_TRACE("level " + IntText(level));
    ASSERT_EQ(row.level, level);
    ASSERT_TRUE(row.state) << row.refusal;
    std::array<int, 6> boxes{};
    int points_boxes = 0;
    for (size_t p = 0; p < 6; ++p) {
      boxes[p] = c.boxes[p] && *c.boxes[p] <= level ? 1 : 0;
      if (p < 3) points_boxes += boxes[p];
    }
    // The whole sheet, as loading the same build from a file leaves it.
    EXPECT_EQ(*row.state,
              f.Loaded(CharFileText(c.class_index, level, row.added, c.equipment, boxes)));
    // Every point the level and the boxes grant is either added or unspent,
    // and none is unspent while a step still wants it.
    const int added = row.added[0] + row.added[1] + row.added[2] + row.added[3];
    const int unspent = static_cast<int>(NumVal(row.state->Lbl_Bonus));
    EXPECT_EQ(unspent + added, 5 * (level - 1) + 5 * points_boxes);
    std::array<int, 4> totals{};
    for (int a = 0; a < 4; ++a)
      totals[static_cast<size_t>(a)] = static_cast<int>(NumVal(row.state->Lbl_Status[a]));
    if (unspent > 0) {
      for (const PlanStep& step : *read.order) {
        ASSERT_TRUE(step.total) << "points left beside the rest";
        EXPECT_GE(totals[static_cast<size_t>(step.attribute)], *step.total);
      }
    }
    for (size_t a = 0; a < 4; ++a) EXPECT_GE(totals[a], last_totals[a]) << "a total went down";
    last_totals = totals;
  }
  for (const Spot& spot : c.spots) {
    SCOPED_TRACE("spot at level " + IntText(spot.level));
    const SheetState& s = *plan.rows[static_cast<size_t>(spot.level - 1)].state;
    for (int a = 0; a < 4; ++a)
      EXPECT_EQ(s.Lbl_Status[a], IntText(spot.totals[static_cast<size_t>(a)])) << a;
    EXPECT_EQ(s.Lbl_Bonus, IntText(spot.unspent));
    EXPECT_EQ(s.Lbl_LV, IntText(spot.level));
  }
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanTest, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An order naming STR twice, STR=60, DEX=40, STR=40, VIT=*, for Thornwarden
// (20/15/25/10) with 普通 Bonus+5 from level 50, level by level. Each step
// fills its attribute up to its total: STR takes the first 40 points, DEX
// the next 25; the second STR step asks for a total STR has already
// reached by the time any point comes to it, so it takes nothing, at every
// level; VIT takes the rest.
class RepeatedAttributeTest : public ::testing::TestWithParam<int> {};

TEST_P(RepeatedAttributeTest, EveryLevelFollowsTheOrdersRule) {
  const int level = GetParam();
  PlanFixture f;
  f.ChooseBuild(0, {"0", "0", "0", "0"});
  const OrderRead read = ReadSpendingOrder("STR=60, DEX=40, STR=40, VIT=*");
  ASSERT_TRUE(read.order) << read.refusal;
  BoxLevels boxes{};
  boxes[0] = 50;
  SilentNotifier silent;
  const LevelPlan plan = PlanLevels(f.sheet_, *read.order, boxes, silent);
  ASSERT_EQ(plan.rows.size(), 99U);
  // STR reaches 60 at level 9 and 40 at level 5; DEX 40 at level 14.
  EXPECT_EQ(plan.reached, (std::vector<std::optional<int>>{9, 14, 5, std::nullopt}));

  const int budget = 5 * (level - 1) + (level >= 50 ? 5 : 0);
  const int str = std::min(budget, 40);
  const int dex = std::min(budget - str, 25);
  const int vit = budget - str - dex;
  const PlanRow& row = plan.rows[static_cast<size_t>(level - 1)];
  EXPECT_EQ(row.added, (std::array<int16_t, 4>{static_cast<int16_t>(str), static_cast<int16_t>(dex),
                                               static_cast<int16_t>(vit), 0}));
  ASSERT_TRUE(row.state) << row.refusal;
  EXPECT_EQ(row.state->Lbl_Status, (std::array<std::string, 4>{IntText(20 + str), IntText(15 + dex),
                                                               IntText(25 + vit), "10"}));
  EXPECT_EQ(row.state->Lbl_Bonus, "0");
}

INSTANTIATE_TEST_SUITE_P(Levels, RepeatedAttributeTest, ::testing::Range(1, kPlanTopLevel + 1),
                         [](const auto& info) { return "Level" + IntText(info.param); });

TEST(PlanBoxesTest, BoxesCountFromTheirLevels) {
  PlanFixture f;
  f.ChooseBuild(0, {"0", "0", "0", "0"});
  BoxLevels boxes{};
  boxes[1] = 30;  // Bonus+5 on 悪夢
  boxes[3] = 50;  // Life+20 on 普通
  SilentNotifier silent;
  const LevelPlan plan = PlanLevels(f.sheet_, {}, boxes, silent);
  const auto at = [&plan](int level) -> const SheetState& {
    return *plan.rows[static_cast<size_t>(level - 1)].state;
  };
  EXPECT_EQ(at(29).Lbl_Bonus, "140");
  EXPECT_EQ(at(29).Chk_Bonus, (std::array<int16_t, 3>{0, 0, 0}));
  EXPECT_EQ(at(30).Lbl_Bonus, "150");
  EXPECT_EQ(at(30).Chk_Bonus, (std::array<int16_t, 3>{0, 1, 0}));
  // Thornwarden: life 60 + 2.5 a level; the box adds 20 from level 50 on.
  EXPECT_EQ(at(49).Lbl_LIFE, "180");
  EXPECT_EQ(at(49).Chk_Life, (std::array<int16_t, 3>{0, 0, 0}));
  EXPECT_EQ(at(50).Lbl_LIFE, "202");
  EXPECT_EQ(at(50).Chk_Life, (std::array<int16_t, 3>{1, 0, 0}));
}

TEST(PlanBoxesTest, TakenBoxesCountFromLevelOne) {
  PlanFixture f;
  f.sheet_.SetValue({Ctl::Chk_Bonus, 2}, 1);
  f.sheet_.SetValue({Ctl::Chk_Life, 0}, 1);
  const BoxLevels levels = BoxLevelsOf(f.sheet_.State());
  EXPECT_EQ(levels, (BoxLevels{std::nullopt, std::nullopt, 1, 1, std::nullopt, std::nullopt}));
}

TEST(PlanMessagesTest, AClassTableFaultIsSaidOncePerPlan) {
  PlanFixture f;
  f.ChooseBuild(2, {"0", "0", "0", "0"});  // Emberline: StartMANA=abc
  RecordingNotifier rec;
  const LevelPlan plan = PlanLevels(f.sheet_, {}, {}, rec);
  ASSERT_EQ(rec.boxes.size(), 1U);
  EXPECT_EQ(rec.boxes[0].text, "設定ファイルの値を読めません\n[Emberline] StartMANA=abc");
  // The fault counts as 0, as in the window.
  EXPECT_EQ(plan.rows[0].state->Lbl_MANA, "0");
}

// A class whose life per point of VIT is 100: 33 points make a product of
// 33000 tenths, beyond 16 bits.
constexpr const char* kSteepSettings =
    "[Class]\nClass-00=Steep\n[Steep]\n"
    "StartSTR=10\nStartDEX=10\nStartVIT=10\nStartENE=10\n"
    "StartSTAM=50\nStartLIFE=50\nStartMANA=10\n"
    "UpSTAM=1\nUpLIFE=1\nUpMANA=1\nVIT2STAM=1\nVIT2LIFE=100\nENE2MANA=1\n";

TEST(PlanRefusedTest, LevelsLoadRefusesAreRowsWithLoadsMessage) {
  ScratchDir dir;
  WriteBytes(dir / "orrinwick.ini", kSteepSettings);
  Mod_IniFile::Ini_Init(dir / "orrinwick.ini");
  Sheet sheet;
  sheet.StartUp();
  const OrderRead read = ReadSpendingOrder("VIT=*");
  ASSERT_TRUE(read.order);
  SilentNotifier silent;
  const LevelPlan plan = PlanLevels(sheet, *read.order, {}, silent);
  ASSERT_EQ(plan.rows.size(), 99U);
  // Level 7 adds 30 points to VIT (30000 tenths); level 8 adds 35.
  ASSERT_TRUE(plan.rows[6].state);
  EXPECT_EQ(plan.rows[6].state->Lbl_Status[2], "40");
  for (size_t r = 7; r < 99; ++r) {
    const PlanRow& row = plan.rows[r];
    EXPECT_EQ(row.level, static_cast<int>(r) + 1);
    EXPECT_FALSE(row.state) << row.level;
    EXPECT_EQ(row.refusal, "値が範囲を超えるため読み込めません") << row.level;
    EXPECT_EQ(PlanCell(row, *FindFigure({Ctl::Lbl_LIFE})), "");
  }
  // The Load command refuses the same build from a file.
  WriteBytes(dir / "eight.st", CharFileText(0, 8, {0, 0, 35, 0}, {"0", "0", "0", "0"}, {}));
  Sheet fresh;
  fresh.StartUp();
  RecordingNotifier rec;
  EXPECT_FALSE(LoadCharFile(fresh, dir / "eight.st", rec).ok);
}

struct OrderCase {
  const char* name;
  const char* text;
  std::optional<SpendingOrder> order;  // when read
  const char* refusal;                 // when refused
};

using S = PlanStep;
constexpr int kSTR = 0, kDEX = 1, kVIT = 2, kENE = 3;

const OrderCase kOrderCases[] = {
    {"TheIssuesExample", "STR=60, DEX=45, VIT=*",
     SpendingOrder{S{kSTR, 60}, S{kDEX, 45}, S{kVIT, std::nullopt}}, ""},
    {"BlanksAnywhere", "  STR = 60 ,DEX=45,\tENE =* ",
     SpendingOrder{S{kSTR, 60}, S{kDEX, 45}, S{kENE, std::nullopt}}, ""},
    {"FullWidthDigitsAndSigns", "ＳＴＲ＝６０、　ｖｉｔ＝＊",
     SpendingOrder{S{kSTR, 60}, S{kVIT, std::nullopt}}, ""},
    {"FullWidthDigitsOnly", "VIT=１２０", SpendingOrder{S{kVIT, 120}}, ""},
    {"LowerCaseNames", "dex=40", SpendingOrder{S{kDEX, 40}}, ""},
    {"EmptyIsNoStep", "   ", SpendingOrder{}, ""},
    {"TotalEqualToTheStart", "DEX=15", SpendingOrder{S{kDEX, 15}}, ""},
    {"UnknownAttribute", "STR=60, LUK=5", std::nullopt,
     "LUK=5: 能力値は STR, DEX, VIT, ENE のどれかです"},
    {"BelowTheStartingValue", "STR=60, DEX=10", std::nullopt,
     "DEX=10: 開始値 15 より小さくできません"},
    {"TheRestBeforeTheLastStep", "VIT=*, STR=60", std::nullopt,
     "VIT=*: 「*」（残りすべて）は最後の手順にだけ書けます"},
    {"NoEqualsSign", "STR 60", std::nullopt,
     "STR 60: 「=」のあとに目標の値か「*」を書いてください"},
    {"UnknownNameWithoutEquals", "LUCK 5", std::nullopt,
     "LUCK 5: 能力値は STR, DEX, VIT, ENE のどれかです"},
    {"NoTotal", "STR=", std::nullopt, "STR=: 「=」のあとに目標の値か「*」を書いてください"},
    {"NameAlone", "ENE", std::nullopt, "ENE: 「=」のあとに目標の値か「*」を書いてください"},
    {"FractionalTotal", "STR=60.5", std::nullopt, "STR=60.5: 目標の値は整数で書いてください"},
    {"TotalNoNumber", "STR=lots", std::nullopt, "STR=lots: 目標の値は整数で書いてください"},
    {"TotalBeyond16Bits", "STR=40000", std::nullopt, "STR=40000: 目標の値が範囲を超えています"},
    {"EmptyStep", "STR=60,,VIT=*", std::nullopt, "2 番目の手順が空です"},
    {"TrailingComma", "STR=60,", std::nullopt, "2 番目の手順が空です"},
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, ReadsOrRefusesWithTheReason) {
  const OrderCase& c = GetParam();
  // Thornwarden's starting STR, DEX, VIT, ENE.
  const OrderRead read = ReadSpendingOrder(c.text, std::array<int16_t, 4>{20, 15, 25, 10});
  EXPECT_EQ(read.order, c.order);
  EXPECT_EQ(read.refusal, c.refusal);
  if (read.order && !read.order->empty()) {
    // Its plain form reads back as the same order.
    EXPECT_EQ(ReadSpendingOrder(OrderText(*read.order)).order, read.order);
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, OrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrderTextTest, WritesTheWindowsNames) {
  EXPECT_EQ(OrderText({S{kSTR, 60}, S{kDEX, 45}, S{kVIT, std::nullopt}}), "STR=60, DEX=45, VIT=*");
  EXPECT_EQ(StepText(S{kENE, 7}), "ENE=7");
}

TEST(PlanFiguresTest, TheTablesColumnsAfterTheLevel) {
  std::vector<std::string> names;
  for (const Figure* f : PlanFigures()) names.push_back(FigureName(*f));
  EXPECT_EQ(names,
            (std::vector<std::string>{"Bonus", "STR", "DEX", "VIT", "ENE", "STAMINA", "LIFE",
                                      "LIFE 追加込み", "MANA", "MANA 追加込み", "ManaHeal /s"}));
}

}  // namespace
}  // namespace orrinwick
