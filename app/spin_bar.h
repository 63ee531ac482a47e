// The scroll bars of the window.
//
// A spin bar is a short horizontal scroll bar used as a pair of step buttons:
// 0 to 2 resting at 1; its left arrow sets 0, its right arrow 2, and the
// sheet's handler puts it back to 1. It gets the Fusion style, whose scroll
// bars always draw both arrows (some desktop styles draw none, or put both at
// one end). The level bar is an ordinary scroll bar whose value changes only
// when a dragged thumb is released.
#pragma once

#include <QScrollBar>
#include <QStyle>

namespace orrinwick {

// The style given to every scroll bar of the window; `owner` keeps it.
QStyle* MakeBarStyle(QObject* owner);

QScrollBar* MakeSpinBar(QWidget* parent, QStyle* style);
QScrollBar* MakeLevelBar(QWidget* parent, QStyle* style);

}  // namespace orrinwick
