/*
 * Holds the constant table of figures and answers from it which row a control belongs to, what the
 * row is called, what it shows in a state and how far it moved between two states. Lookups scan
 * the table through FindFigure; RowWord and PlainFigure use it to follow a `row` id to the figure
 * that owns the label. Except for boxes, changes come from shown text: FigureDelta picks one text
 * per side and FigureTextChange subtracts and rounds. The table is constexpr, so calls need no
 * order.
 */
#include "rules/figures.h"

#include <algorithm>
#include <string_view>

#include "rules/numbers.h"
#include "texts/feature_texts.h"

namespace orrinwick {

namespace {

using K = FigureKind;
constexpr std::optional<ControlId> kNoBar = std::nullopt;
constexpr std::optional<ControlId> Bar(Ctl ctl, int index = 0) {
  return ControlId{ctl, index};
}

// The row labels keep the window's padding: the frame's labels line their
// colons up in the window's font, and "ManaHeal  :" has always had two blanks.
// clang-format off
constexpr Figure kFigures[] = {
    // id, kind, bar (the one that steps it), row, label, words, unit, places, json_key
    {{Ctl::Lbl_Class},      K::Name,    Bar(Ctl::HScr_Class),      {Ctl::Lbl_Class},      "Class :",     "",         "",  0,          "Lbl_Class"},
    {{Ctl::Lbl_LV},         K::Level,   Bar(Ctl::HScr_LV),         {Ctl::Lbl_LV},         "Level :",     "",         "",  0,          "Lbl_LV"},
    {{Ctl::Lbl_Bonus},      K::Unspent, kNoBar,                    {Ctl::Lbl_Bonus},      "Bonus :",     "",         "",  0,          "Lbl_Bonus"},
    {{Ctl::Lbl_Status, 0},  K::Derived, Bar(Ctl::HScr_Status, 0),  {Ctl::Lbl_Status, 0},  "STR     :",   "",         "",  0,          "Lbl_Status"},
    {{Ctl::Lbl_Status, 1},  K::Derived, Bar(Ctl::HScr_Status, 1),  {Ctl::Lbl_Status, 1},  "DEX     :",   "",         "",  0,          "Lbl_Status"},
    {{Ctl::Lbl_Status, 2},  K::Derived, Bar(Ctl::HScr_Status, 2),  {Ctl::Lbl_Status, 2},  "VIT     :",   "",         "",  0,          "Lbl_Status"},
    {{Ctl::Lbl_Status, 3},  K::Derived, Bar(Ctl::HScr_Status, 3),  {Ctl::Lbl_Status, 3},  "ENE     :",   "",         "",  0,          "Lbl_Status"},
    {{Ctl::Lbl_STAMINA},    K::Derived, kNoBar,                    {Ctl::Lbl_STAMINA},    "STAMINA :",   "",         "",  0,          "Lbl_STAMINA"},
    {{Ctl::Lbl_LIFE},       K::Derived, kNoBar,                    {Ctl::Lbl_LIFE},       "LIFE    :",   "",         "",  0,          "Lbl_LIFE"},
    // The bracketed figure beside LIFE and MANA: the value with equipment.
    {{Ctl::Lbl_RealLife},   K::Derived, kNoBar,                    {Ctl::Lbl_LIFE},       "",            "追加込み", "",  0,          "Lbl_RealLife"},
    {{Ctl::Lbl_MANA},       K::Derived, kNoBar,                    {Ctl::Lbl_MANA},       "MANA    :",   "",         "",  0,          "Lbl_MANA"},
    {{Ctl::Lbl_RealMana},   K::Derived, kNoBar,                    {Ctl::Lbl_MANA},       "",            "追加込み", "",  0,          "Lbl_RealMana"},
    // Flat life, flat mana, mana in percent. Two rows read "追加 Mana"; the
    // percentage row alone carries the unit in its name.
    {{Ctl::Lbl_Enchant, 0}, K::Bonus,   Bar(Ctl::HScr_Enchant, 0), {Ctl::Lbl_Enchant, 0}, "追加 Life :", "",         "",  kAsWritten, "Lbl_Enchant"},
    {{Ctl::Lbl_Enchant, 1}, K::Bonus,   Bar(Ctl::HScr_Enchant, 1), {Ctl::Lbl_Enchant, 1}, "追加 Mana :", "",         "",  kAsWritten, "Lbl_Enchant"},
    {{Ctl::Lbl_Enchant, 2}, K::Bonus,   Bar(Ctl::HScr_Enchant, 2), {Ctl::Lbl_Enchant, 2}, "追加 Mana :", "%",        "%", kAsWritten, "Lbl_Enchant"},
    {{Ctl::Lbl_ManaHeal},   K::Bonus,   Bar(Ctl::HScr_ManaHeal),   {Ctl::Lbl_ManaHeal},   "ManaHeal  :", "",         "%", kAsWritten, "Lbl_ManaHeal"},
    // Mana regained per second, beside the regeneration bonus.
    {{Ctl::Lbl_Heal},       K::Derived, kNoBar,                    {Ctl::Lbl_ManaHeal},   "",            "/s",       "",  1,          "Lbl_Heal"},
    // One row per difficulty (Normal, NightMare, Hell), each with both boxes.
    {{Ctl::Chk_Bonus, 0},   K::Box,     kNoBar,                    {Ctl::Chk_Bonus, 0},   "普通 :",      "Bonus+5",  "",  0,          "Chk_Bonus"},
    {{Ctl::Chk_Bonus, 1},   K::Box,     kNoBar,                    {Ctl::Chk_Bonus, 1},   "悪夢 :",      "Bonus+5",  "",  0,          "Chk_Bonus"},
    {{Ctl::Chk_Bonus, 2},   K::Box,     kNoBar,                    {Ctl::Chk_Bonus, 2},   "地獄 :",      "Bonus+5",  "",  0,          "Chk_Bonus"},
    {{Ctl::Chk_Life, 0},    K::Box,     kNoBar,                    {Ctl::Chk_Bonus, 0},   "",            "Life+20",  "",  0,          "Chk_Life"},
    {{Ctl::Chk_Life, 1},    K::Box,     kNoBar,                    {Ctl::Chk_Bonus, 1},   "",            "Life+20",  "",  0,          "Chk_Life"},
    {{Ctl::Chk_Life, 2},    K::Box,     kNoBar,                    {Ctl::Chk_Bonus, 2},   "",            "Life+20",  "",  0,          "Chk_Life"},
};
// clang-format on

}  // namespace

std::span<const Figure> Figures() {
  return kFigures;
}

// An empty `bar` compares unequal to every id, so a kNoBar row can match by its own id alone. The
// first match wins, and no caption, box or bar id appears in two rows. The pointer leads into the
// static table: callers may keep it and must not delete it.
const Figure* FindFigure(ControlId id) {
  for (const Figure& f : kFigures)
    if (f.id == id || f.bar == id) return &f;
  return nullptr;
}

// The order is this list's own, not the table's, which has STAMINA before LIFE. An id without a
// table row would put a nullptr in the result, so a control added here needs its row in kFigures
// first.
std::vector<const Figure*> ListFigures() {
  std::vector<const Figure*> figures;
  for (const ControlId id :
       {ControlId{Ctl::Lbl_Class}, ControlId{Ctl::Lbl_LV}, ControlId{Ctl::Lbl_LIFE},
        ControlId{Ctl::Lbl_MANA}, ControlId{Ctl::Lbl_STAMINA}, ControlId{Ctl::Lbl_Heal}})
    figures.push_back(FindFigure(id));
  return figures;
}

// Looks up the owner of the row because a figure that stands beside another has an empty label of
// its own. The result is empty when `row` names no figure.
std::string RowWord(const Figure& figure) {
  const Figure* owner = FindFigure(figure.row);
  std::string word;
  if (owner == nullptr) return word;
  // The caption without its colon, its padding collapsed: "STR     :" -> "STR".
  std::string_view caption = owner->label;
  while (!caption.empty() && (caption.back() == ' ' || caption.back() == ':'))
    caption.remove_suffix(1);
  // Works byte by byte, which leaves the Japanese words whole: no byte of a multi-byte UTF-8
  // character equals a blank. A blank is dropped at the start or after another blank, so "追加 Mana
  // :" keeps its single inner one.
  for (char c : caption) {
    if (c == ' ' && (word.empty() || word.back() == ' ')) continue;
    word += c;
  }
  return word;
}

std::string FigureName(const Figure& figure) {
  std::string name = RowWord(figure);
  if (*figure.words != '\0') name += std::string(" ") + figure.words;
  return name;
}

std::string FigureText(const SheetState& state, const Figure& figure) {
  if (IsCheck(figure.id.ctl)) return IntText(ValueIn(state, figure.id));
  return CaptionIn(state, figure.id);
}

// The kind is tested on both figures. Lbl_Heal is Derived and sits in another figure's row, but
// that row belongs to Lbl_ManaHeal, a Bonus, so it has no plain figure. Chk_Life fails the first
// test as a Box.
const Figure* PlainFigure(const Figure& figure) {
  if (figure.kind != FigureKind::Derived || figure.row == figure.id) return nullptr;
  const Figure* plain = FindFigure(figure.row);
  return plain != nullptr && plain->kind == FigureKind::Derived ? plain : nullptr;
}

// With both captions empty this is false, and the texts compared are then both empty and give no
// change.
bool ComparesPlain(const Figure& figure, const SheetState& side, const SheetState& other) {
  return PlainFigure(figure) != nullptr && CaptionIn(side, figure.id).empty() &&
         !CaptionIn(other, figure.id).empty();
}

std::optional<double> FigureDelta(const Figure& figure, const SheetState& before,
                                  const SheetState& after) {
  // A box has a value and no number in a caption, so it is subtracted directly: taken to not taken
  // is 0 - 1 = -1.
  if (IsCheck(figure.id.ctl))
    return static_cast<double>(ValueIn(after, figure.id)) - ValueIn(before, figure.id);
  // A class name is no figure, whatever digits it holds.
  if (figure.kind == FigureKind::Name) return std::nullopt;
  // Life with equipment against a build that shows none: against its life.
  const auto side = [&figure](const SheetState& s, const SheetState& other) {
    // The plain figure replaces an empty caption only if the other side's is filled, so at most
    // one of the two calls below substitutes. `row` is the plain figure's id here, as
    // ComparesPlain has already found it.
    return CaptionIn(s, ComparesPlain(figure, s, other) ? figure.row : figure.id);
  };
  return FigureTextChange(figure, side(before, after), side(after, before));
}

std::optional<double> FigureTextChange(const Figure& figure, std::string_view before,
                                       std::string_view after) {
  const std::optional<double> change = ShownChange(before, after);
  if (!change) return std::nullopt;
  // kAsWritten has to be resolved before rounding, since RoundedToPlaces returns the value
  // unrounded for negative places. A bonus going from "5" to "7.5" has 0 and 1 decimals, so its
  // change is kept to one place: 2.5.
  const int places =
      figure.places == kAsWritten ? std::max(DecimalsIn(before), DecimalsIn(after)) : figure.places;
  return RoundedToPlaces(*change, places);
}

// SignedNumText adds the plus sign and NumText the minus, so the marks go around a text that
// already has its sign. Zero gets neither mark nor sign.
std::string MarkedChange(double change) {
  const std::string text = SignedNumText(change);
  if (change > 0) return texts::CompareRise(text);
  if (change < 0) return texts::CompareFall(text);
  return text;
}

// Bars are turned away before the lookup because FindFigure would also match a bar and return the
// name of the figure it steps.
std::string FigureLabel(ControlId id) {
  const Figure* f = IsBar(id.ctl) ? nullptr : FindFigure(id);
  return f != nullptr ? FigureName(*f) : std::string();
}

}  // namespace orrinwick
