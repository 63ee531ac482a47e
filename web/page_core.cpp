#include "web/page_core.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/build_editor.h"
#include "charfile/build_entry.h"
#include "charfile/build_link.h"
#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "charfile/level_plan.h"
#include "profile/Mod_IniFile.h"
#include "profile/notifier.h"
#include "rules/breakdown.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "rules/sheet.h"
#include "texts/feature_texts.h"
#include "web/page_json.h"
#include "web/page_keys.h"

#ifndef ORRINWICK_APP_TITLE
#error "ORRINWICK_APP_TITLE comes from web/CMakeLists.txt"
#endif

namespace orrinwick::web {
namespace {

std::optional<ControlId> ControlByKey(const std::string& key) {
  for (const ControlId& id : AllControls())
    if (Key(id) == key) return id;
  return std::nullopt;
}

bool& BoxIn(BuildEntry& e, ControlId id) {
  auto& boxes = id.ctl == Ctl::Chk_Bonus ? e.points_boxes : e.life_boxes;
  return boxes.at(static_cast<size_t>(id.index));
}

// A request's members, each of the type its operation takes. A request that
// lacks one, or has one of another type, is refused whole: it changes
// nothing, rather than acting on a default.
class Members {
 public:
  explicit Members(const JsonValue& req) : req_(req) {}

  std::optional<std::string> Text(std::string_view name) { return Need(req_.Text(name)); }
  std::optional<bool> Flag(std::string_view name) { return Need(req_.Flag(name)); }
  // A whole number that fits 16 bits, as every value of the sheet does.
  std::optional<int> Number(std::string_view name) {
    const std::optional<std::int64_t> v = req_.Integer(name);
    if (!v || *v < -32768 || *v > 32767) return Need(std::optional<int>());
    return static_cast<int>(*v);
  }
  // A control of the sheet named by its key, of the kind `is` accepts.
  std::optional<ControlId> Control(std::string_view name, bool (*is)(Ctl)) {
    const std::optional<std::string> key = req_.Text(name);
    std::optional<ControlId> id = key ? ControlByKey(*key) : std::nullopt;
    if (id && !is(id->ctl)) id.reset();
    return Need(id);
  }
  const JsonValue* Object(std::string_view name) {
    const JsonValue* v = req_.Find(name);
    if (v == nullptr || !v->IsObject()) {
      ok_ = false;
      return nullptr;
    }
    return v;
  }
  bool ok() const { return ok_; }

 private:
  template <typename T>
  std::optional<T> Need(std::optional<T> v) {
    if (!v) ok_ = false;
    return v;
  }
  const JsonValue& req_;
  bool ok_ = true;
};

// The typed fields of an "entry" request over the build as it stands: each
// member names an input and holds the type that input takes (the class's
// index, a field's text, a box's flag); any other member refuses the whole.
std::optional<BuildEntry> TypedEntry(const JsonValue& fields, const SheetState& now) {
  BuildEntry e = EntryOf(now);
  for (const auto& [name, value] : fields.Members()) {
    if (name == InputKey(EntryField::Class)) {
      const std::optional<std::int64_t> index = fields.Integer(name);
      if (!index || *index < 0 || *index > 32767) return std::nullopt;
      e.class_index = static_cast<int16_t>(*index);
      continue;
    }
    bool known = false;
    // The build's name and note, typed as text.
    for (const LabelKey& k : LabelKeys()) {
      if (name != LabelInputKey(k)) continue;
      if (value.kind() != JsonValue::Kind::String) return std::nullopt;
      (&k == &LabelKeys()[0] ? e.name : e.note) = *fields.Text(name);
      known = true;
    }
    for (EntryField f : kNumberFields) {
      if (name != InputKey(f)) continue;
      if (value.kind() != JsonValue::Kind::String) return std::nullopt;
      EntryText(e, f) = *fields.Text(name);
      known = true;
    }
    for (const BoxInput& b : BoxInputs()) {
      if (name != b.key) continue;
      if (value.kind() != JsonValue::Kind::Bool) return std::nullopt;
      BoxIn(e, b.id) = *fields.Flag(name);
      known = true;
    }
    if (!known) return std::nullopt;
  }
  return e;
}

// Messages an action raised, as the window would show them one box each.
class Messages final : public Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    list_.push_back({text, caption.empty() ? ORRINWICK_APP_TITLE : caption});
  }
  // Writes them as the answer's list and forgets them.
  void Take(JsonWriter& out) {
    out.OpenList();
    for (const auto& [text, caption] : list_)
      out.Open().Member("text", text).Member("caption", caption).Close();
    out.CloseList();
    list_.clear();
  }

