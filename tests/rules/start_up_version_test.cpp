// A settings file changed while the sheet starts: the start-up reads the class
// list and the first class's values from one version of the file, never a
// mixture of two.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "profile/file_ops.h"
#include "rules_test_util.h"

namespace orrinwick {
namespace {

using testing::RecordingNotifier;
using testing::SettingsFile;

// A settings file of seven classes named prefix0 .. prefix6; every section
// named A0 .. A6 or B0 .. B6 gives StartSTR = first + its number. A comment of
// `padding` bytes ahead makes the file as large as wanted.
std::string Version(const std::string& prefix, int first, std::size_t padding) {
  std::string s;
  if (padding > 0) s += ";" + std::string(padding, 'x') + "\n";
  s += "[Class]\n";
  for (int i = 0; i < 7; ++i)
    s += "Class-0" + std::to_string(i) + "=" + prefix + std::to_string(i) + "\n";
  for (const char* name : {"A", "B"})
    for (int i = 0; i < 7; ++i)
      s += "[" + std::string(name) + std::to_string(i) +
           "]\nStartSTR=" + std::to_string(first + (name == prefix ? 0 : 40) + i) + "\n";
  return s;
}

// The file operations of the real system, except that once the first read of
// a file has reached its end, `swap` changes the file.
class SwapAfterFirstRead final : public Mod_IniFile::FileOps {
 public:
  explicit SwapAfterFirstRead(std::function<void()> swap) : swap_(std::move(swap)) {}
  ssize_t Read(int fd, char* data, std::size_t size) override {
    const ssize_t n = FileOps::Read(fd, data, size);
    if (n == 0 && swap_) std::exchange(swap_, nullptr)();
    return n;
  }
  bool swapped() const { return !swap_; }

 private:
  std::function<void()> swap_;
};

enum class Swap { Replaced, RewrittenInPlace, Truncated, Removed };

struct SwapCase {
  const char* name;
  Swap swap;
  std::size_t padding;
};

const SwapCase kSwapCases[] = {
    {"Replaced", Swap::Replaced, 0},
    {"RewrittenInPlace", Swap::RewrittenInPlace, 0},
    {"Truncated", Swap::Truncated, 0},
    {"Removed", Swap::Removed, 0},
    // Beyond what the parse cache keeps without a hold.
    {"LargeReplaced", Swap::Replaced, 5u << 20},
    {"LargeRewrittenInPlace", Swap::RewrittenInPlace, 5u << 20},
};

class StartUpVersion : public ::testing::TestWithParam<SwapCase> {
 protected:
  void TearDown() override {
    Mod_IniFile::SetFileOpsForTesting(nullptr);
    Mod_IniFile::ClearCacheForTesting();
  }

  // Makes `path` the second version as the row says.
  static void Change(Swap swap, const std::string& path, const std::string& second) {
    switch (swap) {
      case Swap::Replaced:
        testing::WriteBytes(path + ".new", second);
        std::filesystem::rename(path + ".new", path);
        break;
      case Swap::RewrittenInPlace: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
        ::close(fd);
        break;
      }
      case Swap::Truncated:
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);
        break;
      case Swap::Removed:
        ASSERT_EQ(::unlink(path.c_str()), 0);
        break;
    }
  }
};

TEST_P(StartUpVersion, ClassListAndValuesComeFromTheFirstVersion) {
  const SwapCase& c = GetParam();
  // Both versions hold seven classes and are of the same size.
  SettingsFile settings(Version("A", 10, c.padding));
  const std::string second = Version("B", 20, c.padding);
  Mod_IniFile::ClearCacheForTesting();
  SwapAfterFirstRead ops([&] { Change(c.swap, settings.path(), second); });
  Mod_IniFile::SetFileOpsForTesting(&ops);

  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();

  ASSERT_TRUE(ops.swapped());
  EXPECT_EQ(sheet.State().ClassList,
            (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4", "A5", "A6"}));
  EXPECT_EQ(sheet.State().ClassCount, 7);
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Class}), "A0");
  EXPECT_EQ(sheet.State().Params.BaseStat[0], 10);
  EXPECT_TRUE(notify.boxes.empty());
}

// A file changed in the same ways, of which the next action finds a version.
const SwapCase kChangedCases[] = {
    {"Replaced", Swap::Replaced, 0},
    {"RewrittenInPlace", Swap::RewrittenInPlace, 0},
    {"LargeReplaced", Swap::Replaced, 5u << 20},
};

class NextActionVersion : public StartUpVersion {};

TEST_P(NextActionVersion, TheNextClassSelectionReadsTheFileAgain) {
  const SwapCase& c = GetParam();
  SettingsFile settings(Version("A", 10, c.padding));
  const std::string second = Version("B", 20, c.padding);
  Mod_IniFile::ClearCacheForTesting();
  SwapAfterFirstRead ops([&] { Change(c.swap, settings.path(), second); });
  Mod_IniFile::SetFileOpsForTesting(&ops);

  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  sheet.UserSetValue({Ctl::HScr_Class, 0}, kSpinUp);

  // The list is the start-up's; the class's values are the new file's.
  EXPECT_EQ(sheet.Caption({Ctl::Lbl_Class}), "A1");
  EXPECT_EQ(sheet.State().Params.BaseStat[0], 20 + 40 + 1);
  EXPECT_TRUE(notify.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Swaps, StartUpVersion, ::testing::ValuesIn(kSwapCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Swaps, NextActionVersion, ::testing::ValuesIn(kChangedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orrinwick
