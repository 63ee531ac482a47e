// The character sheet: the one owner of a build's state, and the rules that
// change it.
//
// Overview
//   SheetState  every value the window shows as its own text or value (the
//               captions Lbl_..., the bar values HScr_..., the check values
//               Chk_...) plus the fields behind them (class table, AddStat).
//               Computations read the captions back with NumVal, as the game
//               rules are stated on the shown texts.
//   Sheet       holds one SheetState and runs the handlers on it.
//   SheetView   the window (or nothing): told, once per change, which control
//               changed; it copies the caption or value into its widget.
//
// Data flow
//   A widget's change -> Sheet::UserSetValue -> SetValue, which raises the
//   control's handler exactly when the value really changes (also when a
//   handler sets it, so handlers nest: a spin bar set back to rest re-enters
//   its handler, which sees 1 and returns) -> captions rewritten ->
//   SheetView::ControlChanged -> the widget shows the new text or value;
//   writing a widget to the value it already has raises nothing, so the loop
//   closes by itself.
//
// Copies (Copy(), Snapshot()/Restore()) carry the whole state and run no
// handler; a copy has no view and, unless given one, a silent notifier. The
// Load dry run, undo and the step previews are built on them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "profile/notifier.h"
#include "rules/class_table.h"
#include "rules/level_range.h"
#include "texts/feature_texts.h"
#include "texts/program_texts.h"

namespace orrinwick {

enum class Ctl : uint8_t {
  // Captions.
  Lbl_Class,
  Lbl_LV,
  Lbl_Bonus,
  Lbl_Status,  // 0..3
  Lbl_STAMINA,
  Lbl_LIFE,
  Lbl_RealLife,
  Lbl_MANA,
  Lbl_RealMana,
  Lbl_Enchant,  // 0..2
  Lbl_ManaHeal,
  Lbl_Heal,
  // Scroll bars (the level bar and the spin bars).
  HScr_Class,
  HScr_LV,
  HScr_Status,   // 0..3
  HScr_Enchant,  // 0..2
  HScr_ManaHeal,
  // Check boxes.
  Chk_Bonus,  // 0..2
  Chk_Life,   // 0..2
};

struct ControlId {
  Ctl ctl;
  int index = 0;
  bool operator==(const ControlId&) const = default;
};

bool IsCaption(Ctl c);
bool IsBar(Ctl c);
bool IsCheck(Ctl c);
// Elements of the control array (1 for a single control).
int ArraySize(Ctl c);
// The control's name without index: "Lbl_Status".
const char* ControlName(Ctl c);
// Every control element, in the order of the enum.
const std::vector<ControlId>& AllControls();

// Spin bars rest at 1; 0 is a step down, 2 a step up.
inline constexpr int16_t kSpinDown = 0;
inline constexpr int16_t kSpinRest = 1;
inline constexpr int16_t kSpinUp = 2;

struct SheetState {
  // Class state.
  std::vector<std::string> ClassList{std::string()};
  int16_t ClassCount = 0;
  int16_t ClassIndex = 0;
  ClassParams Params;
  // Points added to STR, DEX, VIT, ENE beyond the class's starting values.
  std::array<int16_t, 4> AddStat{};
  // What the player calls the build, and one line about it: kept with it in
  // its character file; no control shows them and no rule reads them.
  std::string BuildName;
  std::string BuildNote;

  // Display-held values, with their design-time captions.
  std::string Lbl_Class = "Lbl_Class";
  std::string Lbl_LV = "Lbl_LV";
  std::string Lbl_Bonus = "Lbl_Bonus";
  std::array<std::string, 4> Lbl_Status{"Lbl_Status", "Lbl_Status", "Lbl_Status", "Lbl_Status"};
  std::string Lbl_STAMINA = "Lbl_STAMINA";
  std::string Lbl_LIFE = "Lbl_LIFE";
  std::string Lbl_RealLife = "Lbl_RealLife";
  std::string Lbl_MANA = "Lbl_MANA";
  std::string Lbl_RealMana = "Lbl_RealMana";
  std::array<std::string, 3> Lbl_Enchant{texts::kEnchantSampleCaption, texts::kEnchantSampleCaption,
                                         texts::kEnchantSampleCaption};
  std::string Lbl_ManaHeal = texts::kManaHealSampleCaption;
  std::string Lbl_Heal = texts::kHealSampleCaption;

