// A process that saves builds is killed with SIGKILL at random moments, on
// both paths a save can take. By rename (a file with one name): after every
// kill the character file is whole, byte for byte one of the two builds, and
// it loads as that build; a kill mid-write may leave that one write's
// temporary file beside it, never more, and never in place of the file. In
// place (a file with a second name): after every kill either the file is
// whole, or the copy of the old build kept beside it is; a copy (".bak") is
// always whole (a kill while it is written leaves a temporary file, and the
// file untouched); while a copy lies beside the file, Load refuses it and
// names the copy; both names stay one file.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charfile/charfile.h"
#include "crash_builds.h"
#include "profile/Mod_IniFile.h"
#include "profile/file_ops.h"

namespace orrinwick {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
// Fixed, so that a failure can be run again with the same kill moments.
constexpr unsigned kSeed = 20240611;
// Longer than one save with its two flushes on a slow disk, so that kills
// land in every phase of a save.
constexpr long kMaxDelayMicros = 15000;

std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class RecordingNotifier final : public Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    boxes.push_back(caption + ": " + text);
  }
  std::vector<std::string> boxes;
};

// The sheet a fresh start-up shows after loading the file.
bool LoadFresh(const std::string& path, SheetState& out, std::string& error) {
  Mod_IniFile::ClearCacheForTesting();
  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  const LoadResult r = LoadCharFile(sheet, path, notify);
  out = sheet.Snapshot();
  error = r.error;
  return r.ok;
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "orrinwick-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Saves a build to a file of its own and loads it back: the bytes and the
  // sheet that every later read of that build must give.
  template <typename Make>
  void Expected(Make make, const char* name, std::string& bytes, SheetState& loaded) {
    Sheet sheet;
    make(sheet);
    RecordingNotifier notify;
    const std::string path = (dir_ / name).string();
    ASSERT_TRUE(SaveCharFile(sheet, path, notify));
    bytes = ReadBytes(path);
    std::string error;
    ASSERT_TRUE(LoadFresh(path, loaded, error)) << error;
    fs::remove(path);
  }

  // Starts the saver and returns once it has begun saving.
  pid_t StartSaver(const std::string& target) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl(ORRINWICK_CRASH_SAVER, ORRINWICK_CRASH_SAVER, ORRINWICK_SAMPLE_SETTINGS,
              target.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char ready = 0;
    ssize_t n;
    do {
      n = ::read(fds[0], &ready, 1);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    if (n != 1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    return pid;
  }

  fs::path dir_;
};

struct CrashCase {
  const char* name;
  bool second_name;  // a hard link beside the file: the save goes in place
};

void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << c.name;
}

class KilledSaver : public CrashTest, public ::testing::WithParamInterface<CrashCase> {};

bool IsSideFile(const std::string& file, const char* end) {
  const std::string prefix = ".orrinwick-";
  const std::string tail = end;
  return file.size() > prefix.size() + tail.size() && file.rfind(prefix, 0) == 0 &&
         file.compare(file.size() - tail.size(), tail.size(), tail) == 0;
}

ino_t InodeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_P(KilledSaver, LeavesOneWholeBuild) {
  const CrashCase& c = GetParam();
  std::string bytes_a, bytes_b;
  SheetState loaded_a, loaded_b;
  Expected(crash::MakeBuildA, "a.st", bytes_a, loaded_a);
  Expected(crash::MakeBuildB, "b.st", bytes_b, loaded_b);
  ASSERT_NE(bytes_a, bytes_b);
  ASSERT_FALSE(loaded_a == loaded_b);
  const auto whole = [&](const std::string& bytes) { return bytes == bytes_a || bytes == bytes_b; };

  const std::string name = "build.st";
  const std::string link_name = "other-name.st";
  const fs::path target = dir_ / name;
  {
    // The file exists from the start, so every kill meets a save over it.
    Sheet a;
    crash::MakeBuildA(a);
    RecordingNotifier notify;
    ASSERT_TRUE(SaveCharFile(a, target.string(), notify));
  }
  if (c.second_name) fs::create_hard_link(target, dir_ / link_name);
  const ino_t inode = InodeOf(target);

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> delay(0, kMaxDelayMicros);
  int seen_a = 0, seen_b = 0, temps_left = 0, copies_left = 0, torn = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const pid_t pid = StartSaver(target.string());
    ASSERT_GT(pid, 0) << "the saver did not start";
    const long micros = delay(random);
    timespec pause{0, micros * 1000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // It must have been running until the kill: an exit means a save failed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saver ended by itself, status " << status;

    std::vector<fs::path> temps, copies;
    bool target_seen = false;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string file = entry.path().filename().string();
      if (file == name) {
        target_seen = true;
        ASSERT_TRUE(entry.is_regular_file());
      } else if (c.second_name && file == link_name) {
        EXPECT_EQ(InodeOf(entry.path()), inode) << "the second name lost the file";
      } else if (IsSideFile(file, ".tmp")) {
        temps.push_back(entry.path());
      } else if (IsSideFile(file, ".bak")) {
        copies.push_back(entry.path());
      } else {
        ADD_FAILURE() << "unexpected file " << file;
      }
    }
    ASSERT_TRUE(target_seen) << "the character file is gone";
    ASSERT_LE(temps.size() + copies.size(), 1u) << "more than the killed write's one file";
    if (c.second_name) {
      ASSERT_EQ(InodeOf(target), inode) << "the file was replaced, not written in place";
      // A temporary file in place is a copy cut short: the file was not
      // touched yet.
      if (!temps.empty()) {
        ASSERT_TRUE(whole(ReadBytes(target))) << "torn with no copy";
      }
      for (const fs::path& copy : copies) {
        ASSERT_TRUE(whole(ReadBytes(copy))) << "a partial copy:\n" << ReadBytes(copy);
      }
    } else {
      ASSERT_TRUE(copies.empty()) << "a file with one name went in place";
    }

    std::string bytes = ReadBytes(target);
    if (!copies.empty()) {
      // The file may be torn: Load says so and names the copy.
      SheetState unused;
      std::string error;
      EXPECT_FALSE(LoadFresh(target.string(), unused, error));
      EXPECT_NE(error.find(copies[0].string()), std::string::npos) << error;
      EXPECT_EQ(ReadBytes(target), bytes) << "Load touched the file";
    }
    if (whole(bytes)) {
      // Killed once the new bytes were in: the copy is of no more use.
      for (const fs::path& t : copies) fs::remove(t);
    } else {
      // Killed while the new bytes went into the file: the copy of the old
      // build beside it must be whole. Put it back, as the user would.
      ASSERT_EQ(copies.size(), 1u) << "a mix of two builds and no copy:\n" << bytes;
      bytes = ReadBytes(copies[0]);
      ASSERT_TRUE(whole(bytes)) << "the copy beside a torn file is torn too:\n" << bytes;
      std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
      fs::remove(copies[0]);
      ++torn;
    }
    SheetState loaded;
    std::string error;
    ASSERT_TRUE(LoadFresh(target.string(), loaded, error)) << error;
    if (bytes == bytes_a) {
      EXPECT_TRUE(loaded == loaded_a);
      ++seen_a;
    } else {
      EXPECT_TRUE(loaded == loaded_b);
      ++seen_b;
    }
    // A killed write's leftover is no build; the next run starts without it.
    temps_left += static_cast<int>(temps.size());
    copies_left += static_cast<int>(copies.size());
    for (const fs::path& t : temps) fs::remove(t);
  }
  std::printf(
      "after %d kills: build A %d times, build B %d times, %d temporary files and %d copies "
      "left, %d torn files restored from their copy\n",
      kKills, seen_a, seen_b, temps_left, copies_left, torn);
}

INSTANTIATE_TEST_SUITE_P(Paths, KilledSaver,
                         ::testing::Values(CrashCase{"ByRename", false},
                                           CrashCase{"InPlaceSecondName", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick
