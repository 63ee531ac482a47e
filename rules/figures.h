// The figures of a build: one row for every caption and box the window shows
// a value in. Every list of figures (the window's row labels and box
// captions, the accessible names, the step previews, the summary, the
// companion tool's table, JSON and comparison) is read from this table; add a
// figure here and nowhere else.
//
// Rows are in the order the tool prints them: class, level, unspent points,
// the attribute totals, stamina, life, mana, the bonuses, regeneration, the
// event boxes.
//
// Names. A figure is named by the window's own words: the label that names
// its row in the window ("STR     :"), without colon and padding ("STR"),
// then the row's further words when the row shows more than one figure
// ("LIFE 追加込み", "ManaHeal /s", "普通 Bonus+5"). A figure and the spin bar
// that steps it share one name. No two figures share a name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/sheet.h"

namespace orrinwick {

// A figure's places (below) for a bonus: it shows what the player typed or
// the file held, so its places are those its text is written with.
inline constexpr int kAsWritten = -1;

enum class FigureKind : uint8_t {
  Name,     // the class name: a text, never a number
  Level,    // the level the unspent points were last counted for
  Unspent,  // the unspent attribute points, kept by the edit handlers
  Derived,  // written by Calc_Status from the others
  Bonus,    // an equipment or regeneration bonus the player enters
  Box,      // an event reward: check value 1 taken, 0 not
};

struct Figure {
  ControlId id;  // the caption (Lbl_...) or the box (Chk_...) showing it
  FigureKind kind;
  std::optional<ControlId> bar;  // the bar that steps it, if any
  // The figure whose row label names this one: itself, or the figure it
  // stands beside (Lbl_RealLife beside Lbl_LIFE, Chk_Life(0) beside
  // Chk_Bonus(0)).
  ControlId row;
  // The caption of the window's label naming the row, exactly as shown
  // ("STR     :"); set only where row == id.
  const char* label;
  // The words after the row's word in the figure's name: "追加込み", "/s";
  // for a box, its own caption ("Bonus+5").
  const char* words;
  // The unit the window shows after the value ("%"), or "".
  const char* unit;
  // The digits the figure shows after the point: none for a count, one for
  // mana per second (the "0.0" pattern), or kAsWritten. A change of the
  // figure is written to them.
  int places;
  // The tool's JSON member; the elements of a control array share one key
  // and are written as an array.
  const char* json_key;
};

// Every figure, in the order above.
std::span<const Figure> Figures();

// The figure a caption or box shows, or a bar steps; nullptr for any other
// control.
const Figure* FindFigure(ControlId id);

// The figures that tell builds apart at a glance, for a list of builds (the
// window's build list, the page's): class, level, LIFE, MANA, STAMINA,
// ManaHeal /s.
std::vector<const Figure*> ListFigures();

// The word of the figure's row: "LIFE" for both Lbl_LIFE and Lbl_RealLife,
// "追加 Mana" for the flat and the percentage bonus alike.
std::string RowWord(const Figure& figure);

// The figure's own name: "VIT", "LIFE 追加込み", "追加 Mana %", "ManaHeal",
// "ManaHeal /s", "普通 Bonus+5".
std::string FigureName(const Figure& figure);

// The figure's shown text in a state: the caption, or a box's value ("0",
// "1").
std::string FigureText(const SheetState& state, const Figure& figure);

// The figure shown without equipment that a figure with equipment stands
// beside (Lbl_LIFE for Lbl_RealLife, Lbl_MANA for Lbl_RealMana); nullptr for
// any other figure.
const Figure* PlainFigure(const Figure& figure);

// Whether a comparison takes the plain figure (PlainFigure) for `figure` on
// `side`: the side shows no figure with equipment (equipment adds nothing)
// while the other side does.
bool ComparesPlain(const Figure& figure, const SheetState& side, const SheetState& other);

// The change of a figure from one build to another, as the companion tool's
// comparison and the compare window show it: a box's change of value, the
// change of the number a caption shows (ShownChange), or nothing for the
// class name and for a caption without a number on either side. A figure
// with equipment shown on one side only is compared with the other side's
// plain figure (ComparesPlain): "(1098)" against no figure, with LIFE 260,
// is -838. The change is rounded to the figure's places (to the more of the
// two texts' for a bonus), so it reads as the figure does: "12.0/s" to
// "12.3/s" is 0.3, not 0.3000000000000007.
std::optional<double> FigureDelta(const Figure& figure, const SheetState& before,
                                  const SheetState& after);

// The change of a figure's shown text, `before` to `after`, read as the
// figure is: the first numbers' difference (ShownChange) rounded to the
// figure's places, or to the more of the two texts' for a bonus; nothing
// when either holds no number. FigureDelta and the step previews read
// changes here.
std::optional<double> FigureTextChange(const Figure& figure, std::string_view before,
                                       std::string_view after);

// A change as a comparison shows it, marked by its direction: "▲+12",
// "▼-838", "0".
std::string MarkedChange(double change);

// The name of the figure a caption or box shows; empty for a scroll bar.
std::string FigureLabel(ControlId id);

}  // namespace orrinwick
