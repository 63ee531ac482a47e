/*
 * Turns the values of a character file into one short line of text and back, and picks such a line
 * out of longer pasted text. Writing tries each key's usual form, falls back to a text, packs the
 * bits five to a character and appends a check. Reading folds the typed characters to the plain
 * alphabet, settles format, version and check in that order, and only then unpacks bits. Both
 * directions walk CharFileKeys() in the same order and must agree on every width, because nothing
 * in the bits names a key. Values that could be read go on to LoadCharTexts or TryLoadCharTexts.
 */
#include "charfile/build_code.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "charfile/charfile_keys.h"
#include "charfile/crc32.h"
#include "profile/utf8.h"
#include "rules/numbers.h"
#include "rules/summary.h"

namespace orrinwick {
namespace {

// A character's position here is its five-bit value, for writing and reading alike, so reordering
// would change the meaning of codes already passed on.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Exactly sixteen characters, so that a position fits the four bits PutText gives it; the order is
// part of the format.
constexpr std::string_view kNumberChars = "0123456789+-., %";
// A 32-bit check needs seven characters of five bits (35 bits); six would hold only 30.
constexpr size_t kCheckChars = 7;
// Exp-Golomb numbers above this are refused: no length or index comes near.
constexpr int kMaxGolombZeros = 31;

class BitWriter {
 public:
  // Appends the low `bits` bits of the value, highest first; with 0 bits it appends nothing, which
  // PutGolomb relies on for n = 0.
  void Put(uint64_t value, int bits) {
    for (int b = bits - 1; b >= 0; --b) bits_.push_back(((value >> b) & 1U) != 0);
  }
  // Writes n + 1 in binary after as many zeros as it has digits beyond the first. For n = 4, v is
  // 5 (101) and width is 2, giving 00101; for n = 0 it is the single bit 1.
  void PutGolomb(uint64_t n) {
    const uint64_t v = n + 1;
    int width = 0;
    while ((v >> width) > 1) ++width;
    Put(0, width);
    Put(v, width + 1);
  }
  // The bits as alphabet characters, the last one filled with zeros.
  std::string Characters() const {
    std::string out;
    for (size_t i = 0; i < bits_.size(); i += 5) {
      unsigned symbol = 0;
      // Positions past the end count as 0, so three last bits 101 become 10100, the character at
      // place 20.
      for (size_t k = i; k < i + 5; ++k) symbol = (symbol << 1) | (k < bits_.size() && bits_[k]);
      out += kAlphabet[symbol];
    }
    return out;
  }

 private:
  std::vector<bool> bits_;
};

class BitReader {
 public:
  // Keeps a reference, so the symbols must outlive the reader. Each must be below 32, since only
  // its low five bits are read.
  explicit BitReader(const std::vector<uint8_t>& symbols) : symbols_(symbols) {}
  size_t Left() const { return symbols_.size() * 5 - pos_; }
  // Either reads all the bits asked for or returns false with the position and `value` unchanged.
  // Asking for 0 bits succeeds with 0.
  bool Get(int bits, uint64_t& value) {
    if (bits < 0 || static_cast<size_t>(bits) > Left()) return false;
    value = 0;
    for (int b = 0; b < bits; ++b, ++pos_) {
      const uint8_t symbol = symbols_[pos_ / 5];
      value = (value << 1) | ((symbol >> (4 - pos_ % 5)) & 1U);
    }
    return true;
  }
  bool GetGolomb(uint64_t& n) {
    int zeros = 0;
    uint64_t bit = 0;
    while (true) {
      if (!Get(1, bit)) return false;
      if (bit == 1) break;
      if (++zeros > kMaxGolombZeros) return false;
    }
    uint64_t rest = 0;
    if (!Get(zeros, rest)) return false;
    // Puts back the leading 1 already consumed by the loop: 00101 gives zeros = 2 and rest = 01,
    // so (4 | 1) - 1 = 4.
    n = ((uint64_t{1} << zeros) | rest) - 1;
    return true;
  }

