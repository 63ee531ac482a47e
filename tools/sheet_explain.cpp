#include "tools/sheet_explain.h"

#include <algorithm>
#include <vector>

#include "rules/breakdown.h"
#include "rules/figures.h"
#include "texts/feature_texts.h"
#include "tools/sheet_tool.h"

namespace orrinwick::sheet_tool {

namespace {

std::string Padded(const std::string& text, int width, bool right) {
  const std::string fill(static_cast<size_t>(std::max(0, width - DisplayWidth(text))), ' ');
  return right ? fill + text : text + fill;
}

// The same name, ASCII letters in either case; every other byte as it is.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::optional<ControlId> ExplainedFigure(std::string_view name) {
  for (const Figure& f : Figures())
    if (SameName(FigureName(f), name)) return f.id;
  return std::nullopt;
}

std::string ExplainedNames() {
  std::string names;
  for (const Figure& f : Figures()) {
    if (!names.empty()) names += ", ";
    names += FigureName(f);
  }
  return names;
}

void PrintBreakdown(const std::string& file, const SheetState& state, ControlId figure,
                    BreakdownDigits digits, std::ostream& out) {
  const std::optional<Breakdown> b =
      HasBreakdown(figure) ? ExplainFigure(state, figure, digits) : ExplainEntered(state, figure);
  if (!b) return;
  out << texts::ToolExplainHead(file, FigureLabel(figure)) << '\n';
  int words = 0;
  int step = 0;
  int value = 0;
  for (const BreakdownLine& l : b->lines) {
    words = std::max(words, DisplayWidth(l.words));
    step = std::max(step, DisplayWidth(l.step));
    value = std::max(value, DisplayWidth(l.value));
  }
  for (const BreakdownLine& l : b->lines) {
    std::string line = "  " + Padded(l.words, words, false) + "  " + Padded(l.step, step, false) +
                       "  " + Padded(l.value, value, true);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace orrinwick::sheet_tool
