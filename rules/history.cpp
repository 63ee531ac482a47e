/*
 * Undo and redo each swap the caller's current sheet for the newest snapshot on their own stack.
 */
#include "rules/history.h"

#include <utility>

namespace orrinwick {

void History::Record(SheetState before) {
  undo_.push_back(std::move(before));
  // The oldest snapshot goes first; a limit of 0 keeps none.
  if (undo_.size() > limit_) undo_.pop_front();
  redo_.clear();
}

std::optional<SheetState> History::Undo(SheetState current) {
  if (undo_.empty()) return std::nullopt;
  SheetState target = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(std::move(current));
  return target;
}

std::optional<SheetState> History::Redo(SheetState current) {
  if (redo_.empty()) return std::nullopt;
  SheetState target = std::move(redo_.back());
  redo_.pop_back();
  // Needs no trim: undo and redo only move entries between the stacks, so their total stays within
  // limit_.
  undo_.push_back(std::move(current));
  return target;
}

}  // namespace orrinwick
