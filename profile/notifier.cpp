#include "profile/notifier.h"

#include <algorithm>
#include <utility>

namespace orrinwick {
namespace {

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += '\n';
    out += text;
  }
  return out;
}

void AddDistinct(std::vector<std::string>& texts, const std::string& text) {
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
}

}  // namespace

void GatheringNotifier::Notify(const std::string& text, const std::string& caption) {
  for (Pending& pending : pending_) {
    if (pending.caption == caption) {
      AddDistinct(pending.texts, text);
      return;
    }
  }
  pending_.push_back(Pending{caption, {text}});
}

void GatheringNotifier::Flush() {
  // Taken out first: the target may show a modal box that lets more reports in.
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (const Pending& message : pending) target_.Notify(Joined(message.texts), message.caption);
}

std::string GatheringNotifier::Text() const {
  std::vector<std::string> texts;
  for (const Pending& pending : pending_) {
    for (const std::string& text : pending.texts) AddDistinct(texts, text);
  }
  return Joined(texts);
}

}  // namespace orrinwick
