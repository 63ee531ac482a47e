// Undo and redo of a build: whole-sheet snapshots, one per user action that
// changed the sheet. Restoring one runs no handler, so the budget is exactly
// what it was.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "rules/sheet.h"

namespace orrinwick {

class History {
 public:
  explicit History(size_t limit = 200) : limit_(limit) {}

  // After a user action: `before` is the state it started from. A new action
  // clears the redo steps.
  void Record(SheetState before);
  // The state to restore for undo, given the current one; nullopt when there
  // is nothing to undo.
  std::optional<SheetState> Undo(SheetState current);
  std::optional<SheetState> Redo(SheetState current);

  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }

 private:
  size_t limit_;
  std::deque<SheetState> undo_;
  std::vector<SheetState> redo_;
};

}  // namespace orrinwick
