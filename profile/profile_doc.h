// A profile file parsed once into lines, kept with its exact bytes so that a
// write can splice new lines in and leave every other byte where it was.
//
// Lines end in CR, LF or CRLF. A line whose first non-blank character is ';'
// is a comment; one that starts with '[' names a section (up to the first
// ']'); one with '=' is a key. Names are kept folded to ASCII lower case and
// trimmed of blanks; the first of duplicate sections or keys is the one found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "profile/encoding.h"

namespace orrinwick::profile_detail {

struct ProfileLine {
  enum class Kind : std::uint8_t { Blank, Comment, Section, Key, Other };
  std::uint32_t off = 0;  // first byte in ProfileDoc::bytes
  std::uint32_t len = 0;  // bytes before the line end
  std::uint8_t eol_len = 0;
  Kind kind = Kind::Other;
  std::uint32_t key_end = 0;  // Key: end of the key text within the line
  std::uint32_t vbeg = 0;     // Key: the value, trimmed and unquoted, within the line
  std::uint32_t vend = 0;
  std::uint32_t name_off = 0;  // Section or Key: folded name, in ProfileDoc::names_
  std::uint32_t name_len = 0;
};

struct ProfileSection {
  std::uint32_t header = 0;  // line index of "[name]"
  std::uint32_t end = 0;     // one past its last line
};

class ProfileDoc {
 public:
  // Parses bytes, choosing UTF-8 when they are valid UTF-8 (or open with a
  // UTF-8 byte-order mark) and code page 932 otherwise.
  static ProfileDoc Parse(std::string bytes);
  // Parses bytes already known to be in enc (the steps of one rewrite).
  static ProfileDoc Parse(std::string bytes, Encoding enc);

  Encoding encoding() const { return enc_; }
  const std::string& bytes() const { return bytes_; }
  // The memory this parse holds, its bytes included.
  std::size_t memory() const;

  // The raw value bytes of key in section; false when the section or key is missing.
  bool Find(std::string_view folded_section, std::string_view folded_key,
            std::string_view& value) const;

  // The bytes after storing value under key in section. All three are already
  // in this file's encoding and free of line ends; names are trimmed.
  std::string With(std::string_view section_bytes, std::string_view folded_section,
                   std::string_view key_bytes, std::string_view folded_key,
                   std::string_view value_bytes) const;

 private:
  void Build(bool valid_utf8);
  const ProfileSection* FindSection(std::string_view folded) const;
  int FindKeyLine(const ProfileSection& section, std::string_view folded_key) const;
  std::string_view LineText(const ProfileLine& line) const {
    return std::string_view(bytes_).substr(line.off, line.len);
  }
  std::string_view Name(const ProfileLine& line) const {
    return std::string_view(names_).substr(line.name_off, line.name_len);
  }
  void AddName(ProfileLine& line, std::string_view name);

  std::string bytes_;
  Encoding enc_ = Encoding::Utf8;
  std::uint32_t body_ = 0;    // 3 when a byte-order mark opens the file
  std::string eol_ = "\r\n";  // the file's own line end, CRLF when it has none
  std::vector<ProfileLine> lines_;
  std::vector<ProfileSection> sections_;
  std::string names_;  // every folded name, end to end: one allocation, not one per line
  std::unordered_map<std::string_view, std::uint32_t> first_section_;
};

// ASCII-only case folding: names match without regard to case in ASCII only.
std::string FoldName(std::string_view name);
// Blanks (space, tab) cut from both ends.
inline std::string_view TrimBlanks(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

}  // namespace orrinwick::profile_detail
