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

// A file as the tool loaded it, and the plan asked of it.
struct PlannedFile {
  std::string file;   // its name, or the code it was read from
  std::string shown;  // its table's head and its CSV rows' file: the file, or a link's name
  std::string name;   // a link's name and note, for JSON
  std::string note;
  bool ok = false;
  std::string error;               // when refused
  SheetState state;                // the build Load left, when loaded
  std::string order;               // the spending order (ReadSpendingOrder reads it)
  std::optional<BoxLevels> boxes;  // none: its taken boxes count from level 1
};

enum class PlanFormat { Table, Json, Csv };

// Why a loaded file's order does not fit its class (a total below the
// class's starting value); nullopt when it fits. The order's text must read
// (ReadSpendingOrder).
std::optional<std::string> PlanOrderFault(const PlannedFile& file);

// Prints the plan of every loaded file; class-table messages go to `notify`.
void PrintPlans(const std::vector<PlannedFile>& files, PlanFormat format, Notifier& notify,
                std::ostream& out);

// One field of comma-separated values (RFC 4180): quoted when it holds a
// comma, a quote or a line end, with its quotes doubled.
std::string CsvField(std::string_view text);

}  // namespace orrinwick::sheet_tool