 private:
  const std::vector<uint8_t>& symbols_;
  size_t pos_ = 0;
};

// A whole number written as IntText writes it, within 0 to max.
std::optional<uint64_t> PlainNumber(std::string_view text, uint64_t max) {
  // Ten digits at most keep the sum far inside 64 bits. Leading zeros are refused because reading
  // writes the number afresh: "007" would come back as "7", so it has to travel as a text.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n > max) return std::nullopt;
  return n;
}

// Accepts -1024 to 1023, the span of 11 bits in two's complement, hence the different limits for
// the two signs.
std::optional<int64_t> PlainBonus(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::optional<uint64_t> magnitude;
  int64_t v = 0;
  if (text[0] == '-') {
    magnitude = PlainNumber(text.substr(1), 1024);
    if (!magnitude) return std::nullopt;
    v = -static_cast<int64_t>(*magnitude);
  } else {
    magnitude = PlainNumber(text[0] == '+' ? text.substr(1) : text, 1023);
    if (!magnitude) return std::nullopt;
    v = static_cast<int64_t>(*magnitude);
  }
  // Only the text the spin bar itself would write.
  if (SignedNumText(static_cast<double>(v)) != text) return std::nullopt;
  return v;
}

// Writes a value in its usual form when it has one; false when it has not.
bool PutUsual(BitWriter& w, KeyHolds holds, const std::string& text) {
  switch (holds) {
    case KeyHolds::Version:
      // Writes no bits: the flag bit alone stands for the current version, and GetUsual supplies
      // its text. Another version goes as a text.
      return text == IntText(kCharFileVersion);
    case KeyHolds::ClassIndex:
      if (auto n = PlainNumber(text, (uint64_t{1} << kMaxGolombZeros) - 2)) {
        w.PutGolomb(*n);
        return true;
      }
      return false;
    case KeyHolds::Level:
    case KeyHolds::AddStat: {
      // Seven bits hold up to 127 and nine up to 511; an added-points value of 512 therefore goes
      // as a text. These are limits of the coding, not of a valid build.
      const int bits = holds == KeyHolds::Level ? 7 : 9;
      if (auto n = PlainNumber(text, (uint64_t{1} << bits) - 1)) {
        w.Put(*n, bits);
        return true;
      }
      return false;
    }
    case KeyHolds::Caption:
      if (auto v = PlainBonus(text)) {
        // Keeps the low 11 bits: -3 becomes 0x7FD (2045), and GetUsual takes 2048 off again
        // because bit 0x400 is set.
        w.Put(static_cast<uint64_t>(*v) & 0x7FF, 11);
        return true;
      }
      return false;
    case KeyHolds::Box:
      if (text == "0" || text == "1") {
        w.Put(text == "1" ? 1 : 0, 1);
        return true;
      }
      return false;
  }
  return false;
}

// The mirror of PutUsual: a width changed in one must change in the other, or every later key is
// read from the wrong bit.
bool GetUsual(BitReader& r, KeyHolds holds, std::string& text) {
  uint64_t v = 0;
  switch (holds) {
    case KeyHolds::Version:
      text = IntText(kCharFileVersion);
      return true;
    case KeyHolds::ClassIndex:
      if (!r.GetGolomb(v)) return false;
      text = IntText(static_cast<long long>(v));
      return true;
    case KeyHolds::Level:
    case KeyHolds::AddStat:
      if (!r.Get(holds == KeyHolds::Level ? 7 : 9, v)) return false;
      text = IntText(static_cast<long long>(v));
      return true;
    case KeyHolds::Caption:
      if (!r.Get(11, v)) return false;
      text = SignedNumText(
          static_cast<double>(static_cast<int64_t>(v) - ((v & 0x400) != 0 ? 0x800 : 0)));
      return true;
    case KeyHolds::Box:
      if (!r.Get(1, v)) return false;
      text = v == 1 ? "1" : "0";
      return true;
  }
  return false;
}

void PutText(BitWriter& w, const std::string& text) {
  // An empty text counts as numeric and is written as the kind bit 0 and a length of 0.
  const bool numeric = text.find_first_not_of(kNumberChars) == std::string::npos;
  w.Put(numeric ? 0 : 1, 1);
  // The length counts bytes, not characters, which is also how GetText counts it.
  w.PutGolomb(text.size());
  for (char c : text) {
    if (numeric) {
      w.Put(kNumberChars.find(c), 4);
    } else {
      w.Put(static_cast<unsigned char>(c), 8);
    }
  }
}

bool GetText(BitReader& r, std::string& text) {
  uint64_t bytes = 0, length = 0;
  if (!r.Get(1, bytes) || !r.GetGolomb(length)) return false;
  const int width = bytes == 1 ? 8 : 4;
  // Checked before anything is allocated: a forged length cannot ask for more
  // than the code holds.
  if (length > r.Left() / static_cast<size_t>(width)) return false;
  text.clear();
  text.reserve(length);
  for (uint64_t i = 0; i < length; ++i) {
    uint64_t c = 0;
    // Cannot run short, as the length was checked against the bits left, so the result is not
    // looked at.
    r.Get(width, c);
    text += bytes == 1 ? static_cast<char>(c) : kNumberChars[c];
  }
  return true;
}

// Takes the format's name, the version and the data in plain capitals, without the hyphen;
// BuildCode and ReadBuildCode must pass the same characters.
uint32_t Check(std::string_view characters) {
  return Crc32(characters);
}

std::string CheckCharacters(uint32_t check) {
  std::string out(kCheckChars, '0');
  uint64_t v = check;
  // Fills from the last character backwards, five bits at a time, so the first character gets only
  // the top two bits and is one of 0 to 3.
  for (size_t i = kCheckChars; i-- > 0; v >>= 5) out[i] = kAlphabet[v & 31U];
  return out;
}

// One character of a pasted text after the forgiving reading: its plain
// capital, a blank (dropped), or something no code holds.
struct Normalized {
  std::string characters;  // capitals and digits, blanks and hyphens dropped
  std::string bad;         // the first character that is none of them, as typed
};

// Goes on past a character that fits nowhere, keeping the first in `bad`, so callers must look at
// `bad` before trusting `characters`. It stops once `limit` characters are gathered, leaving the
// rest of the text unexamined.
Normalized Normalize(std::string_view text, size_t limit = std::string_view::npos) {
  Normalized n;
  size_t i = 0;
  while (i < text.size() && n.characters.size() < limit) {
    const Utf8Char u = Utf8CharAt(text, i);
    // Where no UTF-8 character is decoded, the single byte stands for itself; from 0x80 up it ends
    // in `bad`.
    char32_t cp = u.length != 0 ? u.code_point : static_cast<unsigned char>(text[i]);
    size_t len = u.length != 0 ? u.length : 1;
    // Full-width forms (U+FF01..U+FF5E) and the ideographic blank, as an
    // input method for Japanese types them; any other character above ASCII
    // is no part of a code.
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      // The full-width forms lie in ASCII order at a fixed distance: U+FF21 less 0xFEE0 is 0x41,
      // "A".
      cp -= 0xFEE0;
    } else if (cp == 0x3000) {
      cp = ' ';
    }
    if (cp >= 0x80) {
      // The whole UTF-8 sequence, for the message.
      while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
        ++len;
      if (n.bad.empty()) n.bad = std::string(text.substr(i, len));
      i += len;
      continue;
    }
    i += len;
    char c = static_cast<char>(cp);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '-')
      continue;
    // Capitals come first, so that a small "l" or "o" also reaches the replacements below.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    if (kAlphabet.find(c) == std::string_view::npos) {
      if (n.bad.empty()) n.bad = std::string(1, c);
      continue;
    }
    n.characters += c;
  }
  return n;
}

