#include "charfile/build_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "charfile/charfile_keys.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

constexpr EntryField kTotalFields[4] = {EntryField::STR, EntryField::DEX, EntryField::VIT,
                                        EntryField::ENE};
constexpr EntryField kBonusFields[4] = {EntryField::AddLife, EntryField::AddMana,
                                        EntryField::AddManaP, EntryField::ManaHeal};
constexpr size_t kFieldCount = static_cast<size_t>(EntryField::ManaHeal) + 1;

using texts::kEntryNumber;
using texts::kEntryOutOfRange;
using texts::kEntryWholeNumber;

// A whole number typed in a field: the whole text, blanks around it allowed.
std::optional<double> WholeNumber(const std::string& text) {
  const std::optional<double> v = TextToDouble(text);
  if (!v || !std::isfinite(*v) || std::floor(*v) != *v) return std::nullopt;
  return v;
}

bool Fits16(double v) {
  return v >= -32768 && v <= 32767;
}

std::string Named(EntryField field, const std::string& why) {
  return texts::EntryRefusal(EntryFieldName(field), why);
}

// The place in CharFileKeys() of the key holding `holds`, for `control`
// where several keys hold the same kind of value.
size_t Place(KeyHolds holds, std::optional<ControlId> control = std::nullopt) {
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const CharFileKey& k = CharFileKeys()[i];
    if (k.holds == holds && (!control || k.control == *control)) return i;
  }
  std::abort();  // the key table lacks a key: a programming error
}

// The key a typed number goes to: the level, an attribute's added points, a
// bonus caption.
size_t PlaceOf(EntryField field) {
  switch (field) {
    case EntryField::Class:
      return Place(KeyHolds::ClassIndex);
    case EntryField::Level:
      return Place(KeyHolds::Level);
    case EntryField::STR:
    case EntryField::DEX:
    case EntryField::VIT:
    case EntryField::ENE:
      return Place(KeyHolds::AddStat, EntryControl(field));
    default:
      return Place(KeyHolds::Caption, EntryControl(field));
  }
}

// The field's value put back to what adds nothing (level 1, no points, no
// bonus), to find which typed value an overflow comes from.
CharFileTexts Neutral(CharFileTexts t, EntryField field) {
  if (field != EntryField::Class) t[PlaceOf(field)] = field == EntryField::Level ? "1" : "0";
  return t;
}

// What is wrong with each field on its own; the first in the fields' order
// is the one reported, and a field keeps the first fault found in it.
class Faults {
 public:
  void Mark(EntryField f, const std::string& why) {
    std::string& slot = wrong_[static_cast<size_t>(f)];
    if (slot.empty()) slot = why;
  }
  bool Has(EntryField f) const { return !wrong_[static_cast<size_t>(f)].empty(); }
  // The first field at fault and its refusal, naming it.
  std::optional<std::pair<EntryField, std::string>> First() const {
    for (size_t f = 0; f < kFieldCount; ++f)
      if (!wrong_[f].empty())
        return std::pair(static_cast<EntryField>(f), Named(static_cast<EntryField>(f), wrong_[f]));
    return std::nullopt;
  }

 private:
  std::array<std::string, kFieldCount> wrong_;
};

// Full-width digits and signs read as the plain ones, as an input method in
// full-width mode types them.
BuildEntry Narrowed(const BuildEntry& typed) {
  BuildEntry e = typed;
  e.level = NarrowForms(e.level);
  for (std::string& t : e.totals) t = NarrowForms(t);
  for (std::string& t : e.bonuses) t = NarrowForms(t);
  return e;
}

