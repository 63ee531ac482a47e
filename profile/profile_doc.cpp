#include "profile/profile_doc.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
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

// Eight bytes with 'A' to 'Z' folded to lower case, all at once: a byte gets
// 0x20 added where it lies in that range.
std::uint64_t FoldWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t low7 = w & ~kHigh;
  const std::uint64_t from_a = low7 + (0x80 - 'A') * kOnes;      // top bit: >= 'A'
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;  // top bit: > 'Z'
  const std::uint64_t upper = from_a & ~past_z & ~w & kHigh;
  return w | (upper >> 2);
}

// A hash of the folded name, eight bytes at a time, mixed so that every bit
// depends on every byte.
inline std::uint32_t HashFolded(std::string_view name) {
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, name.data() + i, 8);
    h = (h ^ FoldWord(w)) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  }
  if (i < name.size()) {
    std::uint64_t w = 0;
    for (std::size_t k = i; k < name.size(); ++k)
      w |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[k])) << (8 * (k - i));
    h = (h ^ FoldWord(w)) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  }
  h *= 0x94D049BB133111EBu;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// A hash's part of the index: one of `parts`, from its upper bits.
std::size_t PartOf(std::uint32_t hash, std::size_t parts) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * parts) >> 32);
}

// Where a hash starts its probe in a part of size slots: its bits mixed
// again, since the upper ones chose the part.
std::size_t Home(std::uint32_t hash, std::size_t size) {
  const std::uint32_t mixed = hash * 0x9E3779B1u;
  return static_cast<std::size_t>((static_cast<std::uint64_t>(mixed) * size) >> 32);
}

std::size_t Next(std::size_t i, std::size_t size) {
  return i + 1 == size ? 0 : i + 1;
}

// A part of the index covers about this much of a file: its table, built
// on its own, stays within a core's second-level cache.
constexpr std::size_t kPartBytes = 1u << 20;