 private:
  std::vector<std::pair<std::string, std::string>> list_;
};

// The name a save downloads under.
constexpr const char* kSaveName = "orrinwick.st";

// The name the sample settings, built in, are held under.
constexpr const char* kSampleSettingsName = "orrinwick.ini";

// The sample settings the page carries, as data/orrinwick.ini holds them.
constexpr unsigned char kSampleSettings[] = {
#include "web/sample_settings.inc"
};

// The sheet and the editor every action goes through: the page keeps no
// history and no pinned build of its own.
struct Build {
  explicit Build(Notifier& notify) : sheet(notify), editor(sheet, notify) {}
  Sheet sheet;
  BuildEditor editor;
};

// What the page's start makes no use of is kept out of line (noinline): the
// browser compiles a function at its first call, whole, so the start's
// first request compiles only what it runs.
class Page {
 public:
  std::string Handle(const JsonValue& req, std::string_view file) {
    const std::string op = req.Text("op").value_or(std::string());
    JsonWriter out;
    out.Open();
    bool ok = true;
    bool changed = false;
    if (op == "start") {
      ok = StartRequest(req, file);
      changed = ok;
    } else {
      if (!build_) StartSample();
      const SheetState before = build_->sheet.State();
      ok = Change(op, req, file, out);
      changed = !(build_->sheet.State() == before);
    }
    out.Member("ok", ok).Member("changed", changed);
    View(out.Key("view"));
    messages_.Take(out.Key("messages"));
    return out.Close().Take();
  }

  const std::string& Saved() const { return saved_; }

 private:
  // The player's own settings file, by its name, or the sample. A file that
  // cannot be held is refused as a read of it is, and the page goes on as
  // it was: its build, its history and its class list.
  bool StartRequest(const JsonValue& req, std::string_view file) {
    const JsonValue* settings = req.Find("settings");
    if (settings == nullptr) {
      StartSample();
      return true;
    }
    const std::optional<std::string> name = req.Text("settings");
    if (!name) {
      if (!build_) StartSample();
      return false;
    }
    if (file.size() > Mod_IniFile::kLargestHeldFile) {
      Mod_IniFile::Ini_ReadAllHeld({}, *name, file, messages_);
      if (!build_) StartSample();
      return false;
    }
    Start(*name, std::string(file));
    return true;
  }

