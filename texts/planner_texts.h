// The texts this program added to the ones it has always had, by feature: why
// a file cannot be read or written, the messages about values out of range,
// the step previews, the build summary, the companion command. They may be
// reworded; tests still compare them exactly.
//
// The program's own fixed texts (menus, labels, the Load command's messages),
// which users and stored files rely on, are in texts/program_texts.h.
#pragma once

#include <string>
#include <string_view>

#include "texts/fill.h"

namespace orrinwick::texts {

// Profile files: why a file cannot be read or written.

// In a box with the application title: a profile file that exists but cannot
// be read; the reason is the system's, or one below.
inline std::string CannotReadFile(std::string_view path, std::string_view reason) {
  return Fill("「%1」を読めません（%2）", {path, reason});
}
// Read: the path names something other than a file or a folder.
inline constexpr const char* kNotRegularFile = "通常のファイルではありません";
// Write: names and values that would break the file's lines.
inline constexpr const char* kBadSectionName = "セクション名に改行や「]」は使えません";
inline constexpr const char* kBadKeyName =
    "キー名に改行や「=」は使えず、「[」「;」で始めることもできません";
inline constexpr const char* kBadValueLineEnd = "値に改行は使えません";
inline std::string NotValidUtf8(std::string_view text) {
  return Fill("「%1」は正しい UTF-8 ではありません", {text});
}
inline std::string NotInCp932(std::string_view text) {
  return Fill("「%1」はこのファイルの文字コード（CP932）で書けません", {text});
}

// Character files: Load and Save.

// Load: a value that would leave its range; the box is captioned
// kLoadErrorCaption (texts/program_texts.h).
inline constexpr const char* kLoadOverflowMessage = "値が範囲を超えるため読み込めません";
// Load: a value that is no number of its kind.
inline std::string CannotLoadValue(std::string_view key, std::string_view text) {
  return Fill("「%1」の値「%2」は読み込めません", {key, text});
}
// Save: the caption and text of the box when the file cannot be written.
inline constexpr const char* kSaveErrorCaption = "保存エラー";
inline std::string CannotSave(std::string_view path, std::string_view reason) {
  return Fill("「%1」に保存できません（%2）", {path, reason});
}

}  // namespace orrinwick::texts
