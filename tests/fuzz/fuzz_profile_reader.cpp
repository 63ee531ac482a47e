// The profile reader and writer on arbitrary files, names and values.
//
// Input: SECTION 0xFF KEY 0xFF VALUE 0xFF CONTENT. With fewer than three 0xFF
// bytes the whole input is the file and the names are those of the first
// class entry, so that plain settings and character files serve as seeds.
//
// Each file is read as it is and in the other encoding: a UTF-8 file is made
// code page 932 by one added comment line, and a code page 932 file is
// converted to UTF-8, which must then read the same, the 255-byte cut
// included, unless some byte is no code page 932 text. The write goes to a
// copy, which afterwards holds the value under the key and reads as before
// everywhere else (a code page 932 file may have gone over to UTF-8 whole).
// Taking the key out of another copy leaves it missing and every other line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_common.h"
#include "profile/Mod_IniFile.h"
#include "profile/encoding.h"
#include "profile/file_ops.h"
#include "profile/profile_doc.h"

namespace {

using namespace orrinwick;
using namespace orrinwick::fuzz;
using profile_detail::DecodeToUtf8;
using profile_detail::EncodeFromUtf8;
using profile_detail::Encoding;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::size_t kValueBytes = 255;
// A default no file holds, so that a missing key is told from a stored one.
constexpr std::string_view kDefault = "\x01missing";

bool ReadsAsUtf8(std::string_view bytes) {
  return bytes.substr(0, kBom.size()) == kBom || IsValidUtf8(bytes);
}

std::string_view CutAtNul(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos <= bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    out.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// A write changes one place of the file: the lines before it and after it are
// the old ones, and at most one old line is gone (the value it replaced).
bool ChangedInOnePlace(std::string_view before, std::string_view after) {
  // A byte-order mark stays in front; CR line ends count as part of the line.
  const std::vector<std::string_view> a = Lines(before);
  const std::vector<std::string_view> b = Lines(after);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  // A last line without a line end may gain one, which splits it from an
  // empty tail: allow that one line too.
  return prefix + suffix + 2 >= a.size();
}

bool NoTempFiles() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec)) {
    if (e.path().extension() == ".tmp") return false;
  }
  return true;
}

void CheckRead(const std::string& path, std::string_view section, std::string_view key,
               std::string* result) {
  CountingNotifier notify;
  Mod_IniFile::ClearCacheForTesting();
  const std::string cold = Mod_IniFile::Ini_Read(section, key, kDefault, path, notify);
  const std::string warm = Mod_IniFile::Ini_Read(section, key, kDefault, path, notify);
  FUZZ_CHECK(notify.boxes.empty());
  FUZZ_CHECK(cold == warm);
  FUZZ_CHECK(IsValidUtf8(cold));
  if (cold != kDefault) {
    // At most 255 bytes in the file's encoding, and no character takes more
    // than three bytes in UTF-8 for two in code page 932.
    FUZZ_CHECK(cold.size() <= kValueBytes * 3);
  }
  *result = cold;
}

// Names the comparison across encodings can use: text that code page 932 can
// hold, without the replacement character that stands for broken bytes.
bool PortableName(std::string_view name) {
  std::string encoded;
  return name.find(kReplacement) == std::string_view::npos &&
         EncodeFromUtf8(CutAtNul(name), Encoding::Cp932, encoded);
}

