// Pieces the window and its windows of their own (比較, 育成計画) share: the
// keys that are no menu item, and where a window of its own opens.
#pragma once

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <functional>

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

// A key of the main window that opens a window of its own (比較, 育成計画):
// the window is made at the key's first press, so that it costs the start-up
// nothing, and kept; each press then runs `show` on it. A child of the main
// window, as the window is once made.
template <typename Window>
class WindowOpener final : public QObject {
 public:
  template <typename Main>
  WindowOpener(Main& main, const QKeySequence& key, void (Window::*show)())
      : QObject(&main), make_([&main] { return new Window(main); }), show_(show) {
    AddWindowKey(&main, key, this, &WindowOpener::Open);
  }

  // Makes the window if it is not made yet, and shows it.
  void Open() { (Made().*show_)(); }
  // The window, made now if it is not made yet.
  Window& Made() {
    if (window_ == nullptr) window_ = make_();
    return *window_;
  }
  // The window, once made; nullptr before the first press.
  Window* window() const { return window_; }

 private:
  std::function<Window*()> make_;
  void (Window::*show_)();
  Window* window_ = nullptr;
};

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