  // Every request but the start: one action of the editor, or none. What it
  // adds to the answer goes to out; false for a request refused (of the
  // wrong shape), or a load or save that failed.
  [[gnu::noinline]] bool Change(const std::string& op, const JsonValue& req, std::string_view file,
                                JsonWriter& out) {
    BuildEditor& editor = build_->editor;
    Members m(req);
    if (op == "step") {
      const std::optional<ControlId> bar = m.Control("bar", IsBar);
      const std::optional<bool> up = m.Flag("up");
      // Page Up and Down: the bar's page step.
      const std::optional<bool> page =
          req.Find("page") != nullptr ? m.Flag("page") : std::optional<bool>(false);
      if (m.ok()) {
        if (*page) {
          editor.PageStep(*bar, *up);
        } else {
          editor.Step(*bar, *up);
        }
      }
    } else if (op == "begin") {
      // A held arrow or key: its steps until "end" are one undo step.
      if (const std::optional<ControlId> bar = m.Control("bar", IsBar)) editor.BeginRun(*bar);
    } else if (op == "end") {
      editor.EndRun();
    } else if (op == "level") {
      if (const std::optional<int> level = m.Number("value")) editor.SetLevel(*level);
    } else if (op == "box") {
      const std::optional<ControlId> box = m.Control("box", IsCheck);
      const std::optional<int> value = m.Number("value");
      if (m.ok() && *value != 0 && *value != 1) return false;
      if (m.ok()) editor.SetBox(*box, *value == 1);
    } else if (op == "class") {
      const std::optional<int> index = m.Number("index");
      if (index && *index < 0) return false;
      if (index) editor.SelectClass(*index);
    } else if (op == "entry") {
      const JsonValue* fields = m.Object("fields");
      const std::optional<bool> preview =
          req.Find("preview") != nullptr ? m.Flag("preview") : std::optional<bool>(false);
      const std::optional<BuildEntry> e =
          m.ok() ? TypedEntry(*fields, build_->sheet.State()) : std::nullopt;
      if (!e) return false;
      Entry(*e, *preview, out);
    } else if (op == "code" || op == "link") {
      // A code, or a link as the address holds it (the build's code, its
      // plan, the tag of the class table it was made under, or a set of
      // builds, which is offered to the build list and not loaded).
      if (const std::optional<std::string> text = m.Text("text")) return Link(*text, out);
    } else if (op == "load") {
      const std::optional<std::string> name = m.Text("name");
      // A file the browser could not read: its reason instead of bytes.
      if (name && req.Find("unreadable") != nullptr) {
        if (const std::optional<std::string> why = m.Text("unreadable"))
          return editor.RefuseUnreadable(*name, *why).ok;
      } else if (name) {
        return editor.LoadBytes(*name, file).ok;
      }
    } else if (op == "save") {
      // As the window's Save to a new file of the name the download has.
      std::optional<std::string> bytes = NewCharFileBytes(build_->sheet, kSaveName, messages_);
      saved_ = bytes ? std::move(*bytes) : std::string();
      out.Member("name", kSaveName);
      return bytes.has_value();
    } else if (op == "undo") {
      editor.Undo();
    } else if (op == "redo") {
      editor.Redo();
    } else if (op == "pin") {
      // The current build, or the build of a given code (a row of the build
      // list), worked out without touching the sheet.
      if (req.Find("code") == nullptr) {
        editor.Pin();
      } else if (const std::optional<std::string> code = m.Text("code")) {
        return PinCode(*code);
      }
    } else if (op == "builds") {
      return Builds(req, out);
    } else if (op == "setlink") {
      return SetLinkOf(req, out);
    } else if (op == "unpin") {
      editor.Unpin();
    } else if (op == "explain") {
      if (const std::optional<std::string> key = m.Text("figure"))
        Explain(*key, out.Key("breakdown"));
    } else if (op == "plan") {
      return Plan(req, out);
    } else if (op != "view") {
      return false;
    }
    return m.ok();
  }

  // A code's build pinned as the reference, as Load would give it; a
  // refused code shows Load's box and leaves the pin as it was.
  [[gnu::noinline]] bool PinCode(const std::string& text) {
    const LinkRead link = ReadLink(text);
    if (link.set || link.builds.size() != 1) return false;
    const LoadDryRun run =
        TryLoadBuildText(build_->sheet, link.builds.front().build.code, messages_);
    if (!run.state) return false;
    build_->editor.Pin(*run.state);
    return true;
  }

