// Pieces the window and its windows of their own (比較, 育成計画) share: the
// keys that are no menu item, and where a window of its own opens.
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

enum class Side { Left, Right };

// Shows `window` raised beside `main`: the first time (`placed` false), once
// shown, when its size is final, on the given side of the main window, or on
// the other when the screen ends there, level with its top as far as the
// screen's height allows. Later it opens where the player left it.
void ShowBeside(QWidget& window, const QWidget& main, Side side, bool& placed);

}  // namespace orrinwick
