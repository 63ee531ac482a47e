// Build codes: a whole build as one short line of text, to pass on in a chat,
// a mail or a forum post, and to type back in by hand.
//
// A code holds the seventeen values of a character file, exactly as Load
// reads them; loading a code is loading those values, through the Load
// command's own checks (LoadCharTexts). Nothing here checks a build.
//
// Format, version 1 (the README gives it in full):
//   "RWK1" "-" DATA CHECK
//   - "RWK" names the format and "1" its version; a later format raises the
//     version and keeps reading the older codes.
//   - The alphabet is Crockford's base 32: 0-9 and A-Z without I, L, O and U.
//     Case does not matter; O is read as 0, I and L as 1. Blanks, line ends,
//     hyphens and full-width forms (as a Japanese input method types them)
//     are ignored or read as their plain forms.
//   - DATA is a bit string, five bits to a character, first bit first: for
//     each of the seventeen keys of CharFileKeys(), in file order, one bit 0
//     and the value in the usual form of what the key holds, or one bit 1 and
//     the value as a text. The usual forms: the version "1" (no bits); the
//     class index a whole number in Exp-Golomb code; the level 7 bits; the
//     added points 9 bits each; a caption 11 bits in two's complement,
//     written as its spin bar writes it ("+12", "0", "-3"); a box 1 bit. A text is one bit 0 and
//     four bits a character from "0123456789+-., %", or one bit 1 and eight bits a byte (UTF-8),
//     either after its length in Exp-Golomb code. The last character is filled with zero bits.
//   - CHECK is seven characters, the CRC-32 (zlib's, as gzip and PNG use) of
//     the code's characters before it, in capitals, without the hyphen. It
//     refuses a mistyped, swapped or cut code instead of loading another
//     build: any error within four neighbouring characters is always found.
//
// A build made in the window (whole-number bonuses within their steps' range)
// gives a code of at most 40 characters; other texts give a longer code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "charfile/charfile.h"
#include "profile/notifier.h"
#include "rules/sheet.h"
#include "texts/feature_texts.h"

namespace orrinwick {

// The format's name and the version this program writes.
inline constexpr const char* kBuildCodeFormat = "RWK";
inline constexpr int kBuildCodeVersion = 1;

// The refusals; their texts are in texts/.
using texts::kBrokenBuildCodeMessage;
using texts::kNotBuildCodeMessage;
using texts::kNotBuildTextMessage;
using texts::kSecondCodeIgnored;
using texts::kUnreadableBuildCodeMessage;

// The code of the seventeen values.
std::string BuildCode(const CharFileTexts& texts);
// The code of a build: the values Save would write for it.
std::string BuildCodeOf(const SheetState& state);

struct CodeRead {
  std::optional<CharFileTexts> texts;  // the values, when the text could be read
  std::string error;                   // otherwise, why not (for a 読込エラー box)
  // A code found inside a longer text beside another, different one: that
  // the first was read (kSecondCodeIgnored); also said in `error`.
  std::string note;
};

// A code inside a text as it sits in a chat line ("my build: RWK1-…",
// "「RWK1-…」", "RWK1-…."): the first word that begins with the format's name
// and a version digit (in any of the forms reading forgives: small letters,
// full-width), ending at the first character no code holds (a blank, a full
// stop, a bracket); hyphens belong to it. `another_differs` when a later
// word is a different code.
struct CodeFound {
  std::string_view code;
  bool another_differs = false;
};
std::optional<CodeFound> FindBuildCode(std::string_view text);

// The summary Ctrl+C copies (rules/summary.h) with the build's code as its
// last line, so that it pastes back as the build.
std::string SummaryWithCode(const SheetState& state);

// Reads a code. A text that does not begin with the format's name is no code;
// a newer version is refused with Load's own newer-format message.
CodeRead ReadBuildCode(std::string_view text);

// Whether a text is meant as a code: its first characters, blanks ignored,
// are the format's name.
bool LooksLikeBuildCode(std::string_view text);

// A pasted text: a code, the contents of a character file (read by the same
// rules as a file), or a text with a code inside it (FindBuildCode). Any
// other text is refused with kNotBuildTextMessage.
CodeRead ReadBuildText(std::string_view text);

// Loads a code as LoadCharTexts loads its values: the same checks, and one
// box captioned kLoadErrorCaption for any refusal, the code's own included,
// with the sheet left as it was.
LoadResult LoadBuildCode(Sheet& sheet, std::string_view text, Notifier& notify);

// Loads a pasted text as LoadCharTexts loads its values: the same checks,
// and one box captioned kLoadErrorCaption for any refusal, the text's own
// included, with the sheet left as it was.
LoadResult LoadBuildText(Sheet& sheet, std::string_view text, Notifier& notify);

// As LoadBuildText, with the same refusals, but the sheet is not touched:
// the state loading the text would give it (TryLoadCharTexts).
LoadDryRun TryLoadBuildText(const Sheet& sheet, std::string_view text, Notifier& notify);

}  // namespace orrinwick
