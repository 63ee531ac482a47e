#include "web/page_core.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/build_entry.h"
#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "profile/Mod_IniFile.h"
#include "rules/breakdown.h"
#include "rules/figures.h"
#include "rules/history.h"
#include "rules/numbers.h"
#include "rules/sheet.h"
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

// A number field's text in an entry: the level, a total, a bonus.
template <typename Entry>
auto& EntryText(Entry& e, EntryField field) {
  const auto f = static_cast<size_t>(field);
  if (field == EntryField::Level) return e.level;
  if (f <= static_cast<size_t>(EntryField::ENE))
    return e.totals[f - static_cast<size_t>(EntryField::STR)];
  return e.bonuses[f - static_cast<size_t>(EntryField::AddLife)];
}

bool& BoxIn(BuildEntry& e, ControlId id) {
  auto& boxes = id.ctl == Ctl::Chk_Bonus ? e.points_boxes : e.life_boxes;
  return boxes.at(static_cast<size_t>(id.index));
}

// A request's member of the expected type, or the default: a request of the
// wrong shape does nothing rather than stop the page.
std::string Text(const JsonValue& req, std::string_view name) {
  return req.Text(name).value_or(std::string());
}
int Number(const JsonValue& req, std::string_view name, int def) {
  const std::optional<std::int64_t> v = req.Integer(name);
  return !v || *v < -32768 || *v > 32767 ? def : static_cast<int>(*v);
}
bool Flag(const JsonValue& req, std::string_view name, bool def) {
  return req.Flag(name).value_or(def);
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

// What the page's start makes no use of is kept out of line (noinline): the
// browser compiles a function at its first call, whole, so the start's
// first request compiles only what it runs.
class Page {
 public:
  std::string Handle(const JsonValue& req, std::string_view file) {
    const std::string op = Text(req, "op");
    JsonWriter out;
    out.Open();
    bool ok = true;
    if (op == "start") {
      // The player's own settings file, by its name, or the sample.
      if (std::optional<std::string> name = req.Text("settings")) {
        Start(*name, std::string(file));
      } else {
        StartSample();
      }
    } else {
      if (!sheet_) StartSample();
      ok = Change(op, req, file, out);
    }
    out.Member("ok", ok);
    View(out.Key("view"));
    messages_.Take(out.Key("messages"));
    return out.Close().Take();
  }

  const std::string& Saved() const { return saved_; }

 private:
  // Every request but the start: one change of the sheet, or none. What it
  // adds to the answer goes to out; false for a load or save that failed.
  [[gnu::noinline]] bool Change(const std::string& op, const JsonValue& req, std::string_view file,
                                JsonWriter& out) {
    bool ok = true;
    if (op == "step") {
      Step(Text(req, "bar"), Flag(req, "up", true));
    } else if (op == "level") {
      Act([&](Sheet& s) { SetLevel(s, Number(req, "value", 1)); });
    } else if (op == "box") {
      if (std::optional<ControlId> id = ControlByKey(Text(req, "box")); id && IsCheck(id->ctl)) {
        const auto v = static_cast<int16_t>(Number(req, "value", 0) == 1 ? 1 : 0);
        Act([&](Sheet& s) { s.UserSetValue(*id, v); });
      }
    } else if (op == "class") {
      const int index = Number(req, "index", 0);
      Act([&](Sheet& s) { SelectClass(s, index); });
    } else if (op == "entry") {
      const JsonValue* fields = req.Find("fields");
      Entry(fields != nullptr && fields->IsObject() ? *fields : JsonValue(), out.Key("refusal"));
    } else if (op == "code") {
      const std::string text = Text(req, "text");
      ok = Load([&](Sheet& s, Notifier& n) { return LoadBuildCode(s, text, n); });
    } else if (op == "load") {
      const std::string name = Text(req, "name");
      ok = Load([&](Sheet& s, Notifier& n) { return LoadCharBytes(s, name, file, n); });
    } else if (op == "save") {
      // As the window's Save to a new file of the name the download has.
      std::optional<std::string> bytes = NewCharFileBytes(*sheet_, kSaveName, messages_);
      saved_ = bytes ? std::move(*bytes) : std::string();
      ok = bytes.has_value();
      out.Member("name", kSaveName);
    } else if (op == "undo" || op == "redo") {
      const std::optional<SheetState> to =
          op == "undo" ? history_.Undo(sheet_->Snapshot()) : history_.Redo(sheet_->Snapshot());
      if (to) sheet_->Restore(*to);
    } else if (op == "pin") {
      pinned_ = sheet_->Snapshot();
    } else if (op == "unpin") {
      pinned_.reset();
    } else if (op == "explain") {
      Explain(Text(req, "figure"), out.Key("breakdown"));
    }
    return ok;
  }

  // The window's start-up with the given settings file: a new sheet, nothing
  // to undo, nothing pinned.
  void Start(const std::string& name, std::string bytes) {
    Mod_IniFile::Ini_InitHeld(name, std::move(bytes));
    sheet_ = std::make_unique<Sheet>(messages_);
    sheet_->StartUp();
    history_ = History();
    pinned_.reset();
  }
  void StartSample() {
    Start(kSampleSettingsName,
          std::string(reinterpret_cast<const char*>(kSampleSettings), sizeof kSampleSettings));
  }

  // One user action: one undo step when it changed the sheet.
  template <typename F>
  void Act(F action) {
    SheetState before = sheet_->Snapshot();
    action(*sheet_);
    if (!(sheet_->State() == before)) history_.Record(std::move(before));
  }

  template <typename F>
  bool Load(F load) {
    bool ok = false;
    Act([&](Sheet& s) { ok = load(s, messages_).ok; });
    return ok;
  }

  // A step of a bar's arrow: the spin bars through their handlers (0 down, 2
  // up); the level bar one level, as its arrow buttons move it.
  [[gnu::noinline]] void Step(const std::string& bar, bool up) {
    const std::optional<ControlId> id = ControlByKey(bar);
    if (!id || !IsBar(id->ctl)) return;
    Act([&](Sheet& s) {
      if (id->ctl == Ctl::HScr_LV) {
        SetLevel(s, s.Value(*id) + (up ? 1 : -1));
      } else {
        s.UserSetValue(*id, up ? kSpinUp : kSpinDown);
      }
    });
  }

  // The level bar moves within its range, 1 to 99; a value past it is no
  // move.
  static void SetLevel(Sheet& s, int level) {
    if (level < 1 || level > 99) return;
    s.UserSetValue({Ctl::HScr_LV}, static_cast<int16_t>(level));
  }

  // A class chosen from the list: the class bar stepped to it, each step the
  // window's own class step.
  [[gnu::noinline]] static void SelectClass(Sheet& s, int index) {
    for (int guard = 0; guard < 32768 && s.State().ClassIndex != index; ++guard) {
      const bool up = s.State().ClassIndex < index;
      const int16_t was = s.State().ClassIndex;
      s.UserSetValue({Ctl::HScr_Class}, up ? kSpinUp : kSpinDown);
      if (s.State().ClassIndex == was) break;  // the end of the list
    }
  }

  // A typed build, applied through Load's checks as the entry dialog's OK
  // applies it; a refusal names the field's input and why, and leaves the
  // sheet as it was.
  [[gnu::noinline]] void Entry(const JsonValue& fields, JsonWriter& out) {
    BuildEntry e = EntryOf(sheet_->State());
    if (fields.Find(InputKey(EntryField::Class)) != nullptr)
      e.class_index = static_cast<int16_t>(Number(fields, InputKey(EntryField::Class), 0));
    for (EntryField f : kNumberFields)
      if (std::optional<std::string> text = fields.Text(InputKey(f))) EntryText(e, f) = *text;
    for (const BoxInput& b : BoxInputs())
      if (std::optional<bool> on = fields.Flag(b.key)) BoxIn(e, b.id) = *on;

    SilentNotifier quiet;
    const EntryCheck check = CheckEntry(*sheet_, e, quiet);
    if (!check.ok || !check.texts) {
      out.Open().Member("text", check.refusal).Member("unspent", check.unspent).Key("key");
      // Too many points spent names the four totals, not one field.
      if (check.field) {
        out.Text(InputKey(*check.field));
      } else {
        out.Null();
      }
      out.Close();
      return;
    }
    out.Null();
    Load([&](Sheet& s, Notifier& n) { return LoadCharTexts(s, *check.texts, n); });
  }

  [[gnu::noinline]] void Explain(const std::string& key, JsonWriter& out) const {
    const std::optional<ControlId> id = ControlByKey(key);
    const std::optional<Breakdown> b =
        id ? ExplainFigure(sheet_->State(), *id) : std::optional<Breakdown>();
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
    const SheetState& s = sheet_->State();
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
    out.Close();

    out.Key("classes").OpenList();
    const auto count = static_cast<size_t>(std::max<int16_t>(s.ClassCount, 1));
    for (size_t i = 0; i < count && i < s.ClassList.size(); ++i) out.Text(s.ClassList[i]);
    out.CloseList();

    out.Member("code", BuildCodeOf(s))
        .Member("undo", history_.UndoCount())
        .Member("redo", history_.RedoCount())
        .Member("pinned", pinned_.has_value());
    if (pinned_) {
      out.Key("deltas").Open();
      for (const Figure& f : Figures()) {
        out.Key(Key(f.id));
        if (const std::optional<double> d = FigureDelta(f, *pinned_, s)) {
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
  std::unique_ptr<Sheet> sheet_;
  History history_;
  std::optional<SheetState> pinned_;
  std::string saved_;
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
