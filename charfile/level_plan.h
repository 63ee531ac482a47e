// The level plan: a build's whole climb from level 1 to 99, with its points
// spent in a fixed order, one row per level.
//
// A plan is a build's class and equipment (a sheet), a spending order and the
// level from which each reward box counts. At each level the budget the rules
// grant there (BudgetFormula: 5 per level above 1 and 5 per counting Bonus+5
// box) is spent step by step: step 1 until its attribute reaches its total,
// then step 2, and so on; "the rest" (the last step only) takes what is left,
// and points beyond the last step stay unspent. That build is then put
// through the Load command's dry run, so each row is the sheet exactly as
// loading the same character file leaves it; a level Load refuses (a figure
// beyond 16 bits) is a row with the refusal instead.
//
// The order is written as text, "STR=60, DEX=45, VIT=*": the attributes by
// the window's names, blanks anywhere, full-width forms (as an input method
// for Japanese types them) read as their plain forms. The plan window and
// `orrinwick-sheet --plan` both show PlanLevels; nothing here touches the
// sheet it is given.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charfile/charfile.h"
#include "profile/notifier.h"
#include "rules/figures.h"
#include "rules/sheet.h"

namespace orrinwick {

inline constexpr int kPlanTopLevel = kHighestLevel;

struct PlanStep {
  int attribute = 0;             // 0 STR, 1 DEX, 2 VIT, 3 ENE
  std::optional<int16_t> total;  // the total to reach; none: the rest
  bool operator==(const PlanStep&) const = default;
};
using SpendingOrder = std::vector<PlanStep>;

// A step as an order writes it: "STR=60", "VIT=*".
std::string StepText(const PlanStep& step);
// The whole order: "STR=60, DEX=45, VIT=*".
std::string OrderText(const SpendingOrder& order);

struct OrderRead {
  std::optional<SpendingOrder> order;
  std::string refusal;  // when refused: the step at fault and why, in Japanese
};

// Reads an order. An empty text is an order of no steps (every point stays
// unspent). Refused: an empty step, an attribute the window does not name,
// a step without "=" and a total, a total that is no whole number or leaves
// 16 bits, "the rest" before the last step, and, when `starting` (the
// class's starting STR, DEX, VIT, ENE) is given, a total below its
// attribute's starting value.
OrderRead ReadSpendingOrder(std::string_view text,
                            const std::optional<std::array<int16_t, 4>>& starting = std::nullopt);

// For each reward box, the level from which it counts, or none (never taken):
// Bonus+5 on 普通, 悪夢, 地獄, then Life+20 on the same three, the window's
// order.
using BoxLevels = std::array<std::optional<int>, 6>;
// The boxes as the build has them: a taken box counts from level 1.
BoxLevels BoxLevelsOf(const SheetState& state);
// The box a place of BoxLevels stands for: Chk_Bonus(0..2), Chk_Life(0..2).
ControlId BoxOfPlace(size_t place);
// Box levels as text: six levels from 0 (never taken) to 99 joined by commas,
// in BoxLevels' order ("20,0,0,30,0,0"); ReadBoxLevels gives nullopt for
// anything else. `orrinwick-sheet --box-levels` and a link's plan read it.
std::string BoxLevelsText(const BoxLevels& levels);
std::optional<BoxLevels> ReadBoxLevels(std::string_view text);

struct PlanRow {
  int level = 1;
  // The points spent on STR, DEX, VIT and ENE, and the build's values
  // (LoadCharTexts loads them into the window).
  std::array<int16_t, 4> added{};
  CharFileTexts texts;
  // The sheet as loading those values leaves it; none when Load refuses.
  std::optional<SheetState> state;
  std::string refusal;  // Load's own message, when refused
};

struct LevelPlan {
  std::vector<PlanRow> rows;  // levels 1 to 99, in order
  // For each step of the order, the first level at which its attribute
  // reaches its total; none when not reached by 99, and always none for
  // "the rest".
  std::vector<std::optional<int>> reached;
};

// The plan of the sheet's class and equipment. Messages the class table gives
// on the way go to `notify`.
LevelPlan PlanLevels(const Sheet& sheet, const SpendingOrder& order, const BoxLevels& boxes,
                     Notifier& notify);

// The figures of a plan's table, after the level: the unspent points, the
// four totals, stamina, life and mana with and without equipment, and mana
// regained per second. The window's table and the tool's columns.
std::span<const Figure* const> PlanFigures();

// A row's shown text of a figure: the figure's text in its sheet, or empty
// when the level is refused.
std::string PlanCell(const PlanRow& row, const Figure& figure);

}  // namespace orrinwick