// A text that gives no values, refused in the box Load refuses a file in.
LoadResult RefusedRead(CodeRead read, Notifier& notify) {
  notify.Notify(read.error, kLoadErrorCaption);
  LoadResult refused;
  refused.error = std::move(read.error);
  return refused;
}

LoadResult LoadRead(Sheet& sheet, CodeRead read, Notifier& notify) {
  if (read.texts) return LoadCharTexts(sheet, *read.texts, notify);
  return RefusedRead(std::move(read), notify);
}

CodeRead Refusal(std::string error) {
  CodeRead r;
  r.error = std::move(error);
  return r;
}

}  // namespace

std::string BuildCode(const CharFileTexts& texts) {
  BitWriter w;
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const KeyHolds holds = CharFileKeys()[i].holds;
    // The flag bit must stand before the value, so a scratch writer first finds out whether the
    // usual form takes it.
    BitWriter usual;
    if (PutUsual(usual, holds, texts[i])) {
      w.Put(0, 1);
      PutUsual(w, holds, texts[i]);
    } else {
      w.Put(1, 1);
      PutText(w, texts[i]);
    }
  }
  const std::string head = kBuildCodeFormat + IntText(kBuildCodeVersion);
  const std::string checked = head + w.Characters();
  // The hyphen is put in only now, after the check has been worked out without it.
  return head + "-" + checked.substr(head.size()) + CheckCharacters(Check(checked));
}