  // Builds worked out without touching the sheet, as Load would give them:
  // the builds of a link ("text", a set or one build), or of several links
  // of one build each ("codes"). Each answers with its code, name and note,
  // every figure of the figure table (FigureText), and its refused parts;
  // a build whose code is refused has no figures. "best" names, for each
  // figure where more is better (HigherIsBetter), the builds showing the
  // most of it when they do not all show the same; with "base" (a build's
  // place) each build carries its changes against that build. A link's
  // build made under other settings than these says so ("otherSettings").
  [[gnu::noinline]] bool Builds(const JsonValue& req, JsonWriter& out) {
    std::vector<LinkRead> links;
    const bool from_link = req.Find("codes") == nullptr;
    if (const JsonValue* codes = req.Find("codes")) {
      if (codes->kind() != JsonValue::Kind::Array) return false;
      for (const JsonValue& item : codes->Items()) {
        const std::optional<std::string> code = item.AsText();
        if (!code) return false;
        links.push_back(ReadLink(*code));
        // Each a build of its own: a set among them is no request's.
        if (links.back().set) return false;
      }
    } else if (const std::optional<std::string> text = req.Text("text")) {
      links.push_back(ReadLink(*text));
    } else {
      return false;
    }
    std::optional<size_t> base;
    if (req.Find("base") != nullptr) {
      const std::optional<std::int64_t> at = req.Integer("base");
      if (!at || *at < 0) return false;
      base = static_cast<size_t>(*at);
    }

    struct Worked {
      const LinkBuildRead* read;
      std::optional<SheetState> state;
      std::vector<std::string> refused;
    };
    std::vector<Worked> builds;
    std::vector<std::string> refused;  // parts of no build
    for (const LinkRead& link : links) {
      for (const LinkRefusal& r : link.refused) refused.push_back(LinkRefusalText(r));
      for (const LinkBuildRead& b : link.builds) {
        Worked w{&b, std::nullopt, {}};
        if (b.read.texts) {
          SilentNotifier quiet;
          LoadDryRun run = TryLoadCharTexts(build_->sheet, *b.read.texts, quiet);
          if (run.state) {
            w.state = std::move(run.state);
          } else {
            w.refused.push_back(run.result.error);
          }
        } else {
          w.refused.push_back(b.read.error);
        }
        for (const LinkRefusal& r : b.refused) w.refused.push_back(LinkRefusalText(r));
        builds.push_back(std::move(w));
      }
    }
    if (base && (*base >= builds.size() || !builds[*base].state)) return false;

    out.Key("builds").OpenList();
    for (const Worked& w : builds) {
      const LinkedBuild& b = w.read->build;
      out.Open()
          .Member("code", w.state ? BuildCodeOf(*w.state) : b.code)
          .Member("name", b.name)
          .Member("note", b.note)
          .Key("refused")
          .OpenList();
      for (const std::string& r : w.refused) out.Text(r);
      out.CloseList();
      // A link's build made under other settings: its class index is read
      // under these. The list's own codes are read under the settings in
      // use and say nothing of it.
      if (from_link && b.classes != SettingsTag()) out.Member("otherSettings", true);
      out.Key("figures");
      if (w.state) {
        out.Open();
        for (const Figure& f : Figures()) out.Member(Key(f.id), FigureText(*w.state, f));
        out.Close();
      } else {
        out.Null();
      }
      if (base && w.state) {
        out.Key("deltas").Open();
        for (const Figure& f : Figures()) {
          out.Key(Key(f.id));
          if (const std::optional<double> d = FigureDelta(f, *builds[*base].state, *w.state)) {
            out.Text(MarkedChange(*d));
          } else {
            out.Null();
          }
        }
        out.Close();
      }
      out.Close();
    }
    out.CloseList().Key("refused").OpenList();
    for (const std::string& r : refused) out.Text(r);
    out.CloseList();

    out.Key("best").Open();
    for (const Figure& f : Figures()) {
      if (!HigherIsBetter(f)) continue;
      out.Key(Key(f.id)).OpenList();
      for (size_t i = 0; i < builds.size(); ++i)
        if (Best(f, builds[i].state, builds, &Worked::state)) out.Integer(static_cast<int64_t>(i));
      out.CloseList();
    }
    out.Close();
    return true;
  }

  // Whether `mine` shows the most of a figure among `all`: it shows the
  // figure, no other build shows more, and one shows less (builds all alike
  // have no best). Builds are compared as the compare window compares them
  // (FigureDelta), a figure with equipment shown on one side only against
  // the other's plain figure.
  template <typename List, typename Member>
  static bool Best(const Figure& f, const std::optional<SheetState>& mine, const List& all,
                   Member state) {
    if (!mine || FigureText(*mine, f).empty()) return false;
    bool above_one = false;
    for (const auto& other : all) {
      const std::optional<SheetState>& theirs = other.*state;
      if (!theirs) continue;
      const std::optional<double> d = FigureDelta(f, *mine, *theirs);
      if (!d) continue;
      if (*d > 0) return false;
      if (*d < 0) above_one = true;
    }
    return above_one;
  }

  // The link of a set of builds ("builds": objects with "code", "name" and
  // "note"), each tagged with the class table it is read under.
  [[gnu::noinline]] bool SetLinkOf(const JsonValue& req, JsonWriter& out) const {
    const JsonValue* list = req.Find("builds");
    if (list == nullptr || list->kind() != JsonValue::Kind::Array) return false;
    std::vector<LinkedBuild> builds;
    for (const JsonValue& each : list->Items()) {
      const JsonValue* item = &each;
      const std::optional<std::string> code = item->Text("code");
      const std::optional<std::string> name = item->Text("name");
      const std::optional<std::string> note = item->Text("note");
      if (!code || !name || !note) return false;
      LinkedBuild b;
      b.code = *code;
      b.name = *name;
      b.note = *note;
      b.classes = SettingsTag();
      builds.push_back(std::move(b));
    }
    out.Member("link", SetLink(builds));
    return true;
  }

