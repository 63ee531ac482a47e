// The core's texts (UTF-8) as Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace orrinwick {

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
inline QString Q(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace orrinwick
