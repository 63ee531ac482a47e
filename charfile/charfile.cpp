#include "charfile/charfile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "charfile/charfile_keys.h"
#include "rules/numbers.h"

namespace orrinwick {
namespace {

// The converted values of a file that passed every check, by the key's place
// in CharFileKeys() as its texts are. A caption key keeps its text; its value
// is unused.
using FileValues = std::array<int16_t, kCharFileKeyCount>;

// The seventeen keys, then the name's and the note's, absent as "".
std::vector<IniKey> FileKeys() {
  std::vector<IniKey> keys;
  keys.reserve(kCharFileKeyCount + kLabelKeyCount);
  for (const CharFileKey& k : CharFileKeys()) keys.push_back({k.section, k.key, k.def});
  for (const LabelKey& k : LabelKeys()) keys.push_back({k.section, k.key, ""});
  return keys;
}

CharFileTexts TextsOf(std::vector<std::string> v) {
  CharFileTexts t;
  for (size_t i = 0; i < t.size(); ++i) t[i] = std::move(v[i]);
  return t;
}

// The name and the note that follow the seventeen texts FileKeys reads.
using Label = std::array<std::string, kLabelKeyCount>;
Label LabelOf(const std::vector<std::string>& v) {
  Label label;
  for (size_t i = 0; i < kLabelKeyCount; ++i) label[i] = v[kCharFileKeyCount + i];
  return label;
}

CharFileTexts ReadTexts(const std::string& path, Notifier& notify, Label& label) {
  // An empty file name would make the profile reader fall back to the
  // settings file; a file chosen by the user never has an empty name, so such
  // a call reads as a file that does not exist.
  const std::vector<IniKey> keys = FileKeys();
  std::vector<std::string> v(keys.size());
  if (path.empty()) {
    for (size_t i = 0; i < keys.size(); ++i) v[i] = keys[i].def;
  } else {
    // One look at the file for all seventeen values, so they come from one version of it.
    v = Mod_IniFile::Ini_ReadAll(keys, path, notify);
  }
  label = LabelOf(v);
  return TextsOf(std::move(v));
}

// The same for the bytes of a file called name, held in memory.
CharFileTexts TextsIn(const std::string& name, std::string_view bytes, Notifier& notify,
                      Label& label) {
  std::vector<std::string> v = Mod_IniFile::Ini_ReadAllHeld(FileKeys(), name, bytes, notify);
  label = LabelOf(v);
  return TextsOf(std::move(v));
}

LoadResult Refused(std::string error, std::optional<size_t> key) {
  LoadResult r;
  r.error = std::move(error);
  r.key = key;
  return r;
}

LoadResult BadValue(size_t place, std::string_view text) {
  return Refused(texts::CannotLoadValue(CharFileKeys()[place].key, text), place);
}

std::optional<std::string> CheckVersion(const std::string& text) {
  const double version_number = NumVal(text);
  const std::optional<int16_t> version = ToInt16(version_number);
  if (!version) {
    // Beyond 16 bits: a huge positive version is still a newer format, a huge
    // negative one is nothing this program knows.
    return std::string(version_number > 0 ? kNewerVersionMessage : kNotCharFileMessage);
  }
  if (*version == 0) return std::string(kNotCharFileMessage);
  // A negative version passes, as it always has.
  if (*version > kCharFileVersion) return std::string(kNewerVersionMessage);
  return std::nullopt;
}

// Checks every value of the file before the sheet is touched, in file order.
// Returns the refusal, or nothing when the file can be applied.
std::optional<LoadResult> CheckTexts(const CharFileTexts& t, int16_t class_count, FileValues& v) {
  // With an empty class list the one entry without text still exists.
  const int16_t last_class = class_count > 0 ? static_cast<int16_t>(class_count - 1) : 0;
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const CharFileKey& k = CharFileKeys()[i];
    const std::string& text = t[i];
    std::optional<int16_t> value;
    switch (k.holds) {
      case KeyHolds::Version:
        if (std::optional<std::string> refusal = CheckVersion(text))
          return Refused(std::move(*refusal), i);
        continue;
      case KeyHolds::ClassIndex:
        value = TextToInt16(text);
        if (value && (*value < 0 || *value > last_class)) value.reset();
        break;
      case KeyHolds::Level:
        value = ToInt16(NumVal(text));
        if (value && !IsLevel(*value)) value.reset();
        break;
      case KeyHolds::AddStat:
        value = ToInt16(NumVal(text));
        break;
      case KeyHolds::Caption:
        continue;  // any text is a caption
      case KeyHolds::Box:
        value = ToInt16(NumVal(text));
        if (value && *value != 0 && *value != 1) value.reset();
        break;
    }
    if (!value) return BadValue(i, text);
    v[i] = *value;
  }
  return std::nullopt;
}

// Applies a checked file to a copy of the sheet, in file order, which is the
// order the Load command sets the controls, so that each change raises its
// handler and the unspent count is carried along by them. Returns false on
// an overflow.
bool Apply(Sheet& copy, const CharFileTexts& t, const FileValues& v, const ClassParams* params) {
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const CharFileKey& k = CharFileKeys()[i];
    switch (k.holds) {
      case KeyHolds::Version:
        break;
      case KeyHolds::ClassIndex:
        copy.SetClassIndex(v[i]);
        if (params != nullptr) {
          copy.Set_Class(*params);
        } else {
          copy.Set_Class();
        }
        break;
      case KeyHolds::Level:
        copy.SetValue({Ctl::HScr_LV}, v[i]);
        break;
      case KeyHolds::AddStat:
        copy.SetAddStat(k.control.index, v[i]);
        break;
      case KeyHolds::Caption:
        copy.SetCaption(k.control, t[i]);
        break;
      case KeyHolds::Box:
        copy.SetValue(k.control, v[i]);
        break;
    }
  }
  // The added points come out of the unspent count that Set_Class, the level
  // and the boxes built up.
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    if (CharFileKeys()[i].holds != KeyHolds::AddStat) continue;
    const double unspent = NumVal(copy.Caption({Ctl::Lbl_Bonus}));
    copy.SetCaption({Ctl::Lbl_Bonus}, NumText(unspent - v[i]));
  }
  // Handlers on the way may have met intermediate states that overflow; only
  // the final build decides.
  copy.ClearOverflow();
  copy.Calc_Status();
  return !copy.OverflowSeen();
}

