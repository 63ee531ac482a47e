#include "web/page_keys.h"

#include "rules/numbers.h"

namespace orrinwick::web {

std::string Key(ControlId id) {
  std::string k = ControlName(id.ctl);
  if (ArraySize(id.ctl) > 1) k += "." + IntText(id.index);
  return k;
}

std::string InputKey(const CharFileKey& k) {
  return std::string(k.section) + "." + k.key;
}

std::string LabelInputKey(const LabelKey& k) {
  return std::string(k.section) + "." + k.key;
}

std::string InputKey(EntryField field) {
  return InputKey(CharFileKeys()[EntryKeyPlace(field)]);
}

std::vector<BoxInput> BoxInputs() {
  std::vector<BoxInput> boxes;
  for (const CharFileKey& k : CharFileKeys())
    if (k.holds == KeyHolds::Box) boxes.push_back({k.control, InputKey(k)});
  return boxes;
}

bool HigherIsBetter(const Figure& figure) {
  return figure.kind == FigureKind::Derived || figure.kind == FigureKind::Bonus;
}

}  // namespace orrinwick::web
