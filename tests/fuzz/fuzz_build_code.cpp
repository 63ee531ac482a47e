// The build-code reader on an arbitrary pasted text, with the sample
// settings; and, for an input that opens with a NUL byte, the writer on
// seventeen arbitrary values (the rest of the input, split at 0xFF bytes;
// values beyond the seventeenth are dropped).
//
// A pasted text is either refused, with one "読込エラー" box and the sheet
// exactly as before, or loaded with the unspent count on the point budget;
// the code of a loaded build loads back to the same sheet. A text read as a
// code gives the same values again once written and read once more. Any
// seventeen values come back exactly from their code, and the code cut by one
// character is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "fuzz_common.h"
#include "profile/Mod_IniFile.h"
#include "rules/sheet.h"

namespace {

using namespace orrinwick;
using namespace orrinwick::fuzz;

void WriterRoundTrip(const std::string& input) {
  std::vector<std::string> values(1);
  for (char c : input) {
    if (static_cast<unsigned char>(c) == 0xFF) {
      values.emplace_back();
    } else {
      values.back() += c;
    }
  }
  CharFileTexts texts;
  for (size_t i = 0; i < texts.size() && i < values.size(); ++i) texts[i] = values[i];
  const std::string code = BuildCode(texts);
  const CodeRead read = ReadBuildCode(code);
  FUZZ_CHECK(read.texts.has_value());
  FUZZ_CHECK(*read.texts == texts);
  FUZZ_CHECK(!ReadBuildCode(code.substr(0, code.size() - 1)).texts.has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool settings_fixed = [] {
    Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);
    return true;
  }();
  (void)settings_fixed;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && text[0] == '\0') {
    WriterRoundTrip(text.substr(1));
    return 0;
  }

  const CodeRead read = ReadBuildCode(text);
  if (read.texts) {
    const std::string again = BuildCode(*read.texts);
    const CodeRead reread = ReadBuildCode(again);
    FUZZ_CHECK(reread.texts.has_value());
    FUZZ_CHECK(*reread.texts == *read.texts);
  } else {
    FUZZ_CHECK(!read.error.empty());
  }

  CountingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  notify.boxes.clear();
  const SheetState before = sheet.Snapshot();
  const LoadResult result = LoadBuildText(sheet, text, notify);
  if (!CheckLoadOutcome(sheet, before, result, notify)) return 0;
  const SheetState& loaded = sheet.State();

  CountingNotifier quiet;
  Sheet fresh(quiet);
  fresh.StartUp();
  FUZZ_CHECK(LoadBuildCode(fresh, BuildCodeOf(loaded), quiet).ok);
  FUZZ_CHECK(fresh.State() == loaded);
  return 0;
}
