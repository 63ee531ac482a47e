// The program's icon, built into the executable from the PNG sizes that are
// also installed into the hicolor theme.
#pragma once

#include <QIcon>

namespace orrinwick {

QIcon AppIcon();

}  // namespace orrinwick
