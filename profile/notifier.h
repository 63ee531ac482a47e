// How the core shows a modal message without knowing any toolkit.
//
// The window implements Notifier with a message box (exclamation icon, OK
// button; an empty caption means the application title); the companion tool
// writes to standard error; tests record. GatheringNotifier folds everything
// one operation reports into at most one message per caption, so a start-up,
// a class selection or a command never stacks box upon box.
#pragma once

#include <string>
#include <vector>

namespace orrinwick {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // caption empty: the message carries the application title.
  virtual void Notify(const std::string& text, const std::string& caption) = 0;
};

// For copies of the sheet (dry runs, previews): nothing is ever shown.
class SilentNotifier final : public Notifier {
 public:
  void Notify(const std::string&, const std::string&) override {}
};

// Collects messages and passes them on, on Flush() or destruction, as one
// message per caption: the distinct texts joined by line ends, in the order
// they first arrived.
class GatheringNotifier final : public Notifier {
 public:
  explicit GatheringNotifier(Notifier& target) : target_(target) {}
  GatheringNotifier(const GatheringNotifier&) = delete;
  GatheringNotifier& operator=(const GatheringNotifier&) = delete;
  ~GatheringNotifier() override { Flush(); }

  void Notify(const std::string& text, const std::string& caption) override;
  void Flush();
  // Drops what was gathered (a caller that folds it into a message of its own).
  void Discard() { pending_.clear(); }
  bool Empty() const { return pending_.empty(); }
  // Everything gathered under any caption, distinct texts joined by "\n".
  std::string Text() const;

 private:
  struct Pending {
    std::string caption;
    std::vector<std::string> texts;
  };
  Notifier& target_;
  std::vector<Pending> pending_;
};

}  // namespace orrinwick