// Memory of `size` bytes at `data`, not touched yet, taken in pages of 2 MiB
// where the system has them: a fresh process would otherwise take a page
// fault for every 4 KiB of it.
void AdviseHugePages(void* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (size < 2 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
  // Only advice: where the system has no huge pages, nothing changes.
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::size_t PartsFor(std::size_t bytes) {
  return std::max<std::size_t>(1, bytes / kPartBytes);
}

// Blocks of at least this many bytes are mapped from the system, so that each
// goes back to it the moment its part is indexed.
constexpr std::size_t kMappedBlock = 64u << 10;

// One past the last CR or LF of the n bytes at p, or 0.
std::size_t LastLineEnd(const char* p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (n >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (hits != 0)
      return n - 16 + 32 - static_cast<std::size_t>(__builtin_clz(static_cast<unsigned>(hits)));
    n -= 16;
  }
#endif
  while (n > 0 && p[n - 1] != '\n' && p[n - 1] != '\r') --n;
  return n;
}

// The first '[' at or after p, or end: headers are a few bytes apart in some
// files, where a call of memchr for each costs more than the search.
inline const char* FindBracket(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i bracket = _mm_set1_epi8('[');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(v, bracket));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && *p != '[') ++p;
  return p;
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
  return sizeof *this + bytes_.capacity() +
         (slots_.capacity() + parts_.capacity()) * sizeof(std::uint32_t);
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

// The headers met by a scan, kept by the part of the index their names fall
// in, in file order within it: each as its distance from the one before it in
// the part (in 7-bit groups, low first, the top bit set on all but the last)
// and its name's hash. A part's headers are given back as soon as the part is
// indexed, so that the index and what it is built from are never held whole
// at once.
class ProfileDoc::Bins {
 public:
  explicit Bins(std::size_t parts) : parts_(parts), bins_(parts) {}
  ~Bins() {
    for (std::size_t p = 0; p < bins_.size(); ++p) Release(p);
  }
  Bins(const Bins&) = delete;
  Bins& operator=(const Bins&) = delete;

  std::size_t parts() const { return bins_.size(); }
  std::size_t count(std::size_t p) const { return bins_[p].count; }

  void Add(std::uint32_t hash, std::uint32_t bracket) {
    Bin& bin = bins_[PartOf(hash, parts_)];
    if (static_cast<std::size_t>(bin.end - bin.next) < kMostBytes) Grow(bin);
    char* out = bin.next;
    std::uint32_t gap = bracket - bin.last;
    while (gap >= 0x80) {
      *out++ = static_cast<char>(gap | 0x80);
      gap >>= 7;
    }
    *out++ = static_cast<char>(gap);
    std::memcpy(out, &hash, sizeof hash);
    bin.next = out + sizeof hash;
    bin.last = bracket;
    ++bin.count;
  }

  // f(offset, hash) for each header of part p, in file order.
  template <typename F>
  void ForEach(std::size_t p, F&& f) const {
    std::uint32_t at = 0;
    const Bin& bin = bins_[p];
    for (const Block& block : bin.blocks) {
      const std::size_t n = &block == &bin.blocks.back()
                                ? static_cast<std::size_t>(bin.next - block.mem)
                                : block.used;
      for (std::size_t i = 0; i < n;) {
        std::uint32_t gap = 0;
        for (int shift = 0;; shift += 7) {
          const auto byte = static_cast<unsigned char>(block.mem[i++]);
          gap |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
          if (byte < 0x80) break;
        }
        std::uint32_t hash;
        std::memcpy(&hash, block.mem + i, sizeof hash);
        i += sizeof hash;
        at += gap;
        f(at, hash);
      }
    }
  }

  void Release(std::size_t p) {
    for (Block& block : bins_[p].blocks) {
      if (block.cap >= kMappedBlock) {
        ::munmap(block.mem, block.cap);
      } else {
        std::free(block.mem);
      }
    }
    bins_[p].blocks.clear();
    bins_[p].blocks.shrink_to_fit();
    bins_[p].next = bins_[p].end = nullptr;
  }

 private:
  // One header at most: five bytes of distance and four of hash.
  static constexpr std::size_t kMostBytes = 9;

  struct Block {
    char* mem = nullptr;
    std::size_t cap = 0;
    std::size_t used = 0;  // once a later block is begun
  };
  struct Bin {
    char* next = nullptr;  // where the last block is written on
    char* end = nullptr;
    std::vector<Block> blocks;
    std::size_t count = 0;
    std::uint32_t last = 0;
  };

  // A small first block for a part, and larger ones as it fills: a small file
  // asks the system for nothing.
  static void Grow(Bin& bin) {
    Block block;
    block.cap = bin.blocks.empty()
                    ? 512
                    : std::min<std::size_t>(bin.blocks.back().cap * 2, 4 * kMappedBlock);
    bin.blocks.reserve(bin.blocks.size() + 1);
    if (block.cap >= kMappedBlock) {
      void* mem =
          ::mmap(nullptr, block.cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mem == MAP_FAILED) throw std::bad_alloc();
      block.mem = static_cast<char*>(mem);
    } else {
      block.mem = static_cast<char*>(std::malloc(block.cap));
      if (block.mem == nullptr) throw std::bad_alloc();
    }
    if (!bin.blocks.empty())
      bin.blocks.back().used = static_cast<std::size_t>(bin.next - bin.blocks.back().mem);
    bin.blocks.push_back(block);
    bin.next = block.mem;
    bin.end = block.mem + block.cap;
  }

  std::size_t parts_;
  std::vector<Bin> bins_;
};

// The headers of a file, found front to back: Run may be called again as more
// of the file arrives.
struct ProfileDoc::Scan {
  // For a file of `bytes`: one part of the index for every kPartBytes of it.
  explicit Scan(std::size_t bytes) : bins(PartsFor(bytes)) {}

  std::size_t pos = 0;  // where the search for the next '[' goes on
  Bins bins;
  std::string scratch, other;
  // The last header met of each of a few classes of hashes, as its hash
  // (above) and one past its '[' (0: none yet). A header whose name equals
  // that of one met before is never the first of its name, so it is left out
  // of the index here, while the bytes of both are still in the caches:
  // building the index would look at its name again, wherever it lies in the
  // file, only to find it taken. Files that repeat a few sections (a settings
  // file pasted many times) are mostly such headers.
  static constexpr std::size_t kRecent = 1024;
  std::vector<std::uint64_t> recent = std::vector<std::uint64_t>(kRecent);

  // The headers whose '[' lies before `to`; the lines holding them must be
  // whole in the bytes (`to` just past a line end, or the end of the file).
  void Run(const ProfileDoc& doc, std::size_t to);
  // Files the header at bracket, named `name` (hashed to hash), unless a
  // header met before has its name.
  void Add(const ProfileDoc& doc, std::uint32_t hash, std::uint32_t bracket,
           std::string_view name) {
    std::uint64_t& last = recent[hash % kRecent];
    const bool again = last >> 32 == hash && last != 0 && SameName(doc, last, name);
    last = static_cast<std::uint64_t>(hash) << 32 | (bracket + 1u);
    if (!again) bins.Add(hash, bracket);
  }
  // Whether the header of `recent`'s entry is named `name`.
  bool SameName(const ProfileDoc& doc, std::uint64_t entry, std::string_view name);
};

bool ProfileDoc::Scan::SameName(const ProfileDoc& doc, std::uint64_t entry, std::string_view name) {
  return EqualFolded(doc.HeaderName(static_cast<std::uint32_t>(entry) - 1, other), name);
}

void ProfileDoc::Scan::Run(const ProfileDoc& doc, std::size_t to) {
  const char* const data = doc.bytes_.data();
  const std::size_t body = doc.body_;
  while (pos < to) {
    const char* const hit = FindBracket(data + pos, data + to);
    if (hit == data + to) {
      pos = to;
      break;
    }
    const auto at = static_cast<std::size_t>(hit - data);
    pos = at + 1;
    // A header's '[' is the first non-blank byte of its line. The bytes that
    // end a line are ASCII, never half of a code page 932 character.
    std::size_t b = at;
    while (b > body && IsBlank(data[b - 1])) --b;
    if (b > body && data[b - 1] != '\n' && data[b - 1] != '\r') continue;
    const auto bracket = static_cast<std::uint32_t>(at);
    if (!doc.utf8_) {
      const std::string_view decoded = doc.HeaderName(bracket, scratch);
      Add(doc, HashFolded(decoded), bracket, decoded);
      continue;
    }
    // HeaderName's rule for names used as they stand, here where the bytes
    // are at hand; no '[' within the name can open a header.
    const char* const name = data + at + 1;
    const char* q = name;
    while (q < data + to && *q != ']' && *q != '\n' && *q != '\r') ++q;
    pos = static_cast<std::size_t>(q - data);
    const std::string_view trimmed =
        TrimBlanks(std::string_view(name, static_cast<std::size_t>(q - name)));
    Add(doc, HashFolded(trimmed), bracket, trimmed);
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
  Index(scan.bins);
}

// Each part's table is built on its own, from its headers in file order, so
// that the first of duplicate sections is the one kept and the table being
// filled is one the processor's caches hold; the part's headers are given
// back once it is built.
void ProfileDoc::Index(Bins& bins) {
  const std::size_t parts = bins.parts();
  std::size_t total = 0;
  parts_.resize(parts + 1);
  for (std::size_t p = 0; p < parts; ++p) {
    parts_[p] = static_cast<std::uint32_t>(total);
    total += bins.count(p) * 4 / 3 + 1;
  }
  parts_[parts] = static_cast<std::uint32_t>(total);
  // Left as the system gives it, each part's room is touched only as it is
  // built, while the headers of the parts before it are already given back.
  slots_.resize(total);
  AdviseHugePages(slots_.data(), total * sizeof(std::uint32_t));

  std::string scratch, other;
  // A part is built with each slot's hash beside it (above it), in one word,
  // and then copied to its place in the index without them.
  std::vector<std::uint64_t> building;
  for (std::size_t p = 0; p < parts; ++p) {
    const std::size_t size = parts_[p + 1] - parts_[p];
    building.assign(size, 0);
    const auto insert = [&](std::uint64_t entry, std::size_t i) {
      const auto hash = static_cast<std::uint32_t>(entry >> 32);
      const auto bracket = static_cast<std::uint32_t>(entry) - 1;
      for (; building[i] != 0; i = Next(i, size)) {
        // Only the first of duplicate sections is ever found.
        if (building[i] >> 32 == hash &&
            EqualFolded(HeaderName(static_cast<std::uint32_t>(building[i]) - 1, other),
                        HeaderName(bracket, scratch)))
          return;
      }
      building[i] = entry;
    };
    // Each slot is asked for a few headers ahead of its insert, so that the
    // waits for the cache overlap; the order of inserts stays the file's.
    constexpr std::size_t kAhead = 8;
    std::uint64_t ahead[kAhead];
    std::size_t home[kAhead];
    std::size_t met = 0;
    bins.ForEach(p, [&](std::uint32_t bracket, std::uint32_t hash) {
      const std::size_t k = met++ % kAhead;
      if (met > kAhead) insert(ahead[k], home[k]);
      ahead[k] = static_cast<std::uint64_t>(hash) << 32 | (bracket + 1u);
      home[k] = Home(hash, size);
      __builtin_prefetch(&building[home[k]], 1);
    });
    for (std::size_t j = met > kAhead ? met - kAhead : 0; j < met; ++j)
      insert(ahead[j % kAhead], home[j % kAhead]);
    bins.Release(p);
    std::uint32_t* const table = slots_.data() + parts_[p];
    for (std::size_t i = 0; i < size; ++i) table[i] = static_cast<std::uint32_t>(building[i]);
  }
}

// While every byte so far is valid UTF-8 the file is taken for UTF-8 and
// scanned as it comes, up to the last line end read. The first stretch that is
// not, or bytes that moved the buffer, end that: the whole parse is then made
// at the end, as Parse makes it.
ProfileDoc::Reading::Reading(std::string bytes) : scan_(std::make_unique<Scan>(bytes.capacity())) {
  doc_.bytes_ = std::move(bytes);
  doc_.enc_ = Encoding::Utf8;
  doc_.utf8_ = true;
}

ProfileDoc::Reading::~Reading() = default;

std::size_t ProfileDoc::Reading::size() const {
  return length_;
}

char* ProfileDoc::Reading::Room(std::size_t n) {
  std::string& b = doc_.bytes_;
  room_ = length_;
  // Never past the reserved room: growing the buffer would move the bytes
  // that the scan's names point into.
  room_end_ = room_ + std::min(n, b.capacity() - room_);
  // Bytes the buffer holds already are written over as they stand; only room
  // beyond them is zeroed first, as a string grows.
  if (room_end_ > b.size()) b.resize(room_end_);
  return b.data() + room_;
}

void ProfileDoc::Reading::Took(std::size_t k) {
  length_ = room_ + std::min(k, room_end_ - room_);
  Advance();
}

char* ProfileDoc::Reading::RoomTo(std::size_t end) {
  std::string& b = doc_.bytes_;
  end = std::min(end, b.capacity());
  if (end > b.size()) b.resize(end);
  return b.data();
}

void ProfileDoc::Reading::Arrived(std::size_t length) {
  length_ = std::clamp(length, length_, doc_.bytes_.size());
  room_ = room_end_ = length_;
  Advance();
}

void ProfileDoc::Reading::Append(std::string_view more) {
  streaming_ = false;
  doc_.bytes_.resize(length_);
  doc_.bytes_.append(more);
  length_ = doc_.bytes_.size();
}

void ProfileDoc::Reading::StartAfterMark() {
  doc_.body_ = std::string_view(doc_.bytes_).substr(0, kBom.size()) == kBom ? kBom.size() : 0;
  scan_->pos = doc_.body_;
}

void ProfileDoc::Reading::Advance() {
  if (!streaming_) return;
  const std::string& b = doc_.bytes_;
  const std::size_t n = length_;
  if (done_ == 0) {
    // The byte-order mark is told once three bytes are in.
    if (n < kBom.size()) return;
    StartAfterMark();
  }
  // Up to the last line end read; where none was found, a later look starts
  // after what was searched, so one long line is searched once.
  const std::size_t floor = std::max(done_, searched_);
  std::size_t bound = LastLineEnd(b.data() + floor, n - floor) + floor;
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
  // What lies past the bytes read is not the file's.
  doc_.bytes_.resize(length_);
  const std::string_view all(doc_.bytes_);
  if (streaming_) {
    if (done_ == 0) StartAfterMark();
    // The parts were chosen for the size expected: a file that turned out
    // larger or smaller is parsed anew, so that it parses as Parse parses it.
    if (!IsValidUtf8(all.substr(done_))) {
      invalid_ = true;
    } else if (scan_->bins.parts() == PartsFor(all.size())) {
      scan_->Run(doc_, all.size());
      doc_.Index(scan_->bins);
      return std::move(doc_);
    }
  }
  // What the scan found so far is of no use to the parse made afresh.
  scan_.reset();
  const bool bom = all.substr(0, kBom.size()) == kBom;
  const bool valid = !invalid_ && IsValidUtf8(all);
  doc_.enc_ = (bom || valid) ? Encoding::Utf8 : Encoding::Cp932;
  doc_.body_ = 0;
  doc_.Build(valid);
  return std::move(doc_);
}

std::int64_t ProfileDoc::FindSection(std::string_view folded) const {
  if (parts_.empty()) return -1;
  std::string scratch;
  const std::uint32_t hash = HashFolded(folded);
  const std::size_t p = PartOf(hash, parts_.size() - 1);
  const std::uint32_t* const table = slots_.data() + parts_[p];
  const std::size_t size = parts_[p + 1] - parts_[p];
  for (std::size_t i = Home(hash, size);; i = Next(i, size)) {
    const std::uint32_t slot = table[i];
    // At most three quarters of a part's slots are used, so a free one ends
    // every search.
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

std::string ProfileDoc::Without(std::string_view folded_section,
                                std::string_view folded_key) const {
  const std::int64_t found_section = FindSection(folded_section);
  if (found_section < 0) return bytes_;
  const std::string_view all(bytes_);
  std::string out;
  out.reserve(all.size());
  std::size_t kept = 0;  // bytes before this are in out already, or dropped
  for (std::size_t pos = HeaderLine(static_cast<std::uint32_t>(found_section)).next();
       pos < all.size();) {
    const Line line = LineAt(pos);
    if (line.kind == Line::Kind::Section) break;
    if (line.kind == Line::Kind::Key &&
        NameIs(all.substr(line.off + line.key_beg, line.key_end - line.key_beg), folded_key)) {
      out.append(all.substr(kept, line.off - kept));
      kept = line.next();
      // A bare CR before it and an LF after it would read as one CRLF, the
      // line ending in that CR joined to the blank line after it: a CR of
      // its own keeps them apart, as a blank line.
      if (!out.empty() && out.back() == '\r' && kept < all.size() && all[kept] == '\n') out += '\r';
    }
    pos = line.next();
  }
  out.append(all.substr(kept));
  return out;
}

}  // namespace orrinwick::profile_detail