std::string Folded(std::string text, const GatheringNotifier& gathered) {
  if (!gathered.Empty()) {
    text += "\n";
    text += gathered.Text();
  }
  return text;
}

}  // namespace

CharFileTexts CharFileTextsOf(const SheetState& s) {
  CharFileTexts t;
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const CharFileKey& k = CharFileKeys()[i];
    switch (k.holds) {
      case KeyHolds::Version:
        t[i] = IntText(kCharFileVersion);
        break;
      case KeyHolds::ClassIndex:
        t[i] = IntText(s.ClassIndex);
        break;
      case KeyHolds::Level:
        t[i] = s.Lbl_LV;
        break;
      case KeyHolds::AddStat:
        t[i] = IntText(s.AddStat.at(static_cast<size_t>(k.control.index)));
        break;
      case KeyHolds::Caption:
        t[i] = CaptionIn(s, k.control);
        break;
      case KeyHolds::Box:
        t[i] = IntText(ValueIn(s, k.control));
        break;
    }
  }
  return t;
}

std::vector<IniEntry> CharFileEntries(const SheetState& s) {
  CharFileTexts texts = CharFileTextsOf(s);
  std::vector<IniEntry> e;
  e.reserve(kCharFileKeyCount + kLabelKeyCount);
  // An empty name or note is taken out first, where a file without it is
  // left as it is, before the first write.
  for (const LabelKey& k : LabelKeys())
    if ((s.*k.text).empty()) e.push_back({k.section, k.key, "", true});
  for (size_t i = 0; i < kCharFileKeyCount; ++i)
    e.push_back({CharFileKeys()[i].section, CharFileKeys()[i].key, std::move(texts[i])});
  for (const LabelKey& k : LabelKeys())
    if (!(s.*k.text).empty()) e.push_back({k.section, k.key, s.*k.text});
  return e;
}

