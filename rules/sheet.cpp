#include "rules/sheet.h"

#include <array>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>

#include "profile/cache_hold.h"
#include "rules/numbers.h"
#include "rules/status_steps.h"

namespace orrinwick {

namespace {

struct CtlInfo {
  Ctl ctl;
  const char* name;
  int size;
};

constexpr CtlInfo kControls[] = {
    {Ctl::Lbl_Class, "Lbl_Class", 1},         {Ctl::Lbl_LV, "Lbl_LV", 1},
    {Ctl::Lbl_Bonus, "Lbl_Bonus", 1},         {Ctl::Lbl_Status, "Lbl_Status", 4},
    {Ctl::Lbl_STAMINA, "Lbl_STAMINA", 1},     {Ctl::Lbl_LIFE, "Lbl_LIFE", 1},
    {Ctl::Lbl_RealLife, "Lbl_RealLife", 1},   {Ctl::Lbl_MANA, "Lbl_MANA", 1},
    {Ctl::Lbl_RealMana, "Lbl_RealMana", 1},   {Ctl::Lbl_Enchant, "Lbl_Enchant", 3},
    {Ctl::Lbl_ManaHeal, "Lbl_ManaHeal", 1},   {Ctl::Lbl_Heal, "Lbl_Heal", 1},
    {Ctl::HScr_Class, "HScr_Class", 1},       {Ctl::HScr_LV, "HScr_LV", 1},
    {Ctl::HScr_Status, "HScr_Status", 4},     {Ctl::HScr_Enchant, "HScr_Enchant", 3},
    {Ctl::HScr_ManaHeal, "HScr_ManaHeal", 1}, {Ctl::Chk_Bonus, "Chk_Bonus", 3},
    {Ctl::Chk_Life, "Chk_Life", 3},
};

// The enum lists the captions, then the bars, then the boxes; IsCaption,
// IsBar and IsCheck read these bounds.
constexpr Ctl kLastCaption = Ctl::Lbl_Heal;
constexpr Ctl kFirstBar = Ctl::HScr_Class;
constexpr Ctl kLastBar = Ctl::HScr_ManaHeal;
constexpr Ctl kFirstCheck = Ctl::Chk_Bonus;

constexpr bool StartsWith(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

// Every row at its enum's place, named for its kind, with one element or more.
constexpr bool RowsInPlace() {
  for (size_t i = 0; i < std::size(kControls); ++i) {
    const CtlInfo& row = kControls[i];
    if (static_cast<size_t>(row.ctl) != i || row.size < 1) return false;
    const char* prefix = row.ctl <= kLastCaption ? "Lbl_" : row.ctl <= kLastBar ? "HScr_" : "Chk_";
    if (!StartsWith(row.name, prefix)) return false;
  }
  return true;
}

static_assert(std::size(kControls) == static_cast<size_t>(Ctl::Chk_Life) + 1,
              "one row of kControls per control of the enum");
static_assert(RowsInPlace(), "a row of kControls out of its enum's place or misnamed");
static_assert(static_cast<int>(kLastCaption) + 1 == static_cast<int>(kFirstBar) &&
                  static_cast<int>(kLastBar) + 1 == static_cast<int>(kFirstCheck),
              "the captions, the bars and the boxes follow one another in the enum");

// A control array's size in kControls is the size of its field in SheetState.
constexpr bool SizeIs(Ctl c, size_t field_size) {
  return kControls[static_cast<size_t>(c)].size == static_cast<int>(field_size);
}
static_assert(SizeIs(Ctl::Lbl_Status, std::tuple_size_v<decltype(SheetState::Lbl_Status)>) &&
                  SizeIs(Ctl::Lbl_Enchant, std::tuple_size_v<decltype(SheetState::Lbl_Enchant)>) &&
                  SizeIs(Ctl::HScr_Status, std::tuple_size_v<decltype(SheetState::HScr_Status)>) &&
                  SizeIs(Ctl::HScr_Enchant,
                         std::tuple_size_v<decltype(SheetState::HScr_Enchant)>) &&
                  SizeIs(Ctl::Chk_Bonus, std::tuple_size_v<decltype(SheetState::Chk_Bonus)>) &&
                  SizeIs(Ctl::Chk_Life, std::tuple_size_v<decltype(SheetState::Chk_Life)>),
              "a control array's size in kControls differs from its field's");

const CtlInfo& Info(Ctl c) {
  return kControls[static_cast<size_t>(c)];
}

// The caption or value of a control in a state.
std::string& CaptionOf(SheetState& s, ControlId id) {
  const auto i = static_cast<size_t>(id.index);
  switch (id.ctl) {
    case Ctl::Lbl_Class:
      return s.Lbl_Class;
    case Ctl::Lbl_LV:
      return s.Lbl_LV;
    case Ctl::Lbl_Bonus:
      return s.Lbl_Bonus;
    case Ctl::Lbl_Status:
      return s.Lbl_Status.at(i);
    case Ctl::Lbl_STAMINA:
      return s.Lbl_STAMINA;
    case Ctl::Lbl_LIFE:
      return s.Lbl_LIFE;
    case Ctl::Lbl_RealLife:
      return s.Lbl_RealLife;
    case Ctl::Lbl_MANA:
      return s.Lbl_MANA;
    case Ctl::Lbl_RealMana:
      return s.Lbl_RealMana;
    case Ctl::Lbl_Enchant:
      return s.Lbl_Enchant.at(i);
    case Ctl::Lbl_ManaHeal:
      return s.Lbl_ManaHeal;
    case Ctl::Lbl_Heal:
      return s.Lbl_Heal;
    // Every other control named, so that a control added to the enum and to
    // neither switch fails to build (-Wswitch).
    case Ctl::HScr_Class:
    case Ctl::HScr_LV:
    case Ctl::HScr_Status:
    case Ctl::HScr_Enchant:
    case Ctl::HScr_ManaHeal:
    case Ctl::Chk_Bonus:
    case Ctl::Chk_Life:
      break;
  }
  std::abort();  // not a caption: a programming error
}

int16_t& ValueOf(SheetState& s, ControlId id) {
  const auto i = static_cast<size_t>(id.index);
  switch (id.ctl) {
    case Ctl::HScr_Class:
      return s.HScr_Class;
    case Ctl::HScr_LV:
      return s.HScr_LV;
    case Ctl::HScr_Status:
      return s.HScr_Status.at(i);
    case Ctl::HScr_Enchant:
      return s.HScr_Enchant.at(i);
    case Ctl::HScr_ManaHeal:
      return s.HScr_ManaHeal;
    case Ctl::Chk_Bonus:
      return s.Chk_Bonus.at(i);
    case Ctl::Chk_Life:
      return s.Chk_Life.at(i);
    case Ctl::Lbl_Class:
    case Ctl::Lbl_LV:
    case Ctl::Lbl_Bonus:
    case Ctl::Lbl_Status:
    case Ctl::Lbl_STAMINA:
    case Ctl::Lbl_LIFE:
    case Ctl::Lbl_RealLife:
    case Ctl::Lbl_MANA:
    case Ctl::Lbl_RealMana:
    case Ctl::Lbl_Enchant:
    case Ctl::Lbl_ManaHeal:
    case Ctl::Lbl_Heal:
      break;
  }
  std::abort();  // not a bar or a box: a programming error
}

}  // namespace

bool IsCaption(Ctl c) {
  return c <= kLastCaption;
}
bool IsBar(Ctl c) {
  return c >= kFirstBar && c <= kLastBar;
}
bool IsCheck(Ctl c) {
  return c >= kFirstCheck && c <= Ctl::Chk_Life;
}
int ArraySize(Ctl c) {
  return Info(c).size;
}
const char* ControlName(Ctl c) {
  return Info(c).name;
}

const std::vector<ControlId>& AllControls() {
  static const std::vector<ControlId> all = [] {
    std::vector<ControlId> v;
    for (const CtlInfo& info : kControls)
      for (int i = 0; i < info.size; ++i) v.push_back({info.ctl, i});
    return v;
  }();
  return all;
}

double BudgetFormula(const SheetState& s) {
  return RunBudgetSteps(s).value;
}

// Marks one user event or start-up: messages met inside it are gathered and
// shown as at most one per caption when the outermost one ends.
class Sheet::Operation {
 public:
  explicit Operation(Sheet& sheet) : sheet_(sheet), outer_(sheet.depth_ == 0) {
    if (outer_) sheet_.gathering_.emplace(*sheet_.notifier_);
    ++sheet_.depth_;
  }
  ~Operation() {
    --sheet_.depth_;
    if (outer_) sheet_.gathering_.reset();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  Sheet& sheet_;
  bool outer_;
};

Sheet::Sheet() : notifier_(&silent_) {}
Sheet::Sheet(Notifier& notifier) : notifier_(&notifier) {}

std::unique_ptr<Sheet> Sheet::Copy(Notifier* notifier) const {
  auto copy = notifier ? std::make_unique<Sheet>(*notifier) : std::make_unique<Sheet>();
  copy->s_ = s_;
  return copy;
}

Notifier& Sheet::CurrentNotifier() {
  return gathering_ ? *gathering_ : *notifier_;
}

void Sheet::Report(ControlId id) {
  if (view_) view_->ControlChanged(id);
}

std::string& Sheet::CaptionRef(ControlId id) {
  return CaptionOf(s_, id);
}
int16_t& Sheet::ValueRef(ControlId id) {
  return ValueOf(s_, id);
}

const std::string& Sheet::Caption(ControlId id) const {
  return const_cast<Sheet*>(this)->CaptionRef(id);
}

int16_t Sheet::Value(ControlId id) const {
  return const_cast<Sheet*>(this)->ValueRef(id);
}

const std::string& CaptionIn(const SheetState& state, ControlId id) {
  return CaptionOf(const_cast<SheetState&>(state), id);
}

int16_t ValueIn(const SheetState& state, ControlId id) {
  return ValueOf(const_cast<SheetState&>(state), id);
}

void Sheet::SetCaption(ControlId id, std::string text) {
  std::string& ref = CaptionRef(id);
  if (ref == text) return;
  ref = std::move(text);
  Report(id);
}

void Sheet::SetValue(ControlId id, int16_t value) {
  int16_t& ref = ValueRef(id);
  if (ref == value) return;  // setting a control to its own value raises nothing
  ref = value;
  Report(id);
  Raise(id);
}

void Sheet::Raise(ControlId id) {
  switch (id.ctl) {
    case Ctl::HScr_Class:
      HScr_Class_Change();
      break;
    case Ctl::HScr_LV:
      HScr_LV_Change();
      break;
    case Ctl::HScr_Status:
      HScr_Status_Change(id.index);
      break;
    case Ctl::HScr_Enchant:
      HScr_Enchant_Change(id.index);
      break;
    case Ctl::HScr_ManaHeal:
      HScr_ManaHeal_Change();
      break;
    case Ctl::Chk_Bonus:
      Chk_Bonus_Click(id.index);
      break;
    case Ctl::Chk_Life:
      Chk_Life_Click(id.index);
      break;
    default:
      break;
  }
}

void Sheet::Restore(const SheetState& state) {
  SheetState old = std::move(s_);
  s_ = state;
  for (const ControlId& id : AllControls()) {
    const bool changed = IsCaption(id.ctl) ? CaptionOf(old, id) != CaptionOf(s_, id)
                                           : ValueOf(old, id) != ValueOf(s_, id);
    if (changed) Report(id);
  }
}

bool Sheet::UserSetValue(ControlId id, int16_t value) {
  // A widget echoing a value the sheet just gave it, inside a handler.
  if (depth_ > 0) {
    SetValue(id, value);
    return false;
  }
  Operation op(*this);
  const SheetState before = s_;
  overflow_ = false;
  SetValue(id, value);
  if (overflow_) {
    overflow_ = false;
    Restore(before);
    CurrentNotifier().Notify(kEditOverflowMessage, "");
    return false;
  }
  return !(s_ == before);
}

void Sheet::StartUp() {
  Operation op(*this);
  // The class list and the first class's values from one parse of the
  // settings file, however large it is.
  const Mod_IniFile::CacheHold hold;
  ClassList list = LoadClassList(CurrentNotifier());
  s_.ClassList = std::move(list.names);
  s_.ClassCount = list.count;
  for (int i = 0; i < 3; ++i) SetCaption({Ctl::Lbl_Enchant, i}, "0");
  SetCaption({Ctl::Lbl_ManaHeal}, "0");
  s_.ClassIndex = 0;
  overflow_ = false;
  Set_Class();
  if (overflow_) CurrentNotifier().Notify(kEditOverflowMessage, "");
}

ClassParams Sheet::ReadClassParams(Notifier& notify) const {
  // Only a bad index from outside could miss the list; it reads as a class
  // without a name or a section.
  const bool known = s_.ClassIndex >= 0 && static_cast<size_t>(s_.ClassIndex) < s_.ClassList.size();
  const std::string name = known ? s_.ClassList[static_cast<size_t>(s_.ClassIndex)] : std::string();
  return LoadClassParams(name, s_.ClassCount == 0 || !known, notify);
}

void Sheet::Set_Class() {
  Set_Class(ReadClassParams(CurrentNotifier()));
}

void Sheet::Set_Class(const ClassParams& params) {
  const bool known = s_.ClassIndex >= 0 && static_cast<size_t>(s_.ClassIndex) < s_.ClassList.size();
  SetCaption({Ctl::Lbl_Class},
             known ? s_.ClassList[static_cast<size_t>(s_.ClassIndex)] : std::string());
  s_.Params = params;
  s_.AddStat = {0, 0, 0, 0};
  // The unspent count starts from the points-reward boxes already taken.
  SetCaption({Ctl::Lbl_Bonus}, "0");
  for (int q = 0; q < 3; ++q)
    if (s_.Chk_Bonus[static_cast<size_t>(q)] == 1)
      SetCaption({Ctl::Lbl_Bonus}, NumText(NumVal(s_.Lbl_Bonus) + 5));
  SetCaption({Ctl::Lbl_LV}, "1");
  // Raises the level change when the bar moves; Lbl_LV already reads 1, so it adds nothing.
  SetValue({Ctl::HScr_LV}, 1);
  HScr_LV_Change();
}

void Sheet::HScr_Class_Change() {
  const int16_t v = s_.HScr_Class;
  if (v == kSpinRest) return;
  if (v < kSpinRest) {
    if (s_.ClassIndex > 0) {
      --s_.ClassIndex;
      Set_Class();
    }
  } else if (s_.ClassIndex < s_.ClassCount - 1) {
    ++s_.ClassIndex;
    Set_Class();
  }
  SetValue({Ctl::HScr_Class}, kSpinRest);
}

void Sheet::HScr_LV_Change() {
  // Lbl_LV remembers the level the unspent points were last counted for.
  const double levels = s_.HScr_LV - NumVal(s_.Lbl_LV);
  SetCaption({Ctl::Lbl_Bonus}, NumText(NumVal(s_.Lbl_Bonus) + levels * 5));
  SetCaption({Ctl::Lbl_LV}, IntText(s_.HScr_LV));
  Calc_Status();
}

void Sheet::HScr_Status_Change(int index) {
  const auto i = static_cast<size_t>(index);
  const ControlId bar{Ctl::HScr_Status, index};
  const int16_t v = s_.HScr_Status.at(i);
  if (v == kSpinRest) return;
  if (v < kSpinRest) {
    // An attribute never drops below the class's starting value.
    if (s_.AddStat[i] > 0) {
      SetCaption({Ctl::Lbl_Bonus}, NumText(NumVal(s_.Lbl_Bonus) + 1));
      --s_.AddStat[i];
      Calc_Status();
    }
  } else if (NumVal(s_.Lbl_Bonus) > 0 && s_.AddStat[i] < 32767) {
    SetCaption({Ctl::Lbl_Bonus}, NumText(NumVal(s_.Lbl_Bonus) - 1));
    ++s_.AddStat[i];
    Calc_Status();
  }
  SetValue(bar, kSpinRest);
}

void Sheet::Chk_Bonus_Click(int index) {
  const double delta = s_.Chk_Bonus.at(static_cast<size_t>(index)) == 1 ? 5 : -5;
  SetCaption({Ctl::Lbl_Bonus}, NumText(NumVal(s_.Lbl_Bonus) + delta));
}

void Sheet::Chk_Life_Click(int /*index*/) {
  Calc_Status();
}

void Sheet::HScr_Enchant_Change(int index) {
  const auto i = static_cast<size_t>(index);
  const ControlId bar{Ctl::HScr_Enchant, index};
  const int16_t v = s_.HScr_Enchant.at(i);
  if (v == kSpinRest) return;
  std::optional<int16_t> a = ToInt16(NumVal(s_.Lbl_Enchant[i]));
  if (!a) {  // a loaded caption beyond 16 bits: nothing to step
    SetValue(bar, kSpinRest);
    return;
  }
  // The bounds test the value before the step and do not clamp it.
  int16_t n = *a;
  if (v < kSpinRest) {
    if (n > -999) --n;
  } else if (n < 999) {
    ++n;
  }
  SetCaption({Ctl::Lbl_Enchant, index}, SignedNumText(n));
  Calc_Status();
  SetValue(bar, kSpinRest);
}

void Sheet::HScr_ManaHeal_Change() {
  const int16_t bar = s_.HScr_ManaHeal;
  if (bar == kSpinRest) return;
  // Regeneration keeps fractions: a loaded +2.5 steps to +3.5 or +1.5.
  double v = NumVal(s_.Lbl_ManaHeal);
  if (bar < kSpinRest) {
    if (v > 0) v -= 1;
  } else if (v < 999) {
    v += 1;
  }
  SetCaption({Ctl::Lbl_ManaHeal}, SignedNumText(v));
  Calc_Status();
  SetValue({Ctl::HScr_ManaHeal}, kSpinRest);
}

bool Sheet::Calc_Status() {
  StatusSteps steps;
  if (!RunStatusSteps(s_, steps)) {
    overflow_ = true;
    return false;
  }
  // Everything computed: now the captions, in their order.
  for (size_t i = 0; i < 4; ++i)
    SetCaption({Ctl::Lbl_Status, static_cast<int>(i)}, std::move(steps.status[i]));
  SetCaption({Ctl::Lbl_STAMINA}, std::move(steps.stamina_text));
  SetCaption({Ctl::Lbl_LIFE}, std::move(steps.life_text));
  SetCaption({Ctl::Lbl_MANA}, std::move(steps.mana_text));
  SetCaption({Ctl::Lbl_RealLife}, std::move(steps.real_life));
  SetCaption({Ctl::Lbl_RealMana}, std::move(steps.real_mana));
  SetCaption({Ctl::Lbl_Heal}, std::move(steps.heal));
  return true;
}

}  // namespace orrinwick
