// The settings loader on an arbitrary settings file: start-up, then every
// class selected in turn with the class spin bar, as a player would.
//
// Each of these user events shows at most one message, leaves the spin bar at
// rest, moves the class by one or (refused) not at all, and keeps the unspent
// count on the point budget.
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "profile/Mod_IniFile.h"
#include "profile/file_ops.h"
#include "rules/numbers.h"
#include "rules/sheet.h"

namespace {

using namespace orrinwick;
using namespace orrinwick::fuzz;

constexpr int kMaxClasses = 21;

void CheckSheet(const Sheet& sheet) {
  const SheetState& s = sheet.State();
  FUZZ_CHECK(s.ClassCount >= 0 && s.ClassCount <= kMaxClasses);
  FUZZ_CHECK(!s.ClassList.empty());
  FUZZ_CHECK(s.ClassIndex >= 0);
  FUZZ_CHECK(s.ClassCount == 0 || s.ClassIndex < s.ClassCount);
  FUZZ_CHECK(s.HScr_Class == kSpinRest);
  FUZZ_CHECK(NumVal(s.Lbl_Bonus) == BudgetFormula(s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchFile("settings.ini");
  WriteRaw(path, std::string(reinterpret_cast<const char*>(data), size));
  Mod_IniFile::ClearCacheForTesting();
  Mod_IniFile::Ini_Init(path);

  CountingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  FUZZ_CHECK(notify.boxes.size() <= 1);
  CheckSheet(sheet);

  const int16_t count = sheet.State().ClassCount;
  for (int step = 0; step < count; ++step) {
    notify.boxes.clear();
    const int16_t before = sheet.State().ClassIndex;
    const SheetState snapshot = sheet.Snapshot();
    sheet.UserSetValue({Ctl::HScr_Class}, kSpinUp);
    FUZZ_CHECK(notify.boxes.size() <= 1);
    CheckSheet(sheet);
    const int16_t after = sheet.State().ClassIndex;
    if (before + 1 < count) {
      FUZZ_CHECK(after == before + 1 || sheet.State() == snapshot);
    } else {
      FUZZ_CHECK(after == before);
    }
  }
  return 0;
}
