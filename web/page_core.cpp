#include "web/page_core.h"

#include <nlohmann/json.hpp>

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
#include "web/page_keys.h"

#ifndef ORRINWICK_APP_TITLE
#error "ORRINWICK_APP_TITLE comes from web/CMakeLists.txt"
#endif

namespace orrinwick::web {
namespace {

using nlohmann::json;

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
std::string Text(const json& req, const char* name, std::string def = {}) {
  const auto it = req.find(name);
  return it != req.end() && it->is_string() ? it->get<std::string>() : def;
}
int Number(const json& req, const char* name, int def) {
  const auto it = req.find(name);
  if (it == req.end() || !it->is_number_integer()) return def;
  const auto v = it->get<long long>();
  return v < -32768 || v > 32767 ? def : static_cast<int>(v);
}
bool Flag(const json& req, const char* name, bool def) {
  const auto it = req.find(name);
  return it != req.end() && it->is_boolean() ? it->get<bool>() : def;
}

// Messages an action raised, as the window would show them one box each.
class Messages final : public Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    list_.push_back({{"text", text}, {"caption", caption.empty() ? ORRINWICK_APP_TITLE : caption}});
  }
  json Take() {
    json out = std::move(list_);
    list_ = json::array();
    return out;
  }

 private:
  json list_ = json::array();
};

// The name a save downloads under.
constexpr const char* kSaveName = "orrinwick.st";

// The sample settings the page carries, as data/orrinwick.ini holds them.
constexpr unsigned char kSampleSettings[] = {
#include "web/sample_settings.inc"
};

class Page {
 public:
  json Handle(const json& req, std::string_view file) {
    const std::string op = Text(req, "op");
    json out = {{"ok", true}};
    if (op == "start") {
      // The player's own settings file, by its name, or the sample.
      if (const auto it = req.find("settings"); it != req.end() && it->is_string()) {
        Start(it->get<std::string>(), std::string(file));
      } else {
        StartSample();
      }
    } else if (!sheet_) {
      StartSample();
    }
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
      const auto fields = req.find("fields");
      out["refusal"] = Entry(fields != req.end() && fields->is_object() ? *fields : json::object());
    } else if (op == "code") {
      const std::string text = Text(req, "text");
      out["ok"] = Load([&](Sheet& s, Notifier& n) { return LoadBuildCode(s, text, n); });
    } else if (op == "load") {
      out["ok"] = Load([&](Sheet& s, Notifier& n) { return LoadCharBytes(s, file, n); });
    } else if (op == "save") {
      // As the window's Save to a new file of the name the download has.
      std::optional<std::string> bytes = NewCharFileBytes(*sheet_, kSaveName, messages_);
      saved_ = bytes ? std::move(*bytes) : std::string();
      out["ok"] = bytes.has_value();
      out["name"] = kSaveName;
    } else if (op == "undo" || op == "redo") {
      const std::optional<SheetState> to =
          op == "undo" ? history_.Undo(sheet_->Snapshot()) : history_.Redo(sheet_->Snapshot());
      if (to) sheet_->Restore(*to);
    } else if (op == "pin") {
      pinned_ = sheet_->Snapshot();
    } else if (op == "unpin") {
      pinned_.reset();
    } else if (op == "explain") {
      out["breakdown"] = Explain(Text(req, "figure"));
    }
    out["view"] = View();
    out["messages"] = messages_.Take();
    return out;
  }

  const std::string& Saved() const { return saved_; }

 private:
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
  void Step(const std::string& bar, bool up) {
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
  static void SelectClass(Sheet& s, int index) {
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
  json Entry(const json& fields) {
    BuildEntry e = EntryOf(sheet_->State());
    if (const auto it = fields.find(InputKey(EntryField::Class)); it != fields.end())
      e.class_index = static_cast<int16_t>(Number(fields, InputKey(EntryField::Class).c_str(), 0));
    for (EntryField f : kNumberFields)
      if (const auto it = fields.find(InputKey(f)); it != fields.end() && it->is_string())
        EntryText(e, f) = it->get<std::string>();
    for (const BoxInput& b : BoxInputs())
      if (const auto it = fields.find(b.key); it != fields.end() && it->is_boolean())
        BoxIn(e, b.id) = it->get<bool>();

    SilentNotifier quiet;
    const EntryCheck check = CheckEntry(*sheet_, e, quiet);
    if (!check.ok || !check.texts) {
      json r = {{"text", check.refusal}, {"unspent", check.unspent}};
      // Too many points spent names the four totals, not one field.
      r["key"] = check.field ? json(InputKey(*check.field)) : json(nullptr);
      return r;
    }
    Load([&](Sheet& s, Notifier& n) { return LoadCharTexts(s, *check.texts, n); });
    return nullptr;
  }

  json Explain(const std::string& key) {
    const std::optional<ControlId> id = ControlByKey(key);
    if (!id) return nullptr;
    const std::optional<Breakdown> b = ExplainFigure(sheet_->State(), *id);
    if (!b) return nullptr;
    json lines = json::array();
    for (const BreakdownLine& l : b->lines)
      lines.push_back({{"words", l.words}, {"step", l.step}, {"value", l.value}});
    return {{"figure", FigureLabel(*id)}, {"lines", lines}, {"overflow", b->overflow}};
  }

  json View() const {
    const SheetState& s = sheet_->State();
    json captions = json::object();
    json values = json::object();
    for (const ControlId& id : AllControls()) {
      if (IsCaption(id.ctl)) {
        captions[Key(id)] = CaptionIn(s, id);
      } else {
        values[Key(id)] = ValueIn(s, id);
      }
    }
    const BuildEntry e = EntryOf(s);
    json inputs = json::object();
    inputs[InputKey(EntryField::Class)] = e.class_index;
    for (EntryField f : kNumberFields) inputs[InputKey(f)] = EntryText(e, f);
    for (const BoxInput& b : BoxInputs()) inputs[b.key] = ValueIn(s, b.id) == 1;

    json classes = json::array();
    const auto count = static_cast<size_t>(std::max<int16_t>(s.ClassCount, 1));
    for (size_t i = 0; i < count && i < s.ClassList.size(); ++i) classes.push_back(s.ClassList[i]);

    json view = {{"captions", captions},
                 {"values", values},
                 {"inputs", inputs},
                 {"classes", classes},
                 {"code", BuildCodeOf(s)},
                 {"undo", history_.UndoCount()},
                 {"redo", history_.RedoCount()},
                 {"pinned", pinned_.has_value()}};
    if (pinned_) {
      json deltas = json::object();
      for (const Figure& f : Figures()) {
        const std::optional<double> d = FigureDelta(f, *pinned_, s);
        deltas[Key(f.id)] = d ? json(MarkedChange(*d)) : json(nullptr);
      }
      view["deltas"] = deltas;
    }
    return view;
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
  const json req = json::parse(request, nullptr, /*allow_exceptions=*/false);
  if (!req.is_object()) return R"({"ok":false})";
  // Texts from files and codes may hold bytes that are no UTF-8; they are
  // shown replaced, never refused.
  return ThePage().Handle(req, file).dump(-1, ' ', false, json::error_handler_t::replace);
}

const std::string& SavedFile() {
  return ThePage().Saved();
}

}  // namespace orrinwick::web
