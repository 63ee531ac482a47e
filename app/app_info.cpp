/*
 * Turns the title and version macros set by the build into the window caption, its numbers written
 * alike in every locale.
 */
#include "app/app_info.h"

#include <charconv>

#include "texts/program_texts.h"

#ifndef ORRINWICK_APP_TITLE
#error "ORRINWICK_APP_TITLE comes from app/CMakeLists.txt"
#endif

namespace orrinwick {
namespace {

std::string DecimalText(int n) {
  char buf[16];
  // Sixteen chars hold any 32-bit int, at most 11 with the sign. to_chars writes no terminator, so
  // the string ends at r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

}  // namespace

const char* AppTitle() {
  return ORRINWICK_APP_TITLE;
}
int AppVersionMajor() {
  return ORRINWICK_VERSION_MAJOR;
}
int AppVersionMinor() {
  return ORRINWICK_VERSION_MINOR;
}

std::string WindowCaption(std::string_view title, int major, int minor) {
  // Pattern "00": a single digit gets a leading zero.
  std::string minor_00 = DecimalText(minor);
  if (minor >= 0 && minor < 10) minor_00.insert(0, 1, '0');
  return texts::WindowCaption(title, DecimalText(major), minor_00);
}

std::string AppCaption() {
  return WindowCaption(AppTitle(), AppVersionMajor(), AppVersionMinor());
}

}  // namespace orrinwick
