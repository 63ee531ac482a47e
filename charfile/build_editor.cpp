/*
 * Changes a sheet on the user's behalf and keeps the history that undo and redo walk. Control
 * changes and loads alike pass through Act, which compares the sheet before and after and hands
 * the earlier state to Record only when something changed. Record folds repeated changes by one
 * control into a single step while a run is open. Undo and Redo restore states directly, so they
 * do not go through Record.
 */
#include "charfile/build_editor.h"

#include <algorithm>
#include <utility>

#include "charfile/build_code.h"

namespace orrinwick {

BuildEditor::BuildEditor(Sheet& sheet, Notifier& notify, size_t history_limit)
    : sheet_(sheet), notify_(notify), history_(history_limit) {}

template <typename F>
bool BuildEditor::Act(std::optional<ControlId> source, F change) {
  // Taken before the change runs, since this is the state an undo must bring back. A refused load
  // or a bar already at its end compares equal afterwards and leaves no step.
  SheetState before = sheet_.Snapshot();
  change();
  if (sheet_.State() == before) return false;
  Record(std::move(before), source);
  return true;
}

// In a run on the level bar, going 5, 6, 7 records only the state with 5, so one undo returns
// there. A change from another source, or from none, is recorded and closes that step; the bar's
// next change then opens a new one.
void BuildEditor::Record(SheetState before, std::optional<ControlId> source) {
  if (run_) {
    if (source && *source == run_->source) {
      if (run_->stepped) return;  // a repeat: part of the run's step
      run_->stepped = true;
    } else {
      run_->stepped = false;
    }
  }
  history_.Record(std::move(before));
}

void BuildEditor::BeginRun(ControlId source) {
  run_ = Run{source, false};
}

bool BuildEditor::SetControl(ControlId id, int16_t value) {
  if (!IsBar(id.ctl) && !IsCheck(id.ctl)) return false;
  return Act(id, [&] { sheet_.UserSetValue(id, value); });
}

// The level bar takes the new level itself, while other bars take a spin value that stands for a
// direction.
bool BuildEditor::Step(ControlId bar, bool up) {
  if (!IsBar(bar.ctl)) return false;
  if (bar.ctl == Ctl::HScr_LV) {
    const int level = sheet_.Value(bar) + (up ? 1 : -1);
    return IsLevel(level) && SetControl(bar, static_cast<int16_t>(level));
  }
  return SetControl(bar, up ? kSpinUp : kSpinDown);
}

bool BuildEditor::PageStep(ControlId bar, bool up) {
  if (bar.ctl != Ctl::HScr_LV) return Step(bar, up);
  const int level = sheet_.Value(bar) + (up ? kLevelPageStep : -kLevelPageStep);
  return SetLevel(std::clamp(level, kLowestLevel, kHighestLevel));
}

bool BuildEditor::SetLevel(int level) {
  // The range is checked on the int before narrowing; 65537 cast first would arrive as 1.
  return IsLevel(level) && SetControl({Ctl::HScr_LV}, static_cast<int16_t>(level));
}

bool BuildEditor::SelectClass(int index) {
  const ControlId bar{Ctl::HScr_Class};
  // The whole walk is one Act, so moving from class 0 to 3 takes three spins but one undo. True
  // means the class moved, not that the index was reached.
  return Act(bar, [&] {
    // Each step is the window's own; the list's end stops it.
    for (int guard = 0; guard < 32768 && sheet_.State().ClassIndex != index; ++guard) {
      const int16_t was = sheet_.State().ClassIndex;
      sheet_.UserSetValue(bar, was < index ? kSpinUp : kSpinDown);
      if (sheet_.State().ClassIndex == was) break;
    }
  });
}

bool BuildEditor::SetBox(ControlId box, bool taken) {
  if (!IsCheck(box.ctl)) return false;
  return SetControl(box, taken ? 1 : 0);
}

BuildEditor::Applied BuildEditor::ApplyEntry(const BuildEntry& entry) {
  Applied applied;
  applied.check = PreviewEntry(entry);
  if (applied.check.ok && applied.check.texts) {
    const SheetState before = sheet_.State();
    const CharFileTexts& texts = *applied.check.texts;
    // The label is set inside the load, so that values and label fall under one Act, and only once
    // the values were accepted.
    Load([&](Sheet& s, Notifier& n) {
      const LoadResult result = LoadCharTexts(s, texts, n);
      if (result.ok) s.SetBuildLabel(LabelText(entry.name), LabelText(entry.note));
      return result;
    });
    applied.changed = !(sheet_.State() == before);
  }
  return applied;
}

EntryCheck BuildEditor::PreviewEntry(const BuildEntry& entry) const {
  SilentNotifier quiet;
  return CheckEntry(sheet_, entry, quiet);
}

LoadResult BuildEditor::Load(const std::function<LoadResult(Sheet&, Notifier&)>& load) {
  LoadResult result;
  // No source is given, so a load is never folded into a run.
  Act(std::nullopt, [&] { result = load(sheet_, notify_); });
  return result;
}

LoadResult BuildEditor::LoadFile(const std::string& path) {
  return Load([&](Sheet& s, Notifier& n) { return LoadCharFile(s, path, n); });
}

LoadResult BuildEditor::LoadBytes(const std::string& name, std::string_view bytes) {
  return Load([&](Sheet& s, Notifier& n) { return LoadCharBytes(s, name, bytes, n); });
}

LoadResult BuildEditor::RefuseUnreadable(const std::string& name, std::string_view reason) {
  return Load([&](Sheet& s, Notifier& n) { return RefuseUnreadableCharFile(s, name, reason, n); });
}

LoadResult BuildEditor::LoadCode(std::string_view code) {
  return Load([&](Sheet& s, Notifier& n) { return LoadBuildCode(s, code, n); });
}

LoadResult BuildEditor::LoadText(std::string_view text) {
  return Load([&](Sheet& s, Notifier& n) { return LoadBuildText(s, text, n); });
}

LoadResult BuildEditor::LoadTexts(const CharFileTexts& texts) {
  return Load([&](Sheet& s, Notifier& n) { return LoadCharTexts(s, texts, n); });
}

bool BuildEditor::Undo() {
  // Without this, the run's next change would count as a repeat and go unrecorded, though the step
  // it belonged to has been undone.
  if (run_) run_->stepped = false;
  std::optional<SheetState> target = history_.Undo(sheet_.Snapshot());
  if (!target) return false;
  sheet_.Restore(*target);
  return true;
}

bool BuildEditor::Redo() {
  if (run_) run_->stepped = false;
  std::optional<SheetState> target = history_.Redo(sheet_.Snapshot());
  if (!target) return false;
  sheet_.Restore(*target);
  return true;
}

}  // namespace orrinwick
