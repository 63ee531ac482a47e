// The key table against the figure table: every value a player sets is kept
// by exactly one key, and no two keys collide in the file.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "charfile/charfile_keys.h"
#include "rules/figures.h"

namespace orrinwick {
namespace {

TEST(CharFileKeys, NoTwoKeysShareASectionAndName) {
  std::set<std::string> seen;
  for (const CharFileKey& k : CharFileKeys())
    EXPECT_TRUE(seen.insert(std::string(k.section) + "/" + k.key).second)
        << k.section << "/" << k.key;
}

// A bonus the player enters and a box the player takes are the build; the
// derived figures are not stored. Four attributes, one level, one class and
// the version complete the seventeen.
TEST(CharFileKeys, EveryBonusAndBoxIsKeptOnce) {
  std::map<std::string, int> kept;
  std::map<KeyHolds, int> count;
  for (const CharFileKey& k : CharFileKeys()) {
    ++count[k.holds];
    if (k.holds != KeyHolds::Caption && k.holds != KeyHolds::Box && k.holds != KeyHolds::AddStat)
      continue;
    const Figure* f = FindFigure(k.control);
    ASSERT_NE(f, nullptr) << k.key;
    // A caption key keeps a bonus text, never a figure Calc_Status rewrites.
    if (k.holds == KeyHolds::Caption) {
      EXPECT_EQ(f->kind, FigureKind::Bonus) << k.key;
    }
    if (k.holds == KeyHolds::Box) {
      EXPECT_EQ(f->kind, FigureKind::Box) << k.key;
    }
    ++kept[FigureName(*f)];
  }
  for (const Figure& f : Figures()) {
    if (f.kind == FigureKind::Bonus || f.kind == FigureKind::Box) {
      EXPECT_EQ(kept[FigureName(f)], 1) << FigureName(f);
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kept[FigureName(*FindFigure({Ctl::Lbl_Status, i}))], 1);
  EXPECT_EQ(count[KeyHolds::Version], 1);
  EXPECT_EQ(count[KeyHolds::ClassIndex], 1);
  EXPECT_EQ(count[KeyHolds::Level], 1);
  // The version comes first: Load must know the format before reading more.
  EXPECT_EQ(CharFileKeys()[0].holds, KeyHolds::Version);
}

// A key is found by its section and name, the same name in two sections
// apart; a key the table does not hold, or a name in another case, is none.
TEST(CharFileKeys, PlaceByName) {
  for (size_t i = 0; i < kCharFileKeyCount; ++i)
    EXPECT_EQ(CharFileKeyPlace(CharFileKeys()[i].section, CharFileKeys()[i].key), i)
        << CharFileKeys()[i].section << "/" << CharFileKeys()[i].key;
  EXPECT_NE(CharFileKeyPlace("Bonus5", "Normal"), CharFileKeyPlace("Life20", "Normal"));
  EXPECT_EQ(CharFileKeyPlace("Status", "lv"), std::nullopt);
  EXPECT_EQ(CharFileKeyPlace("Equip", "LV"), std::nullopt);
  EXPECT_EQ(CharFileKeyPlace("", ""), std::nullopt);
}

}  // namespace
}  // namespace orrinwick
