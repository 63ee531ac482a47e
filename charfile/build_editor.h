// What one user action on a build is, for every view of it: the window, the
// page and any later one act on the sheet only through a BuildEditor, and
// keep no history or pinned build of their own.
//
// The editor owns the sheet's undo history and the pinned build (the
// reference a comparison is taken against). Each operation is one action:
// it changes the sheet through the same handlers and Load checks as ever,
// records one undo step when the build changed, and says whether it did, so
// that a view refreshes once.
//
// A run (a held arrow's repeats, a held key) is one undo step: between
// BeginRun(source) and EndRun(), the changes made by that source join the
// step its first change began. A change from anything else is a step of its
// own and ends the run's step: the source's next change begins a new one. So
// does an undo or a redo made during the run.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "charfile/build_entry.h"
#include "charfile/charfile.h"
#include "profile/notifier.h"
#include "rules/history.h"
#include "rules/sheet.h"

namespace orrinwick {

class BuildEditor {
 public:
  // An editor of `sheet`, whose loads show their boxes through `notify` (the
  // sheet's own notifier, as a rule). Both must outlive the editor.
  BuildEditor(Sheet& sheet, Notifier& notify, size_t history_limit = 200);
  BuildEditor(const BuildEditor&) = delete;
  BuildEditor& operator=(const BuildEditor&) = delete;

  const Sheet& sheet() const { return sheet_; }
  const SheetState& State() const { return sheet_.State(); }

  // A control's widget set to `value` (a bar's new position, a box's 0 or
  // 1), as the window's controls set it: the control's handler, and a change
  // that would overflow refused as a whole (Sheet::UserSetValue).
  bool SetControl(ControlId id, int16_t value);
  // A bar's arrow: a spin bar stepped down or up through its handler, the
  // level bar one level within the level range (no move past its ends), the
  // class bar one class.
  bool Step(ControlId bar, bool up);
  // Page Up or Page Down on a bar: the level bar kLevelPageStep levels,
  // stopping at the range's ends; a spin bar one step, as its arrows.
  bool PageStep(ControlId bar, bool up);
  // The level bar moved to `level`; a level outside the range is no move.
  bool SetLevel(int level);
  // A class chosen from the list: the class bar stepped to it, each step the
  // window's own class step; an index past the list stops at its end.
  bool SelectClass(int index);
  // A reward box taken or cleared.
  bool SetBox(ControlId box, bool taken);

  // A typed build, checked as the entry dialog checks it and, when it can be
  // applied, loaded as its OK loads it, with its name and note, as one step.
  // The check says why a build was refused; a refused build leaves the sheet
  // as it was.
  struct Applied {
    EntryCheck check;
    bool changed = false;
  };
  Applied ApplyEntry(const BuildEntry& entry);
  // The same check as a dry run: nothing changes and nothing is shown (the
  // figures a field being typed would give).
  EntryCheck PreviewEntry(const BuildEntry& entry) const;

  // Loads, each through Load's checks: a refusal shows its box and leaves
  // the sheet as it was, with no step to take back.
  LoadResult Load(const std::function<LoadResult(Sheet&, Notifier&)>& load);
  LoadResult LoadFile(const std::string& path);
  LoadResult LoadBytes(const std::string& name, std::string_view bytes);
  // A chosen file that could not be read: refused as Load refuses one.
  LoadResult RefuseUnreadable(const std::string& name, std::string_view reason);
  LoadResult LoadCode(std::string_view code);
  LoadResult LoadText(std::string_view text);
  LoadResult LoadTexts(const CharFileTexts& texts);

  bool Undo();
  bool Redo();
  size_t UndoCount() const { return history_.UndoCount(); }
  size_t RedoCount() const { return history_.RedoCount(); }

  // The pinned build: the current one, or a reference worked out elsewhere
  // (a file's or a code's dry run). Pinning is no change of the build.
  void Pin() { pinned_ = sheet_.Snapshot(); }
  void Pin(SheetState reference) { pinned_ = std::move(reference); }
  void Unpin() { pinned_.reset(); }
  const std::optional<SheetState>& Pinned() const { return pinned_; }

  void BeginRun(ControlId source);
  void EndRun() { run_.reset(); }
  bool InRun() const { return run_.has_value(); }

 private:
  // Runs `change` on the sheet; records one step (or joins the run's) when
  // the build changed.
  template <typename F>
  bool Act(std::optional<ControlId> source, F change);
  void Record(SheetState before, std::optional<ControlId> source);

  struct Run {
    ControlId source;
    bool stepped = false;
  };

  Sheet& sheet_;
  Notifier& notify_;
  History history_;
  std::optional<SheetState> pinned_;
  std::optional<Run> run_;
};

}  // namespace orrinwick
