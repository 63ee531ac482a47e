// What the orrinwick-sheet tests share: a notifier that says nothing, what a
// run gave, the lines of a text and the cells of a table line, and the rows of
// the usage tests.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "profile/notifier.h"
#include "recording.h"

namespace orrinwick::tool_testing {

// The two invented classes every tool test's settings file holds, as their
// sections: Thornwarden (ASCII) and 霧の術者 (a Japanese name).
inline constexpr const char* kTwoClasses =
    "[Thornwarden]\n"
    "StartSTR=20\nStartDEX=15\nStartVIT=25\nStartENE=10\n"
    "StartSTAM=90\nStartLIFE=60\nStartMANA=12\n"
    "UpSTAM=1\nUpLIFE=2.5\nUpMANA=1\nVIT2STAM=1\nVIT2LIFE=3\nENE2MANA=1.5\n"
    "[霧の術者]\n"
    "StartSTR=10\nStartDEX=20\nStartVIT=15\nStartENE=30\n"
    "StartSTAM=70\nStartLIFE=40\nStartMANA=35\n"
    "UpSTAM=1\nUpLIFE=1.5\nUpMANA=2\nVIT2STAM=1\nVIT2LIFE=2\nENE2MANA=2\n";

class Quiet final : public Notifier {
 public:
  void Notify(const std::string&, const std::string&) override {}
};

// A run's exit status and what it printed.
struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

// A test with a scratch folder of its own, holding its settings file as
// classes.ini, removed with everything in it afterwards.
class ToolFolderTest : public ::testing::Test {
 protected:
  // Makes the folder (its name begins with `prefix`) and writes `settings`.
  void MakeFolder(const char* prefix, const std::string& settings) {
    std::string tmpl = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    settings_ = (dir_ / "classes.ini").string();
    testing::WriteBytes(settings_, settings);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A file of the folder with `text` in it; its path.
  std::string File(const std::string& name, const std::string& text) {
    const std::string p = (dir_ / name).string();
    testing::WriteBytes(p, text);
    return p;
  }

  std::filesystem::path dir_;
  std::string settings_;
};

// Runs argv[0] (looked up on PATH when it names no folder) with no standard
// input, standard output to out_path and standard error to err_path, and
// reads back what it wrote (standard output only when read_out).
inline Output Spawn(std::vector<std::string> argv_text, const std::string& out_path,
                    const std::string& err_path, bool read_out = true) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Output o;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv_text[0];
    return o;
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (read_out) o.out = testing::ReadBytes(out_path);
  o.err = testing::ReadBytes(err_path);
  return o;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells of a table line: runs of two or more blanks separate them.
inline std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t end = line.find("  ", i);
    if (end == std::string::npos) end = line.size();
    cells.push_back(line.substr(i, end - i));
    i = end;
  }
  return cells;
}

// Arguments the tool refuses with its usage; "A" ("B") stands for a file the
// test made.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

inline void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

// Exit status 2, nothing on standard output and the usage on standard error.
// A usage error as GNU tools give one: the reason on one line, then where
// to read more; not the whole help.
inline void ExpectUsage(const Output& o) {
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  const std::string try_help = "Try 'orrinwick-sheet --help' for more information.\n";
  ASSERT_GT(o.err.size(), try_help.size()) << o.err;
  EXPECT_EQ(o.err.substr(o.err.size() - try_help.size()), try_help) << o.err;
  const std::string reason = o.err.substr(0, o.err.size() - try_help.size());
  EXPECT_EQ(reason.rfind("orrinwick-sheet: ", 0), 0u) << o.err;
  EXPECT_EQ(reason.find('\n'), reason.size() - 1) << "more than one line of reason:\n" << o.err;
  EXPECT_EQ(o.err.find("usage:"), std::string::npos) << o.err;
}

}  // namespace orrinwick::tool_testing
