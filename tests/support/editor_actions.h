// User actions as every view of a build makes them, each with the undo steps
// it must add and the build it must leave: the build editor's own tests, the
// window's (real input on the real window) and the page's binding run the
// same rows, so the views cannot come to disagree on what one action is.
//
// Keys name controls and inputs as the page does ("HScr_LV",
// "HScr_Status.0", "Chk_Bonus.1", "Status.LV"). Every figure checked here
// follows from the level, the boxes and the points spent alone, so the rows
// hold under any settings whose first class starts every attribute at 10 or
// more.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "charfile/build_entry.h"
#include "charfile/charfile_keys.h"
#include "rules/sheet.h"

namespace orrinwick::testing {

// "HScr_Status.0" to its control.
inline std::optional<ControlId> ControlOfKey(const std::string& key) {
  for (const ControlId& id : AllControls()) {
    std::string name = ControlName(id.ctl);
    if (ArraySize(id.ctl) > 1) name += "." + std::to_string(id.index);
    if (name == key) return id;
  }
  return std::nullopt;
}

// "Status.LV" to the entry's field.
inline std::optional<EntryField> FieldOfKey(const std::string& key) {
  for (int f = 0; f <= static_cast<int>(EntryField::ManaHeal); ++f) {
    const CharFileKey& k = CharFileKeys()[EntryKeyPlace(static_cast<EntryField>(f))];
    if (std::string(k.section) + "." + k.key == key) return static_cast<EntryField>(f);
  }
  return std::nullopt;
}

enum class Do {
  Step,     // a bar's arrow, once: key, up
  Hold,     // a held arrow or key on the bar `key` begins
  Release,  // and ends
  Box,      // a reward box clicked: key
  Type,     // the field `key` holds `text` while being typed (not committed)
  Commit,   // the field being typed is committed (Enter, leaving it)
  Cancel,   // the field being typed is given up: the build's value comes back
  Code,     // the current build's code, with its level set to `value`, pasted
  Undo,
  Redo,
  Pin,
};

struct ActionStep {
  Do what;
  std::string key = {};
  std::string text = {};
  bool up = true;
  int value = 0;
};

inline ActionStep StepUp(std::string bar) {
  return {Do::Step, std::move(bar), {}, true, 0};
}
inline ActionStep StepDown(std::string bar) {
  return {Do::Step, std::move(bar), {}, false, 0};
}
inline ActionStep Hold(std::string bar) {
  return {Do::Hold, std::move(bar), {}, true, 0};
}
inline ActionStep Release() {
  return {Do::Release, {}, {}, true, 0};
}
inline ActionStep ClickBox(std::string box) {
  return {Do::Box, std::move(box), {}, true, 0};
}
inline ActionStep Type(std::string field, std::string text) {
  return {Do::Type, std::move(field), std::move(text), true, 0};
}
inline ActionStep Commit() {
  return {Do::Commit, {}, {}, true, 0};
}
inline ActionStep Cancel() {
  return {Do::Cancel, {}, {}, true, 0};
}
inline ActionStep PasteCode(int level) {
  return {Do::Code, {}, {}, true, level};
}
inline ActionStep UndoStep() {
  return {Do::Undo, {}, {}, true, 0};
}
inline ActionStep RedoStep() {
  return {Do::Redo, {}, {}, true, 0};
}
inline ActionStep PinBuild() {
  return {Do::Pin, {}, {}, true, 0};
}

struct EditorCase {
  const char* name;
  std::vector<ActionStep> set;  // before the action; its steps are not counted
  std::vector<ActionStep> act;
  int undo_steps;     // the undo steps the action leaves, more (or fewer) than before it
  const char* level;  // Lbl_LV after it
  const char* bonus;  // Lbl_Bonus after it: the unspent points
  bool pinned = false;
};

inline const std::vector<EditorCase>& EditorCases() {
  static const std::vector<EditorCase> cases = {
      {"LevelStep", {}, {StepUp("HScr_LV")}, 1, "2", "5"},
      {"LevelStepBelowTheFirst", {}, {StepDown("HScr_LV")}, 0, "1", "0"},
      {"SpinStep", {StepUp("HScr_LV")}, {StepUp("HScr_Status.0")}, 1, "2", "4"},
      {"SpinStepWithNothingToSpend", {}, {StepUp("HScr_Status.0")}, 0, "1", "0"},
      {"BoxTaken", {}, {ClickBox("Chk_Bonus.0")}, 1, "1", "5"},
      {"HeldRun",
       {},
       {Hold("HScr_LV"), StepUp("HScr_LV"), StepUp("HScr_LV"), StepUp("HScr_LV"), Release()},
       1,
       "4",
       "15"},
      {"TwoHeldRuns",
       {},
       {Hold("HScr_LV"), StepUp("HScr_LV"), StepUp("HScr_LV"), Release(), Hold("HScr_LV"),
        StepUp("HScr_LV"), Release()},
       2,
       "4",
       "15"},
      {"BoxDuringAHeldRun",
       {},
       {Hold("HScr_LV"), StepUp("HScr_LV"), ClickBox("Chk_Bonus.0"), StepUp("HScr_LV"), Release()},
       3,
       "3",
       "15"},
      {"UndoDuringAHeldRun",
       {},
       {Hold("HScr_LV"), StepUp("HScr_LV"), StepUp("HScr_LV"), UndoStep(), StepUp("HScr_LV"),
        Release()},
       1,
       "2",
       "5"},
      {"LevelTypedInTwoKeystrokes",
       {},
       {Type("Status.LV", "2"), Type("Status.LV", "20"), Commit()},
       1,
       "20",
       "95"},
      {"LevelTypedThenGivenUp", {}, {Type("Status.LV", "2"), Cancel()}, 0, "1", "0"},
      {"LevelTypedPastTheRange",
       {StepUp("HScr_LV")},
       {Type("Status.LV", "1"), Type("Status.LV", "15"), Type("Status.LV", "150"), Commit()},
       0,
       "2",
       "5"},
      {"TotalTypedPastTheBudget",
       {StepUp("HScr_LV")},
       {Type("Status.STR", "5"), Type("Status.STR", "50"), Type("Status.STR", "500"), Commit()},
       0,
       "2",
       "5"},
      {"BonusTyped", {StepUp("HScr_LV")}, {Type("Equip.AddLife", "30"), Commit()}, 1, "2", "5"},
      {"FieldCommittedUnchanged",
       {StepUp("HScr_LV")},
       {Type("Status.LV", "2"), Commit()},
       0,
       "2",
       "5"},
      {"CodePasted", {}, {PasteCode(9)}, 1, "9", "40"},
      {"CodeOfTheBuildShown", {StepUp("HScr_LV")}, {PasteCode(2)}, 0, "2", "5"},
      {"UndoOfTwoSteps",
       {StepUp("HScr_LV"), StepUp("HScr_LV")},
       {UndoStep(), UndoStep()},
       -2,
       "1",
       "0"},
      {"UndoThenRedo", {StepUp("HScr_LV")}, {UndoStep(), RedoStep()}, 0, "2", "5"},
      {"UndoWithNothingToUndo", {}, {UndoStep()}, 0, "1", "0"},
      {"PinIsNoStep", {StepUp("HScr_LV")}, {PinBuild(), StepUp("HScr_LV")}, 1, "3", "10", true},
  };
  return cases;
}

}  // namespace orrinwick::testing