  // The tag a link made now carries: none under the sample settings.
  std::string SettingsTag() const {
    return own_settings_ ? ClassTableTag(build_->sheet.State()) : std::string();
  }

  // The box levels of a "plan" request: six, each a level from 0 (never
  // taken) to the plan's top, or null for a box that follows the build (a
  // box taken there counts from level 1), as the plan window's box fields.
  static std::optional<std::array<std::optional<int>, 6>> PlanBoxes(const JsonValue* boxes) {
    std::array<std::optional<int>, 6> set{};
    if (boxes == nullptr || boxes->kind() != JsonValue::Kind::Array ||
        boxes->Items().size() != set.size())
      return std::nullopt;
    for (size_t p = 0; p < set.size(); ++p) {
      const JsonValue& item = boxes->Items()[p];
      if (item.kind() == JsonValue::Kind::Null) continue;
      const std::optional<std::int64_t> level = item.AsInteger();
      if (!level || *level < 0 || *level > kPlanTopLevel) return std::nullopt;
      set[p] = static_cast<int>(*level);
    }
    return set;
  }

  // The level plan of the build as it stands (PlanLevels, as the plan window
  // and `orrinwick-sheet --plan` show it), with the spending order typed and
  // the box levels set; with "load", that level's build is loaded as the
  // plan window's row is, one undo step. A refused order is said and the
  // last order read stays planned, as in the plan window. A request of
  // another shape changes nothing and answers no plan.
  [[gnu::noinline]] bool Plan(const JsonValue& req, JsonWriter& out) {
    Members m(req);
    const std::optional<std::string> text = m.Text("order");
    const std::optional<std::array<std::optional<int>, 6>> set = PlanBoxes(req.Find("boxes"));
    std::optional<int> load;
    if (req.Find("load") != nullptr) {
      load = m.Number("load");
      if (load && !IsLevel(*load)) return false;
    }
    if (!m.ok() || !set) return false;
    OrderRead read = ReadSpendingOrder(*text, StartingValues(build_->sheet.State()));
    if (read.order) plan_order_ = std::move(*read.order);
    LevelPlan plan = PlanOf(*set);
    bool ok = true;
    if (load) {
      ok = build_->editor.LoadTexts(plan.rows[static_cast<size_t>(*load - kLowestLevel)].texts).ok;
      // The boxes that follow the build follow the build loaded.
      plan = PlanOf(*set);
    }
    WritePlan(plan, *set, read.refusal, out.Key("plan"));
    return ok;
  }

  static std::array<int16_t, 4> StartingValues(const SheetState& s) {
    std::array<int16_t, 4> start{};
    for (size_t a = 0; a < start.size(); ++a) start[a] = s.Params.BaseStat[a];
    return start;
  }

  BoxLevels BoxesOf(const std::array<std::optional<int>, 6>& set) const {
    BoxLevels boxes = BoxLevelsOf(build_->sheet.State());
    for (size_t p = 0; p < boxes.size(); ++p)
      if (set[p]) boxes[p] = *set[p] > 0 ? std::optional<int>(*set[p]) : std::nullopt;
    return boxes;
  }

  LevelPlan PlanOf(const std::array<std::optional<int>, 6>& set) const {
    // The class table's messages were shown when the class was chosen.
    SilentNotifier silent;
    return PlanLevels(build_->sheet, plan_order_, BoxesOf(set), silent);
  }

