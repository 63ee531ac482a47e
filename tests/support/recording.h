// What every test program needs: a notifier that records the boxes the core
// asks for, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "profile/notifier.h"

namespace orrinwick::testing {

struct Box {
  std::string text;
  std::string caption;
  bool operator==(const Box&) const = default;
};

class RecordingNotifier final : public Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    boxes.push_back({text, caption});
  }
  std::vector<Box> boxes;
};

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace orrinwick::testing