std::string BuildCodeOf(const SheetState& state) {
  return BuildCode(CharFileTextsOf(state));
}

// Only the first three usable characters count, so "r w k" passes, while a bracket before them
// does not.
bool LooksLikeBuildCode(std::string_view text) {
  const std::string_view format = kBuildCodeFormat;
  const Normalized n = Normalize(text, format.size());
  return n.bad.empty() && n.characters == format;
}

CodeRead ReadBuildCode(std::string_view text) {
  const std::string_view format = kBuildCodeFormat;
  if (!LooksLikeBuildCode(text)) return Refusal(kNotBuildCodeMessage);
  const Normalized n = Normalize(text);
  if (!n.bad.empty()) return Refusal(texts::BuildCodeBadCharacter(n.bad));
  if (n.characters.size() <= format.size()) return Refusal(kBrokenBuildCodeMessage);
  const size_t version = kAlphabet.find(n.characters[format.size()]);
  if (version == 0) return Refusal(kNotBuildCodeMessage);
  // Refused before the check and the data are looked at, so a later format may lay them out
  // differently.
  if (version > static_cast<size_t>(kBuildCodeVersion)) return Refusal(kNewerVersionMessage);

  const size_t head = format.size() + 1;
  // The shortest text let through has 12 characters: four of head, one of data and seven of check.
  if (n.characters.size() < head + kCheckChars + 1) return Refusal(kBrokenBuildCodeMessage);
  const size_t data_end = n.characters.size() - kCheckChars;
  const std::string_view checked = std::string_view(n.characters).substr(0, data_end);
  if (n.characters.compare(data_end, kCheckChars, CheckCharacters(Check(checked))) != 0)
    return Refusal(kBrokenBuildCodeMessage);

  std::vector<uint8_t> symbols;
  symbols.reserve(data_end - head);
  for (size_t i = head; i < data_end; ++i)
    symbols.push_back(static_cast<uint8_t>(kAlphabet.find(n.characters[i])));
  BitReader r(symbols);
  CharFileTexts values;
  for (size_t i = 0; i < kCharFileKeyCount; ++i) {
    const KeyHolds holds = CharFileKeys()[i].holds;
    uint64_t as_text = 0;
    const bool ok =
        r.Get(1, as_text) && (as_text == 1 ? GetText(r, values[i]) : GetUsual(r, holds, values[i]));
    if (!ok) return Refusal(kUnreadableBuildCodeMessage);
  }
  // Only the filling of the last character may be left, and it is zeros.
  uint64_t fill = 0;
  // Five or more bits left would mean a whole surplus character. With 113 bits used of 23
  // characters (115 bits), two are left and must be 0.
  if (r.Left() >= 5 || !r.Get(static_cast<int>(r.Left()), fill) || fill != 0)
    return Refusal(kUnreadableBuildCodeMessage);
  CodeRead read;
  read.texts = std::move(values);
  return read;
}

