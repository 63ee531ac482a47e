#include "web/page_meta.h"

#include <nlohmann/json.hpp>

#include "charfile/build_entry.h"
#include "charfile/level_plan.h"
#include "profile/Mod_IniFile.h"
#include "rules/breakdown.h"
#include "rules/figures.h"
#include "rules/layout.h"
#include "rules/numbers.h"
#include "texts/feature_texts.h"
#include "texts/program_texts.h"
#include "texts/web_texts.h"
#include "web/page_keys.h"

#if !defined(ORRINWICK_APP_TITLE) || !defined(ORRINWICK_VERSION_MAJOR)
#error "ORRINWICK_APP_TITLE and the version come from web/CMakeLists.txt"
#endif

namespace orrinwick::web {
namespace {

using nlohmann::json;

const char* KindName(FigureKind k) {
  switch (k) {
    case FigureKind::Name:
      return "name";
    case FigureKind::Level:
      return "level";
    case FigureKind::Unspent:
      return "unspent";
    case FigureKind::Derived:
      return "derived";
    case FigureKind::Bonus:
      return "bonus";
    case FigureKind::Box:
      return "box";
  }
  return "";
}

// The plan view's texts and columns, as the plan window has them: the level,
// PlanFigures by their names, the steps first reached; the box fields in
// BoxLevels' order; the chart's three series.
json PlanMeta() {
  json columns = json::array({{{"key", Key({Ctl::Lbl_LV})}, {"head", FigureLabel({Ctl::Lbl_LV})}}});
  for (const Figure* f : PlanFigures())
    columns.push_back({{"key", Key(f->id)}, {"head", FigureName(*f)}});
  columns.push_back({{"key", "reached"}, {"head", texts::kPlanReachedColumn}});
  json boxes = json::array();
  for (size_t p = 0; p < BoxLevels{}.size(); ++p) {
    const std::string name = FigureLabel(BoxOfPlace(p));
    boxes.push_back(
        {{"key", Key(BoxOfPlace(p))}, {"label", name}, {"name", texts::PlanBoxName(name)}});
  }
  return {{"title", texts::kPlanTitle},
          {"orderLabel", texts::kPlanOrderLabel},
          {"orderName", texts::kPlanOrderName},
          {"placeholder", texts::kPlanOrderPlaceholder},
          {"boxesLabel", texts::kPlanBoxesLabel},
          {"never", texts::kPlanBoxNever},
          {"boxes", boxes},
          {"table", texts::kPlanTableName},
          {"columns", columns},
          {"chart", texts::kPlanChartName},
          {"levelAxis", texts::kPlanLevelAxis},
          {"valueAxis", texts::kPlanValueAxis},
          {"series",
           {{{"key", Key({Ctl::Lbl_LIFE})}, {"name", texts::kPlanLifeSeries}},
            {{"key", Key({Ctl::Lbl_MANA})}, {"name", texts::kPlanManaSeries}},
            {{"key", Key({Ctl::Lbl_STAMINA})}, {"name", texts::kPlanStaminaSeries}}}},
          {"separator", texts::kPlanStepSeparator},
          {"tipPattern", texts::PlanTipItem("%1", "%2")},
          {"close", texts::kWebPlanClose},
          {"rowHint", texts::kWebPlanRowHint},
          {"chartHint", texts::kWebPlanChartHint}};
}

json MetaJson() {
  json figures = json::array();
  for (const Figure& f : Figures()) {
    figures.push_back({{"key", Key(f.id)},
                       {"kind", KindName(f.kind)},
                       {"row", Key(f.row)},
                       {"label", f.label != nullptr ? f.label : ""},
                       {"words", f.words != nullptr ? f.words : ""},
                       {"unit", f.unit != nullptr ? f.unit : ""},
                       {"name", FigureName(f)},
                       {"bar", f.bar ? json(Key(*f.bar)) : json(nullptr)},
                       {"breakdown", HasBreakdown(f.id)},
                       {"better", HigherIsBetter(f) ? json("higher") : json(nullptr)}});
  }
  // The figures a row of the build list shows.
  json list = json::array();
  for (const Figure* f : ListFigures()) list.push_back(Key(f->id));
  // The inputs in the entry dialog's order: class, level, the Bonus+5
  // boxes, the Life+20 boxes, the totals, the bonuses.
  json entry = json::array({InputKey(EntryField::Class), InputKey(EntryField::Level)});
  for (const BoxInput& b : BoxInputs())
    if (b.id.ctl == Ctl::Chk_Bonus) entry.push_back(b.key);
  for (const BoxInput& b : BoxInputs())
    if (b.id.ctl == Ctl::Chk_Life) entry.push_back(b.key);
  json inputs = json::object();
  inputs[InputKey(EntryField::Class)] = {{"control", Key(EntryControl(EntryField::Class))},
                                         {"name", EntryFieldName(EntryField::Class)}};
  for (EntryField f : kNumberFields) {
    if (f != EntryField::Level) entry.push_back(InputKey(f));
    inputs[InputKey(f)] = {{"control", Key(EntryControl(f))}, {"name", EntryFieldName(f)}};
  }
  for (const BoxInput& b : BoxInputs())
    inputs[b.key] = {{"control", Key(b.id)}, {"name", FigureLabel(b.id)}};
  // The build's name and note, as the entry dialog types them.
  json labels = json::array();
  for (const LabelKey& k : LabelKeys()) {
    const char* word = &k == &LabelKeys()[0] ? texts::kEntryNameLabel : texts::kEntryNoteLabel;
    inputs[LabelInputKey(k)] = {{"control", nullptr}, {"name", word}};
    labels.push_back(LabelInputKey(k));
  }

  const json page_texts = {
      {"load", texts::kWebLoad},
      {"save", texts::kWebSave},
      {"share", texts::kWebShare},
      {"pin", texts::kWebPin},
      {"unpin", texts::kWebUnpin},
      {"undo", texts::kWebUndo},
      {"redo", texts::kWebRedo},
      {"settings", texts::kWebSettings},
      {"sample", texts::kWebSampleSettings},
      {"drop", texts::kWebDrop},
      {"shared", texts::kWebShared},
      {"shareFailed", texts::kWebShareFailed},
      {"ok", texts::kWebOk},
      {"noCore", texts::kWebNoCore},
      {"noScript", texts::kWebNoScript},
      {"otherSettings", texts::kWebLinkOtherSettings},
      {"preview", texts::kWebPreview},
      {"settingsNotKept", texts::kWebSettingsNotKept},
      {"cannotReadPattern", texts::CannotReadFile("%1", "%2")},
      {"scriptFault", texts::kWebScriptFault},
      {"frame", texts::kStatusFrameCaption},
      {"settingsSample", texts::kWebSettingsSample},
      {"title", ORRINWICK_APP_TITLE},
      {"caption", texts::WindowCaption(ORRINWICK_APP_TITLE, IntText(ORRINWICK_VERSION_MAJOR),
                                       Format00(ORRINWICK_VERSION_MINOR))},
      {"settingsOwnPattern", texts::WebSettingsOwn("%1")},
      {"builds", texts::kWebBuilds},
      {"buildsAdd", texts::kWebBuildsAdd},
      {"buildsCompare", texts::kWebBuildsCompare},
      {"buildsSide", texts::kWebBuildsSide},
      {"buildsLink", texts::kWebBuildsLink},
      {"buildsName", texts::kWebBuildsName},
      {"buildsNote", texts::kWebBuildsNote},
      {"buildsPick", texts::kWebBuildsPick},
      {"buildsOpen", texts::kWebBuildsOpen},
      {"buildsUp", texts::kWebBuildsUp},
      {"buildsDown", texts::kWebBuildsDown},
      {"buildsRemove", texts::kWebBuildsRemove},
      {"buildsEmpty", texts::kWebBuildsEmpty},
      {"buildsHint", texts::kWebBuildsHint},
      {"buildsSideCaption", texts::kWebBuildsSideCaption},
      {"buildsColumn", texts::kWebBuildsColumn},
      {"buildsBase", texts::kWebBuildsBase},
      {"buildsBest", texts::kWebBuildsBest},
      {"buildsLegend", texts::kWebBuildsLegend},
      {"buildsClose", texts::kWebBuildsClose},
      {"buildsFigure", texts::kWebBuildsFigure},
      {"buildsAddSet", texts::kWebBuildsAddSet},
      {"buildsDecline", texts::kWebBuildsDecline},
      {"buildsNotKept", texts::kWebBuildsNotKept},
      {"buildsDefaultNamePattern", texts::WebBuildsDefaultName("%1")},
      {"buildsOfferPattern", texts::WebBuildsOffer("%1")},
      {"buildsRefusedPattern", texts::WebBuildsRefused("%1")},
      {"buildsAddedPattern", texts::WebBuildsAdded("%1")}};
  // The window's layout, every control by its key ("Lbl_Status.2"): the
  // page is set out as the window is, from the same table.
  json layout = json::array();
  for (const ControlPlace& p : Layout()) {
    std::string key = p.name;
    if (p.index >= 0) key += "." + std::to_string(p.index);
    const TwipsRect& r = p.rect;
    layout.push_back({{"key", key},
                      {"frame", p.within == Within::StatusFrame},
                      {"rect", {r.left, r.top, r.width, r.height}}});
  }
  return {{"figures", figures},
          {"layout", layout},
          {"client", {kClientWidthTwips, kClientHeightTwips}},
          {"levels", {kLowestLevel, kHighestLevel}},
          {"labels", labels},
          {"entry", entry},
          {"plan", PlanMeta()},
          {"list", list},
          {"inputs", inputs},
          {"texts", page_texts},
          // The most of a chosen file the script hands the core: one byte
          // more than it holds, so that it refuses the file as too large.
          {"largestFile", Mod_IniFile::kLargestHeldFile}};
}

}  // namespace

std::string Meta() {
  return MetaJson().dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace orrinwick::web
