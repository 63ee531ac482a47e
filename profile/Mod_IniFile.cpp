// The public operations on profile files: Ini_Read, Ini_ReadAll, ReadFault,
// Ini_Write and Ini_WriteAll. The reading of bytes and the cache are in
// file_cache, the safe rewrite in safe_rewrite, IniPath in settings_path.
#include "profile/Mod_IniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "profile/encoding.h"
#include "profile/file_cache.h"
#include "profile/file_ops.h"
#include "profile/profile_doc.h"
#include "profile/safe_rewrite.h"
#include "texts/feature_texts.h"

namespace orrinwick::Mod_IniFile {

using profile_detail::CacheForget;
using profile_detail::CacheStore;
using profile_detail::Cp932BoundedPrefix;
using profile_detail::DecodeToUtf8;
using profile_detail::EncodeFromUtf8;
using profile_detail::Encoding;
using profile_detail::FileId;
using profile_detail::FoldName;
using profile_detail::IsAscii;
using profile_detail::Load;
using profile_detail::Loaded;
using profile_detail::LoadNow;
using profile_detail::OpenTarget;
using profile_detail::Outcome;
using profile_detail::ProfileDoc;
using profile_detail::Replace;
using profile_detail::SystemMessage;
using profile_detail::Target;
using profile_detail::TrimBlanks;

namespace {

// What the platform call could hold: 255 bytes and a terminating NUL.
constexpr std::size_t kValueBytes = 255;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

WriteResult Failure(std::string reason) {
  WriteResult result;
  result.ok = false;
  result.reason = std::move(reason);
  return result;
}

std::string_view CutAtNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::string ResolvePath(std::string_view file) {
  return file.empty() ? IniPath() : std::string(file);
}

// What the read buffer can hold of a text in enc: 255 bytes counted in code
// page 932 whatever the file's encoding, so that a file reads the same in
// either; whole characters only.
std::string CutToBuffer(std::string_view bytes, Encoding enc) {
  bytes = CutAtNul(bytes);
  return DecodeToUtf8(bytes.substr(0, Cp932BoundedPrefix(bytes, kValueBytes, enc)), enc);
}

// The default went through the same buffer, counted the same way.
std::string DefaultAsRead(std::string_view def) {
  def = CutAtNul(def);
  if (def.size() <= kValueBytes) return std::string(def);
  return CutToBuffer(def, Encoding::Utf8);
}

struct PreparedEntry {
  std::string section;
  std::string folded_section;
  std::string key;
  std::string folded_key;
  std::string value;
  bool remove = false;
};

bool HasLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A value with blanks at either end, or wrapped in a pair of quotes of its
// own, is stored quoted, since reading strips blanks and one pair of quotes.
std::string StoredForm(std::string_view value) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool blanks = !value.empty() && (blank(value.front()) || blank(value.back()));
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  if (!blanks && !quoted) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  out.append(value);
  out += '"';
  return out;
}

std::string Shown(std::string_view text) {
  return DecodeToUtf8(text, Encoding::Utf8);
}

// Checks one entry: names and value must keep the file's structure intact.
bool Prepare(const IniEntry& entry, PreparedEntry& out, std::string& reason) {
  const std::string_view section = TrimBlanks(CutAtNul(entry.section));
  const std::string_view key = TrimBlanks(CutAtNul(entry.key));
  const std::string_view value = CutAtNul(entry.value);
  if (HasLineEnd(section) || section.find(']') != std::string_view::npos) {
    reason = texts::kBadSectionName;
    return false;
  }
  if (HasLineEnd(key) || key.find('=') != std::string_view::npos ||
      (!key.empty() && (key.front() == '[' || key.front() == ';'))) {
    reason = texts::kBadKeyName;
    return false;
  }
  if (!entry.remove && HasLineEnd(value)) {
    reason = texts::kBadValueLineEnd;
    return false;
  }
  for (std::string_view text : {section, key, value}) {
    if (!IsValidUtf8(text)) {
      reason = texts::NotValidUtf8(Shown(text));
      return false;
    }
  }
  out.section = std::string(section);
  out.folded_section = FoldName(section);
  out.key = std::string(key);
  out.folded_key = FoldName(key);
  out.value = entry.remove ? std::string() : StoredForm(value);
  out.remove = entry.remove;
  return true;
}

bool Encode(const std::string& text, Encoding enc, std::string& out, std::string& reason) {
  if (EncodeFromUtf8(text, enc, out)) return true;
  reason = texts::NotInCp932(text);
  return false;
}

// The bytes of doc with the entries applied in turn, in doc's encoding.
bool Apply(const ProfileDoc& doc, const std::vector<PreparedEntry>& prepared, std::string& bytes,
           std::string& reason) {
  const Encoding enc = doc.encoding();
  ProfileDoc current = ProfileDoc::Parse(std::string(), enc);
  const ProfileDoc* step = &doc;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    const PreparedEntry& entry = prepared[i];
    if (entry.remove) {
      // Found by the folded names, as a read finds them: nothing to encode.
      std::string without = step->Without(entry.folded_section, entry.folded_key);
      if (without.size() == step->bytes().size()) {
        // No such key: the bytes stay, and so does their parse.
        if (i + 1 == prepared.size()) bytes = std::move(without);
        continue;
      }
      bytes = std::move(without);
    } else {
      std::string section_bytes, key_bytes, value_bytes;
      if (!Encode(entry.section, enc, section_bytes, reason) ||
          !Encode(entry.key, enc, key_bytes, reason) ||
          !Encode(entry.value, enc, value_bytes, reason)) {
        return false;
      }
      bytes =
          step->With(section_bytes, entry.folded_section, key_bytes, entry.folded_key, value_bytes);
    }
    if (i + 1 < prepared.size()) {
      current = ProfileDoc::Parse(std::move(bytes), enc);
      step = &current;
    }
  }
  return true;
}

}  // namespace
namespace {
std::string ValueIn(const Loaded& loaded, std::string_view section, std::string_view key,
                    std::string_view def) {
  if (loaded.status == Loaded::Status::Missing) return DefaultAsRead(def);
  const std::string folded_section = FoldName(TrimBlanks(CutAtNul(section)));
  const std::string folded_key = FoldName(TrimBlanks(CutAtNul(key)));
  std::string_view value;
  if (!loaded.doc->Find(folded_section, folded_key, value)) {
    return DefaultAsRead(def);
  }
  return CutToBuffer(value, loaded.doc->encoding());
}

std::vector<std::string> ValuesIn(const Loaded& loaded, const std::vector<IniKey>& keys) {
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (const IniKey& k : keys) values.push_back(ValueIn(loaded, k.section, k.key, k.def));
  return values;
}

void ReportUnreadable(const std::string& path, const Loaded& loaded, Notifier& notify) {
  notify.Notify(texts::CannotReadFile(path, loaded.reason), "");
}
}  // namespace

