#include "profile/profile_doc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrinwick::profile_detail {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// FNV-1a of the folded name, mixed so that every bit depends on every byte.
std::uint32_t HashFolded(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(Fold(c));
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x45d9f3bu;
  h ^= h >> 16;
  return h;
}

// Where a hash starts its probe in a table of size slots: any size will do,
// so the finished table can be cut to what its names need.
std::size_t Home(std::uint32_t hash, std::size_t size) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * size) >> 32);
}

std::size_t Next(std::size_t i, std::size_t size) {
  return i + 1 == size ? 0 : i + 1;
}

// Sorts by the upper 32 bits, keeping the order of equal ones: three passes
// of a radix sort, or std::sort (the whole key) for a few.
void SortByHash(std::vector<std::uint64_t>& keys) {
  if (keys.size() < 4096) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  constexpr int kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::vector<std::uint64_t> sorted(keys.size());
  std::vector<std::size_t> start(kBuckets + 1);
  for (int shift = 32; shift < 64; shift += kBits) {
    std::fill(start.begin(), start.end(), 0);
    for (const std::uint64_t k : keys) ++start[((k >> shift) & (kBuckets - 1)) + 1];
    for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
    for (const std::uint64_t k : keys) sorted[start[(k >> shift) & (kBuckets - 1)]++] = k;
    keys.swap(sorted);
  }
}

// The first CR or LF at or after p, or end.
const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

}  // namespace

struct ProfileDoc::Line {
  enum class Kind : std::uint8_t { Blank, Comment, Section, Key, Other };
  std::size_t off = 0;  // first byte in bytes_
  std::size_t len = 0;  // bytes before the line end
  std::uint8_t eol_len = 0;
  Kind kind = Kind::Other;
  std::size_t key_beg = 0;  // Key: the key text, trimmed, within the line
  std::size_t key_end = 0;
  std::size_t vbeg = 0;  // Key: the value, trimmed and unquoted, within the line
  std::size_t vend = 0;
  std::size_t next() const { return off + len + eol_len; }
};

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Fold(c);
  return out;
}

ProfileDoc ProfileDoc::Parse(std::string bytes) {
  const std::string_view view(bytes);
  const bool bom = view.substr(0, kBom.size()) == kBom;
  const bool valid = IsValidUtf8(view);
  ProfileDoc doc;
  doc.bytes_ = std::move(bytes);
  doc.enc_ = (bom || valid) ? Encoding::Utf8 : Encoding::Cp932;
  doc.Build(valid);
  return doc;
}

ProfileDoc ProfileDoc::Parse(std::string bytes, Encoding enc) {
  ProfileDoc doc;
  doc.bytes_ = std::move(bytes);
  doc.enc_ = enc;
  doc.Build(enc == Encoding::Utf8 && IsValidUtf8(doc.bytes_));
  return doc;
}

std::size_t ProfileDoc::memory() const {
  return sizeof *this + bytes_.capacity() + slots_.capacity() * sizeof(std::uint32_t);
}

std::string_view ProfileDoc::HeaderName(std::uint32_t bracket, std::string& scratch) const {
  const char* const end = bytes_.data() + bytes_.size();
  const char* const p = bytes_.data() + bracket + 1;
  if (utf8_) {
    const char* q = p;
    while (q < end && *q != ']' && *q != '\n' && *q != '\r') ++q;
    return TrimBlanks(std::string_view(p, static_cast<std::size_t>(q - p)));
  }
  std::string_view header(p, static_cast<std::size_t>(FindLineEnd(p, end) - p));
  if (!IsAscii(header)) {
    // In code page 932 a ']' byte can be the second half of a character, so
    // the header is searched only once it is decoded.
    scratch = DecodeToUtf8(header, enc_);
    header = scratch;
  }
  return TrimBlanks(header.substr(0, header.find(']')));
}

bool ProfileDoc::NameIs(std::string_view raw, std::string_view folded) const {
  if (utf8_ || IsAscii(raw)) return EqualFolded(raw, folded);
  return EqualFolded(DecodeToUtf8(raw, enc_), folded);
}

