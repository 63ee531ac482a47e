// The core's costs: a recalculation, one edit event as the window delivers it,
// a class selection, a whole level plan, the Load and Save commands, and profile reads on files
// of growing size, with the parse cache warm and cold, beside the floor of a
// cold read (reading the bytes, checking their encoding, finding the line
// ends) and beside libinih on a file of a million sections.
//
// Every sheet reads the sample settings file copied beside this executable
// (build/bin/orrinwick.ini); the files it writes go to a fresh folder under
// the system's temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/floor.h"
#include "bench/shapes.h"
#include "charfile/charfile.h"
#include "charfile/level_plan.h"
#include "profile/Mod_IniFile.h"
#include "profile/cache_hold.h"
#include "profile/file_ops.h"
#include "profile/notifier.h"
#include "profile/utf8.h"
#include "rules/sheet.h"

namespace orrinwick {
namespace {

namespace fs = std::filesystem;

// Registered first: a counter column of the CSV output must be known from its
// first row on.
void BM_CacheMemory(benchmark::State& state);
BENCHMARK(BM_CacheMemory)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The window's part of an edit: it is told of every changed control and
// would copy the caption into its widget; here it only looks at it.
class CountingView final : public SheetView {
 public:
  explicit CountingView(const Sheet& sheet) : sheet_(sheet) {}
  void ControlChanged(ControlId id) override {
    ++changes;
    if (IsCaption(id.ctl)) benchmark::DoNotOptimize(sheet_.Caption(id).size());
  }
  long changes = 0;

 private:
  const Sheet& sheet_;
};

// The folder for written files, made on first use.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    std::string templ = (fs::temp_directory_path() / "orrinwick-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    return fs::path(templ);
  }();
  return dir;
}

SilentNotifier& Silent() {
  static SilentNotifier n;
  return n;
}

// A build as a player would keep one: class 2, level 60, points spent on all
// four attributes, some rewards taken, equipment bonuses entered.
void MakeNormalBuild(Sheet& sheet) {
  sheet.StartUp();
  sheet.UserSetValue({Ctl::HScr_Class, 0}, kSpinUp);
  sheet.UserSetValue({Ctl::HScr_Class, 0}, kSpinUp);
  sheet.UserSetValue({Ctl::HScr_LV}, 60);
  sheet.UserSetValue({Ctl::Chk_Bonus, 0}, 1);
  sheet.UserSetValue({Ctl::Chk_Bonus, 1}, 1);
  sheet.UserSetValue({Ctl::Chk_Life, 0}, 1);
  const int steps[4] = {60, 90, 110, 25};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < steps[i]; ++k) sheet.UserSetValue({Ctl::HScr_Status, i}, kSpinUp);
  for (int k = 0; k < 35; ++k) sheet.UserSetValue({Ctl::HScr_Enchant, 0}, kSpinUp);
  for (int k = 0; k < 20; ++k) sheet.UserSetValue({Ctl::HScr_Enchant, 1}, kSpinUp);
  for (int k = 0; k < 15; ++k) sheet.UserSetValue({Ctl::HScr_Enchant, 2}, kSpinUp);
  for (int k = 0; k < 40; ++k) sheet.UserSetValue({Ctl::HScr_ManaHeal}, kSpinUp);
}

void BM_Calc_Status(benchmark::State& state) {
  Sheet sheet;
  MakeNormalBuild(sheet);
  CountingView view(sheet);
  sheet.SetView(&view);
  for (auto _ : state) benchmark::DoNotOptimize(sheet.Calc_Status());
}
BENCHMARK(BM_Calc_Status);

// One click on a spin-bar arrow: the handler, the unspent count, the
// recalculation, the captions, and the bar put back to rest (its nested
// change). Up and down alternate so the budget never runs out.
void BM_SpinStep(benchmark::State& state) {
  Sheet sheet;
  sheet.StartUp();
  sheet.UserSetValue({Ctl::HScr_LV}, 99);
  CountingView view(sheet);
  sheet.SetView(&view);
  int16_t dir = kSpinUp;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sheet.UserSetValue({Ctl::HScr_Status, 2}, dir));
    dir = dir == kSpinUp ? kSpinDown : kSpinUp;
  }
  if (sheet.Value({Ctl::HScr_Status, 2}) != kSpinRest) state.SkipWithError("spin bar not at rest");
  if (view.changes == 0) state.SkipWithError("the step changed nothing");
}
BENCHMARK(BM_SpinStep);

