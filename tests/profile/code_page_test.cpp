// Every character of code page 932, through the reader's cut and the writer,
// against glibc's own table as the test converts it.
#include <string>
#include <vector>

#include "profile_test_support.h"

namespace orrinwick::profile_test {
namespace {

using Mod_IniFile::Ini_ReadAll;
using Mod_IniFile::Ini_WriteAll;

struct Cp932Char {
  std::string bytes;
  std::string utf8;
};

// Each byte and each lead and second byte pair that the code page maps,
// printable characters only, so that each can stand inside a value.
std::vector<Cp932Char> AllCharacters() {
  std::vector<Cp932Char> chars;
  const auto add = [&](const std::string& bytes) {
    try {
      chars.push_back({bytes, Convert(bytes, "UTF-8", "CP932")});
    } catch (const std::runtime_error&) {
      // Not a character of the code page.
    }
  };
  const auto lead = [](int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F || lead(b)) continue;
    add(std::string(1, static_cast<char>(b)));
  }
  for (int b = 0x81; b <= 0xFC; ++b) {
    if (!lead(b)) continue;
    for (int t = 0x40; t <= 0xFC; ++t) {
      if (t == 0x7F) continue;
      add(std::string{static_cast<char>(b), static_cast<char>(t)});
    }
  }
  return chars;
}

class CodePage : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    chars_ = AllCharacters();
    ASSERT_GT(chars_.size(), 7000u);
  }
  std::vector<Cp932Char> chars_;
};

// A value that fills the buffer up to and including one character, then one
// more byte: the character stays and the "b" goes only if the character
// counts its code page 932 length in both files.
TEST_F(CodePage, EveryCharacterCutAlikeInBothEncodings) {
  std::string cp932 = "[s]\r\n";
  std::vector<IniKey> keys;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < chars_.size(); ++i) {
    const std::string fill(255 - chars_[i].bytes.size(), 'a');
    const std::string key = "k" + std::to_string(i);
    cp932 += key + "=" + fill + chars_[i].bytes + "b\r\n";
    keys.push_back({"s", key, "?"});
    expected.push_back(fill + chars_[i].utf8);
  }
  ASSERT_FALSE(IsUtf8(cp932));
  const std::string utf8 = Convert(cp932, "UTF-8", "CP932");
  WriteBytes(Path("cp932.ini"), cp932);
  WriteBytes(Path("utf8.ini"), utf8);

  RecordingNotifier notify;
  for (const char* name : {"cp932.ini", "utf8.ini"}) {
    const std::vector<std::string> read = Ini_ReadAll(keys, Path(name), notify);
    ASSERT_EQ(read.size(), expected.size());
    int wrong = 0;
    for (std::size_t i = 0; i < read.size() && wrong < 10; ++i) {
      if (read[i] != expected[i]) {
        ++wrong;
        ADD_FAILURE() << name << ": character " << chars_[i].utf8 << " reads as " << read[i];
      }
    }
  }
  EXPECT_TRUE(notify.messages.empty());
}

// Whatever a code page 932 file holds can be written back into one, and reads
// back as itself: the writer refuses only characters with no exact form.
TEST_F(CodePage, EveryCharacterWrittenReadsBack) {
  const std::string file = Path("f.ini");
  WriteBytes(file, ToCp932(";設定\r\n[s]\r\n"));
  std::vector<IniEntry> entries;
  for (std::size_t i = 0; i < chars_.size(); i += 100) {
    std::string value;
    for (std::size_t j = i; j < chars_.size() && j < i + 100; ++j) value += chars_[j].utf8;
    entries.push_back({"s", "k" + std::to_string(i), value});
  }
  const WriteResult result = Ini_WriteAll(entries, file);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_FALSE(IsUtf8(*ReadBytes(file)));
  std::vector<IniKey> keys;
  for (const IniEntry& e : entries) keys.push_back({e.section, e.key, "?"});
  Mod_IniFile::ClearCacheForTesting();
  RecordingNotifier notify;
  const std::vector<std::string> read = Ini_ReadAll(keys, file, notify);
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], entries[i].value) << i;
}

}  // namespace
}  // namespace orrinwick::profile_test
