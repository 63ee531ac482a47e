// The texts of the browser page (web/) that the window has no counterpart
// for: its buttons and file choosers, and their short confirmations. The
// figures, labels, messages and captions the page shows are the window's own
// and come from the other texts and the figure table.
#pragma once

#include <string>
#include <string_view>

#include "texts/fill.h"

namespace orrinwick::texts {

inline constexpr const char* kWebLoad = "キャラデータ読込";              // the file chooser
inline constexpr const char* kWebSave = "保存";                          // downloads the build
inline constexpr const char* kWebShare = "共有";                         // copies the address
inline constexpr const char* kWebPin = "比較";                           // pins the build
inline constexpr const char* kWebUnpin = "比較をやめる";                 // the same button, pinned
inline constexpr const char* kWebUndo = "元に戻す";                      // Ctrl+Z
inline constexpr const char* kWebRedo = "やり直し";                      // Ctrl+Y
inline constexpr const char* kWebSettings = "設定ファイル";              // the settings chooser
inline constexpr const char* kWebSampleSettings = "サンプル設定に戻す";  // back to the sample
inline constexpr const char* kWebDrop = "キャラデータファイルをここにドロップできます";
inline constexpr const char* kWebShared = "アドレスをコピーしました";  // after 共有
inline constexpr const char* kWebShareFailed =
    "アドレスをコピーできませんでした。アドレス欄からコピーしてください";
inline constexpr const char* kWebOk = "OK";  // closes a message
// Shown in place of the sheet by a browser that cannot start the core (one
// without DecompressionStream or WebAssembly). The page puts it in its markup
// when it is bundled, since the core is what fails.
inline constexpr const char* kWebNoCore =
    "このブラウザでは計算の部分を動かせません。新しいブラウザで開いてください";
// Beside the sheet while a typed field is not yet committed: the figures
// shown are what the typed value would give.
inline constexpr const char* kWebPreview = "入力中の値での表示（Enter で確定）";
// In a box when the page's own script meets a fault: the player's build is
// as it was before the action.
inline constexpr const char* kWebScriptFault =
    "ページの処理中にエラーが起きました。ビルドは操作の前のままです";
// Beside the sheet when a link was made under another settings file than
// the page's: its class is the one of that number in the page's settings.
inline constexpr const char* kWebLinkOtherSettings =
    "このリンクは別の設定ファイルで作られました。クラスはいまの設定の同じ番号のクラスで表示していま"
    "す";
// In place of the figures in a browser with scripts turned off.
inline constexpr const char* kWebNoScript =
    "このページは計算にスクリプトを使います。スクリプトを有効にしてください";
// After choosing a settings file the browser cannot keep for the next visit.
inline constexpr const char* kWebSettingsNotKept =
    "設定ファイルはこのブラウザに保存できないため、次に開くときはサンプル設定になります";
// The settings file in use: the sample, or the player's own.
inline constexpr const char* kWebSettingsSample = "設定: サンプル";
inline std::string WebSettingsOwn(std::string_view file) {
  return Fill("設定: %1", {file});
}

}  // namespace orrinwick::texts
