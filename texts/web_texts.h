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

// The build list below the sheet: builds kept in the browser, each with a
// name and a note, opened, compared, set side by side and shared as one
// link. Its heading, its buttons, the names of a row's fields and buttons
// (each followed by the row's name for a screen reader), the side-by-side
// table's caption, its choosers and its legend, the offer of a set link's
// builds, and what the list says of storage and of refused parts.
inline constexpr const char* kWebBuilds = "ビルド一覧";
inline constexpr const char* kWebBuildsAdd = "いまのビルドを追加";
inline constexpr const char* kWebBuildsCompare = "選んだ2件を比較";
inline constexpr const char* kWebBuildsSide = "選んだビルドを並べる";
inline constexpr const char* kWebBuildsLink = "一覧をリンクにする";
inline constexpr const char* kWebBuildsName = "名前";
inline constexpr const char* kWebBuildsNote = "メモ";
inline constexpr const char* kWebBuildsPick = "選択";
inline constexpr const char* kWebBuildsOpen = "開く";
inline constexpr const char* kWebBuildsUp = "上へ";
inline constexpr const char* kWebBuildsDown = "下へ";
inline constexpr const char* kWebBuildsRemove = "削除";
inline constexpr const char* kWebBuildsEmpty = "一覧にビルドはありません";
inline constexpr const char* kWebBuildsHint =
    "比較は2件、並べて表示は2〜4件を選んでください（比較は1件目を基準にします）";
inline constexpr const char* kWebBuildsSideCaption = "ビルドを並べて表示";
inline constexpr const char* kWebBuildsColumn = "表示するビルド";
inline constexpr const char* kWebBuildsBase = "基準";
inline constexpr const char* kWebBuildsBest = "最大";
inline constexpr const char* kWebBuildsLegend =
    "★ は各行の最大の値です（数値は大きいほうを良いとしています）。▲▼ は基準との差です";
inline constexpr const char* kWebBuildsClose = "閉じる";
inline constexpr const char* kWebBuildsFigure = "項目";
inline constexpr const char* kWebBuildsAddSet = "一覧に追加";
inline constexpr const char* kWebBuildsDecline = "追加しない";
inline constexpr const char* kWebBuildsNotKept =
    "ビルド一覧はこのブラウザに保存できないため、ページを閉じると消えます";
inline std::string WebBuildsDefaultName(std::string_view number) {
  return Fill("ビルド %1", {number});
}
inline std::string WebBuildsOffer(std::string_view count) {
  return Fill("リンクの %1 件のビルドを一覧に追加しますか（いまの一覧はそのまま残ります）",
              {count});
}
inline std::string WebBuildsRefused(std::string_view part) {
  return Fill("読めない部分: %1", {part});
}
inline std::string WebBuildsAdded(std::string_view count) {
  return Fill("%1 件のビルドを一覧に追加しました", {count});
}

}  // namespace orrinwick::texts
