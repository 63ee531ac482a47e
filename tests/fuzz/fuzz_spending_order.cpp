// The spending order's reader on an arbitrary typed text, and the plan of the
// order it reads, with the sample settings.
//
// A text is read or refused with a reason; what is read writes back
// (OrderText) to a text that reads as the same order. The first byte picks
// the class and which boxes count from which level; the plan then has 99
// rows, level by level, each either refused by Load or spending exactly the
// points its level and boxes grant, never more than a step asks before the
// rest, and each step's first level is the first row whose total reaches it.
#include <cstdint>
#include <string>

#include "charfile/level_plan.h"
#include "fuzz_common.h"
#include "profile/Mod_IniFile.h"
#include "rules/numbers.h"
#include "rules/sheet.h"

namespace {

using namespace orrinwick;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool settings_fixed = [] {
    Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);
    return true;
  }();
  (void)settings_fixed;
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const OrderRead read = ReadSpendingOrder(text);
  FUZZ_CHECK(read.order.has_value() == read.refusal.empty());
  if (!read.order) return 0;
  const OrderRead again = ReadSpendingOrder(OrderText(*read.order));
  FUZZ_CHECK(again.order.has_value() && *again.order == *read.order);

  SilentNotifier silent;
  Sheet sheet(silent);
  sheet.StartUp();
  sheet.SetClassIndex(static_cast<int16_t>(pick % 7 < sheet.State().ClassCount ? pick % 7 : 0));
  sheet.Set_Class();
  BoxLevels boxes{};
  for (size_t p = 0; p < boxes.size(); ++p)
    if ((pick >> (p % 8)) & 1) boxes[p] = 1 + static_cast<int>((pick * (p + 3)) % 99);
  const LevelPlan plan = PlanLevels(sheet, *read.order, boxes, silent);
  FUZZ_CHECK(plan.rows.size() == 99);
  FUZZ_CHECK(plan.reached.size() == read.order->size());
  const auto& start = sheet.State().Params.BaseStat;
  for (size_t r = 0; r < plan.rows.size(); ++r) {
    const PlanRow& row = plan.rows[r];
    FUZZ_CHECK(row.level == static_cast<int>(r) + 1);
    FUZZ_CHECK(row.state.has_value() == row.refusal.empty());
    int granted = 5 * (row.level - 1);
    for (size_t p = 0; p < 3; ++p)
      if (boxes[p] && *boxes[p] <= row.level) granted += 5;
    int added = 0;
    for (int16_t a : row.added) {
      FUZZ_CHECK(a >= 0);
      added += a;
    }
    FUZZ_CHECK(added <= granted);
    if (row.state) FUZZ_CHECK(NumVal(row.state->Lbl_Bonus) == granted - added);
    for (size_t i = 0; i < read.order->size(); ++i) {
      const PlanStep& step = (*read.order)[i];
      if (!step.total) continue;
      const int total = start[static_cast<size_t>(step.attribute)] +
                        row.added[static_cast<size_t>(step.attribute)];
      const bool reached_here = total >= *step.total;
      const bool reached_by_now = plan.reached[i] && *plan.reached[i] <= row.level;
      FUZZ_CHECK(reached_here == reached_by_now);
    }
  }
  return 0;
}
