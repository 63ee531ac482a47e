// What the fuzz targets share: a scratch folder of this process, raw file
// access that bypasses the profile module, a notifier that counts boxes, and
// the checks on what a load leaves behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "charfile/charfile.h"
#include "profile/file_ops.h"
#include "profile/notifier.h"
#include "rules/numbers.h"
#include "rules/sheet.h"

namespace orrinwick::fuzz {

// Stops the run with a message; libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  __builtin_trap();
}

#define FUZZ_CHECK(cond)                         \
  do {                                           \
    if (!(cond)) ::orrinwick::fuzz::Fail(#cond); \
  } while (0)

// One folder per process, so that parallel jobs never share a file. libFuzzer
// often ends without running exit handlers, so each start also removes the
// folders whose process is gone. Memory-backed /dev/shm when there is one:
// on a journalling disk every rename over a file waits for its data, which
// would cut the executions tenfold.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path base = ::access("/dev/shm", W_OK) == 0
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    // Folders of earlier runs that crashed (their process is gone) go first.
    const std::string prefix = "orrinwick-fuzz-";
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(n.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::error_code gone;
        std::filesystem::remove_all(e.path(), gone);
      }
    }
    std::filesystem::path p = base / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(ScratchDir(), e);
    });
    return p;
  }();
  return dir;
}

inline std::string ScratchFile(const char* name) {
  return (ScratchDir() / name).string();
}

inline void WriteRaw(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create the scratch file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot write the scratch file");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

inline std::string ReadRaw(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// The real file operations without the two disk flushes: what a flush buys
// is survival of a power cut, which no fuzz input can show, and it would cost
// nearly all of the executions.
class FastFileOps final : public Mod_IniFile::FileOps {
 public:
  int Flush(int) override { return 0; }
  int FlushFolder(const std::string&) override { return 0; }
};

struct Box {
  std::string text;
  std::string caption;
};

class CountingNotifier final : public Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    boxes.push_back({text, caption});
  }
  std::vector<Box> boxes;
};

// What any load leaves: refused, with one "読込エラー" box telling the error
// and the sheet exactly as `before`; or loaded, with no such box, the unspent
// count on the point budget and the level in range. True when it loaded.
inline bool CheckLoadOutcome(const Sheet& sheet, const SheetState& before, const LoadResult& result,
                             const CountingNotifier& notify) {
  if (!result.ok) {
    FUZZ_CHECK(sheet.State() == before);
    FUZZ_CHECK(notify.boxes.size() == 1);
    FUZZ_CHECK(notify.boxes[0].caption == kLoadErrorCaption);
    FUZZ_CHECK(notify.boxes[0].text == result.error);
    return false;
  }
  for (const Box& box : notify.boxes) FUZZ_CHECK(box.caption != kLoadErrorCaption);
  const SheetState& loaded = sheet.State();
  FUZZ_CHECK(NumVal(loaded.Lbl_Bonus) == BudgetFormula(loaded));
  FUZZ_CHECK(loaded.HScr_LV >= 1 && loaded.HScr_LV <= 99);
  return true;
}

}  // namespace orrinwick::fuzz
