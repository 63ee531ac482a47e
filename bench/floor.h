// The floor of a cold profile read, the least any reader of the file must do:
// open it, read it into a fresh buffer, close it, check that the bytes are
// UTF-8 and find every line end.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "profile/utf8.h"

namespace orrinwick::bench {

inline std::size_t CountLineEnds(const char* p, std::size_t n) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    count += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(hits)));
  }
#endif
  for (; i < n; ++i) count += (p[i] == '\n') | (p[i] == '\r');
  return count;
}

struct FloorResult {
  bool ok = false;  // the file could be read
  bool utf8 = false;
  std::size_t line_ends = 0;
};

inline FloorResult FloorRead(const std::string& path) {
  FloorResult r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) return r;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return r;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<char[]> buffer(new char[size]);
  std::size_t have = 0;
  while (have < size) {
    const ssize_t n = ::read(fd, buffer.get() + have, size - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  r.ok = true;
  r.utf8 = IsValidUtf8(std::string_view(buffer.get(), have));
  r.line_ends = CountLineEnds(buffer.get(), have);
  return r;
}

}  // namespace orrinwick::bench
