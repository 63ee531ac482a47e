#include "profile/profile_doc.h"

#include <cstring>
#include <utility>

namespace orrinwick::profile_detail {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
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

void ProfileDoc::AddName(ProfileLine& line, std::string_view name) {
  line.name_off = static_cast<std::uint32_t>(names_.size());
  line.name_len = static_cast<std::uint32_t>(name.size());
  names_.append(name);
  for (std::size_t i = line.name_off; i < names_.size(); ++i) {
    char& c = names_[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void ProfileDoc::Build(bool valid_utf8) {
  const std::string_view all(bytes_);
  if (enc_ == Encoding::Utf8 && all.substr(0, kBom.size()) == kBom) body_ = kBom.size();
  // Names of a valid UTF-8 file are used as they stand, without a copy.
  const bool utf8 = enc_ == Encoding::Utf8 && valid_utf8;
  bool eol_seen = false;
  std::size_t pos = body_;
  const std::size_t n = all.size();
  const char* const data = all.data();
  lines_.reserve(n / 16 + 1);
  names_.reserve(n / 4 + 16);
  std::string decoded;
  while (pos < n) {
    // The line ends at the first LF or CR; both searches are vectorised.
    const void* lf = std::memchr(data + pos, '\n', n - pos);
    std::size_t end = lf != nullptr ? static_cast<const char*>(lf) - data : n;
    if (const void* cr = std::memchr(data + pos, '\r', end - pos)) {
      end = static_cast<const char*>(cr) - data;
    }
    ProfileLine line;
    line.off = static_cast<std::uint32_t>(pos);
    line.len = static_cast<std::uint32_t>(end - pos);
    if (end < n) {
      line.eol_len = (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? 2 : 1;
      if (!eol_seen) {
        eol_ = std::string(all.substr(end, line.eol_len));
        eol_seen = true;
      }
    }
    pos = end + line.eol_len;

    const std::string_view text = all.substr(line.off, line.len);
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    if (first == text.size()) {
      line.kind = ProfileLine::Kind::Blank;
    } else if (text[first] == ';') {
      line.kind = ProfileLine::Kind::Comment;
    } else if (text[first] == '[') {
      line.kind = ProfileLine::Kind::Section;
      std::string_view header = text.substr(first + 1);
      if (!utf8) {
        // In code page 932 a ']' byte can be the second half of a character,
        // so the header is searched only once it is decoded.
        decoded = DecodeToUtf8(header, enc_);
        header = decoded;
      }
      AddName(line, TrimBlanks(header.substr(0, header.find(']'))));
      sections_.push_back({static_cast<std::uint32_t>(lines_.size()), 0});
    } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
      // '=' is below every second byte of code page 932, so it is never half a character.
      line.kind = ProfileLine::Kind::Key;
      std::string_view key = TrimBlanks(text.substr(0, eq));
      line.key_end = static_cast<std::uint32_t>(key.data() + key.size() - text.data());
      if (!utf8) {
        decoded = DecodeToUtf8(key, enc_);
        key = decoded;
      }
      AddName(line, key);
      std::string_view value = TrimBlanks(text.substr(eq + 1));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      line.vbeg = static_cast<std::uint32_t>(value.data() - text.data());
      line.vend = static_cast<std::uint32_t>(line.vbeg + value.size());
    } else {
      line.kind = ProfileLine::Kind::Other;
    }
    lines_.push_back(line);
  }
  first_section_.reserve(sections_.size());
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    sections_[s].end = s + 1 < sections_.size() ? sections_[s + 1].header
                                                : static_cast<std::uint32_t>(lines_.size());
    first_section_.try_emplace(Name(lines_[sections_[s].header]), static_cast<std::uint32_t>(s));
  }
}

std::size_t ProfileDoc::memory() const {
  // An unordered_map node holds the key, the value and the next pointer.
  constexpr std::size_t kNode = sizeof(void*) + sizeof(std::string_view) + 2 * sizeof(std::uint32_t);
  return sizeof *this + bytes_.capacity() + names_.capacity() +
         lines_.capacity() * sizeof(ProfileLine) + sections_.capacity() * sizeof(ProfileSection) +
         first_section_.bucket_count() * sizeof(void*) + first_section_.size() * kNode;
}

const ProfileSection* ProfileDoc::FindSection(std::string_view folded) const {
  const auto it = first_section_.find(folded);
  return it == first_section_.end() ? nullptr : &sections_[it->second];
}

int ProfileDoc::FindKeyLine(const ProfileSection& section, std::string_view folded_key) const {
  for (std::uint32_t i = section.header + 1; i < section.end; ++i) {
    const ProfileLine& line = lines_[i];
    if (line.kind == ProfileLine::Kind::Key && Name(line) == folded_key) return static_cast<int>(i);
  }
  return -1;
}

bool ProfileDoc::Find(std::string_view folded_section, std::string_view folded_key,
                      std::string_view& value) const {
  const ProfileSection* section = FindSection(folded_section);
  if (section == nullptr) return false;
  const int index = FindKeyLine(*section, folded_key);
  if (index < 0) return false;
  const ProfileLine& line = lines_[static_cast<std::size_t>(index)];
  value = LineText(line).substr(line.vbeg, line.vend - line.vbeg);
  return true;
}

std::string ProfileDoc::With(std::string_view section_bytes, std::string_view folded_section,
                             std::string_view key_bytes, std::string_view folded_key,
                             std::string_view value_bytes) const {
  const std::string_view all(bytes_);
  std::string out;
  out.reserve(all.size() + section_bytes.size() + key_bytes.size() + value_bytes.size() + 8);

  const ProfileSection* section = FindSection(folded_section);
  if (section == nullptr) {
    out.append(all);
    if (all.size() > body_ && all.back() != '\n' && all.back() != '\r') out += eol_;
    out += '[';
    out.append(section_bytes);
    out += ']';
    out += eol_;
    out.append(key_bytes);
    out += '=';
    out.append(value_bytes);
    out += eol_;
    return out;
  }

  const int index = FindKeyLine(*section, folded_key);
  if (index >= 0) {
    // The key keeps its own spelling and indentation; only its value changes.
    const ProfileLine& line = lines_[static_cast<std::size_t>(index)];
    out.append(all.substr(0, line.off + line.key_end));
    out += '=';
    out.append(value_bytes);
    out.append(all.substr(line.off + line.len));
    return out;
  }

  // A new key goes after the last entry of its section, ahead of any blank
  // lines or comments that lead into the next section.
  std::uint32_t after = section->header;
  for (std::uint32_t i = section->header + 1; i < section->end; ++i) {
    const ProfileLine::Kind kind = lines_[i].kind;
    if (kind == ProfileLine::Kind::Key || kind == ProfileLine::Kind::Other) after = i;
  }
  const ProfileLine& line = lines_[after];
  const std::size_t split = line.off + line.len + line.eol_len;
  out.append(all.substr(0, split));
  if (line.eol_len == 0) out += eol_;
  out.append(key_bytes);
  out += '=';
  out.append(value_bytes);
  out += eol_;
  out.append(all.substr(split));
  return out;
}

}  // namespace orrinwick::profile_detail
