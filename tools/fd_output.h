// Standard output as a stream that remembers why a write failed.
//
// std::cout sets only badbit when a write fails, and by the time a program
// looks, errno may tell of something else. This buffer keeps the errno of
// the first failed write; after it, everything written is dropped.
#pragma once

#include <array>
#include <streambuf>

namespace orrinwick::sheet_tool {

class FdOutput final : public std::streambuf {
 public:
  explicit FdOutput(int fd);
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // The errno of the first write that failed, 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  std::array<char, 8192> buffer_{};
};

}  // namespace orrinwick::sheet_tool