  // A plan as the plan window shows it: each level's figures (PlanFigures,
  // PlanCell) or Load's refusal, the steps first reached there, the line of
  // each step's first level, the chart's three series; and the link of the
  // build with this plan, which the address follows.
  void WritePlan(const LevelPlan& plan, const std::array<std::optional<int>, 6>& set,
                 const std::string& refusal, JsonWriter& out) const {
    const BoxLevels boxes = BoxesOf(set);
    out.Open().Member("refusal", refusal).Member("order", OrderText(plan_order_));
    out.Key("boxes").OpenList();
    for (const std::optional<int>& b : boxes) out.Integer(b.value_or(0));
    out.CloseList();
    const auto figures = PlanFigures();
    out.Key("rows").OpenList();
    for (const PlanRow& row : plan.rows) {
      std::string reached;
      for (size_t i = 0; i < plan_order_.size(); ++i)
        if (plan.reached[i] == row.level)
          reached += (reached.empty() ? "" : " ") + StepText(plan_order_[i]);
      out.Open().Member("level", row.level).Member("reached", reached);
      if (row.state) {
        out.Key("cells").OpenList();
        for (const Figure* f : figures) out.Text(PlanCell(row, *f));
        out.CloseList();
      } else {
        out.Member("reason", row.refusal);
      }
      out.Close();
    }
    out.CloseList().Key("steps").OpenList();
    for (size_t i = 0; i < plan_order_.size(); ++i) {
      if (!plan_order_[i].total) continue;
      const std::string step = StepText(plan_order_[i]);
      const std::optional<int>& at = plan.reached[i];
      out.Open().Member("step", step).Key("level");
      if (at) {
        out.Integer(*at);
      } else {
        out.Null();
      }
      out.Member("text",
                 at ? texts::PlanStepReached(step, IntText(*at)) : texts::PlanStepNotReached(step))
          .Close();
    }
    out.CloseList().Key("series").OpenList();
    for (const ControlId id :
         {ControlId{Ctl::Lbl_LIFE}, ControlId{Ctl::Lbl_MANA}, ControlId{Ctl::Lbl_STAMINA}}) {
      const Figure& figure = *FindFigure(id);
      out.Open().Member("key", Key(id)).Key("values").OpenList();
      for (const PlanRow& row : plan.rows) {
        // A refused level has no figure: the line goes on from the next one.
        const std::optional<double> v = NumberIn(PlanCell(row, figure));
        if (v) {
          out.Text(PlanCell(row, figure));
        } else {
          out.Null();
        }
      }
      out.CloseList().Close();
    }
    out.CloseList();
    // Box levels the player set ride in the link; otherwise the link's build
    // counts the boxes it has taken, as here.
    LinkPlan shared{plan_order_, std::nullopt};
    for (const std::optional<int>& b : set)
      if (b) shared.boxes = boxes;
    out.Member("link",
               BuildLink({BuildCodeOf(build_->sheet.State()), shared, {}, {}, SettingsTag()}));
    out.Close();
  }

  // A link opened: its build's code loaded as a code is, and the plan it
  // carries (its order and the box levels it sets, each null when it sets
  // none), or why its plan part was refused; the build is loaded either way.
  [[gnu::noinline]] bool Link(const std::string& text, JsonWriter& out) {
    const LinkRead read = ReadLink(text);
    // A set is not loaded: the page offers its builds to the build list.
    if (read.set) {
      out.Member("set", true);
      return true;
    }
    // No build at all: refused as the code it is not.
    if (read.builds.empty()) return build_->editor.LoadCode(text).ok;
    const LinkBuildRead& b = read.builds.front();
    if (!build_->editor.LoadCode(b.build.code).ok) return false;
    // Made under other settings: the class index reads under these.
    if (b.build.classes != SettingsTag())
      out.Member("otherSettings",
                 b.build.classes.empty() ? std::string("sample") : b.build.classes);
    out.Key("link").Open().Key("plan");
    if (b.build.plan) {
      out.Open().Member("order", OrderText(b.build.plan->order)).Key("boxes").OpenList();
      for (size_t p = 0; p < BoxLevels{}.size(); ++p) {
        if (b.build.plan->boxes) {
          out.Integer((*b.build.plan->boxes)[p].value_or(0));
        } else {
          out.Null();
        }
      }
      out.CloseList().Close();
    } else {
      out.Null();
    }
    std::string refusal;
    for (const LinkRefusal& r : b.refused)
      if (r.field == LinkField::Plan) refusal += (refusal.empty() ? "" : "\n") + LinkRefusalText(r);
    out.Member("refusal", refusal).Close();
    return true;
  }

  // The window's start-up with the given settings file: a new sheet, nothing
  // to undo, nothing pinned.
  void Start(const std::string& name, std::string bytes, bool own = true) {
    own_settings_ = own;
    build_.reset();
    Mod_IniFile::Ini_InitHeld(name, std::move(bytes));
    build_ = std::make_unique<Build>(messages_);
    build_->sheet.StartUp();
  }
  void StartSample() {
    Start(kSampleSettingsName,
          std::string(reinterpret_cast<const char*>(kSampleSettings), sizeof kSampleSettings),
          false);
  }

