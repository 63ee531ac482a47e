// Hostile settings and character files, made at test time in a scratch folder:
// 10 MiB, a million sections, 100 KiB names and values, NUL bytes, bytes that
// are no text in either encoding, a folder where the file should be.
//
// A start-up on any settings file, and each class step after it, shows at most
// one message. A character file is either loaded, with the point budget
// holding, or refused with one "読込エラー" box and the sheet as it was.
// The start-up times are printed for the reader, not checked.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charfile/charfile.h"
#include "profile/Mod_IniFile.h"
#include "profile/file_ops.h"
#include "recording.h"
#include "rules/numbers.h"
#include "rules/sheet.h"

namespace orrinwick {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;

using testing::Box;
using testing::RecordingNotifier;

using testing::ReadBytes;
using testing::WriteBytes;

std::string Sample() {
  return ReadBytes(ORRINWICK_SAMPLE_SETTINGS);
}

// Bytes that are neither UTF-8 nor code page 932 text, spread through a file.
std::string Scrambled(std::string text, unsigned seed) {
  std::mt19937 random(seed);
  static constexpr char kBad[] = {'\x80', '\xA0', '\xFD', '\xFE', '\xFF', '\x81'};
  for (std::size_t i = 0; i < text.size(); i += 1 + random() % 40) {
    text[i] = kBad[random() % sizeof kBad];
  }
  return text;
}

std::string JunkSection(std::size_t bytes) {
  std::string s = "[Junk]\n";
  for (int i = 0; s.size() < bytes; ++i)
    s += "Key" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
  return s;
}

std::string ManySections(int count) {
  std::string s;
  s.reserve(static_cast<std::size_t>(count) * 14);
  for (int i = 0; i < count; ++i) s += "[S" + std::to_string(i) + "]\nk=1\n";
  return s;
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "orrinwick-hostile-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// ---- settings files --------------------------------------------------------

struct SettingsCase {
  const char* name;
  // Makes the settings file (or whatever stands at its path).
  std::function<void(const fs::path&)> make;
  // The class count start-up must find; -1 when any count will do.
  int classes;
  // The one box start-up must show; -1 when none or one will do.
  int boxes;
};

const SettingsCase kSettingsCases[] = {
    {"ten_mib_after_the_table",
     [](const fs::path& p) { WriteBytes(p, Sample() + JunkSection(10 * kMiB)); }, 7, 0},
    {"ten_mib_before_the_table",
     [](const fs::path& p) { WriteBytes(p, JunkSection(10 * kMiB) + Sample()); }, 7, 0},
    {"million_sections_then_the_table",
     [](const fs::path& p) { WriteBytes(p, ManySections(1000000) + Sample()); }, 7, 0},
    {"hundred_kib_class_names",
     [](const fs::path& p) {
       const std::string name(100 * 1024, 'N');
       std::string s = "[Class]\n";
       for (int i = 0; i < 3; ++i)
         s += "Class-0" + std::to_string(i) + "=" + name + std::to_string(i) + "\n";
       s += "[" + name + "0]\nStartSTR=20\nUpLIFE=2\n";
       WriteBytes(p, s);
     },
     3, -1},
    {"nul_bytes",
     [](const fs::path& p) {
       std::string s = Sample();
       for (std::size_t i = 7; i < s.size(); i += 23) s[i] = '\0';
       WriteBytes(p, s);
     },
     -1, -1},
    {"invalid_encoding", [](const fs::path& p) { WriteBytes(p, Scrambled(Sample(), 7)); }, -1, -1},
    {"binary_noise",
     [](const fs::path& p) {
       std::mt19937 random(11);
       std::string s(2 * kMiB, '\0');
       for (char& c : s) c = static_cast<char>(random());
       WriteBytes(p, s);
     },
     -1, -1},
    {"folder_in_place_of_the_file", [](const fs::path& p) { fs::create_directory(p); }, 0, 1},
    {"missing_file", [](const fs::path&) {}, 0, 0},
};

class HostileSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(HostileSettings, StartUpAndEveryClassShowAtMostOneMessage) {
  const SettingsCase& c = GetParam();
  ScratchDir dir;
  const fs::path settings = dir / "orrinwick.ini";
  c.make(settings);
  Mod_IniFile::ClearCacheForTesting();
  Mod_IniFile::Ini_Init(settings.string());

  RecordingNotifier notify;
  Sheet sheet(notify);
  const auto t0 = std::chrono::steady_clock::now();
  sheet.StartUp();
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("start-up on %s: %.0f ms\n", c.name,
              std::chrono::duration<double, std::milli>(t1 - t0).count());

  EXPECT_LE(notify.boxes.size(), 1u);
  if (c.boxes >= 0) {
    EXPECT_EQ(notify.boxes.size(), static_cast<std::size_t>(c.boxes));
  }
  if (c.classes >= 0) {
    EXPECT_EQ(sheet.State().ClassCount, c.classes);
  }
  EXPECT_EQ(NumVal(sheet.State().Lbl_Bonus), BudgetFormula(sheet.State()));

  const int16_t count = sheet.State().ClassCount;
  for (int step = 0; step < count; ++step) {
    notify.boxes.clear();
    sheet.UserSetValue({Ctl::HScr_Class}, kSpinUp);
    EXPECT_LE(notify.boxes.size(), 1u) << "class step " << step;
    EXPECT_EQ(sheet.State().HScr_Class, kSpinRest);
  }
  if (count > 0) {
    EXPECT_EQ(sheet.State().ClassIndex, count - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- character files -------------------------------------------------------

constexpr const char* kBuild =
    "[Quillmarsh]\nVersion=1\n[Class]\nClass=2\n"
    "[Status]\nLV=12\nSTR=1\nDEX=0\nVIT=2\nENE=0\n"
    "[Equip]\nAddLife=+30\nAddMana=0\nAddMana_P=0\nManaHeal=0\n"
    "[Bonus5]\nNormal=1\nNightMare=0\nHell=0\n"
    "[Life20]\nNormal=0\nNightMare=1\nHell=0\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct CharCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  // Whether the file loads: 1 yes, 0 refused, -1 either.
  int loads;
  // For a loaded file: a check of the sheet it gave.
  std::function<void(const SheetState&)> check;
};

const CharCase kCharCases[] = {
    {"ten_mib_of_other_sections",
     [](const fs::path& p) { WriteBytes(p, JunkSection(10 * kMiB) + kBuild); }, 1,
     [](const SheetState& s) { EXPECT_EQ(s.Lbl_LV, "12"); }},
    {"million_sections_before_the_build",
     [](const fs::path& p) { WriteBytes(p, ManySections(1000000) + kBuild); }, 1,
     [](const SheetState& s) { EXPECT_EQ(s.ClassIndex, 2); }},
    {"hundred_kib_equipment_text",
     [](const fs::path& p) {
       WriteBytes(p, Replaced(kBuild, "AddLife=+30", "AddLife=+30" + std::string(100 * 1024, 'x')));
     },
     1,
     [](const SheetState& s) {
       // One read holds 255 bytes; the number in front still counts.
       EXPECT_EQ(s.Lbl_Enchant[0], "+30" + std::string(252, 'x'));
     }},
    {"hundred_kib_class_text",
     [](const fs::path& p) {
       WriteBytes(p, Replaced(kBuild, "Class=2", "Class=" + std::string(100 * 1024, '1')));
     },
     0, nullptr},
    {"hundred_kib_section_name",
     [](const fs::path& p) {
       WriteBytes(p, "[" + std::string(100 * 1024, 'S') + "]\nk=v\n" + kBuild);
     },
     1, nullptr},
    {"nul_inside_a_value",
     [](const fs::path& p) {
       WriteBytes(p, Replaced(kBuild, "LV=12",
                              std::string("LV=12\0"
                                          "99",
                                          8)));
     },
     1, [](const SheetState& s) { EXPECT_EQ(s.Lbl_LV, "12"); }},
    {"nul_inside_the_version_key",
     [](const fs::path& p) {
       WriteBytes(p, Replaced(kBuild, "Version=1", std::string("Ver\0sion=1", 10)));
     },
     0, nullptr},
    {"invalid_encoding_in_a_value",
     [](const fs::path& p) {
       WriteBytes(p, Replaced(kBuild, "AddMana=0", "AddMana=\xFF\xFE+5\x80"));
     },
     1,
     [](const SheetState& s) {
       // Read as code page 932: the broken bytes stand as replacement characters.
       EXPECT_NE(s.Lbl_Enchant[1].find("\xEF\xBF\xBD"), std::string::npos);
     }},
    {"invalid_encoding_throughout",
     [](const fs::path& p) { WriteBytes(p, Scrambled(std::string(kBuild) + kBuild + kBuild, 3)); },
     -1, nullptr},
    {"binary_noise",
     [](const fs::path& p) {
       std::mt19937 random(5);
       std::string s(kMiB, '\0');
       for (char& c : s) c = static_cast<char>(random());
       WriteBytes(p, s);
     },
     0, nullptr},
    {"empty_file", [](const fs::path& p) { WriteBytes(p, ""); }, 0, nullptr},
    {"folder_in_place_of_the_file", [](const fs::path& p) { fs::create_directory(p); }, false,
     nullptr},
};

class HostileCharFile : public ::testing::TestWithParam<CharCase> {};

TEST_P(HostileCharFile, LoadsOrIsRefusedWithTheSheetUnchanged) {
  const CharCase& c = GetParam();
  ScratchDir dir;
  const fs::path file = dir / "build.st";
  c.make(file);
  Mod_IniFile::ClearCacheForTesting();
  Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);

  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  // A build of its own first, so that a refusal that touched it would show.
  sheet.UserSetValue({Ctl::HScr_LV}, 30);
  sheet.UserSetValue({Ctl::HScr_Status, 1}, kSpinUp);
  notify.boxes.clear();
  const SheetState before = sheet.Snapshot();

  const LoadResult r = LoadCharFile(sheet, file.string(), notify);
  if (c.loads >= 0) {
    ASSERT_EQ(r.ok, c.loads == 1) << r.error;
  }
  if (!r.ok) {
    EXPECT_TRUE(sheet.State() == before);
    ASSERT_EQ(notify.boxes.size(), 1u);
    EXPECT_EQ(notify.boxes[0].caption, kLoadErrorCaption);
    return;
  }
  for (const Box& b : notify.boxes) EXPECT_NE(b.caption, kLoadErrorCaption);
  EXPECT_EQ(NumVal(sheet.State().Lbl_Bonus), BudgetFormula(sheet.State()));
  if (c.check) c.check(sheet.State());
}

INSTANTIATE_TEST_SUITE_P(Files, HostileCharFile, ::testing::ValuesIn(kCharCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- under a memory limit ---------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define ORRINWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORRINWICK_ASAN 1
#endif
#endif

// A character file of `size` bytes: a valid build, then NUL bytes up to the
// size, as a sparse file so that the disk holds only the build.
void SparseBuild(const fs::path& p, std::size_t size) {
  WriteBytes(p, kBuild);
  fs::resize_file(p, size);
}

// Limits this process's address space to what it maps now plus headroom.
void LimitMemory(std::size_t headroom) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const rlim_t limit = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom;
  const struct rlimit rl { limit, limit };
  if (::setrlimit(RLIMIT_AS, &rl) != 0) {
    std::fprintf(stderr, "setrlimit: %s\n", std::strerror(errno));
    std::_Exit(2);
  }
}

struct LimitCase {
  const char* name;
  std::size_t file_size;
  int files;  // read in turn, each loaded or refused as `loads` says
  std::size_t headroom;
  bool loads;
};

// One file of a GiB cannot be held under 256 MiB: it is refused. Files of
// 40 MiB each fit one at a time, but not all at once: the cache must let the
// earlier ones go, and a parse may hold little more than the file.
const LimitCase kLimitCases[] = {
    {"gib_file_starting_with_a_build", 1024 * kMiB, 1, 256 * kMiB, false},
    {"forty_mib_files_read_in_turn", 40 * kMiB, 6, 160 * kMiB, true},
};

class LoadUnderLimit : public ::testing::TestWithParam<LimitCase> {};

// The child exits 0 when every Load went as expected; an allocation failure
// that escaped would end it with SIGABRT instead.
void LoadInTurn(const LimitCase& c, const std::vector<fs::path>& files) {
  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  sheet.UserSetValue({Ctl::HScr_LV}, 30);
  const SheetState before = sheet.Snapshot();
  LimitMemory(c.headroom);
  for (const fs::path& file : files) {
    notify.boxes.clear();
    const LoadResult r = LoadCharFile(sheet, file.string(), notify);
    if (r.ok != c.loads) {
      std::fprintf(stderr, "%s: loaded %d: %s\n", file.c_str(), r.ok, r.error.c_str());
      std::_Exit(1);
    }
    if (r.ok) {
      if (sheet.State().Lbl_LV != "12") std::_Exit(3);
      continue;
    }
    if (!(sheet.State() == before)) std::_Exit(4);
    if (notify.boxes.size() != 1 || notify.boxes[0].caption != kLoadErrorCaption ||
        notify.boxes[0].text.find(std::strerror(ENOMEM)) == std::string::npos) {
      for (const Box& b : notify.boxes) std::fprintf(stderr, "box: %s\n", b.text.c_str());
      std::_Exit(5);
    }
  }
  std::_Exit(0);
}

TEST_P(LoadUnderLimit, NeverEndsTheProgram) {
#ifdef ORRINWICK_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
  const LimitCase& c = GetParam();
  ScratchDir dir;
  std::vector<fs::path> files;
  for (int i = 0; i < c.files; ++i) {
    files.push_back(dir / ("big" + std::to_string(i) + ".st"));
    SparseBuild(files.back(), c.file_size);
  }
  Mod_IniFile::ClearCacheForTesting();
  Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadInTurn(c, files), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Files, LoadUnderLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Saving over a large file needs its bytes twice (the old and the new); when
// the second copy cannot be had the save fails with the system's reason and
// the file stays as it was. The child exits 0 when it did.
void SaveOverLargeFile(const fs::path& file, std::size_t headroom) {
  RecordingNotifier notify;
  Sheet sheet(notify);
  sheet.StartUp();
  sheet.UserSetValue({Ctl::HScr_LV}, 30);
  LimitMemory(headroom);
  if (SaveCharFile(sheet, file.string(), notify)) std::_Exit(1);
  if (notify.boxes.size() != 1 || notify.boxes[0].caption != kSaveErrorCaption ||
      notify.boxes[0].text.find(std::strerror(ENOMEM)) == std::string::npos) {
    for (const Box& b : notify.boxes) std::fprintf(stderr, "box: %s\n", b.text.c_str());
    std::_Exit(2);
  }
  std::_Exit(0);
}

TEST(SaveUnderLimit, FailsAndKeepsTheFile) {
#ifdef ORRINWICK_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
  ScratchDir dir;
  const fs::path file = dir / "big.st";
  SparseBuild(file, 100 * kMiB);
  Mod_IniFile::ClearCacheForTesting();
  Mod_IniFile::Ini_Init(ORRINWICK_SAMPLE_SETTINGS);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SaveOverLargeFile(file, 160 * kMiB), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(fs::file_size(file), 100 * kMiB);
  std::ifstream in(file, std::ios::binary);
  std::string head(std::strlen(kBuild), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, kBuild);
}

}  // namespace
}  // namespace orrinwick