std::string Ini_Read(std::string_view section, std::string_view key, std::string_view def,
                     std::string_view file, Notifier& notify) {
  const std::string path = ResolvePath(file);
  const Loaded loaded = Load(path);
  if (loaded.status == Loaded::Status::Failed) {
    ReportUnreadable(path, loaded, notify);
    return std::string();
  }
  return ValueIn(loaded, section, key, def);
}

std::string ValueAsRead(std::string_view value) {
  return DefaultAsRead(value);
}

std::vector<std::string> Ini_ReadAll(const std::vector<IniKey>& keys, std::string_view file,
                                     Notifier& notify) {
  const std::string path = ResolvePath(file);
  const Loaded loaded = Load(path);
  if (loaded.status == Loaded::Status::Failed) {
    ReportUnreadable(path, loaded, notify);
    return std::vector<std::string>(keys.size());
  }
  return ValuesIn(loaded, keys);
}

std::optional<std::string> ReadFault(std::string_view file) {
  const std::string path = ResolvePath(file);
  const Loaded loaded = Load(path);
  switch (loaded.status) {
    case Loaded::Status::Ok:
      return std::nullopt;
    case Loaded::Status::Missing: {
      // Load does not keep why: no such file, or a part of the path that is
      // no folder.
      struct stat st {};
      return SystemMessage(CurrentFileOps().Stat(path, st) != 0 ? errno : ENOENT);
    }
    case Loaded::Status::Failed:
      break;
  }
  return loaded.reason;
}

std::vector<std::string> Ini_ReadAllFrom(const std::vector<IniKey>& keys, std::string_view bytes) {
  Loaded loaded;
  loaded.status = Loaded::Status::Ok;
  loaded.doc = std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::string(bytes)));
  return ValuesIn(loaded, keys);
}

std::vector<std::string> Ini_ReadAllHeld(const std::vector<IniKey>& keys, std::string_view name,
                                         std::string_view bytes, Notifier& notify) {
  if (bytes.size() > kLargestHeldFile) {
    Loaded failed;
    failed.status = Loaded::Status::Failed;
    failed.reason = SystemMessage(EFBIG);
    ReportUnreadable(std::string(name), failed, notify);
    return std::vector<std::string>(keys.size());
  }
  return Ini_ReadAllFrom(keys, bytes);
}

std::vector<SaveCopyBeside> SaveCopiesBeside(std::string_view file) {
  // The saves worked beside the real file, links resolved.
  char* real = ::realpath(ResolvePath(file).c_str(), nullptr);
  if (real == nullptr) return {};
  const std::string path = real;
  std::free(real);
  return profile_detail::CopiesBeside(path);
}

std::vector<std::string> InterruptedSaveCopies(std::string_view file) {
  std::vector<std::string> paths;
  for (SaveCopyBeside& copy : SaveCopiesBeside(file)) {
    // An empty one is a copy a save emptied once it was done with it.
    if (copy.by_writer && !(copy.bytes && copy.bytes->empty())) {
      paths.push_back(std::move(copy.path));
    }
  }
  return paths;
}