// A typed bonus as its caption key's value ("0" when it is refused): a text
// equal to the caption now shown is left as it stands.
std::string ReadBonus(const SheetState& now, EntryField f, const std::string& text,
                      Faults& faults) {
  if (text == CaptionIn(now, EntryControl(f))) return text;
  if (f == EntryField::ManaHeal) {
    // Regeneration keeps fractions, as its step does.
    const std::optional<double> v = TextToDouble(text);
    if (!v || !std::isfinite(*v)) {
      faults.Mark(f, kEntryNumber);
      return "0";
    }
    return SignedNumText(*v);
  }
  // The equipment bonuses are whole 16-bit numbers, as their steps keep them.
  const std::optional<double> v = WholeNumber(text);
  if (!v) {
    faults.Mark(f, kEntryWholeNumber);
  } else if (!Fits16(*v)) {
    faults.Mark(f, kEntryOutOfRange);
  } else {
    return SignedNumText(*v);
  }
  return "0";
}

struct TypedValues {
  CharFileTexts texts;
  bool level_read = false;
};

// The typed texts as a character file's values: the version, the class, the
// level, the boxes and the bonuses; no points added yet (ReadTotals).
TypedValues ReadTyped(const SheetState& now, const BuildEntry& e, Faults& faults) {
  TypedValues typed;
  CharFileTexts& t = typed.texts;
  t[Place(KeyHolds::Version)] = IntText(kCharFileVersion);
  t[Place(KeyHolds::ClassIndex)] = IntText(e.class_index);
  const std::optional<double> level = WholeNumber(e.level);
  if (!level) faults.Mark(EntryField::Level, kEntryWholeNumber);
  typed.level_read = level.has_value();
  t[Place(KeyHolds::Level)] = level ? NumText(*level) : "1";
  for (int q = 0; q < 3; ++q) {
    const auto taken = [](bool on) { return std::string(on ? "1" : "0"); };
    t[Place(KeyHolds::Box, ControlId{Ctl::Chk_Bonus, q})] =
        taken(e.points_boxes[static_cast<size_t>(q)]);
    t[Place(KeyHolds::Box, ControlId{Ctl::Chk_Life, q})] =
        taken(e.life_boxes[static_cast<size_t>(q)]);
  }
  for (size_t i = 0; i < 4; ++i) t[PlaceOf(kTotalFields[i])] = "0";
  for (size_t i = 0; i < 4; ++i)
    t[PlaceOf(kBonusFields[i])] = ReadBonus(now, kBonusFields[i], e.bonuses[i], faults);
  return typed;
}

// Load's own checks of the class and the level, before any point is counted,
// on the values without their bonuses. When both pass, `starting` is the
// class's starting STR, DEX, VIT and ENE, as selecting it sets them. Returns
// what that dry run of Load says.
LoadResult CheckClassAndLevel(const Sheet& sheet, int16_t class_index, const CharFileTexts& t,
                              Faults& faults, std::optional<std::array<int16_t, 4>>& starting) {
  SilentNotifier quiet;
  CharFileTexts probe = t;
  for (const EntryField f : kBonusFields) probe[PlaceOf(f)] = "0";
  LoadDryRun run = DryRunLoad(sheet, probe, quiet);
  const std::optional<KeyHolds> refused =
      run.result.key ? std::optional(CharFileKeys()[*run.result.key].holds) : std::nullopt;
  if (refused == KeyHolds::ClassIndex) {
    faults.Mark(EntryField::Class, texts::kEntryUnknownClass);
  } else if (refused == KeyHolds::Level) {
    faults.Mark(EntryField::Level, texts::kEntryLevelRange);
  } else {
    std::unique_ptr<Sheet> klass = sheet.Copy();
    klass->SetClassIndex(class_index);
    klass->Set_Class();
    std::array<int16_t, 4> start{};
    for (size_t i = 0; i < 4; ++i) start[i] = klass->State().Params.BaseStat[i];
    starting = start;
  }
  return std::move(run.result);
}

