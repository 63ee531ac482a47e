#include "rules/preview.h"

#include "rules/figures.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {

namespace {

// The figures a step can move, in the order a preview lists them: the bonus
// that moved first, then what follows from it (the unspent points and the
// derived figures, in the table's order). A new class is shown by its name;
// the level and the boxes are the controls a step sets, not figures it moves.
const std::vector<const Figure*>& Moved() {
  static const std::vector<const Figure*> moved = [] {
    std::vector<const Figure*> v;
    for (const Figure& f : Figures())
      if (f.kind == FigureKind::Bonus) v.push_back(&f);
    for (const Figure& f : Figures())
      if (f.kind == FigureKind::Unspent || f.kind == FigureKind::Derived) v.push_back(&f);
    return v;
  }();
  return moved;
}

std::string Describe(const Preview& p) {
  if (p.refused) return texts::kPreviewNoChange;
  std::string out;
  if (!p.class_after.empty()) out = p.class_after;
  for (const FigureChange& c : p.changes) {
    if (!out.empty()) out += texts::kPreviewSeparator;
    out += texts::PreviewItem(
        c.label,
        c.delta ? SignedNumText(*c.delta) : (c.after.empty() ? texts::kPreviewEmptyText : c.after));
  }
  return out.empty() ? texts::kPreviewNoChange : out;
}

}  // namespace

Preview PreviewChange(const Sheet& sheet, ControlId id, int16_t value) {
  Preview p;
  std::unique_ptr<Sheet> copy = sheet.Copy();
  const SheetState& before = sheet.State();
  if (!copy->UserSetValue(id, value)) {
    p.refused = true;
    return p;
  }
  const SheetState& after = copy->State();
  if (after.ClassIndex != before.ClassIndex) p.class_after = after.Lbl_Class;
  for (const Figure* f : Moved()) {
    const std::string& b = sheet.Caption(f->id);
    const std::string& a = copy->Caption(f->id);
    if (a == b) continue;
    FigureChange c{f->id, FigureName(*f), b, a, FigureTextChange(*f, b, a)};
    if (c.delta && SignedNumText(*c.delta) == "0") continue;  // "+5" -> "5" moves nothing
    p.changes.push_back(std::move(c));
  }
  if (p.changes.empty() && p.class_after.empty()) p.refused = true;
  return p;
}

std::string PreviewTooltip(const Sheet& sheet, ControlId id) {
  if (IsCheck(id.ctl)) {
    const bool taken = sheet.Value(id) == 1;
    const Preview p = PreviewChange(sheet, id, taken ? 0 : 1);
    return taken ? texts::PreviewClear(Describe(p)) : texts::PreviewTake(Describe(p));
  }
  if (id.ctl == Ctl::HScr_LV) {
    const int16_t level = sheet.Value(id);
    if (level >= kHighestLevel) return texts::kPreviewTopLevel;
    return texts::PreviewNextLevel(
        Describe(PreviewChange(sheet, id, static_cast<int16_t>(level + 1))));
  }
  if (!IsBar(id.ctl)) return {};
  return texts::PreviewSteps(Describe(PreviewChange(sheet, id, kSpinDown)),
                             Describe(PreviewChange(sheet, id, kSpinUp)));
}

}  // namespace orrinwick
