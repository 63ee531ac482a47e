// The program's title and version as the build gives them, and the window
// caption made from them.
#pragma once

#include <string>
#include <string_view>

namespace orrinwick {

// "Orrinwick": the message boxes' caption when a message brings none.
const char* AppTitle();
int AppVersionMajor();
int AppVersionMinor();

// title + "  Ver" + major + "." + minor with at least two digits:
// ("Orrinwick", 0, 3) gives "Orrinwick  Ver0.03", minor 12 gives "0.12",
// minor 123 gives "0.123".
std::string WindowCaption(std::string_view title, int major, int minor);
// The caption of this build.
std::string AppCaption();

}  // namespace orrinwick