  // A typed build: checked as the entry dialog checks it, and, unless only
  // previewed, applied as its OK applies it. A refusal names the field's
  // input and why, and leaves the build as it was; a preview shows the
  // figures the build would have, and changes nothing.
  [[gnu::noinline]] void Entry(const BuildEntry& e, bool preview, JsonWriter& out) {
    BuildEditor& editor = build_->editor;
    const EntryCheck check = preview ? editor.PreviewEntry(e) : editor.ApplyEntry(e).check;
    out.Key("refusal");
    if (!check.ok || !check.texts) {
      out.Open().Member("text", check.refusal).Member("unspent", check.unspent).Key("key");
      // Too many points spent names the four totals, not one field.
      if (check.field) {
        out.Text(InputKey(*check.field));
      } else {
        out.Null();
      }
      out.Close();
    } else {
      out.Null();
    }
    if (!preview) return;
    out.Key("preview");
    if (check.ok && check.state) {
      out.Open();
      for (const ControlId& id : AllControls())
        if (IsCaption(id.ctl)) out.Member(Key(id), CaptionIn(*check.state, id));
      out.Close();
    } else {
      out.Null();
    }
  }

  [[gnu::noinline]] void Explain(const std::string& key, JsonWriter& out) const {
    const std::optional<ControlId> id = ControlByKey(key);
    const std::optional<Breakdown> b =
        id ? ExplainFigure(build_->sheet.State(), *id) : std::optional<Breakdown>();
    if (!b) {
      out.Null();
      return;
    }
    out.Open().Member("figure", FigureLabel(*id)).Key("lines").OpenList();
    for (const BreakdownLine& l : b->lines)
      out.Open().Member("words", l.words).Member("step", l.step).Member("value", l.value).Close();
    out.CloseList().Member("overflow", b->overflow).Close();
  }

  void View(JsonWriter& out) const {
    const SheetState& s = build_->sheet.State();
    const BuildEditor& editor = build_->editor;
    out.Open().Key("captions").Open();
    for (const ControlId& id : AllControls())
      if (IsCaption(id.ctl)) out.Member(Key(id), CaptionIn(s, id));
    out.Close().Key("values").Open();
    for (const ControlId& id : AllControls())
      if (!IsCaption(id.ctl)) out.Member(Key(id), ValueIn(s, id));
    out.Close();

    const BuildEntry e = EntryOf(s);
    out.Key("inputs").Open().Member(InputKey(EntryField::Class), e.class_index);
    for (EntryField f : kNumberFields) out.Member(InputKey(f), EntryText(e, f));
    for (const BoxInput& b : BoxInputs()) out.Member(b.key, ValueIn(s, b.id) == 1);
    for (const LabelKey& k : LabelKeys()) out.Member(LabelInputKey(k), s.*k.text);
    out.Close();

    out.Key("classes").OpenList();
    const auto count = static_cast<size_t>(std::max<int16_t>(s.ClassCount, 1));
    for (size_t i = 0; i < count && i < s.ClassList.size(); ++i) out.Text(s.ClassList[i]);
    out.CloseList();

    const std::optional<SheetState>& pinned = editor.Pinned();
    LinkedBuild link;
    link.code = BuildCodeOf(s);
    link.classes = SettingsTag();
    out.Member("code", link.code)
        .Member("link", BuildLink(link))
        .Member("undo", editor.UndoCount())
        .Member("redo", editor.RedoCount())
        .Member("pinned", pinned.has_value());
    if (pinned) {
      out.Key("deltas").Open();
      for (const Figure& f : Figures()) {
        out.Key(Key(f.id));
        if (const std::optional<double> d = FigureDelta(f, *pinned, s)) {
          out.Text(MarkedChange(*d));
        } else {
          out.Null();
        }
      }
      out.Close();
    }
    out.Close();
  }

  Messages messages_;
  std::unique_ptr<Build> build_;
  bool own_settings_ = false;
  std::string saved_;
  // The plan's last spending order read; a refused one leaves it planned.
  SpendingOrder plan_order_;
};

Page& ThePage() {
  static Page page;
  return page;
}

}  // namespace

std::string Handle(std::string_view request, std::string_view file) {
  const std::optional<JsonValue> req = JsonValue::Parse(request);
  if (!req || !req->IsObject()) return R"({"ok":false})";
  // Texts from files and codes may hold bytes that are no UTF-8; the answer
  // shows them replaced, never refused (JsonWriter).
  return ThePage().Handle(*req, file);
}

const std::string& SavedFile() {
  return ThePage().Saved();
}

}  // namespace orrinwick::web
