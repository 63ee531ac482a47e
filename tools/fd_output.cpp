#include "tools/fd_output.h"

#include <unistd.h>

#include <cerrno>

namespace orrinwick::sheet_tool {

FdOutput::FdOutput(int fd) : fd_(fd) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool FdOutput::Drain() {
  const char* p = pbase();
  const char* const end = pptr();
  while (error_ == 0 && p < end) {
    const ssize_t n = ::write(fd_, p, static_cast<size_t>(end - p));
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
    } else if (n == 0) {
      error_ = EIO;  // no progress and no reason given
    } else {
      p += n;
    }
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

FdOutput::int_type FdOutput::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int FdOutput::sync() {
  return Drain() ? 0 : -1;
}

}  // namespace orrinwick::sheet_tool