WriteResult Ini_Write(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view file) {
  return Ini_WriteAll({IniEntry{std::string(section), std::string(key), std::string(value)}}, file);
}

namespace {

bool PrepareAll(const std::vector<IniEntry>& entries, std::vector<PreparedEntry>& prepared,
                std::string& reason) {
  prepared.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!Prepare(entries[i], prepared[i], reason)) return false;
  }
  return true;
}

// A file that does not exist yet starts empty, in UTF-8.
ProfileDoc NewDoc() {
  return ProfileDoc::Parse(std::string(), Encoding::Utf8);
}

WriteResult WriteAllOrThrow(const std::vector<IniEntry>& entries, std::string_view file) {
  std::vector<PreparedEntry> prepared;
  std::string reason;
  if (!PrepareAll(entries, prepared, reason)) return Failure(reason);

  Target target;
  if (!OpenTarget(ResolvePath(file), target, reason)) return Failure(reason);

  // What is on disk now, never an older copy or the version a hold keeps:
  // LoadNow checks the cache with stat.
  const Loaded loaded = LoadNow(target.path);
  if (loaded.status == Loaded::Status::Failed) return Failure(loaded.reason);
  // The bytes edited must be those of the file just opened.
  const bool same_file = loaded.status == Loaded::Status::Ok
                             ? target.exists && FileId::Of(loaded.st) == FileId::Of(target.st)
                             : !target.exists;
  if (!same_file) return Failure(profile_detail::kChangedMeanwhile);
  std::shared_ptr<const ProfileDoc> doc = loaded.doc;
  if (loaded.status != Loaded::Status::Ok) {
    doc = std::make_shared<const ProfileDoc>(NewDoc());
  }

  std::string bytes;
  if (!Apply(*doc, prepared, bytes, reason)) return Failure(reason);
  // The new bytes as the next read will take them.
  auto written = std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::move(bytes)));
  if (doc->encoding() == Encoding::Cp932 && written->encoding() == Encoding::Utf8 &&
      !IsAscii(written->bytes())) {
    // Code page 932 bytes that are also valid UTF-8 would be read as UTF-8,
    // and every non-ASCII text of the file, the value too, as other
    // characters. The whole file goes over to UTF-8 instead, so each text
    // reads as before. The decoded file has the same lines, sections and keys,
    // since the reader finds names in code page 932 files only once decoded.
    const ProfileDoc as_utf8 =
        ProfileDoc::Parse(DecodeToUtf8(doc->bytes(), Encoding::Cp932), Encoding::Utf8);
    if (!Apply(as_utf8, prepared, bytes, reason)) return Failure(reason);
    // U+FFFD stands for bytes that are no code page 932 text (no write can
    // put one into such a file): kept, they would be lost, so the file is
    // left as it is.
    if (bytes.find(kReplacement) != std::string::npos) {
      return Failure(texts::kCannotMoveToUtf8);
    }
    written = std::make_shared<const ProfileDoc>(ProfileDoc::Parse(std::move(bytes)));
  }

  const Outcome outcome =
      Replace(target, written->bytes(), target.exists ? &doc->bytes() : nullptr);
  // A hold's reads that follow see the file as this write left it.
  profile_detail::Unpin(target.path);
  if (!outcome.ok) {
    CacheForget(target.path);
    return WriteResult{false, outcome.reason, outcome.holds_new, outcome.left, {}};
  }

  CacheStore(target.path, FileId::Of(outcome.st), std::move(written));
  WriteResult result;
  result.left = outcome.left;
  result.emptied = outcome.emptied;
  return result;
}

// Running out of memory while new bytes are made is a failure reported,
// never the end of the program.
template <typename F>
WriteResult Guarded(F make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return Failure(SystemMessage(ENOMEM));
  } catch (const std::length_error&) {
    return Failure(SystemMessage(ENOMEM));
  }
}

}  // namespace

WriteResult NewFileBytes(const std::vector<IniEntry>& entries, std::string& bytes) {
  return Guarded([&] {
    std::vector<PreparedEntry> prepared;
    std::string reason;
    if (!PrepareAll(entries, prepared, reason) || !Apply(NewDoc(), prepared, bytes, reason))
      return Failure(reason);
    return WriteResult{};
  });
}

WriteResult Ini_WriteAll(const std::vector<IniEntry>& entries, std::string_view file) {
  if (entries.empty()) return WriteResult{};
  // Running out of memory while a save builds its bytes is a save that
  // fails, never the end of the program and its unsaved build. The bytes are
  // all made before the rewrite begins, and the rewrite keeps the old ones
  // until the new ones are on the disk.
  return Guarded([&] { return WriteAllOrThrow(entries, file); });
}

}  // namespace orrinwick::Mod_IniFile