// The typed totals as the points added to the class's starting values, into
// `t`. Returns whether every point count is known (every total read, the
// class's starting values known).
bool ReadTotals(const BuildEntry& e, const std::optional<std::array<int16_t, 4>>& starting,
                CharFileTexts& t, Faults& faults) {
  bool known = starting.has_value();
  for (size_t i = 0; i < 4; ++i) {
    const EntryField f = kTotalFields[i];
    const std::optional<double> total = WholeNumber(e.totals[i]);
    if (!total) {
      faults.Mark(f, kEntryWholeNumber);
      known = false;
      continue;
    }
    if (!starting) continue;
    const double start = (*starting)[i];
    const double added = *total - start;
    if (!Fits16(*total) || !Fits16(added)) {
      faults.Mark(f, kEntryOutOfRange);
      known = false;
      continue;
    }
    // The window's steps never take an attribute below the class's start.
    if (added < 0) faults.Mark(f, texts::EntryBelowStart(IntText(static_cast<long long>(start))));
    t[PlaceOf(f)] = IntText(static_cast<long long>(added));
  }
  return known;
}

// Which typed value takes a build that reads whole beyond 16 bits: the first
// whose neutral value brings it back (the class when none does).
EntryField OverflowingField(const Sheet& sheet, const CharFileTexts& t, Notifier& quiet) {
  for (size_t f = static_cast<size_t>(EntryField::Level); f < kFieldCount; ++f) {
    const auto field = static_cast<EntryField>(f);
    if (DryRunLoad(sheet, Neutral(t, field), quiet).state) return field;
  }
  return EntryField::Class;
}

// The verdict: the first field at fault; else Load's own refusal; else too
// many points spent; else the build is one the window can show.
void Conclude(const Faults& faults, const LoadResult& base, EntryCheck& check) {
  if (const auto first = faults.First()) {
    check.field = first->first;
    check.refusal = first->second;
    // A count worked out from a refused field (points below a starting
    // value) is not one the window would ever show.
    check.state.reset();
    check.unspent.clear();
    return;
  }
  if (!check.state) {
    // Every field reads and Load still refuses: say what Load says.
    check.refusal = base.ok ? std::string(kLoadOverflowMessage) : base.error;
    return;
  }
  // More points spent than the level and the taken Bonus+5 boxes grant.
  const double unspent = NumVal(check.state->Lbl_Bonus);
  if (unspent < 0) {
    double added = 0;
    for (int16_t p : check.state->AddStat) added += p;
    std::string totals;
    for (const EntryField f : kTotalFields) {
      if (!totals.empty()) totals += texts::kEntryNameSeparator;
      totals += EntryFieldName(f);
    }
    check.refusal = texts::EntryRefusal(
        totals, texts::EntryTooManyPoints(NumText(-unspent), NumText(unspent + added)));
    check.state.reset();
    return;
  }
  check.ok = true;
}

}  // namespace

ControlId EntryControl(EntryField field) {
  const int f = static_cast<int>(field);
  switch (field) {
    case EntryField::Class:
      return {Ctl::Lbl_Class};
    case EntryField::Level:
      return {Ctl::Lbl_LV};
    case EntryField::STR:
    case EntryField::DEX:
    case EntryField::VIT:
    case EntryField::ENE:
      return {Ctl::Lbl_Status, f - static_cast<int>(EntryField::STR)};
    case EntryField::AddLife:
    case EntryField::AddMana:
    case EntryField::AddManaP:
      return {Ctl::Lbl_Enchant, f - static_cast<int>(EntryField::AddLife)};
    case EntryField::ManaHeal:
      return {Ctl::Lbl_ManaHeal};
  }
  return {Ctl::Lbl_Class};
}

size_t EntryKeyPlace(EntryField field) {
  return PlaceOf(field);
}

std::string EntryFieldName(EntryField field) {
  return FigureLabel(EntryControl(field));
}

BuildEntry EntryOf(const SheetState& s) {
  BuildEntry e;
  e.class_index = s.ClassIndex;
  e.level = IntText(s.HScr_LV);
  for (size_t q = 0; q < 3; ++q) {
    e.points_boxes[q] = s.Chk_Bonus[q] == 1;
    e.life_boxes[q] = s.Chk_Life[q] == 1;
  }
  e.totals = s.Lbl_Status;
  for (size_t i = 0; i < 3; ++i) e.bonuses[i] = s.Lbl_Enchant[i];
  e.bonuses[3] = s.Lbl_ManaHeal;
  e.name = s.BuildName;
  e.note = s.BuildNote;
  return e;
}

