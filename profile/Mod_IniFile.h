// Profile files: sectioned key=value text, the settings file beside the
// executable and the character files the user saves.
//
// This module is the only code that touches them. Each call opens, uses and
// closes the file; nothing stays open. Texts cross it as UTF-8. A file that is
// valid UTF-8 is read as UTF-8, any other as code page 932; a write keeps the
// file's own encoding and a new file is UTF-8. A code page 932 file whose new
// bytes would be valid UTF-8, and so be read as UTF-8, is written in UTF-8
// whole, every text as it read before. Every write is a safe rewrite that
// keeps the file's owner, group, mode, attributes and other names: by a
// temporary file in the same folder, flushed and renamed over the target, or,
// where a rename would lose any of those, in place beside a flushed copy of
// the old bytes (safe_rewrite.h). A file the caller may not write is refused.
//
// The module's parts: Mod_IniFile.cpp (these operations), file_cache (reading
// a file's bytes and the cache of parsed files), safe_rewrite (the rewrite and
// the file operations behind it), settings_path (IniPath), encoding and
// profile_doc (the byte-level rules and the parser).
//
// State it keeps, each for one reason:
// - IniPath, fixed once at start-up, the file every call without one uses,
//   and the settings file's bytes where a program with no files holds them
//   in memory instead (Ini_InitHeld);
// - the cache of parsed files, checked against stat on every call, so that the
//   thirteen keys of a class step or the seventeen of a Load cost one stat;
// - the file operations of the safe rewrite, which a test may replace
//   (file_ops.h) to make any step fail;
// - a random generator that names temporary files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/notifier.h"

namespace orrinwick {

// Whether a write reached the disk, and the system's reason when it did not.
struct WriteResult {
  bool ok = true;
  std::string reason;
  // A failure that came after the new contents were renamed into place, when
  // putting the old ones back failed too: the file holds the new contents,
  // which may not survive a power loss.
  bool holds_new = false;
  // What the write could not remove from beside the file: its temporary file,
  // its copy of the old contents, or an older copy it superseded. A failure's
  // reason names them too.
  std::vector<std::string> left;
  // The write's copies of the old contents that could not be removed once the
  // new contents were flushed, and were emptied instead: no build, they make
  // no Load refuse the file.
  std::vector<std::string> emptied;
  explicit operator bool() const { return ok; }
};

// An entry beside a file named like the copy of its old contents that a save
// in place makes (safe_rewrite.h).
struct SaveCopyBeside {
  std::string path;
  // A regular file of one name (no link of either kind) owned by a user who
  // may write the file, and so could have saved it in place.
  bool by_writer = false;
  // Its contents, when by_writer and it can be read (at most
  // Mod_IniFile::kLargestHeldFile bytes).
  std::optional<std::string> bytes;
};

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
  // The key taken out of its section instead, as the platform's write of no
  // value takes it out: every line of it goes, the section's header and
  // every other line stay; nothing changes where the key is missing.
  bool remove = false;
};

// A key to read, with the text that stands for it when it is missing.
struct IniKey {
  std::string section;
  std::string key;
  std::string def;
};

