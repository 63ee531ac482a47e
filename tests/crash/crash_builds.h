// The two builds the crash test saves in turn. Both differ in every section,
// so that a file holding parts of each could not pass for either.
#pragma once

#include "rules/sheet.h"

namespace orrinwick::crash {

inline void MakeBuildA(Sheet& s) {
  s.StartUp();
  s.UserSetValue({Ctl::HScr_LV}, 12);
  s.UserSetValue({Ctl::Chk_Bonus, 0}, 1);
  for (int i = 0; i < 2; ++i) s.UserSetValue({Ctl::HScr_Status, 2}, kSpinUp);
  for (int i = 0; i < 3; ++i) s.UserSetValue({Ctl::HScr_Enchant, 0}, kSpinUp);
}

inline void MakeBuildB(Sheet& s) {
  s.StartUp();
  for (int i = 0; i < 2; ++i) s.UserSetValue({Ctl::HScr_Class}, kSpinUp);
  s.UserSetValue({Ctl::HScr_LV}, 40);
  s.UserSetValue({Ctl::Chk_Bonus, 1}, 1);
  s.UserSetValue({Ctl::Chk_Life, 2}, 1);
  for (int i = 0; i < 7; ++i) s.UserSetValue({Ctl::HScr_Status, 0}, kSpinUp);
  for (int i = 0; i < 4; ++i) s.UserSetValue({Ctl::HScr_Status, 3}, kSpinUp);
  for (int i = 0; i < 2; ++i) s.UserSetValue({Ctl::HScr_Enchant, 1}, kSpinUp);
  s.UserSetValue({Ctl::HScr_ManaHeal}, kSpinUp);
}

}  // namespace orrinwick::crash