bool SaveCharFile(const Sheet& sheet, const std::string& path, Notifier& notify) {
  WriteResult result;
  if (path.empty()) {
    // Never let an empty name fall through to the settings file.
    result.ok = false;
    result.reason = std::strerror(ENOENT);
  } else {
    result = Mod_IniFile::Ini_WriteAll(CharFileEntries(sheet.State()), path);
  }
  if (result) {
    // Saved, but a file beside it could not be removed: said, since a copy
    // left there makes Load refuse the file.
    for (const std::string& left : result.left) notify.Notify(texts::SavedButLeft(path, left), "");
    for (const std::string& copy : result.emptied) {
      notify.Notify(texts::SavedCopyEmptied(path, copy), "");
    }
    return true;
  }
  // The reason names what was left beside the file.
  notify.Notify(result.holds_new ? texts::SavedNotFlushed(path, result.reason)
                                 : texts::CannotSave(path, result.reason),
                kSaveErrorCaption);
  return false;
}

std::optional<std::string> NewCharFileBytes(const Sheet& sheet, const std::string& name,
                                            Notifier& notify) {
  std::string bytes;
  const WriteResult result = Mod_IniFile::NewFileBytes(CharFileEntries(sheet.State()), bytes);
  if (!result) {
    notify.Notify(texts::CannotSave(name, result.reason), kSaveErrorCaption);
    return std::nullopt;
  }
  return bytes;
}

namespace {

LoadDryRun DryRun(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify,
                  const ClassParams* params) {
  LoadDryRun run;
  FileValues values{};
  if (std::optional<LoadResult> refusal = CheckTexts(texts, sheet.State().ClassCount, values)) {
    run.result = std::move(*refusal);
    return run;
  }
  std::unique_ptr<Sheet> copy = sheet.Copy(&notify);
  if (!Apply(*copy, texts, values, params)) {
    run.result = Refused(kLoadOverflowMessage, std::nullopt);
    return run;
  }
  run.state = copy->Snapshot();
  run.result.ok = true;
  return run;
}

}  // namespace

LoadDryRun DryRunLoad(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify) {
  return DryRun(sheet, texts, notify, nullptr);
}

LoadDryRun DryRunLoad(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify,
                      const ClassParams& params) {
  return DryRun(sheet, texts, notify, &params);
}

namespace {

// The dry run, reported as Load reports it: a refusal is one box, with what
// was held back in `gathered` folded into it. A build that can be loaded is
// put in place in `apply`, when given, before what was held back is passed
// on, so a box about the class table shows over the loaded build. A file's
// build takes the file's name and note (`label`); texts keep the sheet's.
LoadDryRun Reported(const Sheet& sheet, const CharFileTexts& texts, GatheringNotifier& gathered,
                    Notifier& notify, Sheet* apply, const Label* label = nullptr) {
  LoadDryRun run = DryRunLoad(sheet, texts, gathered);
  if (!run.state) {
    run.result.error = Folded(run.result.error, gathered);
    gathered.Discard();
    notify.Notify(run.result.error, kLoadErrorCaption);
    return run;
  }
  if (label != nullptr)
    for (size_t i = 0; i < kLabelKeyCount; ++i) (*run.state).*LabelKeys()[i].text = (*label)[i];
  if (apply != nullptr) apply->Restore(*run.state);
  gathered.Flush();
  return run;
}

// Whether an entry named like the copy a save in place makes is one: a
// regular file of a user who may write the file, holding a character file
// (its version says so, as the save's copy of a character file's old
// contents does, keys missing or not).
bool IsSaveCopy(const SaveCopyBeside& copy) {
  if (!copy.by_writer || !copy.bytes) return false;
  const std::optional<CharFileTexts> texts = CharFileTextsIn(*copy.bytes);
  if (!texts) return false;
  size_t version = 0;
  while (CharFileKeys()[version].holds != KeyHolds::Version) ++version;
  const std::optional<std::string> refusal = CheckVersion((*texts)[version]);
  return !refusal || *refusal != kNotCharFileMessage;
}

// Reads the file with everything reported on the way (a file that cannot be
// read, a class section with bad numbers) held back: it joins the refusal
// box, or is passed on once the build is worked out.
LoadDryRun FromFile(const Sheet& sheet, const std::string& path, Notifier& notify, Sheet* apply) {
  // A save in place cut short may have left the start of one build and the
  // end of another, which could pass every check: a build nobody saved. The
  // copy of the old one beside it tells; neither file is touched. Only what
  // such a save leaves counts: a character file, put there by a user who may
  // write the file. Anything else so named (a link, a file of another user in
  // a folder anyone may write, one that holds no character file) proves
  // nothing about the file: it is named in a line of its own, and the file
  // loads.
  const std::vector<SaveCopyBeside> beside =
      path.empty() ? std::vector<SaveCopyBeside>{} : Mod_IniFile::SaveCopiesBeside(path);
  for (const SaveCopyBeside& copy : beside) {
    if (IsSaveCopy(copy)) {
      LoadDryRun run;
      run.result = Refused(texts::InterruptedSave(path, copy.path), std::nullopt);
      notify.Notify(run.result.error, kLoadErrorCaption);
      return run;
    }
  }
  GatheringNotifier gathered(notify);
  for (const SaveCopyBeside& other : beside) {
    // An empty one of a writer is a copy a finished save could not remove
    // and emptied, which that save said.
    if (other.by_writer && other.bytes && other.bytes->empty()) continue;
    gathered.Notify(texts::NotASaveCopy(path, other.path), "");
  }
  Label label;
  const CharFileTexts texts = ReadTexts(path, gathered, label);
  return Reported(sheet, texts, gathered, notify, apply, &label);
}

LoadDryRun FromTexts(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify,
                     Sheet* apply) {
  GatheringNotifier gathered(notify);
  return Reported(sheet, texts, gathered, notify, apply);
}

}  // namespace