// The headers of a file, found front to back: Run may be called again as more
// of the file arrives.
struct ProfileDoc::Scan {
  struct Met {
    std::uint32_t hash = 0;
    std::uint32_t bracket = 0;  // one past the '[', 0 when free
    std::string_view name;      // into bytes_ when utf8_, else stale
  };
  // A table for a file of `bytes`: about one slot for every 256 bytes, a
  // power of two from 16 to 4096 slots, so that a small file does not clear
  // a table larger than itself.
  explicit Scan(std::size_t bytes)
      : recent(std::clamp<std::size_t>(std::bit_ceil(bytes / 256 + 1), 16, 4096)) {}

  std::size_t pos = 0;  // where the search for the next '[' goes on
  // Every header, as its name's hash above its offset.
  std::vector<std::uint64_t> headers;
  std::vector<Met> recent;
  std::string scratch, other;

  // The headers whose '[' lies before `to`; the lines holding them must be
  // whole in the bytes (`to` just past a line end, or the end of the file).
  void Run(const ProfileDoc& doc, std::size_t to);
};

void ProfileDoc::Scan::Run(const ProfileDoc& doc, std::size_t to) {
  const char* const data = doc.bytes_.data();
  const std::size_t body = doc.body_;
  while (pos < to) {
    const void* hit = std::memchr(data + pos, '[', to - pos);
    if (hit == nullptr) {
      pos = to;
      break;
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    pos = at + 1;
    // A header's '[' is the first non-blank byte of its line. The bytes that
    // end a line are ASCII, never half of a code page 932 character.
    std::size_t b = at;
    while (b > body && IsBlank(data[b - 1])) --b;
    if (b > body && data[b - 1] != '\n' && data[b - 1] != '\r') continue;
    const auto bracket = static_cast<std::uint32_t>(at);
    const std::string_view name = doc.HeaderName(bracket, scratch);
    const std::uint32_t hash = HashFolded(name);
    // A name met before is dropped here, while its bytes are at hand: the
    // first header of each hash stays in a small table that the processor's
    // caches hold. What this misses, the table below still finds.
    Met& met = recent[hash & (recent.size() - 1)];
    if (met.bracket == 0) {
      met = Met{hash, bracket + 1u, name};
    } else if (met.hash == hash &&
               EqualFolded(doc.utf8_ ? met.name : doc.HeaderName(met.bracket - 1, other), name)) {
      continue;
    }
    headers.push_back(static_cast<std::uint64_t>(hash) << 32 | bracket);
  }
}

void ProfileDoc::Build(bool valid_utf8) {
  if (enc_ == Encoding::Utf8 && std::string_view(bytes_).substr(0, kBom.size()) == kBom)
    body_ = kBom.size();
  // Names of a valid UTF-8 file are used as they stand; others are decoded.
  utf8_ = enc_ == Encoding::Utf8 && valid_utf8;
  Scan scan(bytes_.size());
  scan.pos = body_;
  scan.Run(*this, bytes_.size());
  Index(scan.headers);
}

// Inserted in the order of their hashes, the headers fill the table front to
// back instead of at random, which is what a table larger than the
// processor's caches needs; among equal hashes the earlier header comes
// first, so the first of duplicate sections is the one kept.
void ProfileDoc::Index(std::vector<std::uint64_t>& headers) {
  if (headers.empty()) return;
  SortByHash(headers);

  std::string scratch, other;
  slots_.assign(headers.size() * 4 / 3 + 1, 0);
  std::vector<std::uint32_t> hashes(slots_.size());  // each slot's, while building
  const std::size_t size = slots_.size();
  for (const std::uint64_t header : headers) {
    const auto hash = static_cast<std::uint32_t>(header >> 32);
    const auto bracket = static_cast<std::uint32_t>(header);
    std::size_t i = Home(hash, size);
    bool seen = false;
    for (; slots_[i] != 0; i = Next(i, size)) {
      if (hashes[i] == hash &&
          EqualFolded(HeaderName(slots_[i] - 1, other), HeaderName(bracket, scratch))) {
        seen = true;  // only the first of duplicate sections is ever found
        break;
      }
    }
    if (seen) continue;
    slots_[i] = bracket + 1;
    hashes[i] = hash;
  }
}

// While every byte so far is valid UTF-8 the file is taken for UTF-8 and
// scanned as it comes, up to the last line end read. The first stretch that is
// not, or bytes that moved the buffer, end that: the whole parse is then made
// at the end, as Parse makes it.
ProfileDoc::Reading::Reading(std::string bytes) : scan_(std::make_unique<Scan>(bytes.capacity())) {
  doc_.bytes_ = std::move(bytes);
  doc_.bytes_.clear();
  doc_.enc_ = Encoding::Utf8;
  doc_.utf8_ = true;
}

ProfileDoc::Reading::~Reading() = default;

std::size_t ProfileDoc::Reading::size() const {
  return doc_.bytes_.size();
}

char* ProfileDoc::Reading::Room(std::size_t n) {
  std::string& b = doc_.bytes_;
  room_ = b.size();
  // Never past the reserved room: growing the buffer would move the bytes
  // that the scan's names point into.
  b.resize(room_ + std::min(n, b.capacity() - room_));
  return b.data() + room_;
}

void ProfileDoc::Reading::Took(std::size_t k) {
  doc_.bytes_.resize(room_ + std::min(k, doc_.bytes_.size() - room_));
  Advance();
}

void ProfileDoc::Reading::Append(std::string_view more) {
  streaming_ = false;
  doc_.bytes_.append(more);
}

void ProfileDoc::Reading::StartAfterMark() {
  doc_.body_ = std::string_view(doc_.bytes_).substr(0, kBom.size()) == kBom ? kBom.size() : 0;
  scan_->pos = doc_.body_;
}

void ProfileDoc::Reading::Advance() {
  if (!streaming_) return;
  const std::string& b = doc_.bytes_;
  const std::size_t n = b.size();
  if (done_ == 0) {
    // The byte-order mark is told once three bytes are in.
    if (n < kBom.size()) return;
    StartAfterMark();
  }
  // Up to the last line end read; where none was found, a later look starts
  // after what was searched, so one long line is searched once.
  std::size_t bound = n;
  const std::size_t floor = std::max(done_, searched_);
  while (bound > floor && b[bound - 1] != '\n' && b[bound - 1] != '\r') --bound;
  searched_ = n;
  if (bound == floor) return;
  if (!IsValidUtf8(std::string_view(b).substr(done_, bound - done_))) {
    streaming_ = false;
    invalid_ = true;
    return;
  }
  scan_->Run(doc_, bound);
  done_ = bound;
}

ProfileDoc ProfileDoc::Reading::Finish() && {
  const std::string_view all(doc_.bytes_);
  if (streaming_) {
    if (done_ == 0) StartAfterMark();
    if (IsValidUtf8(all.substr(done_))) {
      scan_->Run(doc_, all.size());
      doc_.Index(scan_->headers);
      return std::move(doc_);
    }
    invalid_ = true;
  }
  const bool bom = all.substr(0, kBom.size()) == kBom;
  const bool valid = !invalid_ && IsValidUtf8(all);
  doc_.enc_ = (bom || valid) ? Encoding::Utf8 : Encoding::Cp932;
  doc_.body_ = 0;
  doc_.Build(valid);
  return std::move(doc_);
}

std::int64_t ProfileDoc::FindSection(std::string_view folded) const {
  if (slots_.empty()) return -1;
  std::string scratch;
  for (std::size_t i = Home(HashFolded(folded), slots_.size());; i = Next(i, slots_.size())) {
    const std::uint32_t slot = slots_[i];
    // At most three quarters of the slots are used, so a free one ends every search.
    if (slot == 0) return -1;
    if (EqualFolded(HeaderName(slot - 1, scratch), folded)) return slot - 1;
  }
}

ProfileDoc::Line ProfileDoc::LineAt(std::size_t pos) const {
  const char* const data = bytes_.data();
  const std::size_t n = bytes_.size();
  Line line;
  line.off = pos;
  const auto end = static_cast<std::size_t>(FindLineEnd(data + pos, data + n) - data);
  line.len = end - pos;
  if (end < n) line.eol_len = (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? 2 : 1;

  const std::string_view text(data + pos, line.len);
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) {
    line.kind = Line::Kind::Blank;
  } else if (text[first] == ';') {
    line.kind = Line::Kind::Comment;
  } else if (text[first] == '[') {
    line.kind = Line::Kind::Section;
  } else if (const std::size_t eq = text.find('=', first); eq != std::string_view::npos) {
    // '=' is below every second byte of code page 932, so it is never half a character.
    line.kind = Line::Kind::Key;
    const std::string_view key = TrimBlanks(text.substr(0, eq));
    line.key_beg = static_cast<std::size_t>(key.data() - text.data());
    line.key_end = line.key_beg + key.size();
    std::string_view value = TrimBlanks(text.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    line.vbeg = static_cast<std::size_t>(value.data() - text.data());
    line.vend = line.vbeg + value.size();
  } else {
    line.kind = Line::Kind::Other;
  }
  return line;
}

ProfileDoc::Line ProfileDoc::HeaderLine(std::uint32_t bracket) const {
  std::size_t start = bracket;
  while (start > body_ && IsBlank(bytes_[start - 1])) --start;
  return LineAt(start);
}

bool ProfileDoc::FindKey(std::uint32_t bracket, std::string_view folded_key, Line& found) const {
  const std::string_view all(bytes_);
  for (std::size_t pos = HeaderLine(bracket).next(); pos < all.size();) {
    const Line line = LineAt(pos);
    if (line.kind == Line::Kind::Section) return false;
    if (line.kind == Line::Kind::Key &&
        NameIs(all.substr(line.off + line.key_beg, line.key_end - line.key_beg), folded_key)) {
      found = line;
      return true;
    }
    pos = line.next();
  }
  return false;
}

bool ProfileDoc::Find(std::string_view folded_section, std::string_view folded_key,
                      std::string_view& value) const {
  const std::int64_t bracket = FindSection(folded_section);
  if (bracket < 0) return false;
  Line line;
  if (!FindKey(static_cast<std::uint32_t>(bracket), folded_key, line)) return false;
  value = std::string_view(bytes_).substr(line.off + line.vbeg, line.vend - line.vbeg);
  return true;
}

std::string ProfileDoc::FirstLineEnd() const {
  const char* const data = bytes_.data();
  const std::size_t n = bytes_.size();
  const auto end = static_cast<std::size_t>(FindLineEnd(data + body_, data + n) - data);
  if (end >= n) return "\r\n";
  return (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? "\r\n"
                                                                     : std::string(1, data[end]);
}

std::string ProfileDoc::With(std::string_view section_bytes, std::string_view folded_section,
                             std::string_view key_bytes, std::string_view folded_key,
                             std::string_view value_bytes) const {
  const std::string_view all(bytes_);
  std::string out;
  out.reserve(all.size() + section_bytes.size() + key_bytes.size() + value_bytes.size() + 8);

  // The file's own line end, CRLF when it has none.
  const std::string eol = FirstLineEnd();
  const std::int64_t found_section = FindSection(folded_section);
  if (found_section < 0) {
    out.append(all);
    if (all.size() > body_ && all.back() != '\n' && all.back() != '\r') out += eol;
    out += '[';
    out.append(section_bytes);
    out += ']';
    out += eol;
    out.append(key_bytes);
    out += '=';
    out.append(value_bytes);
    out += eol;
    return out;
  }
  const auto bracket = static_cast<std::uint32_t>(found_section);

  Line line;
  if (FindKey(bracket, folded_key, line)) {
    // The key keeps its own spelling and indentation; only its value changes.
    out.append(all.substr(0, line.off + line.key_end));
    out += '=';
    out.append(value_bytes);
    out.append(all.substr(line.off + line.len));
    return out;
  }

  // A new key goes after the last entry of its section, ahead of any blank
  // lines or comments that lead into the next section.
  Line after = HeaderLine(bracket);
  for (std::size_t pos = after.next(); pos < all.size();) {
    const Line next = LineAt(pos);
    if (next.kind == Line::Kind::Section) break;
    if (next.kind == Line::Kind::Key || next.kind == Line::Kind::Other) after = next;
    pos = next.next();
  }
  const std::size_t split = after.next();
  out.append(all.substr(0, split));
  if (after.eol_len == 0) out += eol;
  out.append(key_bytes);
  out += '=';
  out.append(value_bytes);
  out += eol;
  out.append(all.substr(split));
  return out;
}

}  // namespace orrinwick::profile_detail
