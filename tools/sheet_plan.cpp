#include "tools/sheet_plan.h"

#include <cmath>
#include <memory>

#include "rules/figures.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"
#include "tools/sheet_tool.h"

namespace orrinwick::sheet_tool {
namespace {

struct FilePlan {
  SpendingOrder order;
  LevelPlan plan;
};

SpendingOrder OrderFor(std::string_view order, const SheetState& state) {
  std::array<int16_t, 4> starting{};
  for (size_t a = 0; a < 4; ++a) starting[a] = state.Params.BaseStat[a];
  return ReadSpendingOrder(order, starting).order.value_or(SpendingOrder{});
}

FilePlan PlanOf(const PlannedFile& f, Notifier& notify) {
  Sheet sheet;
  sheet.Restore(f.state);
  FilePlan p;
  p.order = OrderFor(f.order, f.state);
  p.plan = PlanLevels(sheet, p.order, f.boxes ? *f.boxes : BoxLevelsOf(f.state), notify);
  return p;
}

// The steps whose total is first reached at a row's level: "STR=60 DEX=45".
std::string ReachedAt(const FilePlan& p, int level) {
  std::string steps;
  for (size_t i = 0; i < p.order.size(); ++i)
    if (p.plan.reached[i] == level) steps += (steps.empty() ? "" : " ") + StepText(p.order[i]);
  return steps;
}

bool AnyRefused(const LevelPlan& plan) {
  for (const PlanRow& row : plan.rows)
    if (!row.state) return true;
  return false;
}

// The heads of a plan's columns: the level, the figures, the steps reached.
std::vector<std::string> Heads() {
  std::vector<std::string> heads{FigureLabel({Ctl::Lbl_LV})};
  for (const Figure* f : PlanFigures()) heads.push_back(FigureName(*f));
  heads.emplace_back(texts::kToolPlanReachedColumn);
  return heads;
}

std::vector<std::string> Cells(const FilePlan& p, const PlanRow& row) {
  std::vector<std::string> cells{IntText(row.level)};
  for (const Figure* f : PlanFigures()) cells.push_back(PlanCell(row, *f));
  cells.push_back(ReachedAt(p, row.level));
  return cells;
}

void PrintTables(const std::vector<PlannedFile>& files, Notifier& notify, std::ostream& out) {
  bool first = true;
  for (const PlannedFile& f : files) {
    if (!f.ok) continue;
    const FilePlan p = PlanOf(f, notify);
    if (!first) out << '\n';
    first = false;
    out << texts::ToolPlanHead(f.shown, OrderText(p.order)) << '\n';
    const bool refusals = AnyRefused(p.plan);
    std::vector<std::vector<std::string>> lines{Heads()};
    if (refusals) lines[0].emplace_back(texts::kToolPlanRefusedColumn);
    for (const PlanRow& row : p.plan.rows) {
      lines.push_back(Cells(p, row));
      if (refusals) lines.back().push_back(row.refusal);
    }
    PrintTable(lines, out);
    for (size_t i = 0; i < p.order.size(); ++i) {
      if (!p.order[i].total) continue;
      const std::optional<int> at = p.plan.reached[i];
      out << texts::ToolPlanReached(StepText(p.order[i]),
                                    at ? IntText(*at) : texts::kPlanNotReached)
          << '\n';
    }
  }
}

void PrintJson(const std::vector<PlannedFile>& files, Notifier& notify, std::ostream& out) {
  out << "[\n";
  for (size_t n = 0; n < files.size(); ++n) {
    const PlannedFile& f = files[n];
    out << "  {" << JsonString("file") << ": " << JsonString(f.file) << ", ";
    if (!f.name.empty()) out << JsonString("name") << ": " << JsonString(f.name) << ", ";
    if (!f.note.empty()) out << JsonString("note") << ": " << JsonString(f.note) << ", ";
    if (!f.ok) {
      out << JsonString("ok") << ": false, " << JsonString("error") << ": " << JsonString(f.error)
          << "}";
    } else {
      const FilePlan p = PlanOf(f, notify);
      out << JsonString("ok") << ": true, " << JsonString("levels") << ": [\n";
      for (size_t r = 0; r < p.plan.rows.size(); ++r) {
        const PlanRow& row = p.plan.rows[r];
        out << "    {" << JsonString("Level") << ": " << row.level << ", " << JsonString("refused")
            << ": ";
        if (row.state) {
          out << "false, " << FigureMembersJson(*row.state);
        } else {
          out << "true, " << JsonString("reason") << ": " << JsonString(row.refusal);
        }
        out << "}" << (r + 1 < p.plan.rows.size() ? "," : "") << '\n';
      }
      out << "  ], " << JsonString("reached") << ": {";
      bool first = true;
      for (size_t i = 0; i < p.order.size(); ++i) {
        if (!p.order[i].total) continue;
        if (!first) out << ", ";
        first = false;
        const std::optional<int> at = p.plan.reached[i];
        out << JsonString(StepText(p.order[i])) << ": " << (at ? IntText(*at) : "null");
      }
      out << "}}";
    }
    out << (n + 1 < files.size() ? "," : "") << '\n';
  }
  out << "]\n";
}

void CsvLine(const std::vector<std::string>& fields, std::ostream& out) {
  for (size_t i = 0; i < fields.size(); ++i) out << (i > 0 ? "," : "") << CsvField(fields[i]);
  out << "\r\n";
}

void PrintCsv(const std::vector<PlannedFile>& files, Notifier& notify, std::ostream& out) {
  std::vector<std::string> head{texts::kToolPlanFileColumn};
  for (std::string& h : Heads()) head.push_back(std::move(h));
  head.emplace_back(texts::kToolPlanRefusedColumn);
  CsvLine(head, out);
  for (const PlannedFile& f : files) {
    if (!f.ok) continue;
    const FilePlan p = PlanOf(f, notify);
    for (const PlanRow& row : p.plan.rows) {
      std::vector<std::string> fields{f.shown};
      for (std::string& c : Cells(p, row)) fields.push_back(std::move(c));
      fields.push_back(row.refusal);
      CsvLine(fields, out);
    }
  }
}

}  // namespace

std::optional<std::string> PlanOrderFault(const PlannedFile& f) {
  std::array<int16_t, 4> starting{};
  for (size_t a = 0; a < 4; ++a) starting[a] = f.state.Params.BaseStat[a];
  OrderRead read = ReadSpendingOrder(f.order, starting);
  if (read.order) return std::nullopt;
  return std::move(read.refusal);
}

void PrintPlans(const std::vector<PlannedFile>& files, PlanFormat format, Notifier& notify,
                std::ostream& out) {
  switch (format) {
    case PlanFormat::Table:
      PrintTables(files, notify, out);
      break;
    case PlanFormat::Json:
      PrintJson(files, notify, out);
      break;
    case PlanFormat::Csv:
      PrintCsv(files, notify, out);
      break;
  }
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace orrinwick::sheet_tool