void CheckWrite(const std::string& content, std::string_view section, std::string_view key,
                std::string_view value) {
  const std::string path = ScratchFile("w.ini");
  WriteRaw(path, content);
  Mod_IniFile::ClearCacheForTesting();
  const WriteResult written = Mod_IniFile::Ini_Write(section, key, value, path);
  FUZZ_CHECK(NoTempFiles());
  const std::string after = ReadRaw(path);
  if (!written) {
    FUZZ_CHECK(!written.reason.empty());
    FUZZ_CHECK(after == content);
    return;
  }
  const bool was_utf8 = ReadsAsUtf8(content);
  const bool is_utf8 = ReadsAsUtf8(after);
  const bool ascii = std::all_of(after.begin(), after.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // A UTF-8 file stays UTF-8. A code page 932 file stays so, turns into plain
  // ASCII (its only non-ASCII line replaced), or goes over to UTF-8 whole,
  // and then without any stray byte left behind as U+FFFD.
  if (was_utf8) FUZZ_CHECK(is_utf8);
  if (was_utf8 || !is_utf8 || ascii) {
    FUZZ_CHECK(ChangedInOnePlace(content, after));
  } else {
    FUZZ_CHECK(after.find(kReplacement) == std::string::npos);
  }
  // Every other text reads as before: the decoded lines differ in one place.
  const std::string text_before =
      DecodeToUtf8(content, was_utf8 ? Encoding::Utf8 : Encoding::Cp932);
  const std::string text_after = DecodeToUtf8(after, is_utf8 ? Encoding::Utf8 : Encoding::Cp932);
  FUZZ_CHECK(ChangedInOnePlace(text_before, text_after));

  std::string back;
  CheckRead(path, section, key, &back);
  const std::string_view stored = CutAtNul(value);
  FUZZ_CHECK(stored.substr(0, back.size()) == back);
  if (stored.size() <= kValueBytes) FUZZ_CHECK(back == stored);
}

// The lines of bytes as the profile reader splits them (at CR, LF or CRLF),
// each with its line end.
std::vector<std::string_view> ProfileLines(std::string_view bytes) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      end = bytes.size();
    } else {
      end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
    }
    out.push_back(bytes.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

// Every line of the after-bytes but a blank one is a line of the
// before-bytes, in order: lines were taken out (one may have left its line
// end), none added or changed.
bool OnlyLinesTakenOut(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> a = ProfileLines(before);
  std::size_t i = 0;
  for (const std::string_view line : ProfileLines(after)) {
    if (line.find_first_not_of("\r\n") == std::string_view::npos) continue;
    while (i < a.size() && a[i] != line) ++i;
    if (i == a.size()) return false;
    ++i;
  }
  return true;
}

// Taking the key out: it reads as missing afterwards, and only its lines
// went (a code page 932 file may have gone over to UTF-8 whole, its texts
// as before); a key that was not there leaves every byte.
void CheckRemove(const std::string& content, std::string_view section, std::string_view key) {
  const std::string path = ScratchFile("r.ini");
  WriteRaw(path, content);
  Mod_IniFile::ClearCacheForTesting();
  // Missing when neither of two defaults is what is stored.
  constexpr std::string_view kOther = "\x02other";
  CountingNotifier notify;
  const bool missing = Mod_IniFile::Ini_Read(section, key, kDefault, path, notify) == kDefault &&
                       Mod_IniFile::Ini_Read(section, key, kOther, path, notify) == kOther;
  const WriteResult removed = Mod_IniFile::Ini_WriteAll(
      {IniEntry{std::string(section), std::string(key), std::string(), true}}, path);
  FUZZ_CHECK(NoTempFiles());
  const std::string after = ReadRaw(path);
  if (!removed) {
    FUZZ_CHECK(!removed.reason.empty());
    FUZZ_CHECK(after == content);
    return;
  }
  if (missing) FUZZ_CHECK(after == content);
  const bool was_utf8 = ReadsAsUtf8(content);
  const std::string text_before =
      DecodeToUtf8(content, was_utf8 ? Encoding::Utf8 : Encoding::Cp932);
  const std::string text_after =
      DecodeToUtf8(after, ReadsAsUtf8(after) ? Encoding::Utf8 : Encoding::Cp932);
  FUZZ_CHECK(OnlyLinesTakenOut(text_before, text_after));
  std::string back;
  CheckRead(path, section, key, &back);
  FUZZ_CHECK(back == kDefault);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3] = {"Class", "Class-00", "x"};
  std::string_view content = input;
  std::size_t pos = 0;
  std::string_view fields[3];
  int found = 0;
  for (; found < 3; ++found) {
    const std::size_t sep = input.find('\xFF', pos);
    if (sep == std::string_view::npos) break;
    fields[found] = input.substr(pos, sep - pos);
    pos = sep + 1;
  }
  if (found == 3) {
    for (int i = 0; i < 3; ++i) parts[i] = fields[i];
    content = input.substr(pos);
  }
  const std::string_view section = parts[0], key = parts[1], value = parts[2];
  const std::string file(content);

  // Parsed while it is read, in stretches of 1 to 64 bytes, the file parses
  // as it does whole.
  {
    const std::size_t stretch = 1 + (size == 0 ? 0 : data[size - 1] % 64);
    std::string room;
    room.reserve(file.size());
    profile_detail::ProfileDoc::Reading reading(std::move(room));
    for (std::size_t at = 0; at < file.size(); at += stretch) {
      const std::size_t n = std::min(stretch, file.size() - at);
      std::copy_n(file.data() + at, n, reading.Room(n));
      reading.Took(n);
    }
    FUZZ_CHECK(std::move(reading).Finish() == profile_detail::ProfileDoc::Parse(file));
  }

  static FastFileOps fast;
  Mod_IniFile::SetFileOpsForTesting(&fast);

  const std::string a = ScratchFile("a.ini");
  WriteRaw(a, file);
  std::string read_a;
  CheckRead(a, section, key, &read_a);

  const std::string b = ScratchFile("b.ini");
  std::string other;
  const bool utf8 = ReadsAsUtf8(file);
  if (utf8) {
    // One comment line of code page 932 (the hiragana a) makes it that file.
    other = file + "\n;\x82\xA0\n";
  } else {
    other = DecodeToUtf8(file, Encoding::Cp932);
  }
  WriteRaw(b, other);
  std::string read_b;
  CheckRead(b, section, key, &read_b);
  // The cut counts code page 932 bytes in both files, so a value reads the
  // same from either, cut or not, unless stray bytes (U+FFFD in the UTF-8
  // copy, three bytes there for one) stand in the way.
  if (!utf8 && PortableName(section) && PortableName(key) &&
      other.find(kReplacement) == std::string::npos) {
    FUZZ_CHECK(read_a == read_b);
  }
  const bool ascii = std::all_of(file.begin(), file.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii && PortableName(section) && PortableName(key)) {
    // Plain ASCII reads the same in either encoding.
    FUZZ_CHECK(read_a == read_b);
  }

  CheckWrite(file, section, key, value);
  CheckRemove(file, section, key);
  return 0;
}
