// The main window's layout: every control's name, the frame it sits in, its
// rectangle in twips (15 to a pixel at 96 dpi) and its alignment, and the
// client area's size. The window lays itself out from this table, and the
// page's markup is written from it: neither holds a coordinate of its own.
//
// The rows are in the order the window makes its controls, which is also
// their stacking order and, for those that take the keyboard, their focus
// chain: the level bar first, then the boxes in tab order.
#pragma once

#include <span>

#include "rules/sheet.h"

namespace orrinwick {

enum class Placed : unsigned char {
  Frame,         // the Status frame (a group box with its caption)
  RowLabel,      // the label naming a figure's row: the figure table's label of `control`
  UnitLabel,     // the unit after a figure: the figure table's unit of `control`
  CaptionLabel,  // a figure's caption: the control itself
  LevelBar,
  SpinBar,
  Box,  // a reward box: its caption the reward it stands for
};

enum class Within : unsigned char { Client, StatusFrame };

enum class TextAlign : unsigned char { Left, Right };

struct TwipsRect {
  int left, top, width, height;
  bool operator==(const TwipsRect&) const = default;
};

struct ControlPlace {
  // The window's object name ("Lbl_Status(2)", "Lbl_ClassLab").
  const char* name;
  int index;  // the element of a named array ("Lbl_StatusLab(2)"); -1 for none
  Placed kind;
  // The control shown (captions, bars, boxes), or the figure whose label or
  // unit a fixed label shows.
  ControlId control;
  Within within;
  TwipsRect rect;  // relative to what it is within
  TextAlign align;
};

// The client area, in twips.
inline constexpr int kClientWidthTwips = 6630;
inline constexpr int kClientHeightTwips = 3960;

// Every control of the window, in the order above.
std::span<const ControlPlace> Layout();

}  // namespace orrinwick