EntryCheck CheckEntry(const Sheet& sheet, const BuildEntry& typed, Notifier& notify) {
  const BuildEntry e = Narrowed(typed);
  EntryCheck check;
  Faults faults;
  SilentNotifier quiet;
  TypedValues typed_values = ReadTyped(sheet.State(), e, faults);
  CharFileTexts& t = typed_values.texts;
  const LoadResult base = CheckClassAndLevel(sheet, e.class_index, t, faults, check.starting);
  const bool totals_read = ReadTotals(e, check.starting, t, faults);
  bool all_read = totals_read;
  for (const EntryField f : kBonusFields)
    if (faults.Has(f)) all_read = false;
  if (typed_values.level_read && all_read) {
    check.texts = t;
    LoadDryRun run = DryRunLoad(sheet, t, notify);
    if (run.state) {
      check.unspent = run.state->Lbl_Bonus;
      check.state = std::move(run.state);
    } else if (!run.result.key) {
      faults.Mark(OverflowingField(sheet, t, quiet), kEntryOutOfRange);
    }
  }
  Conclude(faults, base, check);
  return check;
}

namespace {

template <typename Entry>
auto& TextIn(Entry& e, EntryField field) {
  const auto f = static_cast<size_t>(field);
  if (field == EntryField::Level || field == EntryField::Class) return e.level;
  if (f <= static_cast<size_t>(EntryField::ENE))
    return e.totals[f - static_cast<size_t>(EntryField::STR)];
  return e.bonuses[f - static_cast<size_t>(EntryField::AddLife)];
}

}  // namespace

std::string& EntryText(BuildEntry& entry, EntryField field) {
  return TextIn(entry, field);
}
const std::string& EntryText(const BuildEntry& entry, EntryField field) {
  return TextIn(entry, field);
}

EntryRange EntryFieldRange(EntryField field, int floor) {
  switch (field) {
    case EntryField::Level:
      return {kLowestLevel, kHighestLevel};
    case EntryField::STR:
    case EntryField::DEX:
    case EntryField::VIT:
    case EntryField::ENE:
      return {static_cast<double>(floor), 32767};
    default:
      return {-32768, 32767};
  }
}

std::string StepEntryField(EntryField field, const std::string& typed, bool up, int floor) {
  const std::string text = NarrowForms(typed);
  const double v = NumVal(text);
  const double whole = std::isfinite(v) ? std::nearbyint(v) : 0;
  switch (field) {
    case EntryField::Class:
      return typed;
    case EntryField::Level: {
      double n =
          std::min(std::max(whole + (up ? 1 : -1), double{kLowestLevel}), double{kHighestLevel});
      return IntText(static_cast<long long>(n));
    }
    case EntryField::STR:
    case EntryField::DEX:
    case EntryField::VIT:
    case EntryField::ENE: {
      double n = std::min(std::max(whole + (up ? 1 : -1), static_cast<double>(floor)), 32767.0);
      return IntText(static_cast<long long>(n));
    }
    default:
      break;
  }
  // A bonus steps exactly as its spin bar steps the caption, on a scratch sheet.
  Sheet scratch;
  const bool regen = field == EntryField::ManaHeal;
  const int i = static_cast<int>(field) - static_cast<int>(EntryField::AddLife);
  const ControlId caption = regen ? ControlId{Ctl::Lbl_ManaHeal} : ControlId{Ctl::Lbl_Enchant, i};
  const ControlId bar = regen ? ControlId{Ctl::HScr_ManaHeal} : ControlId{Ctl::HScr_Enchant, i};
  scratch.SetCaption(caption, text);
  scratch.SetValue(bar, up ? kSpinUp : kSpinDown);
  return scratch.Caption(caption);
}

}  // namespace orrinwick