// The level bar dragged across its whole range, 1 to 99 and back: one change
// of 98 levels per iteration.
void BM_LevelChange98(benchmark::State& state) {
  Sheet sheet;
  sheet.StartUp();
  CountingView view(sheet);
  sheet.SetView(&view);
  int16_t level = 99;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sheet.UserSetValue({Ctl::HScr_LV}, level));
    level = level == 99 ? 1 : 99;
  }
}
BENCHMARK(BM_LevelChange98);

// One click on the class spin bar: the next class (and back on the next
// iteration), whose selection resets the sheet through Set_Class.
void BM_ClassStep(benchmark::State& state) {
  Sheet sheet;
  MakeNormalBuild(sheet);
  CountingView view(sheet);
  sheet.SetView(&view);
  int16_t dir = kSpinUp;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sheet.UserSetValue({Ctl::HScr_Class, 0}, dir));
    dir = dir == kSpinUp ? kSpinDown : kSpinUp;
  }
  const int16_t c = sheet.State().ClassIndex;
  if (c != 2 && c != 3) state.SkipWithError("class step not taken");
}
BENCHMARK(BM_ClassStep);

// A class selection: the class's thirteen settings, each one read of the
// settings file (stat, then the parsed copy), and the reset it causes.
void BM_Set_Class(benchmark::State& state) {
  Sheet sheet;
  MakeNormalBuild(sheet);
  CountingView view(sheet);
  sheet.SetView(&view);
  for (auto _ : state) sheet.Set_Class();
}
BENCHMARK(BM_Set_Class);

// A whole level plan: 99 levels, each spent in the order's steps and put
// through Load's dry run, as the plan window computes it on each change of
// the build and the tool for each file.
void BM_LevelPlan(benchmark::State& state) {
  Sheet sheet;
  MakeNormalBuild(sheet);
  const OrderRead read = ReadSpendingOrder("STR=60, DEX=45, VIT=*");
  BoxLevels boxes = BoxLevelsOf(sheet.State());
  boxes[2] = 60;
  boxes[5] = 75;
  for (auto _ : state) {
    const LevelPlan plan = PlanLevels(sheet, *read.order, boxes, Silent());
    benchmark::DoNotOptimize(plan.rows.back().state);
  }
}
BENCHMARK(BM_LevelPlan)->Unit(benchmark::kMicrosecond);

