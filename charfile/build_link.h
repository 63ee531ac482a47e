// Links: builds in a page's address, after its "#", to pass on as one line.
//
// A link holds a build's code, and may add the build's level plan (its
// spending order and box levels), a name and a note; a set link holds several
// builds. Reading a link reads each build's code with ReadBuildCode and its
// order with ReadSpendingOrder, exactly as a typed code and a typed order are
// read; a part that is refused is refused by itself, with its reason, and the
// rest is still read. Nothing here touches a sheet.
//
// Form (the README gives it with examples):
//   link     = [ address "#" ] fragment   what comes before the first "#" is
//                                         dropped, so a whole address reads too
//   fragment = build / "set" *( ";" build )
//   build    = code *( ";" field )
//   field    = "plan=" order              a spending order: STR=60,DEX=45,VIT=*
//            / "boxes=" levels            six box levels: 20,40,60,20,0,0
//            / "name=" text / "note=" text
// - Parts are separated by ";". A part holding no "=" is a code; in a set each
//   code begins the next build, and the fields after it are that build's.
//   The names before "=" and the word "set" may be written in any case.
//   Blanks around a part, a field's name and its value (blanks as they
//   are; an encoded one is kept), and empty parts, are ignored.
// - Each value and code is percent-decoded ("%" and two hex digits give that
//   byte; a "%" without them stands for itself) before it is read. The writer
//   encodes every byte but letters, digits and "-._~" (in a value also
//   "=,*"), so a link is plain ASCII, safe in an address and in a forum post.
// - "boxes=" goes with "plan="; without it the plan counts the boxes the
//   build has taken from level 1. A refused order or box levels refuse the
//   plan (the build still reads); a name or note must be UTF-8 without
//   control characters. A part named twice is refused the second time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charfile/build_code.h"
#include "charfile/level_plan.h"

namespace orrinwick {

// A build's level plan as a link carries it.
struct LinkPlan {
  SpendingOrder order;
  std::optional<BoxLevels> boxes;  // none: the boxes the build has taken, from level 1
  bool operator==(const LinkPlan&) const = default;
};

// One build of a link: its code as text (normally BuildCode's), and what the
// link adds to it. An empty name or note is none.
struct LinkedBuild {
  std::string code;
  std::optional<LinkPlan> plan;
  std::string name;
  std::string note;
  bool operator==(const LinkedBuild&) const = default;
};

// The fragment of one build's link, without the "#":
// "RWK1-…;plan=STR=60,DEX=45,VIT=*;boxes=20,40,60,20,0,0;name=…;note=…"; a
// build without plan, name or note gives its code alone.
std::string BuildLink(const LinkedBuild& build);
// The fragment of a set: "set;RWK1-…;name=…;RWK1-…".
std::string SetLink(const std::vector<LinkedBuild>& builds);

// Which part of a link was refused.
enum class LinkField { Plan, Name, Note, Other };

struct LinkRefusal {
  LinkField field = LinkField::Other;
  std::string part;    // the part as the link holds it
  std::string reason;  // why, in the plan window's and the Load command's words
  bool operator==(const LinkRefusal&) const = default;
};

struct LinkBuildRead {
  LinkedBuild build;                 // the link's code, and its plan, name and note unless refused
  CodeRead read;                     // the code read by ReadBuildCode
  std::vector<LinkRefusal> refused;  // this build's parts refused by themselves
};

struct LinkRead {
  bool set = false;                   // a set link
  std::vector<LinkBuildRead> builds;  // in the link's order; a build link has one
  std::vector<LinkRefusal>
      refused;  // parts of no build: before a set's first code, or a set of none
};

// Reads a link as it stands in an address, not yet decoded (decoding first
// would turn an encoded ";" into a separator). A code alone, without "#",
// ";" or "%", reads exactly as ReadBuildCode reads it. Any bytes are read or
// refused; the time taken grows with the text's length.
LinkRead ReadLink(std::string_view text);

// A refusal as one line: "plan=STR=1x: STR=1x: 目標の値は整数で書いてください".
std::string LinkRefusalText(const LinkRefusal& refusal);

}  // namespace orrinwick