LoadDryRun TryLoadCharFile(const Sheet& sheet, const std::string& path, Notifier& notify) {
  return FromFile(sheet, path, notify, nullptr);
}

LoadDryRun TryLoadCharTexts(const Sheet& sheet, const CharFileTexts& texts, Notifier& notify) {
  return FromTexts(sheet, texts, notify, nullptr);
}

LoadResult LoadCharFile(Sheet& sheet, const std::string& path, Notifier& notify) {
  return FromFile(sheet, path, notify, &sheet).result;
}

LoadResult LoadCharBytes(Sheet& sheet, const std::string& name, std::string_view bytes,
                         Notifier& notify) {
  // As FromFile: what the read reports joins the refusal or follows the load.
  GatheringNotifier gathered(notify);
  Label label;
  const CharFileTexts texts = TextsIn(name, bytes, gathered, label);
  return Reported(sheet, texts, gathered, notify, &sheet, &label).result;
}

LoadResult RefuseUnreadableCharFile(Sheet& sheet, const std::string& name, std::string_view reason,
                                    Notifier& notify) {
  GatheringNotifier gathered(notify);
  gathered.Notify(texts::CannotReadFile(name, reason), "");
  const CharFileTexts none = TextsOf(std::vector<std::string>(FileKeys().size()));
  return Reported(sheet, none, gathered, notify, &sheet).result;
}

LoadResult LoadCharTexts(Sheet& sheet, const CharFileTexts& texts, Notifier& notify) {
  return FromTexts(sheet, texts, notify, &sheet).result;
}

std::string LabelText(std::string_view typed) {
  // A profile value is one line: each line end, CRLF as one, becomes a blank.
  std::string line;
  line.reserve(typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') continue;
    line += c == '\r' || c == '\n' ? ' ' : c;
  }
  return Mod_IniFile::ValueAsRead(line);
}

std::optional<CharFileTexts> CharFileTextsIn(std::string_view bytes) {
  std::vector<IniKey> keys = FileKeys();
  // A line end can be no value of a file: it marks the version key as absent.
  size_t version = 0;
  while (CharFileKeys()[version].holds != KeyHolds::Version) ++version;
  keys[version].def = "\n";
  std::vector<std::string> v = Mod_IniFile::Ini_ReadAllFrom(keys, bytes);
  if (v[version] == "\n") return std::nullopt;
  return TextsOf(std::move(v));
}

}  // namespace orrinwick