fs::path SavedBuild(const std::string& name) {
  Sheet sheet;
  MakeNormalBuild(sheet);
  const fs::path path = WorkDir() / name;
  if (!SaveCharFile(sheet, path.string(), Silent())) {
    std::fprintf(stderr, "cannot save %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

// The Load command on a file it has read before (its parse is cached).
void BM_Load_Cached(benchmark::State& state) {
  const std::string path = SavedBuild("normal.st").string();
  Sheet sheet;
  sheet.StartUp();
  CountingView view(sheet);
  sheet.SetView(&view);
  for (auto _ : state) {
    if (!LoadCharFile(sheet, path, Silent()).ok) state.SkipWithError("load refused");
  }
}
BENCHMARK(BM_Load_Cached);

// More copies than the parse cache holds (eight files), read in turn: every
// read is a miss.
constexpr int kColdCopies = 9;

// The Load command on a file it has not read yet: it is opened, read and
// parsed (the settings file stays cached, as after start-up).
void BM_Load_Cold(benchmark::State& state) {
  const fs::path first = SavedBuild("cold-0.st");
  std::vector<std::string> paths{first.string()};
  for (int i = 1; i < kColdCopies; ++i) {
    const fs::path p = WorkDir() / ("cold-" + std::to_string(i) + ".st");
    fs::copy_file(first, p, fs::copy_options::overwrite_existing);
    paths.push_back(p.string());
  }
  Sheet sheet;
  sheet.StartUp();
  CountingView view(sheet);
  sheet.SetView(&view);
  size_t next = 0;
  for (auto _ : state) {
    if (!LoadCharFile(sheet, paths[next], Silent()).ok) state.SkipWithError("load refused");
    next = (next + 1) % paths.size();
  }
}
BENCHMARK(BM_Load_Cold);

// The Save command over an existing file: one safe rewrite (a temporary file,
// flushed to the disk, renamed over the old one).
void BM_Save(benchmark::State& state) {
  Sheet sheet;
  MakeNormalBuild(sheet);
  const std::string path = (WorkDir() / "save.st").string();
  for (auto _ : state) {
    if (!SaveCharFile(sheet, path, Silent())) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

// A profile file of about `bytes` bytes, the key looked for in the last
// section, so a read passes over the whole file. Shape 0 is a typical file:
// sections of ten keys. Shape 1 is the sample settings file repeated.
std::string ProfileText(size_t bytes, int shape) {
  std::string text = "; a large profile file\n";
  if (shape == 1) {
    std::ifstream in(Mod_IniFile::IniPath(), std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    while (text.size() + sample.size() + 64 < bytes) text += sample;
  }
  int section = 0;
  while (text.size() + 64 < bytes) {
    text.append("[Section").append(std::to_string(section++)).append("]\n");
    for (int k = 0; k < 10 && text.size() + 64 < bytes; ++k) {
      const std::string n = std::to_string(k);
      text.append("Key").append(n).append("=value number ").append(n).append(" of this one\n");
    }
  }
  // A comment line makes up the size exactly.
  const std::string_view last = "[Last]\nWanted=found\n";
  if (text.size() + last.size() + 2 < bytes)
    text.append(";").append(bytes - text.size() - last.size() - 2, 'x').append("\n");
  return text.append(last);
}

std::vector<std::string> ProfileCopies(size_t bytes, int shape, int copies) {
  const std::string text = ProfileText(bytes, shape);
  std::vector<std::string> paths;
  for (int i = 0; i < copies; ++i) {
    const fs::path p = WorkDir() / ("profile-" + std::to_string(shape) + "-" +
                                    std::to_string(bytes) + "-" + std::to_string(i) + ".ini");
    if (!fs::exists(p)) std::ofstream(p, std::ios::binary) << text;
    paths.push_back(p.string());
  }
  return paths;
}

void IniReadBench(benchmark::State& state, int copies) {
  const auto bytes = static_cast<size_t>(state.range(0));
  const int shape = state.range(1) != 0 ? 1 : 0;
  const std::vector<std::string> paths = ProfileCopies(bytes, shape, copies);
  if (Mod_IniFile::Ini_Read("Last", "Wanted", "", paths[0], Silent()).rfind("found", 0) != 0) {
    state.SkipWithError("key not found");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Mod_IniFile::Ini_Read("Last", "Wanted", "", paths[next], Silent()));
    next = (next + 1) % paths.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.SetComplexityN(static_cast<int64_t>(bytes));
}

// One file read again and again: stat shows it unchanged, the parse is reused.
void BM_Ini_Read_Cached(benchmark::State& state) {
  IniReadBench(state, 1);
}
BENCHMARK(BM_Ini_Read_Cached)
    ->Args({1 << 10, 0})
    ->Args({64 << 10, 0})
    ->Args({1 << 20, 0})
    ->Unit(benchmark::kMicrosecond);

constexpr int64_t kSizes[] = {64 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20};

void SizesAndShapes(benchmark::internal::Benchmark* b) {
  b->Args({1 << 10, 0});
  for (int shape : {0, 1})
    for (int64_t size : kSizes) b->Args({size, shape});
}

// Each read on a file the cache does not hold: open, read, check the encoding,
// parse, look up.
void BM_Ini_Read_Cold(benchmark::State& state) {
  IniReadBench(state, kColdCopies);
}
BENCHMARK(BM_Ini_Read_Cold)->Apply(SizesAndShapes)->Unit(benchmark::kMicrosecond);

// The least any cold read must do, on the same files in the same turn: open,
// read into a fresh buffer, close, check the bytes are UTF-8, find every line
// end (bench/floor.h).
void BM_Floor(benchmark::State& state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  const std::vector<std::string> paths =
      ProfileCopies(bytes, state.range(1) != 0 ? 1 : 0, kColdCopies);
  size_t next = 0;
  for (auto _ : state) {
    const bench::FloorResult r = bench::FloorRead(paths[next]);
    if (!r.ok) {
      state.SkipWithError("cannot open");
      return;
    }
    benchmark::DoNotOptimize(r.line_ends);
    next = (next + 1) % paths.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Floor)->Apply(SizesAndShapes)->Unit(benchmark::kMicrosecond);

// The shapes a reader must take in time linear in the file (bench/shapes.h):
// a cold read of each, at 1, 4 and 16 MiB, beside the floor of the same
// files. Files the cache would keep are read in turn from nine copies, so
// every read is a miss and drops an older parse, as a program reading another
// file does; larger ones are never kept, and one copy does.
constexpr bench::Shape kLinearShapes[] = {bench::Shape::Sections, bench::Shape::OneSection,
                                          bench::Shape::LongLines, bench::Shape::Comments,
                                          bench::Shape::Cp932};

std::vector<std::string> ShapeCopies(int64_t shape, size_t bytes) {
  const bench::Shape s = kLinearShapes[shape];
  std::ifstream in(Mod_IniFile::IniPath(), std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int copies = bytes > (4u << 20) ? 1 : kColdCopies;
  std::vector<std::string> paths;
  std::string text;
  for (int i = 0; i < copies; ++i) {
    const fs::path p = WorkDir() / ("shape-" + std::to_string(shape) + "-" + std::to_string(bytes) +
                                    "-" + std::to_string(i) + ".ini");
    if (!fs::exists(p)) {
      if (text.empty()) text = bench::ShapeText(s, bytes, sample);
      std::ofstream(p, std::ios::binary) << text;
    }
    paths.push_back(p.string());
  }
  return paths;
}

void ShapeArgs(benchmark::internal::Benchmark* b) {
  for (int64_t shape = 0; shape < static_cast<int64_t>(std::size(kLinearShapes)); ++shape)
    for (int64_t size : {int64_t{1} << 20, int64_t{4} << 20, int64_t{16} << 20})
      b->Args({shape, size});
}

void BM_Shape_Cold(benchmark::State& state) {
  const std::vector<std::string> paths =
      ShapeCopies(state.range(0), static_cast<size_t>(state.range(1)));
  if (Mod_IniFile::Ini_Read("Last", "Wanted", "", paths[0], Silent()) != "found") {
    state.SkipWithError("key not found");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Mod_IniFile::Ini_Read("Last", "Wanted", "", paths[next], Silent()));
    next = (next + 1) % paths.size();
  }
}
BENCHMARK(BM_Shape_Cold)->Apply(ShapeArgs)->Unit(benchmark::kMicrosecond);

void BM_Shape_Floor(benchmark::State& state) {
  const std::vector<std::string> paths =
      ShapeCopies(state.range(0), static_cast<size_t>(state.range(1)));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::FloorRead(paths[next]).line_ends);
    next = (next + 1) % paths.size();
  }
}
BENCHMARK(BM_Shape_Floor)->Apply(ShapeArgs)->Unit(benchmark::kMicrosecond);

// The memory the cache keeps for one parsed file, per byte of the file:
// shape 0 a typical file of 1 MiB, 2 a file of a million sections.
std::string MillionSections() {
  std::string s;
  s.reserve(14u * 1000000 + 32);
  for (int i = 0; i < 1000000; ++i) s += "[S" + std::to_string(i) + "]\nk=1\n";
  return s + "[Last]\nWanted=found\n";
}

const std::string& MillionSectionsFile() {
  static const std::string path = [] {
    const std::string p = (WorkDir() / "million.ini").string();
    std::ofstream(p, std::ios::binary) << MillionSections();
    return p;
  }();
  return path;
}

void BM_CacheMemory(benchmark::State& state) {
  const std::string path =
      state.range(0) == 2 ? MillionSectionsFile() : ProfileCopies(1 << 20, 0, 1)[0];
  const Mod_IniFile::CacheHold hold;  // a parse above a few MiB is kept only under one
  for (auto _ : state) {
    state.PauseTiming();
    Mod_IniFile::ClearCacheForTesting();
    state.ResumeTiming();
    benchmark::DoNotOptimize(Mod_IniFile::Ini_Read("Last", "Wanted", "", path, Silent()));
  }
  state.counters["per_byte"] = static_cast<double>(Mod_IniFile::CachedBytesForTesting()) /
                               static_cast<double>(fs::file_size(path));
}

// One key from a file of a million sections, cold: this reader, and libinih
// parsing the same file (its handler keeps the one value asked for).
void BM_MillionSections_Ini_Read(benchmark::State& state) {
  const std::string& path = MillionSectionsFile();
  for (auto _ : state) {
    state.PauseTiming();
    Mod_IniFile::ClearCacheForTesting();
    state.ResumeTiming();
    const std::string v = Mod_IniFile::Ini_Read("Last", "Wanted", "", path, Silent());
    if (v != "found") state.SkipWithError("key not found");
  }
  Mod_IniFile::ClearCacheForTesting();
}
BENCHMARK(BM_MillionSections_Ini_Read)->Unit(benchmark::kMillisecond);

int KeepWanted(void* user, const char* section, const char* name, const char* value) {
  if (std::strcmp(section, "Last") == 0 && std::strcmp(name, "Wanted") == 0)
    *static_cast<std::string*>(user) = value;
  return 1;
}

void BM_MillionSections_Inih(benchmark::State& state) {
  const std::string& path = MillionSectionsFile();
  for (auto _ : state) {
    std::string v;
    if (ini_parse(path.c_str(), KeepWanted, &v) != 0 || v != "found")
      state.SkipWithError("libinih did not find the key");
  }
}
BENCHMARK(BM_MillionSections_Inih)->Unit(benchmark::kMillisecond);

// Start-up on hostile settings files: the sample class table behind (or
// before) 10 MiB of one junk section, or behind a million sections. Each run
// parses the file anew (its time stamp moves, so the cache does not hold).
std::string HostileSettings(int kind, const std::string& sample) {
  std::string s;
  if (kind == 0) {
    s = sample + "[Junk]\n";
    for (int i = 0; s.size() < (10u << 20); ++i)
      s += "Key" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
  } else {
    s.reserve(14u * 1000000 + sample.size());
    for (int i = 0; i < 1000000; ++i) s += "[S" + std::to_string(i) + "]\nk=1\n";
    s += sample;
  }
  return s;
}

void BM_StartUp_Hostile(benchmark::State& state) {
  const std::string sample_path = Mod_IniFile::IniPath();
  std::ifstream in(sample_path, std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path path = WorkDir() / ("hostile" + std::to_string(state.range(0)) + ".ini");
  std::ofstream(path, std::ios::binary)
      << HostileSettings(static_cast<int>(state.range(0)), sample);
  Mod_IniFile::Ini_Init(path.string());
  for (auto _ : state) {
    state.PauseTiming();
    fs::last_write_time(path, fs::file_time_type::clock::now());
    state.ResumeTiming();
    Sheet sheet;
    sheet.StartUp();
    benchmark::DoNotOptimize(sheet.Caption({Ctl::Lbl_Class}).size());
  }
  Mod_IniFile::Ini_Init(sample_path);
}
BENCHMARK(BM_StartUp_Hostile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orrinwick

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path settings = exe.parent_path() / "orrinwick.ini";
  if (ec || !fs::exists(settings)) {
    std::fprintf(stderr, "no settings file beside the benchmark: %s\n", settings.c_str());
    return 1;
  }
  orrinwick::Mod_IniFile::Ini_Init(settings.string());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(orrinwick::WorkDir(), ec);
  return 0;
}