namespace {

// A character as reading a code takes it: full-width forms as their ASCII
// ones, small letters as capitals, O as 0, I and L as 1; 0 for one above
// ASCII that has no such form.
struct Folded {
  char c = 0;
  size_t length = 1;
};
// Unlike Normalize it handles one character and keeps blanks and punctuation, which FindBuildCode
// needs to see where a word ends. The length is at least 1, so loops using it move on.
Folded FoldAt(std::string_view text, size_t i) {
  const Utf8Char u = Utf8CharAt(text, i);
  Folded f;
  char32_t cp = u.length != 0 ? u.code_point : static_cast<unsigned char>(text[i]);
  f.length = u.length != 0 ? u.length : 1;
  if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
  if (cp >= 0x80) return f;
  char c = static_cast<char>(cp);
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  f.c = c;
  return f;
}

bool InCode(char c) {
  return c == '-' || (c != 0 && kAlphabet.find(c) != std::string_view::npos);
}
// Expects a folded character, so small letters need no test. A Japanese character folds to 0 and
// counts as a boundary, so a code may follow it directly.
bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// The code word starting at `start` (a word's start): its end, or npos.
size_t CodeWordEnd(std::string_view text, size_t start) {
  const std::string_view format = kBuildCodeFormat;
  size_t i = start;
  size_t matched = 0;
  bool version = false;
  while (i < text.size()) {
    const Folded f = FoldAt(text, i);
    if (!InCode(f.c)) break;
    i += f.length;
    // Hyphens are passed over anywhere, and after the version digit any code character belongs to
    // the word; the check is left to ReadBuildCode.
    if (f.c == '-' || version) continue;
    if (matched < format.size()) {
      if (f.c != format[matched]) return std::string_view::npos;
      ++matched;
    } else if (f.c >= '1' && f.c <= '9') {
      version = true;
    } else {
      return std::string_view::npos;
    }
  }
  return version ? i : std::string_view::npos;
}

// The code's characters as the check reads them.
std::string CodeCharacters(std::string_view code) {
  return Normalize(code).characters;
}

}  // namespace

// The returned code is a view into `text`, which must outlive it.
std::optional<CodeFound> FindBuildCode(std::string_view text) {
  std::optional<CodeFound> found;
  bool word_start = true;
  size_t i = 0;
  while (i < text.size()) {
    const Folded f = FoldAt(text, i);
    if (word_start && f.c != '-') {
      const size_t end = CodeWordEnd(text, i);
      if (end != std::string_view::npos) {
        const std::string_view code = text.substr(i, end - i);
        if (!found) {
          found = CodeFound{code, false};
        } else if (CodeCharacters(code) != CodeCharacters(found->code)) {
          // One different code settles the question, so the search ends. The same code repeated
          // with other case or hyphens does not count as different.
          found->another_differs = true;
          return found;
        }
        i = end;
        word_start = false;
        continue;
      }
    }
    word_start = !IsWordCharacter(f.c);
    i += f.length;
  }
  return found;
}

std::string SummaryWithCode(const SheetState& state) {
  // FindBuildCode needs a word's start, so the summary must not end in a letter or digit; the line
  // end closes the code.
  return BuildSummary(state) + BuildCodeOf(state) + "\n";
}

CodeRead ReadBuildText(std::string_view text) {
  CodeRead whole;
  if (LooksLikeBuildCode(text)) {
    // Blanks are dropped here, so words typed after a code run into its check and it is normally
    // refused; FindBuildCode below then cuts the code off at the blank.
    whole = ReadBuildCode(text);
    if (whole.texts) return whole;
  } else {
    CodeRead file;
    file.texts = CharFileTextsIn(text);
    if (file.texts) return file;
  }
  // A code inside the text, as it sits in a chat line.
  if (const std::optional<CodeFound> found = FindBuildCode(text)) {
    CodeRead read = ReadBuildCode(found->code);
    // A text that starts as a code and reads as none either way: the whole
    // text's reason, which names a stray character where there is one.
    if (!read.texts && !whole.error.empty()) return whole;
    if (found->another_differs) {
      read.note = kSecondCodeIgnored;
      if (!read.texts) read.error = texts::WithNote(read.error, read.note);
    }
    return read;
  }
  // Reached when the text starts like a code but holds no code word, such as the format's name
  // without a version digit.
  if (!whole.error.empty()) return whole;
  return Refusal(kNotBuildTextMessage);
}

LoadResult LoadBuildCode(Sheet& sheet, std::string_view text, Notifier& notify) {
  return LoadRead(sheet, ReadBuildCode(text), notify);
}

LoadResult LoadBuildText(Sheet& sheet, std::string_view text, Notifier& notify) {
  return LoadRead(sheet, ReadBuildText(text), notify);
}

LoadDryRun TryLoadBuildText(const Sheet& sheet, std::string_view text, Notifier& notify) {
  CodeRead read = ReadBuildText(text);
  if (read.texts) return TryLoadCharTexts(sheet, *read.texts, notify);
  LoadDryRun run;
  run.result = RefusedRead(std::move(read), notify);
  return run;
}

}  // namespace orrinwick
