// The table the page's markup is written from when the page is bundled
// (web/meta_main.cpp, web/markup.py): the figure table with each figure's
// kind, row, label, words, unit, bar and whether it has a breakdown; the
// inputs in the entry dialog's order with their controls and names; the
// page's texts; the most of a chosen file the script hands the core. A JSON
// text.
#pragma once

#include <string>

namespace orrinwick::web {

std::string Meta();

}  // namespace orrinwick::web
