// A process that saves builds is killed with SIGKILL at random moments. After
// every kill the character file is whole: byte for byte one of the two builds,
// and it loads as that build. A kill mid-write may leave that one write's
// temporary file beside it, never more, and never in place of the file.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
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

TEST_F(CrashTest, KilledSaverLeavesOneWholeBuild) {
  std::string bytes_a, bytes_b;
  SheetState loaded_a, loaded_b;
  Expected(crash::MakeBuildA, "a.st", bytes_a, loaded_a);
  Expected(crash::MakeBuildB, "b.st", bytes_b, loaded_b);
  ASSERT_NE(bytes_a, bytes_b);
  ASSERT_FALSE(loaded_a == loaded_b);

  const std::string name = "build.st";
  const fs::path target = dir_ / name;
  {
    // The file exists from the start, so every kill meets a save over it.
    Sheet a;
    crash::MakeBuildA(a);
    RecordingNotifier notify;
    ASSERT_TRUE(SaveCharFile(a, target.string(), notify));
  }

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> delay(0, kMaxDelayMicros);
  int seen_a = 0, seen_b = 0, temps_left = 0;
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

    std::vector<fs::path> temps;
    bool target_seen = false;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string file = entry.path().filename().string();
      if (file == name) {
        target_seen = true;
        ASSERT_TRUE(entry.is_regular_file());
      } else if (file.rfind("." + name + ".", 0) == 0 && entry.path().extension() == ".tmp") {
        temps.push_back(entry.path());
      } else {
        ADD_FAILURE() << "unexpected file " << file;
      }
    }
    ASSERT_TRUE(target_seen) << "the character file is gone";
    ASSERT_LE(temps.size(), 1u) << "more than the killed write's temporary file";

    const std::string bytes = ReadBytes(target);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(bytes == bytes_a || bytes == bytes_b) << "a mix of two builds:\n" << bytes;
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
    for (const fs::path& t : temps) fs::remove(t);
  }
  std::printf("after %d kills: build A %d times, build B %d times, %d temporary files left\n",
              kKills, seen_a, seen_b, temps_left);
}

}  // namespace
}  // namespace orrinwick