  int16_t HScr_Class = kSpinRest;
  int16_t HScr_LV = 1;
  std::array<int16_t, 4> HScr_Status{kSpinRest, kSpinRest, kSpinRest, kSpinRest};
  std::array<int16_t, 3> HScr_Enchant{kSpinRest, kSpinRest, kSpinRest};
  int16_t HScr_ManaHeal = kSpinRest;

  std::array<int16_t, 3> Chk_Bonus{};
  std::array<int16_t, 3> Chk_Life{};

  bool operator==(const SheetState&) const = default;
};

// A control's caption or value in a state, as Sheet::Caption and
// Sheet::Value give it for the sheet's own.
const std::string& CaptionIn(const SheetState& state, ControlId id);
int16_t ValueIn(const SheetState& state, ControlId id);

class SheetView {
 public:
  virtual ~SheetView() = default;
  virtual void ControlChanged(ControlId id) = 0;
};

// The message shown when an edit's recalculation would leave 16 bits.
using texts::kEditOverflowMessage;

class Sheet {
 public:
  // A sheet in its design-time state, with a silent notifier.
  Sheet();
  // A sheet in its design-time state; messages go to `notifier`, which must
  // outlive the sheet.
  explicit Sheet(Notifier& notifier);
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  void SetView(SheetView* view) { view_ = view; }

  // A sheet with this one's whole state, no view, and `notifier` (a silent
  // one when null).
  std::unique_ptr<Sheet> Copy(Notifier* notifier = nullptr) const;
  const SheetState& State() const { return s_; }
  SheetState Snapshot() const { return s_; }
  // Puts a state in place without running any handler, then reports each
  // control whose caption or value changed to the view, once.
  void Restore(const SheetState& state);
  // The build's name and note (SheetState::BuildName, BuildNote), as given.
  void SetBuildLabel(std::string name, std::string note) {
    s_.BuildName = std::move(name);
    s_.BuildNote = std::move(note);
  }

  const std::string& Caption(ControlId id) const;
  int16_t Value(ControlId id) const;

  // Sets a bar or check value as the program does: raises the control's
  // handler exactly when the value changes.
  void SetValue(ControlId id, int16_t value);
  void SetCaption(ControlId id, std::string text);
  // Fields that are no control (set by the Load command, tests).
  void SetClassIndex(int16_t index) { s_.ClassIndex = index; }
  void SetAddStat(int i, int16_t points) { s_.AddStat.at(static_cast<size_t>(i)) = points; }

  // A user's change of a widget. As SetValue, but an event whose
  // recalculation would overflow 16 bits is refused as a whole: the sheet is
  // put back as it was and the notifier says kEditOverflowMessage. Messages
  // met during the event are shown as at most one per caption. Returns true
  // when the sheet's state changed.
  bool UserSetValue(ControlId id, int16_t value);

  // What the window's start-up does to the sheet: load the class list, the
  // equipment and regeneration texts "0", class 0, Set_Class.
  void StartUp();

  void Set_Class();
  // The parameters Set_Class reads for the class at ClassIndex, read now.
  ClassParams ReadClassParams(Notifier& notify) const;
  // Set_Class with those parameters read already: a caller that selects the
  // same class many times over (the level plan's 99 loads) reads them once.
  void Set_Class(const ClassParams& params);
  void HScr_Class_Change();
  void HScr_LV_Change();
  void HScr_Status_Change(int index);
  void Chk_Bonus_Click(int index);
  void Chk_Life_Click(int index);
  void HScr_Enchant_Change(int index);
  void HScr_ManaHeal_Change();

  // Rewrites every output caption from the fields and the display-held
  // values. On a 16-bit overflow it writes nothing, remembers the overflow and
  // returns false. Its arithmetic is RunStatusSteps (rules/status_steps.h),
  // which the figures' breakdowns read as well.
  bool Calc_Status();
  bool OverflowSeen() const { return overflow_; }
  void ClearOverflow() { overflow_ = false; }

 private:
  class Operation;
  void Raise(ControlId id);
  void Report(ControlId id);
  std::string& CaptionRef(ControlId id);
  int16_t& ValueRef(ControlId id);
  Notifier& CurrentNotifier();

  SheetState s_;
  SilentNotifier silent_;
  Notifier* notifier_;
  SheetView* view_ = nullptr;
  bool overflow_ = false;
  int depth_ = 0;
  std::optional<GatheringNotifier> gathering_;
};

// unspent = 5 x (level - 1) + 5 x (taken points-reward boxes) - (added points),
// with the level of Lbl_LV: the count the handlers keep in Lbl_Bonus.
double BudgetFormula(const SheetState& s);

}  // namespace orrinwick
