// A profile file parsed once, kept with its exact bytes so that a write can
// splice new lines in and leave every other byte where it was.
//
// Lines end in CR, LF or CRLF. A line whose first non-blank character is ';'
// is a comment; one that starts with '[' names a section (up to the first
// ']'); one with '=' is a key. Names match trimmed of blanks and without
// regard to ASCII case; the first of duplicate sections or keys is the one
// found.
//
// The parse records only where each section starts, in a hash index of
// offsets into the bytes (names are never copied; case is folded as they are
// compared). A lookup scans the lines of its one section, so a parse holds
// little more than the file itself. The index is built in parts, one for each
// MiB of the file, each from the headers of its names met in the file's
// order; every step is linear in the file, whatever its shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "profile/encoding.h"

namespace orrinwick::profile_detail {

class ProfileDoc {
 public:
  // Parses bytes, choosing UTF-8 when they are valid UTF-8 (or open with a
  // UTF-8 byte-order mark) and code page 932 otherwise.
  static ProfileDoc Parse(std::string bytes);
  // Parses bytes already known to be in enc (the steps of one rewrite).
  static ProfileDoc Parse(std::string bytes, Encoding enc);

  // A parse made while a file is read: each stretch is checked and scanned
  // for headers as it arrives, while the processor's caches still hold it,
  // instead of in two more passes over the whole file once it is read. The
  // result is exactly what Parse gives for the same bytes.
  class Reading;

  friend bool operator==(const ProfileDoc&, const ProfileDoc&) = default;

  Encoding encoding() const { return enc_; }
  const std::string& bytes() const { return bytes_; }
  // The bytes, taken out of a parse no longer used.
  std::string TakeBytes() && { return std::move(bytes_); }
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
  // The bytes without key in section: every line of it in the section found
  // goes with its line end (where a bare CR before it would join an LF after
  // it, a CR stays between them); every other byte stays. The bytes as they
  // are when the section or the key is missing.
  std::string Without(std::string_view folded_section, std::string_view folded_key) const;

 private:
  struct Line;

  struct Scan;
  class Bins;

  void Build(bool valid_utf8);
  // Index the headers found, first of each name kept.
  void Index(Bins& bins);
  // The section name of the header whose '[' is at bracket (decoded into
  // scratch when the file's names need it).
  std::string_view HeaderName(std::uint32_t bracket, std::string& scratch) const;
  bool NameIs(std::string_view raw, std::string_view folded) const;
  // The '[' of the first section named folded, or -1.
  std::int64_t FindSection(std::string_view folded) const;
  Line LineAt(std::size_t pos) const;
  Line HeaderLine(std::uint32_t bracket) const;
  bool FindKey(std::uint32_t bracket, std::string_view folded_key, Line& found) const;
  std::string FirstLineEnd() const;

  std::string bytes_;
  Encoding enc_ = Encoding::Utf8;
  bool utf8_ = true;        // names are used as they stand, without decoding
  std::uint32_t body_ = 0;  // 3 when a byte-order mark opens the file
  // A vector whose new elements are left as the system gives them.
  template <typename T>
  struct Uninitialized : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = Uninitialized<U>;
    };
    template <typename U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
  };
  // The index: a table for each part of the hashes (parts_[p] to
  // parts_[p + 1]), each with open addressing and linear probing, at most
  // three quarters full. A slot holds one past the offset of a section's '[',
  // 0 when free. No parts when the parse is not made yet.
  std::vector<std::uint32_t, Uninitialized<std::uint32_t>> slots_;
  std::vector<std::uint32_t> parts_;
};

class ProfileDoc::Reading {
 public:
  // bytes: room reserved for the whole file. Bytes it holds already (those
  // of a file read before) are room to read into, written over and never
  // part of the parse.
  explicit Reading(std::string bytes);
  ~Reading();
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  // Room for at most n more bytes at the end (no more than the reserved room
  // left); Took(k) then tells how many of them were written, 0 included.
  char* Room(std::size_t n);
  void Took(std::size_t k);
  // For bytes read by a thread of its own, ahead of the scan: room up to
  // `end` bytes from the start (no more than the reserved room), made before
  // they are written; it returns the start of the buffer, which stays where
  // it is. Arrived(length) then tells that the bytes before length (at least
  // as many as before) are written, and nothing writes them any more.
  char* RoomTo(std::size_t end);
  void Arrived(std::size_t length);
  // Bytes beyond the reserved room, from a file that grew while it was read:
  // the parse is then made whole at the end.
  void Append(std::string_view more);
  std::size_t size() const;

  ProfileDoc Finish() &&;

 private:
  void Advance();
  // Headers are searched from after the byte-order mark, if the file has one.
  void StartAfterMark();

  ProfileDoc doc_;
  std::unique_ptr<Scan> scan_;
  std::size_t length_ = 0;    // the bytes read; past them the buffer's old bytes
  std::size_t room_ = 0;      // where the last Room began
  std::size_t room_end_ = 0;  // and ended
  std::size_t done_ = 0;      // checked and scanned up to here
  std::size_t searched_ = 0;  // searched for a line end up to here
  bool streaming_ = true;     // every byte so far is valid UTF-8, none moved
  bool invalid_ = false;      // some byte is not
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
