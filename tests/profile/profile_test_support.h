// Helpers shared by the profile tests: a fresh folder per test, raw file
// access that bypasses the module, code page 932 conversion done by the test
// itself, and a notifier that records.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "profile/Mod_IniFile.h"
#include "profile/file_ops.h"
#include "profile/notifier.h"

namespace orrinwick::profile_test {

struct Message {
  std::string text;
  std::string caption;
  bool operator==(const Message&) const = default;
};

class RecordingNotifier final : public Notifier {
 public:
  void Notify(const std::string& text, const std::string& caption) override {
    messages.push_back({text, caption});
  }
  std::vector<Message> messages;
};

inline void PrintTo(const Message& m, std::ostream* os) {
  *os << "{" << m.text << " | " << m.caption << "}";
}

// Converts with glibc iconv; throws when the text has no form in the target,
// which would be a mistake in the test's own data.
inline std::string Convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("not convertible: " + text);
  out.resize(out.size() - dst_left);
  return out;
}

inline std::string ToCp932(const std::string& utf8) {
  return Convert(utf8, "CP932", "UTF-8");
}

inline bool IsUtf8(const std::string& bytes) {
  try {
    Convert(bytes, "UTF-8", "UTF-8");
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// The two encodings a profile file may have, for tables run in both.
enum class Enc { Utf8, Cp932 };

inline std::string EncName(Enc enc) {
  return enc == Enc::Utf8 ? "Utf8" : "Cp932";
}

inline std::string FirstLineEnd(const std::string& text) {
  const std::size_t cut = text.find_first_of("\r\n");
  if (cut == std::string::npos) return "\r\n";
  return text.substr(cut, text.compare(cut, 2, "\r\n") == 0 ? 2 : 1);
}

// The file as it would be stored in enc, with the given line end. A Japanese
// comment line ahead of the content makes sure a code page 932 file is not
// also valid UTF-8.
inline std::string Stored(const std::string& utf8, Enc enc, const std::string& eol) {
  if (enc == Enc::Utf8) return utf8;
  const std::string bytes = ToCp932(";設定" + eol + utf8);
  if (IsUtf8(bytes)) throw std::runtime_error("test file is valid UTF-8 in code page 932");
  return bytes;
}
inline std::string Stored(const std::string& utf8, Enc enc) {
  return Stored(utf8, enc, FirstLineEnd(utf8));
}

// Every row in UTF-8, and in code page 932 unless it shows a UTF-8 feature.
template <typename Case, std::size_t N>
std::vector<std::tuple<Case, Enc>> BothEncodings(const Case (&cases)[N]) {
  std::vector<std::tuple<Case, Enc>> rows;
  for (const Case& c : cases) {
    rows.emplace_back(c, Enc::Utf8);
    if (!c.utf8_only) rows.emplace_back(c, Enc::Cp932);
  }
  return rows;
}

// A POSIX ACL in the form the kernel keeps it as system.posix_acl_*: version
// 2, then (tag, permissions, id) for each entry, in tag order.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t perm;
  std::uint32_t id;
};
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08,
                        kMask = 0x10, kOther = 0x20;
constexpr std::uint32_t kNoId = 0xffffffffu;

inline std::string Acl(std::initializer_list<AclEntry> entries) {
  std::string out;
  const std::uint32_t version = 2;
  out.append(reinterpret_cast<const char*>(&version), sizeof version);
  for (const AclEntry& e : entries) {
    out.append(reinterpret_cast<const char*>(&e.tag), 2);
    out.append(reinterpret_cast<const char*>(&e.perm), 2);
    out.append(reinterpret_cast<const char*>(&e.id), 4);
  }
  return out;
}

inline std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

inline std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  ::closedir(dir);
  return names;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A fresh folder for every test, removed afterwards, and a cold cache.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/orrinwick-profile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir_ = pattern;
    Mod_IniFile::ClearCacheForTesting();
  }
  void TearDown() override {
    Mod_IniFile::SetFileOpsForTesting(nullptr);
    Mod_IniFile::ClearCacheForTesting();
    RemoveTree(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static void RemoveTree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      ::chmod(path.c_str(), 0700);
      for (const std::string& name : Entries(path)) RemoveTree(path + "/" + name);
      ::rmdir(path.c_str());
    } else {
      ::unlink(path.c_str());
    }
  }

  std::string dir_;
};

}  // namespace orrinwick::profile_test
