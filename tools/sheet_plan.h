// orrinwick-sheet --plan: each file's class and equipment climbing from level
// 1 to 99 with the points spent in a spending order (charfile/level_plan.h),
// as a table, JSON or comma-separated values.
//
// A file gives the class, the equipment and (without --box-levels) the boxes
// taken, which then count from level 1; its level and added points are the
// plan's to decide. The rows are the core's PlanLevels, the same as the plan
// window's table.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "charfile/level_plan.h"
#include "profile/notifier.h"
#include "rules/sheet.h"

namespace orrinwick::sheet_tool {

// A file as the tool loaded it.
struct PlannedFile {
  std::string file;
  bool ok = false;
  std::string error;  // when refused
  SheetState state;   // the build Load left, when loaded
};

enum class PlanFormat { Table, Json, Csv };

// The first loaded file whose class the order does not fit (a total below
// the class's starting value), as the usage error names it; nullopt when
// the order fits every file. The order's text must read (ReadSpendingOrder).
std::optional<std::string> PlanOrderFault(const std::vector<PlannedFile>& files,
                                          std::string_view order);

// Prints the plan of every loaded file; class-table messages go to `notify`.
void PrintPlans(const std::vector<PlannedFile>& files, std::string_view order,
                const std::optional<BoxLevels>& boxes, PlanFormat format, Notifier& notify,
                std::ostream& out);

// One field of comma-separated values (RFC 4180): quoted when it holds a
// comma, a quote or a line end, with its quotes doubled.
std::string CsvField(std::string_view text);

}  // namespace orrinwick::sheet_tool
