/*
 * Builds the window's table of controls at compile time and hands it out as a read-only span. A
 * constexpr lambda appends one ControlPlace after another, so the order of the add calls is the
 * order of the rows, which callers rely on for stacking and focus. Rectangles inside the Status
 * frame are measured from the frame, the rest from the client area.
 */
#include "rules/layout.h"

#include <array>

namespace orrinwick {
namespace {

constexpr auto L = TextAlign::Left;
constexpr auto R = TextAlign::Right;
constexpr auto C = Within::Client;
constexpr auto F = Within::StatusFrame;

// Rows one below another, 360 twips apart.
constexpr int Row(int first, int i) {
  // Row(2160, 2) is 2160 + 720 = 2880, the top that Lbl_Unit repeats as a literal to sit on the
  // third bonus row. Moving such a group means changing those literals too.
  return first + 360 * i;
}

constexpr ControlPlace Place(const char* name, int index, Placed kind, ControlId control,
                             Within within, TwipsRect rect, TextAlign align = L) {
  return {name, index, kind, control, within, rect, align};
}

// The array size must equal the number of add calls, loops counted out. One row too many indexes
// past the array, which constant evaluation rejects; one too few fails the static_assert below.
struct Table {
  std::array<ControlPlace, 53> rows{};
  size_t count = 0;
};

constexpr Table kLayout = [] {
  using P = Placed;
  Table table;
  auto& t = table.rows;
  size_t n = 0;
  const auto add = [&](ControlPlace p) { t[n++] = p; };
  add(Place("HScr_LV", -1, P::LevelBar, {Ctl::HScr_LV}, C, {1560, 480, 1695, 255}));
  add(Place("Lbl_ClassLab", -1, P::RowLabel, {Ctl::Lbl_Class}, C, {120, 120, 855, 255}));
  add(Place("Lbl_Class", -1, P::CaptionLabel, {Ctl::Lbl_Class}, C, {1080, 120, 1695, 255}));
  add(Place("HScr_Class", -1, P::SpinBar, {Ctl::HScr_Class}, C, {2760, 120, 495, 255}));
  add(Place("Lbl_LVLab", -1, P::RowLabel, {Ctl::Lbl_LV}, C, {120, 480, 855, 255}));
  add(Place("Lbl_LV", -1, P::CaptionLabel, {Ctl::Lbl_LV}, C, {1080, 480, 375, 255}, R));
  add(Place("Lbl_BonusLab", -1, P::RowLabel, {Ctl::Lbl_Bonus}, C, {3600, 480, 855, 255}));
  add(Place("Lbl_Bonus", -1, P::CaptionLabel, {Ctl::Lbl_Bonus}, C, {4560, 480, 375, 255}, R));

  // Comes before the controls placed within it. With its top at 840, the first attribute row at
  // 360 lands at 1200 in the client area.
  add(Place("Fra_Status", -1, P::Frame, {Ctl::Lbl_Status}, C, {120, 840, 2895, 3015}));
  for (int i = 0; i < 4; ++i) {
    const int top = Row(360, i);
    add(Place("Lbl_StatusLab", i, P::RowLabel, {Ctl::Lbl_Status, i}, F, {240, top, 1095, 255}));
    add(Place("Lbl_Status", i, P::CaptionLabel, {Ctl::Lbl_Status, i}, F, {1440, top, 495, 255}, R));
    add(Place("HScr_Status", i, P::SpinBar, {Ctl::HScr_Status, i}, F, {2160, top, 495, 255}));
  }
  add(Place("Lbl_STAMINALab", -1, P::RowLabel, {Ctl::Lbl_STAMINA}, F, {240, 1920, 1095, 255}));
  add(Place("Lbl_STAMINA", -1, P::CaptionLabel, {Ctl::Lbl_STAMINA}, F, {1440, 1920, 495, 255}, R));
  add(Place("Lbl_LIFELab", -1, P::RowLabel, {Ctl::Lbl_LIFE}, F, {240, 2280, 1095, 255}));
  add(Place("Lbl_LIFE", -1, P::CaptionLabel, {Ctl::Lbl_LIFE}, F, {1440, 2280, 495, 255}, R));
  // Starts at 1920 while Lbl_LIFE ends at 1440 + 495 = 1935, an overlap of one pixel. LIFE is
  // right-aligned and this caption left-aligned, so the two texts meet at that edge.
  add(Place("Lbl_RealLife", -1, P::CaptionLabel, {Ctl::Lbl_RealLife}, F, {1920, 2280, 735, 255}));
  add(Place("Lbl_MANALab", -1, P::RowLabel, {Ctl::Lbl_MANA}, F, {240, 2640, 1095, 255}));
  add(Place("Lbl_MANA", -1, P::CaptionLabel, {Ctl::Lbl_MANA}, F, {1440, 2640, 495, 255}, R));
  add(Place("Lbl_RealMana", -1, P::CaptionLabel, {Ctl::Lbl_RealMana}, F, {1920, 2640, 735, 255}));

  // One row per difficulty: Normal, NightMare, Hell; the boxes in tab order.
  for (int q = 0; q < 3; ++q)
    add(Place("Lbl_Events", q, P::RowLabel, {Ctl::Chk_Bonus, q}, C, {3120, Row(960, q), 735, 255}));
  // Separate loops keep the three Chk_Bonus boxes ahead of the three Chk_Life boxes; merging them
  // would interleave the focus order.
  for (int q = 0; q < 3; ++q)
    add(Place("Chk_Bonus", q, P::Box, {Ctl::Chk_Bonus, q}, C, {3960, Row(960, q), 1215, 280}));
  for (int q = 0; q < 3; ++q)
    add(Place("Chk_Life", q, P::Box, {Ctl::Chk_Life, q}, C, {5280, Row(960, q), 1215, 280}));

  // Flat life, flat mana, mana in percent.
  for (int i = 0; i < 3; ++i) {
    const int top = Row(2160, i);
    add(Place("Lbl_EnchantLab", i, P::RowLabel, {Ctl::Lbl_Enchant, i}, C, {3120, top, 1335, 255}));
    add(Place("Lbl_Enchant", i, P::CaptionLabel, {Ctl::Lbl_Enchant, i}, C, {4440, top, 495, 255},
              R));
    add(Place("HScr_Enchant", i, P::SpinBar, {Ctl::HScr_Enchant, i}, C, {5160, top, 495, 255}));
  }
  add(Place("Lbl_Unit", -1, P::UnitLabel, {Ctl::Lbl_Enchant, 2}, C, {4920, 2880, 135, 255}));
  add(Place("Lbl_ManaHealLab", -1, P::RowLabel, {Ctl::Lbl_ManaHeal}, C, {3120, 3240, 1335, 255}));
  add(Place("Lbl_ManaHeal", -1, P::CaptionLabel, {Ctl::Lbl_ManaHeal}, C, {4440, 3240, 495, 255},
            R));
  add(Place("Lbl_ManaHealUnit", -1, P::UnitLabel, {Ctl::Lbl_ManaHeal}, C, {4920, 3240, 135, 255}));
  add(Place("HScr_ManaHeal", -1, P::SpinBar, {Ctl::HScr_ManaHeal}, C, {5160, 3240, 495, 255}));
  // Ends at 5760 + 735 = 6495, the same right edge as the Chk_Life boxes (5280 + 1215).
  add(Place("Lbl_Heal", -1, P::CaptionLabel, {Ctl::Lbl_Heal}, C, {5760, 3240, 735, 255}, R));
  table.count = n;
  return table;
}();
static_assert(kLayout.count == kLayout.rows.size(), "the table's size is its row count");

}  // namespace

std::span<const ControlPlace> Layout() {
  return kLayout.rows;
}

}  // namespace orrinwick
