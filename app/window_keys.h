// The window's keys that are no menu item: each acts once per press, for as
// long as its window is active.
#pragma once

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace orrinwick {

// A key of `window` that runs `action` (in `context`'s thread and lifetime)
// once per press: a held key does not repeat it.
template <typename Context, typename Action>
QShortcut* AddWindowKey(QWidget* window, const QKeySequence& keys, Context* context,
                        Action action) {
  auto* shortcut = new QShortcut(keys, window);
  shortcut->setContext(Qt::WindowShortcut);
  shortcut->setAutoRepeat(false);
  QObject::connect(shortcut, &QShortcut::activated, context, action);
  return shortcut;
}

// Escape and Ctrl+W close a window of its own (比較, 育成計画), as its close
// box does.
void AddClosingKeys(QWidget* window);

}  // namespace orrinwick
