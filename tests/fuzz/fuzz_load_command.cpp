// The Load command on an arbitrary character file, with the sample settings.
//
// Afterwards the file is either refused, with one "読込エラー" box and the
// sheet exactly as before, or loaded, with the unspent count on the point
// budget; a loaded build saved again loads back to the same sheet.
#include <cstdint>
#include <string>

#include "charfile/charfile.h"
#include "fuzz_common.h"
#include "profile/Mod_IniFile.h"
#include "profile/file_ops.h"
#include "rules/sheet.h"

namespace {

using namespace orrinwick;
using namespace orrinwick::fuzz;

constexpr std::size_t kValueBytes = 255;

bool FitsOneRead(const SheetState& s) {
  for (const std::string& c : s.Lbl_Enchant) {
    if (c.size() > kValueBytes) return false;
  }
  return s.Lbl_ManaHeal.size() <= kValueBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool settings_fixed = [] {
    Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);
    static FastFileOps fast;
    Mod_IniFile::SetFileOpsForTesting(&fast);
    return true;
  }();
  (void)settings_fixed;

  const std::string path = ScratchFile("build.st");
  WriteRaw(path, std::string(reinterpret_cast<const char*>(data), size));
  Mod_IniFile::ClearCacheForTesting();

  CountingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  notify.boxes.clear();
  const SheetState before = sheet.Snapshot();

  const LoadResult result = LoadCharFile(sheet, path, notify);
  if (!CheckLoadOutcome(sheet, before, result, notify)) return 0;
  const SheetState& loaded = sheet.State();
  FUZZ_CHECK(loaded.ClassIndex >= 0 && loaded.ClassIndex < loaded.ClassCount);

  if (!FitsOneRead(loaded)) return 0;
  const std::string again = ScratchFile("again.st");
  std::error_code ec;
  std::filesystem::remove(again, ec);
  CountingNotifier quiet;
  FUZZ_CHECK(SaveCharFile(sheet, again, quiet));
  Sheet fresh(quiet);
  fresh.StartUp();
  FUZZ_CHECK(LoadCharFile(fresh, again, quiet).ok);
  FUZZ_CHECK(fresh.State() == loaded);
  return 0;
}