namespace Mod_IniFile {

// Fixes IniPath from the running executable (/proc/self/exe, links resolved):
// its directory, one "/", its base name without extension, ".ini".
void Ini_Init();
// Fixes IniPath to an explicit settings file (the companion tool's --settings,
// tests).
void Ini_Init(const std::string& settings_path);
// The most bytes a file held in memory may have (Ini_InitHeld,
// Ini_ReadAllHeld): more are a file that cannot be read, too large. The
// browser's page, which holds its files so, has at most 2 GiB of memory and
// cannot carry on once an allocation fails, and a parse may take three times
// its file; no settings or character file comes near.
inline constexpr std::size_t kLargestHeldFile = std::size_t{64} << 20;

// Fixes IniPath to `name`, a settings file held in memory: every read of name
// reads `bytes` by the rules a file holding them is read by, and nothing of
// it is read from disk (the browser's page, which has no files: its settings
// are the sample it carries or the file the player chose). Another Ini_Init
// lets the bytes go.
void Ini_InitHeld(const std::string& name, std::string bytes);
// The path rule on its own: "/opt/x/orrinwick" gives "/opt/x/orrinwick.ini",
// "/orrinwick" gives "/orrinwick.ini".
std::string SettingsPathFor(const std::string& executable_path);
const std::string& IniPath();
// Begins reading and parsing file on a thread of its own, so that the first
// read of it (Ini_Read and the others, on the calling thread) finds it parsed,
// while the caller gets on with other work. That read takes the result only
// when a stat shows the file unchanged since; otherwise, and for a file that
// could not be read, it reads the file itself, so every result and every
// report is the same as without. The thread touches nothing else; one read
// ahead at a time.
void ReadAhead(const std::string& file);

// The value of key in section of file, or def when the file, the section or
// the key is missing (an existing empty key gives ""). An empty file means
// IniPath. A stored value (or a default) longer than 255 bytes of code page
// 932 comes back cut to at most 255 such bytes, never inside a character,
// whatever the file's encoding: a character that code page has no exact form
// for counts its UTF-8 length. So a file reads the same in either encoding.
// A file that exists but cannot be read is reported through notify (empty
// caption) and gives "".
std::string Ini_Read(std::string_view section, std::string_view key, std::string_view def,
                     std::string_view file, Notifier& notify);

// What `value`, stored, reads back as: cut to 255 bytes of code page 932 as
// Ini_Read cuts a stored value, and at a NUL. A value that fits comes back
// whole.
std::string ValueAsRead(std::string_view value);

// The values of several keys, each as Ini_Read would give it, from one look at
// the file: read and checked against the disk once for all of them. A file
// that cannot be read is reported once and gives "" for every key.
std::vector<std::string> Ini_ReadAll(const std::vector<IniKey>& keys, std::string_view file,
                                     Notifier& notify);

// Why file cannot be read, or nothing when it can: the reason Ini_Read would
// report, and for a missing file the system's (which Ini_Read takes for a
// file without keys). A file read here is kept for the reads that follow. An
// empty file means IniPath.
std::optional<std::string> ReadFault(std::string_view file);
// The values of several keys, as Ini_ReadAll gives them for a file holding
// `bytes` (the same encodings, the same cut to 255 bytes); nothing is read
// from disk. A build pasted as text goes through the file reader's own rules.
std::vector<std::string> Ini_ReadAllFrom(const std::vector<IniKey>& keys, std::string_view bytes);
// The same for the bytes of a file called `name`, held in memory, read as
// Ini_ReadAll reads a file holding them: bytes over kLargestHeldFile are a
// file that cannot be read, reported once naming name.
std::vector<std::string> Ini_ReadAllHeld(const std::vector<IniKey>& keys, std::string_view name,
                                         std::string_view bytes, Notifier& notify);

// The copies of old contents (".bak", safe_rewrite.h) that saves in place of
// file left beside it when they were cut short, newest first, found in the
// file's real folder (links resolved); none for a missing file. While one
// lies there the file may hold the start of one build and the end of
// another. Only regular files of users who may write the file count (anyone
// may put a file of that name into a folder that anyone may write), and no
// empty one (a copy a save emptied once done with it). Nothing is changed.
std::vector<std::string> InterruptedSaveCopies(std::string_view file);
// Every entry beside file named like such a copy, newest first, with what
// tells a save's copy from anything else so named. Nothing is changed.
std::vector<SaveCopyBeside> SaveCopiesBeside(std::string_view file);

// Stores value under key in section of file, creating the file, the section
// (at the end of the file) and the key (at the end of its section) as needed;
// every other line stays byte for byte (unless the file goes over to UTF-8, as
// above; then every other line reads as before). An empty file means IniPath.
// A failure gives the system's reason (or a message of ours) and leaves the
// file as it was. Refused so: a text that would break the file's lines, a
// character with no exact form in a code page 932 file, and a code page 932
// file that would be read as UTF-8 but would keep bytes that are no text.
WriteResult Ini_Write(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view file);

// The entries applied in order, as that many Ini_Write calls would, but in one
// safe rewrite: the file holds all of them or none. A write that succeeds
// removes the copies an interrupted save of the file left (those the caller
// owns), since the file is whole again.
// An entry marked remove takes its key out instead of storing a value.
WriteResult Ini_WriteAll(const std::vector<IniEntry>& entries, std::string_view file);

// The bytes Ini_WriteAll would write for entries to a file that does not exist
// yet, made in memory: nothing is read or written. Refused as that write
// refuses them.
WriteResult NewFileBytes(const std::vector<IniEntry>& entries, std::string& bytes);

}  // namespace Mod_IniFile
}  // namespace orrinwick
