#include "charfile/build_link.h"

#include <cstddef>
#include <utility>

#include "profile/utf8.h"
#include "texts/feature_texts.h"

namespace orrinwick {
namespace {

constexpr char kSeparator = ';';
constexpr std::string_view kSetWord = "set";
constexpr std::string_view kPlanKey = "plan";
constexpr std::string_view kBoxesKey = "boxes";
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kNoteKey = "note";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hex digits give that byte; any other "%" stands for itself.
std::string Decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool Unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void AppendPercent(std::string& out, char c) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(c);
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 15U];
}

// Every byte but the unreserved ones of an address (and, in a value, the
// signs an order is written with) as "%" and two hex digits.
std::string Encoded(std::string_view s, bool value) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (Unreserved(c) || (value && (c == '=' || c == ',' || c == '*'))) {
      out += c;
    } else {
      AppendPercent(out, c);
    }
  }
  return out;
}

// The order as a link writes it: its steps joined by commas, no blanks.
std::string CompactOrder(const SpendingOrder& order) {
  std::string text;
  for (const PlanStep& step : order) text += (text.empty() ? "" : ",") + StepText(step);
  return text;
}

// A name or a note: text a line can show.
std::optional<std::string> TextFault(std::string_view text) {
  if (!IsValidUtf8(text)) return texts::kLinkBadUtf8;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return texts::kLinkControlCharacter;
  return std::nullopt;
}

// Reads the fields of one build, part by part, and then its plan.
class BuildFields {
 public:
  explicit BuildFields(LinkBuildRead& build) : build_(build) {}

  void Field(std::string_view part) {
    const size_t eq = part.find('=');
    const std::string_view key = Trimmed(part.substr(0, eq));
    const std::string value = Decoded(Trimmed(part.substr(eq + 1)));
    if (SameWord(key, kPlanKey)) {
      if (Twice(plan_seen_, LinkField::Plan, part)) return;
      order_ = ReadSpendingOrder(value);
      if (!order_.order) Refuse(LinkField::Plan, part, order_.refusal);
    } else if (SameWord(key, kBoxesKey)) {
      if (Twice(boxes_seen_, LinkField::Plan, part)) return;
      boxes_part_ = std::string(part);
      boxes_refusal_at_ = build_.refused.size();
      boxes_ = ReadBoxLevels(value);
      if (!boxes_) Refuse(LinkField::Plan, part, texts::kLinkBadBoxLevels);
    } else if (SameWord(key, kNameKey)) {
      Text(name_seen_, LinkField::Name, part, value, build_.build.name);
    } else if (SameWord(key, kNoteKey)) {
      Text(note_seen_, LinkField::Note, part, value, build_.build.note);
    } else {
      Refuse(LinkField::Other, part, texts::kLinkUnknownPart);
    }
  }

  // The plan, once every part of the build is read: an order that reads, and
  // box levels that read when given.
  void End() {
    if (!plan_seen_) {
      if (boxes_seen_ && boxes_) {
        build_.refused.insert(
            build_.refused.begin() + static_cast<std::ptrdiff_t>(boxes_refusal_at_),
            LinkRefusal{LinkField::Plan, boxes_part_, texts::kLinkBoxesWithoutPlan});
      }
      return;
    }
    if (!order_.order || (boxes_seen_ && !boxes_)) return;
    build_.build.plan = LinkPlan{std::move(*order_.order), boxes_};
  }

 private:
  void Refuse(LinkField field, std::string_view part, std::string reason) {
    build_.refused.push_back(LinkRefusal{field, std::string(part), std::move(reason)});
  }

  // Whether the part names a field already given (refused then); marks it
  // given otherwise.
  bool Twice(bool& seen, LinkField field, std::string_view part) {
    if (seen) {
      Refuse(field, part, texts::kLinkPartTwice);
      return true;
    }
    seen = true;
    return false;
  }

  void Text(bool& seen, LinkField field, std::string_view part, const std::string& value,
            std::string& into) {
    if (Twice(seen, field, part)) return;
    if (const std::optional<std::string> fault = TextFault(value)) {
      Refuse(field, part, *fault);
    } else {
      into = value;
    }
  }

  LinkBuildRead& build_;
  bool plan_seen_ = false, boxes_seen_ = false, name_seen_ = false, note_seen_ = false;
  OrderRead order_;
  std::optional<BoxLevels> boxes_;
  std::string boxes_part_;
  size_t boxes_refusal_at_ = 0;
};

LinkBuildRead CodePart(std::string_view part) {
  LinkBuildRead b;
  b.build.code = Decoded(part);
  b.read = ReadBuildCode(b.build.code);
  return b;
}

}  // namespace

std::string BuildLink(const LinkedBuild& build) {
  std::string link = Encoded(build.code, false);
  // A code is never the word that opens a set; a text that is gets its
  // first letter encoded, so that it reads back as the code it is.
  if (SameWord(link, kSetWord)) {
    std::string first;
    AppendPercent(first, link[0]);
    link.replace(0, 1, first);
  }
  if (build.plan) {
    link += std::string(1, kSeparator) + std::string(kPlanKey) + "=" +
            Encoded(CompactOrder(build.plan->order), true);
    if (build.plan->boxes)
      link += std::string(1, kSeparator) + std::string(kBoxesKey) + "=" +
              BoxLevelsText(*build.plan->boxes);
  }
  if (!build.name.empty())
    link += std::string(1, kSeparator) + std::string(kNameKey) + "=" + Encoded(build.name, true);
  if (!build.note.empty())
    link += std::string(1, kSeparator) + std::string(kNoteKey) + "=" + Encoded(build.note, true);
  return link;
}

std::string SetLink(const std::vector<LinkedBuild>& builds) {
  std::string link(kSetWord);
  for (const LinkedBuild& b : builds) link += kSeparator + BuildLink(b);
  return link;
}

LinkRead ReadLink(std::string_view text) {
  if (const size_t hash = text.find('#'); hash != std::string_view::npos)
    text.remove_prefix(hash + 1);
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(kSeparator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  LinkRead link;
  link.set = SameWord(Trimmed(parts[0]), kSetWord);
  std::optional<BuildFields> fields;
  const auto end_build = [&fields] {
    if (fields) fields->End();
    fields.reset();
  };
  if (!link.set) {
    // The code as it stands, blanks and all: alone, it is read as a code is.
    link.builds.push_back(CodePart(parts[0]));
    fields.emplace(link.builds.back());
  }
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = Trimmed(parts[i]);
    if (part.empty()) continue;
    const bool code = part.find('=') == std::string_view::npos;
    if (code && link.set) {
      end_build();
      // The builds are held in a vector that grows: the fields of the last
      // one are read before the next is added.
      link.builds.push_back(CodePart(part));
      fields.emplace(link.builds.back());
    } else if (code) {
      link.builds.back().refused.push_back(
          LinkRefusal{LinkField::Other, std::string(part), texts::kLinkSecondCode});
    } else if (!fields) {
      link.refused.push_back(
          LinkRefusal{LinkField::Other, std::string(part), texts::kLinkPartWithoutBuild});
    } else {
      fields->Field(part);
    }
  }
  end_build();
  if (link.set && link.builds.empty())
    link.refused.push_back(
        LinkRefusal{LinkField::Other, std::string(kSetWord), texts::kLinkNoBuild});
  return link;
}

std::string LinkRefusalText(const LinkRefusal& refusal) {
  return texts::LinkPartRefusal(refusal.part, refusal.reason);
}

}  // namespace orrinwick
