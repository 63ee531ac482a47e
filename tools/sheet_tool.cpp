#include "tools/sheet_tool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <utility>

#include "charfile/build_code.h"
#include "charfile/build_link.h"
#include "charfile/charfile.h"
#include "profile/Mod_IniFile.h"
#include "profile/cache_hold.h"
#include "profile/utf8.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "rules/sheet.h"
#include "texts/feature_texts.h"
#include "tools/sheet_explain.h"
#include "tools/sheet_plan.h"

namespace orrinwick::sheet_tool {
namespace {

bool IsWide(int32_t cp) {
  struct Range {
    int32_t lo, hi;
  };
  // East Asian Wide and Fullwidth blocks; the half-width katakana block
  // (U+FF61..U+FF9F) lies outside them and stays narrow.
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x2E80, 0x303E},
      {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
      {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
      {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  for (const Range& r : kWide)
    if (cp >= r.lo && cp <= r.hi) return true;
  return false;
}

bool IsZeroWidth(int32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x3099 && cp <= 0x309A) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200B || cp == 0x200D;
}

// One line on standard error about a file: the program, the file, the fault.
void FileMessage(std::ostream& err, const std::string& file, const std::string& text) {
  err << texts::ToolFileLine(file, text) << '\n';
}

// Messages the core would show in a box: on standard error, each line a
// FileMessage about the file being loaded, or the settings file. The same
// message is written once, however many fresh sheets meet it.
class StderrNotifier final : public Notifier {
 public:
  StderrNotifier(std::ostream& err, std::string file, std::set<std::string>* seen = nullptr)
      : err_(err), file_(std::move(file)), seen_(seen) {}
  void Notify(const std::string& text, const std::string& caption) override {
    if (seen_ && !seen_->insert(caption + '\x1f' + text).second) return;
    size_t start = 0;
    while (true) {
      const size_t end = text.find('\n', start);
      FileMessage(err_, file_, text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

 private:
  std::ostream& err_;
  std::string file_;
  std::set<std::string>* seen_;
};

struct Loaded {
  std::string file;  // the file's name, or the code it was read from
  // Its column's head and its name on standard error: the file, or a link's
  // name.
  std::string shown;
  std::string name;  // a link's name and note
  std::string note;
  bool ok = false;
  std::string error;
  SheetState state;
  std::optional<LinkPlan> plan;  // the plan a link carries
  std::string plan_refusal;      // why a link's plan part was refused (said already)
};

std::string Pad(const std::string& text, int width, bool right) {
  const int fill = width - DisplayWidth(text);
  if (fill <= 0) return text;
  return right ? std::string(static_cast<size_t>(fill), ' ') + text
               : text + std::string(static_cast<size_t>(fill), ' ');
}

}  // namespace

void PrintTable(const std::vector<std::vector<std::string>>& lines, std::ostream& out) {
  std::vector<int> widths;
  for (const auto& line : lines)
    for (size_t c = 0; c < line.size(); ++c) {
      if (widths.size() <= c) widths.resize(c + 1, 0);
      widths[c] = std::max(widths[c], DisplayWidth(line[c]));
    }
  for (const auto& line : lines) {
    std::string s;
    for (size_t c = 0; c < line.size(); ++c) {
      if (c > 0) s += "  ";
      s += Pad(line[c], widths[c], c > 0);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out << s << '\n';
  }
}

namespace {

void PrintPlain(const std::vector<Loaded>& files, bool diff, std::ostream& out) {
  std::vector<const Loaded*> shown;
  for (const Loaded& f : files)
    if (f.ok) shown.push_back(&f);
  if (shown.empty()) return;
  if (diff && shown.size() != 2) diff = false;

  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> head{""};
  for (const Loaded* f : shown) head.push_back(f->shown);
  if (diff) head.push_back(texts::kToolChangeColumn);
  lines.push_back(std::move(head));
  for (const auto& [row, text] : {std::pair{texts::kToolNameRow, &SheetState::BuildName},
                                  std::pair{texts::kToolNoteRow, &SheetState::BuildNote}}) {
    std::vector<std::string> line{row};
    bool any = false;
    for (const Loaded* f : shown) {
      line.push_back(f->state.*text);
      any = any || !line.back().empty();
    }
    if (diff) line.emplace_back();
    if (any) lines.push_back(std::move(line));
  }
  for (const Figure& figure : Figures()) {
    std::vector<std::string> line{FigureName(figure)};
    for (const Loaded* f : shown) line.push_back(FigureText(f->state, figure));
    if (diff) {
      const std::optional<double> d = FigureDelta(figure, shown[0]->state, shown[1]->state);
      line.push_back(d ? SignedNumText(*d) : "");
    }
    lines.push_back(std::move(line));
  }
  PrintTable(lines, out);
}

// JSON members, in the order the window's figures are listed.
class JsonObject {
 public:
  void Add(std::string_view key, const std::string& literal) {
    body_ += body_.empty() ? "" : ", ";
    body_ += JsonString(key) + ": " + literal;
  }
  // Members written already: "\"key\": value, ...".
  void Append(const std::string& members) {
    if (members.empty()) return;
    body_ += body_.empty() ? "" : ", ";
    body_ += members;
  }
  std::string Members() const { return body_; }
  std::string Str() const { return "{" + body_ + "}"; }

 private:
  std::string body_;
};

template <typename T, typename F>
std::string JsonArray(const T& items, F element) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += ", ";
    s += element(items[i]);
  }
  return s + "]";
}

std::string JsonInt(int16_t v) {
  return IntText(v);
}

// The members of the figures, in the table's order: the captions, or the
// boxes. A control array is one array member. `value` gives a figure's JSON
// value, or nothing: a single figure is then left out, an array element is
// null.
template <typename Value>
void AddFigures(JsonObject& o, bool boxes, Value value) {
  const std::span<const Figure> figures = Figures();
  for (size_t i = 0; i < figures.size();) {
    const Figure& f = figures[i];
    const auto n = static_cast<size_t>(ArraySize(f.id.ctl));
    if (IsCheck(f.id.ctl) == boxes) {
      if (n == 1) {
        if (std::optional<std::string> v = value(f)) o.Add(f.json_key, *v);
      } else {
        o.Add(f.json_key, JsonArray(figures.subspan(i, n), [&value](const Figure& e) {
                return value(e).value_or("null");
              }));
      }
    }
    i += n;
  }
}

std::string FiguresJson(const Loaded& f, const std::string* diff) {
  JsonObject o;
  o.Add("file", JsonString(f.file));
  if (!f.name.empty()) o.Add("name", JsonString(f.name));
  if (!f.note.empty()) o.Add("note", JsonString(f.note));
  if (!f.ok) {
    o.Add("ok", "false");
    o.Add("error", JsonString(f.error));
    return o.Str();
  }
  o.Add("ok", "true");
  if (!f.state.BuildName.empty()) o.Add("name", JsonString(f.state.BuildName));
  if (!f.state.BuildNote.empty()) o.Add("note", JsonString(f.state.BuildNote));
  o.Append(FigureMembersJson(f.state));
  if (diff) o.Add("diff", *diff);
  return o.Str();
}

std::string Number(double d) {
  return NumText(d == 0 ? 0.0 : d);
}

// The "diff" member of B: every figure's change from A as a number, the
// class as the two class names; a text figure with no number on one side is
// left out, and an array element with no number on one side is null.
std::string DiffJson(const SheetState& a, const SheetState& b) {
  JsonObject o;
  auto change = [&a, &b](const Figure& f) -> std::optional<std::string> {
    // A class is named, not counted: the two class names, A's first.
    if (f.kind == FigureKind::Name)
      return "[" + JsonString(FigureText(a, f)) + ", " + JsonString(FigureText(b, f)) + "]";
    const std::optional<double> d = FigureDelta(f, a, b);
    return d ? std::optional<std::string>(Number(*d)) : std::nullopt;
  };
  auto ints = [&](const char* key, const auto& xs, const auto& ys) {
    std::string s = "[";
    for (size_t i = 0; i < xs.size(); ++i) {
      if (i > 0) s += ", ";
      s += IntText(static_cast<long long>(ys[i]) - xs[i]);
    }
    o.Add(key, s + "]");
  };
  AddFigures(o, false, change);
  o.Add("HScr_LV", IntText(static_cast<long long>(b.HScr_LV) - a.HScr_LV));
  ints("AddStat", a.AddStat, b.AddStat);
  AddFigures(o, true, change);
  return o.Str();
}

void PrintJson(const std::vector<Loaded>& files, bool diff, std::ostream& out) {
  const bool with_diff = diff && files.size() == 2 && files[0].ok && files[1].ok;
  out << "[\n";
  for (size_t i = 0; i < files.size(); ++i) {
    std::string d;
    if (with_diff && i == 1) d = DiffJson(files[0].state, files[1].state);
    out << "  " << FiguresJson(files[i], with_diff && i == 1 ? &d : nullptr)
        << (i + 1 < files.size() ? "," : "") << '\n';
  }
  out << "]\n";
}

// The reason and where to read more, as GNU tools say it; --help has the rest.
int UsageError(std::ostream& err, const std::string& what) {
  err << texts::ToolLine(what) << '\n' << texts::kToolTryHelp << '\n';
  return 2;
}

}  // namespace

std::string FigureMembersJson(const SheetState& s) {
  JsonObject o;
  auto shown = [&s](const Figure& figure) -> std::optional<std::string> {
    const std::string text = FigureText(s, figure);
    return IsCheck(figure.id.ctl) ? text : JsonString(text);
  };
  AddFigures(o, false, shown);
  o.Add("ClassIndex", JsonInt(s.ClassIndex));
  o.Add("HScr_LV", JsonInt(s.HScr_LV));
  o.Add("AddStat", JsonArray(s.AddStat, JsonInt));
  AddFigures(o, true, shown);
  return o.Members();
}

int DisplayWidth(std::string_view s) {
  int width = 0;
  size_t i = 0;
  while (i < s.size()) {
    const Utf8Char c = Utf8CharAt(s, i);
    if (c.length == 0) {
      width += 1;
      ++i;
      continue;
    }
    i += c.length;
    const auto cp = static_cast<int32_t>(c.code_point);
    if (!IsZeroWidth(cp)) width += IsWide(cp) ? 2 : 1;  // a zero-width one combines
  }
  return width;
}

std::string JsonString(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

std::string DefaultSettingsPath() {
  // The settings path rule applied to the executable, then the window's own
  // base name in that folder: the tool reads the file the window reads.
  Mod_IniFile::Ini_Init();
  const std::string& own = Mod_IniFile::IniPath();
  const size_t slash = own.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
  return Mod_IniFile::SettingsPathFor(dir + "orrinwick");
}

namespace {

// What the command line asks for.
struct Options {
  std::optional<std::string> settings;
  bool json = false;
  bool diff = false;
  std::optional<ControlId> explain;
  bool exact = false;
  bool code = false;
  bool from_code = false;
  bool csv = false;
  std::optional<std::string> plan;  // the spending order of --plan
  std::optional<BoxLevels> box_levels;
  bool link_plan = false;  // the plan each link carries
  std::vector<std::string> files;
};

// The builds the arguments stand for: a file or a code is one, a set link
// any number.
size_t BuildCount(const Options& o) {
  if (!o.from_code) return o.files.size();
  size_t n = 0;
  for (const std::string& link : o.files) n += ReadLink(link).builds.size();
  return n;
}

// Reads the command line into `o`. Returns the exit status when the run ends
// here: --help and --version print and end it (0), a usage error is said on
// `err` (UsageError's status).
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out,
                                std::ostream& err) {
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a.empty() || a[0] != '-') {
      o.files.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      out << texts::kToolUsage;
      return 0;
    } else if (a == "--version") {
      out << texts::ToolVersionLine(ORRINWICK_VERSION) << '\n';
      return 0;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--diff") {
      o.diff = true;
    } else if (a == "--explain" || a.rfind("--explain=", 0) == 0) {
      const bool joined = a != "--explain";
      if (!joined && i + 1 >= args.size()) return UsageError(err, texts::kToolExplainNeedsFigure);
      const std::string name = joined ? a.substr(10) : args[++i];
      o.explain = ExplainedFigure(name);
      if (!o.explain) return UsageError(err, texts::ToolExplainUnknown(ExplainedNames(), name));
    } else if (a == "--exact") {
      o.exact = true;
    } else if (a == "--plan" || a.rfind("--plan=", 0) == 0) {
      const bool joined = a != "--plan";
      if (!joined && i + 1 >= args.size()) return UsageError(err, texts::kToolPlanNeedsOrder);
      o.plan = joined ? a.substr(7) : args[++i];
      const OrderRead read = ReadSpendingOrder(*o.plan);
      if (!read.order) return UsageError(err, texts::ToolPlanBadOrder(read.refusal));
    } else if (a == "--box-levels" || a.rfind("--box-levels=", 0) == 0) {
      const bool joined = a != "--box-levels";
      if (!joined && i + 1 >= args.size()) return UsageError(err, texts::kToolBoxLevelsNeedsLevels);
      const std::string text = joined ? a.substr(13) : args[++i];
      o.box_levels = ReadBoxLevels(text);
      if (!o.box_levels) return UsageError(err, texts::ToolBadBoxLevels(text));
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "--code") {
      o.code = true;
    } else if (a == "--from-code") {
      o.from_code = true;
    } else if (a == "--link-plan") {
      o.link_plan = true;
    } else if (a == "--settings") {
      if (i + 1 >= args.size() || args[i + 1].empty())
        return UsageError(err, texts::kToolSettingsNeedsFile);
      o.settings = args[++i];
    } else if (a.rfind("--settings=", 0) == 0) {
      if (a.size() == 11) return UsageError(err, texts::kToolSettingsNeedsFile);
      o.settings = a.substr(11);
    } else {
      return UsageError(err, texts::ToolUnknownOption(a));
    }
  }
  if (o.files.empty()) return UsageError(err, texts::kToolNoFile);
  if (o.diff && BuildCount(o) != 2) return UsageError(err, texts::kToolDiffNeedsTwo);
  if (o.explain && (o.json || o.diff)) return UsageError(err, texts::kToolExplainAlone);
  if (o.exact && !o.explain) return UsageError(err, texts::kToolExactWithExplain);
  if (o.code && (o.json || o.diff || o.explain)) return UsageError(err, texts::kToolCodeOnly);
  if (o.link_plan && !o.from_code) return UsageError(err, texts::kToolLinkPlanNeedsLinks);
  if (o.link_plan && o.plan) return UsageError(err, texts::kToolLinkPlanOrPlan);
  if (o.link_plan && o.box_levels) return UsageError(err, texts::kToolLinkPlanBoxLevels);
  if (o.link_plan && (o.diff || o.explain || o.code))
    return UsageError(err, texts::kToolLinkPlanAlone);
  if (!o.plan && (o.box_levels || (o.csv && !o.link_plan)))
    return UsageError(err, texts::kToolPlanOptionsNeedPlan);
  if (o.plan && (o.diff || o.explain || o.code)) return UsageError(err, texts::kToolPlanAlone);
  if (o.json && o.csv) return UsageError(err, texts::kToolJsonOrCsv);
  return std::nullopt;
}

// One file loaded on a sheet of its own. A file that cannot be read is said
// so in the system's words, once; the Load command would take a missing one
// for a file of another kind. An empty name is no file (the profile module
// would read the settings).
Loaded LoadOne(const std::string& file, Notifier& settings_notifier, std::ostream& err) {
  Loaded l;
  l.file = file;
  l.shown = file;
  std::optional<std::string> fault =
      file.empty() ? std::strerror(ENOENT) : Mod_IniFile::ReadFault(file);
  if (fault) {
    FileMessage(err, file, *fault);
    l.error = std::move(*fault);
    return l;
  }
  Sheet sheet(settings_notifier);
  sheet.StartUp();
  StderrNotifier file_notifier(err, file);
  const LoadResult r = LoadCharFile(sheet, file, file_notifier);
  l.ok = r.ok;
  l.error = r.error;
  l.state = sheet.Snapshot();
  return l;
}

// The builds of a link (a code alone is a link of one), each loaded on a
// sheet of its own as the code would be; a refused code is said as Load
// says it. Each part the link refuses by itself is said too, under its
// build's name; false when any was.
bool LoadLink(const std::string& link, Notifier& settings_notifier, std::ostream& err,
              std::vector<Loaded>& loaded) {
  const LinkRead read = ReadLink(link);
  bool whole = true;
  for (const LinkRefusal& r : read.refused) {
    FileMessage(err, r.part, r.reason);
    whole = false;
  }
  for (const LinkBuildRead& b : read.builds) {
    Loaded l;
    l.file = b.build.code;
    l.shown = b.build.name.empty() ? b.build.code : b.build.name;
    l.name = b.build.name;
    l.note = b.build.note;
    l.plan = b.build.plan;
    Sheet sheet(settings_notifier);
    sheet.StartUp();
    StderrNotifier build_notifier(err, l.shown);
    if (b.read.texts) {
      const LoadResult r = LoadCharTexts(sheet, *b.read.texts, build_notifier);
      l.ok = r.ok;
      l.error = r.error;
    } else {
      build_notifier.Notify(b.read.error, kLoadErrorCaption);
      l.error = b.read.error;
    }
    l.state = sheet.Snapshot();
    for (const LinkRefusal& r : b.refused) {
      FileMessage(err, l.shown, LinkRefusalText(r));
      if (r.field == LinkField::Plan && l.plan_refusal.empty()) l.plan_refusal = LinkRefusalText(r);
      whole = false;
    }
    loaded.push_back(std::move(l));
  }
  return whole;
}

// The loaded builds in the form the options ask for.
void PrintLoaded(const Options& o, const std::vector<Loaded>& loaded, std::ostream& out) {
  if (o.explain) {
    bool first = true;
    for (const Loaded& l : loaded) {
      if (!l.ok) continue;
      if (!std::exchange(first, false)) out << '\n';
      PrintBreakdown(l.shown, l.state, *o.explain,
                     o.exact ? BreakdownDigits::Exact : BreakdownDigits::Readable, out);
    }
  } else if (o.code) {
    for (const Loaded& l : loaded)
      if (l.ok) out << BuildCodeOf(l.state) << '\n';
  } else if (o.json) {
    PrintJson(loaded, o.diff, out);
  } else {
    PrintPlain(loaded, o.diff, out);
  }
}

}  // namespace

int Run(const std::vector<std::string>& args, const std::string& exe_settings, std::ostream& out,
        std::ostream& err) {
  Options o;
  if (const std::optional<int> status = ParseOptions(args, o, out, err)) return *status;
  // The class table decides every figure: without it a build would print as
  // one of no class with figures of zero, as though they were right.
  const std::string settings_path = o.settings ? *o.settings : exe_settings;
  // The whole run reads one version of each file, each read once: the check
  // below, every start-up of a sheet and every Load.
  const Mod_IniFile::CacheHold hold;
  if (const std::optional<std::string> fault = Mod_IniFile::ReadFault(settings_path)) {
    FileMessage(err, settings_path, *fault);
    return 2;
  }
  Mod_IniFile::Ini_Init(settings_path);

  std::set<std::string> seen;
  StderrNotifier settings_notifier(err, Mod_IniFile::IniPath(), &seen);
  std::vector<Loaded> loaded;
  bool all_ok = true;
  for (const std::string& file : o.files) {
    if (o.from_code) {
      all_ok = LoadLink(file, settings_notifier, err, loaded) && all_ok;
    } else {
      loaded.push_back(LoadOne(file, settings_notifier, err));
    }
  }
  for (const Loaded& l : loaded) all_ok = all_ok && l.ok;
  if (o.plan || o.link_plan) {
    std::vector<PlannedFile> planned;
    for (const Loaded& l : loaded) {
      PlannedFile f{l.file, l.shown, l.name, l.note, l.ok, l.error, l.state, {}, {}};
      if (o.plan) {
        f.order = *o.plan;
        f.boxes = o.box_levels;
        // A total below a file's starting value is known once its class is.
        if (f.ok) {
          if (const std::optional<std::string> fault = PlanOrderFault(f))
            return UsageError(err, texts::ToolPlanBadOrderFor(f.file, *fault));
        }
      } else if (f.ok && l.plan) {
        // A link's plan is the link's own: one its build's class does not
        // fit refuses that link, not the run.
        f.order = OrderText(l.plan->order);
        f.boxes = l.plan->boxes;
        if (std::optional<std::string> fault = PlanOrderFault(f)) {
          f.ok = false;
          f.error = texts::ToolLinkPlanFault(f.order, *fault);
          FileMessage(err, f.shown, f.error);
        }
      } else if (f.ok) {
        // A refused plan part is said already.
        f.ok = false;
        f.error = l.plan_refusal.empty() ? texts::kToolLinkNoPlan : l.plan_refusal;
        if (l.plan_refusal.empty()) FileMessage(err, f.shown, f.error);
      }
      all_ok = all_ok && f.ok;
      planned.push_back(std::move(f));
    }
    const PlanFormat format = o.json  ? PlanFormat::Json
                              : o.csv ? PlanFormat::Csv
                                      : PlanFormat::Table;
    PrintPlans(planned, format, settings_notifier, out);
  } else {
    PrintLoaded(o, loaded, out);
  }
  return all_ok ? 0 : 1;
}

}  // namespace orrinwick::sheet_tool
