// The texts this program added to the ones it has always had, by feature: why
// a file cannot be read or written, the messages about values out of range,
// the step previews, the build summary, the figures' breakdowns, the
// companion command. They may be reworded (tests compare them exactly, so a
// rewording changes the tests); a new dialog or window adds a section of its
// own.
//
// Kept in their tables: the words a figure's name adds to its row's word
// ("LIFE 追加込み", "ManaHeal /s") and the tool's JSON keys, in the figure
// table, rules/figures.cpp.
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
// Read: the path names a device, a pipe or a socket (a folder gets the
// system's words).
inline constexpr const char* kNotRegularFile = "通常のファイルではありません";
// Write: names and values that would break the file's lines, or that the
// file's encoding cannot hold.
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
// Write: a code page 932 file that the write would leave valid UTF-8 (and so
// read as UTF-8) goes over to UTF-8 whole, but not one that would keep bytes
// which are no text there.
inline constexpr const char* kCannotMoveToUtf8 =
    "書くとファイルが UTF-8 として読まれますが、CP932 の文字でないバイトが残るため UTF-8 "
    "に移せません";
// Save: the file changed, or was moved or removed, between its reading and
// the save; the save is not made.
inline constexpr const char* kChangedMeanwhile = "保存中にファイルが外から変更されました";
inline constexpr const char* kMovedWhileSaving = "保存中にファイルが移動または削除されました";
// Save in place: the write failed and the old contents could not be put back;
// they are in a copy beside the file.
inline std::string OldContentsKept(std::string_view reason, std::string_view copy) {
  return Fill("%1。元の内容は「%2」に残してあります", {reason, copy});
}
// Save: another program holds the file's lock for more than a second.
inline constexpr const char* kFileInUse = "ほかのプログラムがこのファイルを使用中です";
// Save: a file the save made beside the target (its temporary file, its copy
// of the old contents) or an older copy it replaced, that it could not remove.
inline std::string LeftBeside(std::string_view reason, std::string_view left) {
  return Fill("%1。「%2」が残っています", {reason, left});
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
// Save, in the same box: the new build went into the file, but could not be
// made sure to reach the disk, nor could the old one be put back.
inline std::string SavedNotFlushed(std::string_view path, std::string_view reason) {
  return Fill(
      "「%1」には新しい内容が入っていますが、ディスクへの書き込みを確かめられません（%2）。"
      "停電などで失われることがあります",
      {path, reason});
}
// Save, in a box with the application title: the build is saved, but a file
// beside it could not be removed.
inline std::string SavedButLeft(std::string_view path, std::string_view left) {
  return Fill("「%1」に保存しましたが、「%2」を削除できません", {path, left});
}
// Save, in a box with the application title: the build is saved, but the
// save's copy of the old build could not be removed, and was emptied instead,
// so that it keeps no Load from the file.
inline std::string SavedCopyEmptied(std::string_view path, std::string_view copy) {
  return Fill("「%1」に保存しましたが、「%2」を削除できないため、空にしました", {path, copy});
}
// Load, one line in a box with the application title (the tool: on standard
// error): beside the file lies something named like the copy an interrupted
// save leaves, but it is none (no regular file of one name, of a user who may
// not write the file, or holding no character file); the file loads.
inline std::string NotASaveCopy(std::string_view path, std::string_view other) {
  return Fill("「%2」は「%1」への保存が中断されて残ったものではないため、使いませんでした",
              {path, other});
}
// Load, in a box captioned kLoadErrorCaption: a save in place of the file was
// cut short, and the copy of its old contents lies beside it.
inline std::string InterruptedSave(std::string_view path, std::string_view copy) {
  return Fill(
      "「%1」への保存が途中で中断されたため、ファイルが不完全かもしれません。"
      "元の内容は「%2」に残っています",
      {path, copy});
}

// Settings file.

// In a box with the application title: class values that are not numbers,
// one line each under the heading.
inline constexpr const char* kSettingsFaultHeader = "設定ファイルの値を読めません";
inline std::string SettingsFault(std::string_view section, std::string_view key,
                                 std::string_view text) {
  return Fill("[%1] %2=%3", {section, key, text});
}

// Edits.

// In a box with the application title: an edit whose figures would leave
// their range; the edit is undone.
inline constexpr const char* kEditOverflowMessage = "値が範囲を超えるため変更できません";

// Build codes (charfile/build_code.h) and the clipboard's Ctrl+V: refusals,
// each in a box captioned kLoadErrorCaption (texts/program_texts.h). A newer
// code format gets the Load command's own kNewerVersionMessage.

inline constexpr const char* kNotBuildCodeMessage = "ビルドコードではありません";
inline constexpr const char* kBrokenBuildCodeMessage =
    "ビルドコードが正しくありません（打ち間違いか、途中で切れています）";
// The check is right but the data is no build: a forged code.
inline constexpr const char* kUnreadableBuildCodeMessage = "ビルドコードの中身が読めません";
// A character no code holds, as it was typed.
inline std::string BuildCodeBadCharacter(std::string_view character) {
  return Fill("ビルドコードに使えない文字「%1」があります", {character});
}
// Pasted text that is neither a code nor a character file's contents.
inline constexpr const char* kNotBuildTextMessage = "ビルドコードでもキャラデータでもありません";
// A text with two different codes in it: the first is the one read.
inline constexpr const char* kSecondCodeIgnored =
    "別のビルドコードもありますが、最初のコードを読みました";
// A refusal with such a note under it.
inline std::string WithNote(std::string_view message, std::string_view note) {
  return Fill("%1\n%2", {message, note});
}
// Ctrl+Shift+C: a tooltip at the window for a moment.
inline constexpr const char* kCodeCopied = "ビルドコードをコピーしました";

// The compare window "比較" (app/compare_window.h): its title, the heads of
// its columns (the reference, the current build, the change), the cells'
// accessible names ("LIFE 基準"), the line naming where the reference came
// from, the code field and the three buttons that set the reference.

inline constexpr const char* kCompareTitle = "比較";
inline constexpr const char* kCompareReference = "基準";
inline constexpr const char* kCompareCurrent = "現在";
inline constexpr const char* kCompareChange = "変化";
inline std::string CompareCellName(std::string_view figure, std::string_view column) {
  return Fill("%1 %2", {figure, column});
}
// An empty cell, for a screen reader.
inline constexpr const char* kCompareEmptyCell = "なし";
// A change marked by its direction: "▲+12", "▼-838"; no change is "0".
inline std::string CompareRise(std::string_view change) {
  return Fill("▲%1", {change});
}
inline std::string CompareFall(std::string_view change) {
  return Fill("▼%1", {change});
}
// For a screen reader: a change of a figure with equipment taken against
// the other column's plain figure, as it shows no figure with equipment.
inline std::string CompareAgainstPlain(std::string_view column, std::string_view plain,
                                       std::string_view value) {
  return Fill("%1は %2 %3 と比較", {column, plain, value});
}
inline std::string WithAside(std::string_view text, std::string_view aside) {
  return Fill("%1（%2）", {text, aside});
}
inline constexpr const char* kCompareFromPin = "基準: 固定した値 (Ctrl+D)";
inline std::string CompareFromFile(std::string_view file_name) {
  return Fill("基準: %1", {file_name});
}
inline constexpr const char* kCompareFromCode = "基準: コード";
inline constexpr const char* kCompareCodeLabel = "コード(&K):";
inline constexpr const char* kCompareCodeName = "基準のコード";
inline constexpr const char* kCompareCodePlaceholder = "RWK1-...";
inline constexpr const char* kComparePinButton = "現在の値(&P)";
inline constexpr const char* kComparePinName = "現在の値を基準に";
inline constexpr const char* kCompareFileButton = "ファイル(&F)...";
inline constexpr const char* kCompareFileName = "ファイルを基準に";
inline constexpr const char* kCompareCodeButton = "コード(&C)";
inline constexpr const char* kCompareCodeButtonName = "コードを基準に";

// The entry dialog: the whole build typed in (charfile/build_entry.h).

inline constexpr const char* kEntryTitle = "数値入力";
// The access keys (Alt+key) of the fields' labels, in the fields' order
// (Class, Level, STR, DEX, VIT, ENE, 追加 Life, 追加 Mana, 追加 Mana %,
// ManaHeal), then of the boxes (Bonus+5 of 普通, 悪夢, 地獄, then Life+20).
// A key the label holds is underlined in it ("&STR"); any other follows the
// label as "(&1)". No two are alike; O and C stay free for OK and Cancel,
// which some desktops give those keys.
inline constexpr const char* kEntryFieldKeys = "ALSDVEIMNH";
inline constexpr const char* kEntryBoxKeys = "123456";
inline std::string EntryKeyAfter(std::string_view label, char key) {
  return Fill("%1(&%2)", {label, std::string_view(&key, 1)});
}
// A refusal on the status line: the field's name (the figure's name, "VIT",
// "追加 Mana %") and why.
inline std::string EntryRefusal(std::string_view field, std::string_view why) {
  return Fill("%1: %2", {field, why});
}
inline constexpr const char* kEntryWholeNumber = "整数で入力してください";
inline constexpr const char* kEntryNumber = "数値で入力してください";
inline constexpr const char* kEntryOutOfRange = "値が範囲を超えるため入力できません";
inline constexpr const char* kEntryLevelRange = "1 から 99 までで入力してください";
inline constexpr const char* kEntryUnknownClass = "この職業は選べません";
inline std::string EntryBelowStart(std::string_view start) {
  return Fill("開始値 %1 より小さくできません", {start});
}
// More points spent than the level and the taken Bonus+5 boxes grant; the
// "field" is the four totals' names joined by kEntryNameSeparator.
inline constexpr const char* kEntryNameSeparator = "・";
// The build's name and its one line of note, below the bonuses, with their
// access keys (after the label, as EntryKeyAfter puts them).
inline constexpr const char* kEntryNameLabel = "名前";
inline constexpr const char* kEntryNoteLabel = "メモ";
inline constexpr char kEntryNameKey = 'T';
inline constexpr char kEntryNoteKey = 'W';
inline std::string EntryTooManyPoints(std::string_view extra, std::string_view granted) {
  return Fill("振り分けが %1 ポイント多すぎます（Level と Bonus+5 で %2）", {extra, granted});
}

// The build list "ビルド一覧" (app/build_list.h): the character files of the
// current file's folder. Its title, the line naming the folder, the heads of
// the columns that are no figure (the figures are named by the figure
// table), a file Load would refuse (its name cell, the refusal on one line),
// the line under the table, the table's accessible name and a cell's ("LIFE,
// a.st").
inline constexpr const char* kBuildListTitle = "ビルド一覧";
inline std::string BuildListFolder(std::string_view folder) {
  return Fill("フォルダ: %1", {folder});
}
inline constexpr const char* kBuildListFileColumn = "ファイル";
inline constexpr const char* kBuildListNameColumn = "名前";
inline constexpr const char* kBuildListNoteColumn = "メモ";
inline std::string BuildListRefused(std::string_view why) {
  return Fill("読めません: %1", {why});
}
inline constexpr const char* kBuildListNone =
    "このフォルダにキャラデータファイル (*.st) はありません";
inline constexpr const char* kBuildListKeys = "Enter: 読込　Ctrl+D: 比較";
inline constexpr const char* kBuildListTableName = "フォルダのビルド";
inline std::string BuildListCellName(std::string_view column, std::string_view file) {
  return Fill("%1, %2", {column, file});
}

// The level plan (charfile/level_plan.h) and its window "育成計画"
// (app/plan_window.h).

// A spending order's refusals: the step as typed and why (below its
// attribute's starting value: EntryBelowStart), or an empty step by its place.
inline std::string PlanOrderRefusal(std::string_view step, std::string_view why) {
  return Fill("%1: %2", {step, why});
}
inline std::string PlanEmptyStep(std::string_view place) {
  return Fill("%1 番目の手順が空です", {place});
}
// The attributes' names as the window shows them, joined by ", ".
inline std::string PlanUnknownAttribute(std::string_view names) {
  return Fill("能力値は %1 のどれかです", {names});
}
inline constexpr const char* kPlanNoTotal = "「=」のあとに目標の値か「*」を書いてください";
inline constexpr const char* kPlanWholeNumber = "目標の値は整数で書いてください";
inline constexpr const char* kPlanOutOfRange = "目標の値が範囲を超えています";
inline constexpr const char* kPlanRestNotLast = "「*」（残りすべて）は最後の手順にだけ書けます";
// A step whose total is not reached at level 99, where its first level would
// be shown.
inline constexpr const char* kPlanNotReached = "not reached by 99";

// The window: its title, the order field, the six box fields (named by the
// boxes' own names, "普通 Bonus+5"), the line of each step's first level.
inline constexpr const char* kPlanTitle = "育成計画";
inline constexpr const char* kPlanOrderLabel = "振り分け順(&O):";
inline constexpr const char* kPlanOrderName = "振り分け順";
inline constexpr const char* kPlanOrderPlaceholder = "STR=60, DEX=45, VIT=*";
inline constexpr const char* kPlanBoxesLabel = "取得レベル:";
inline std::string PlanBoxName(std::string_view box) {
  return Fill("%1 の取得レベル", {box});
}
// A box field at 0: the box is never taken.
inline constexpr const char* kPlanBoxNever = "なし";
inline std::string PlanStepReached(std::string_view step, std::string_view level) {
  return Fill("%1: Level %2", {step, level});
}
inline std::string PlanStepNotReached(std::string_view step) {
  return Fill("%1: %2", {step, kPlanNotReached});
}
inline constexpr const char* kPlanStepSeparator = "   ";
// The table: the column of the steps first reached at a row's level, a
// refused row's text, a cell's accessible name ("LIFE, Level 23") and the
// table's own.
inline constexpr const char* kPlanReachedColumn = "到達";
inline constexpr const char* kPlanTableName = "レベルごとの値";
inline std::string PlanCellName(std::string_view column, std::string_view level) {
  return Fill("%1, Level %2", {column, level});
}
// The chart's tooltip: a row's figures, one a line ("LIFE 220").
inline std::string PlanTipItem(std::string_view column, std::string_view value) {
  return Fill("%1 %2", {column, value});
}
// The chart: its axes and its three series, and its accessible name.
inline constexpr const char* kPlanChartName = "LIFE・MANA・STAMINA のグラフ";
inline constexpr const char* kPlanLevelAxis = "レベル";
inline constexpr const char* kPlanValueAxis = "値";
inline constexpr const char* kPlanLifeSeries = "ライフ";
inline constexpr const char* kPlanManaSeries = "マナ";
inline constexpr const char* kPlanStaminaSeries = "スタミナ";
// In the chart's place when its module cannot be loaded, with the system's
// reason.
inline std::string PlanChartMissing(std::string_view reason) {
  return Fill("グラフを表示できません（%1）", {reason});
}

// The page's plan view (web/plan.js): the button that closes it (as Escape
// does), the line that says how a row becomes the build, and the line under
// the chart with the level under the pointer.
inline constexpr const char* kWebPlanClose = "閉じる";
inline constexpr const char* kWebPlanRowHint =
    "行をタップするか Enter で、そのレベルのビルドになります（元に戻すで戻せます）";
inline constexpr const char* kWebPlanChartHint =
    "グラフに触れるか矢印キーで、そのレベルの値を表示します";

// Links (charfile/build_link.h): why a part of a page's address is refused by
// itself while the rest is read. A refused spending order gives the order's
// own refusal (PlanOrderRefusal and the rest above).

inline constexpr const char* kLinkBadBoxLevels =
    "取得レベルは 0（なし）から 99 までの数 6 つをコンマで区切って書いてください";
inline constexpr const char* kLinkBoxesWithoutPlan =
    "取得レベル（boxes=）は振り分け順（plan=）と一緒に書いてください";
inline constexpr const char* kLinkUnknownPart = "リンクにない項目です";
inline constexpr const char* kLinkPartTwice = "同じ項目が二度目です";
inline constexpr const char* kLinkBadClassTag = "設定ファイルの印は 16 進 8 桁で書いてください";
inline constexpr const char* kLinkPartWithoutBuild = "どのビルドの項目でもありません";
inline constexpr const char* kLinkSecondCode =
    "ビルド一つのリンクにコードが二つあります（いくつものビルドは「set;」で始めます）";
inline constexpr const char* kLinkBadUtf8 = "文字として読めないバイトがあります";
inline constexpr const char* kLinkControlCharacter = "改行などの制御文字は使えません";
inline constexpr const char* kLinkNoBuild = "ビルドが一つもありません";
// A refused part as the link holds it, and why.
inline std::string LinkPartRefusal(std::string_view part, std::string_view why) {
  return Fill("%1: %2", {part, why});
}

// Step previews: a control's tooltip says what its next step would change.
// A change is the figure's name and its signed change or new text
// ("VIT +1, LIFE +3"), changes joined by kPreviewSeparator.

inline std::string PreviewItem(std::string_view name, std::string_view change) {
  return Fill("%1 %2", {name, change});
}
inline constexpr const char* kPreviewSeparator = ", ";
// The step would change nothing, or would be refused.
inline constexpr const char* kPreviewNoChange = "変化なし";
// A figure whose new text is empty.
inline constexpr const char* kPreviewEmptyText = "なし";
// A box: what taking it, or clearing a taken one, would change.
inline std::string PreviewTake(std::string_view changes) {
  return Fill("取ると: %1", {changes});
}
inline std::string PreviewClear(std::string_view changes) {
  return Fill("外すと: %1", {changes});
}
// The level bar: what one more level brings, or that there is none.
inline std::string PreviewNextLevel(std::string_view changes) {
  return Fill("次のレベル: %1", {changes});
}
inline constexpr const char* kPreviewTopLevel = "最高レベル";
// A spin bar: a step down, then a step up.
inline std::string PreviewSteps(std::string_view down, std::string_view up) {
  return Fill("◀ %1\n▶ %2", {down, up});
}

// Build summary: the build as plain text for the clipboard, in the window's
// own words (the row words come from the figure table):
//
//   Class : 剣士
//   Level : 2   Bonus : 4
//   STR : 20 (0)            one line per attribute, with the points added
//   STAMINA : 82
//   LIFE : 85 (86)          with equipment in parentheses, when it adds
//   MANA : 11
//   ManaHeal : 0 % (0.1/s)
//   追加 Life : +1   追加 Mana : 0   追加 Mana : 0 %
//   普通 : Bonus+5 Life+20  one line per difficulty, the boxes taken
//   悪夢 : -

// "Level : 2"; a value with a unit is "0 %".
inline std::string SummaryField(std::string_view word, std::string_view value) {
  return Fill("%1 : %2", {word, value});
}
inline std::string SummaryWithUnit(std::string_view value, std::string_view unit) {
  return Fill("%1 %2", {value, unit});
}
// Between two fields on one line.
inline constexpr const char* kSummaryGap = "   ";
// A figure with what goes with it: "VIT : 26 (+1)", "ManaHeal : 0 % (0.1/s)";
// life and mana with equipment come in parentheses already ("85 (86)").
inline std::string SummaryAside(std::string_view text, std::string_view aside) {
  return Fill("%1 (%2)", {text, aside});
}
inline std::string SummaryWithEquipment(std::string_view plain, std::string_view real) {
  return Fill("%1 %2", {plain, real});
}
// A difficulty's line: the captions of the boxes taken, joined by blanks, or
// kSummaryNoneTaken.
inline constexpr const char* kSummaryTakenSeparator = " ";
inline constexpr const char* kSummaryNoneTaken = "-";

// The figures' breakdowns: the tooltip of a figure and orrinwick-sheet
// --explain. A line per source or step (words), its working (a formula with
// the numbers) and its value; the figures are named by the figure table.

// The class's starting value, the points the player added, the sum of two
// growth terms, its floor (toward minus infinity), a rounding to the nearest
// integer (a tie goes to the even one).
inline constexpr const char* kBreakdownStart = "初期値";
inline constexpr const char* kBreakdownAdded = "振り分け";
inline constexpr const char* kBreakdownSum = "合計";
inline constexpr const char* kBreakdownFloor = "小数点以下切り捨て";
inline constexpr const char* kBreakdownRound = "四捨五入";
inline constexpr const char* kBreakdownRoundTie = "四捨五入 (ちょうど .5 は偶数へ)";
// The steps of the regeneration: the base rate, the rate in tenths per
// second, the tenths as the figure per second.
inline constexpr const char* kBreakdownBaseRegen = "基本回復";
inline constexpr const char* kBreakdownTenths = "0.1/s 単位";
inline constexpr const char* kBreakdownSingle = "毎秒の回復量";
// A figure taken as it stands: the class, the level, a bonus, a box.
inline constexpr const char* kBreakdownEntered = "入力値";
// A class rate the settings file gives with more digits than the rules keep:
// the value read and its tenth, "2.75 → 2.8".
inline std::string BreakdownRateRounded(std::string_view read, std::string_view tenth) {
  return Fill("(%1 → %2)", {read, tenth});
}
// Beside LIFE or MANA when equipment changes nothing.
inline constexpr const char* kBreakdownNotShown = "表示なし";
// A build whose arithmetic leaves 16 bits: no figure.
inline constexpr const char* kBreakdownOverflow = "範囲外 (16 bit)";
// "VIT 振り分け": the attribute whose added points feed a figure.
inline std::string BreakdownAddedTo(std::string_view attribute) {
  return Fill("%1 %2", {attribute, kBreakdownAdded});
}
// The workings.
inline std::string BreakdownPlus(std::string_view a, std::string_view b) {
  return Fill("%1 + %2", {a, b});
}
inline std::string BreakdownMinus(std::string_view a, std::string_view b) {
  return Fill("%1 - %2", {a, b});
}
inline std::string BreakdownTimes(std::string_view a, std::string_view b) {
  return Fill("%1 × %2", {a, b});
}
inline std::string BreakdownPerLevel(std::string_view level, std::string_view per_level) {
  return Fill("(%1 - 1) × %2", {level, per_level});
}
inline std::string BreakdownLevelPoints(std::string_view level) {
  return Fill("5 × (%1 - 1)", {level});
}
inline std::string BreakdownPercent(std::string_view mana, std::string_view percent) {
  return Fill("%1 × %2 / 100", {mana, percent});
}
inline std::string BreakdownBaseRegen(std::string_view mana) {
  return Fill("%1 × 256 / 3000", {mana});
}
inline std::string BreakdownRegenBonus(std::string_view base, std::string_view bonus_plus_100) {
  return Fill("%1 × (%2) / 100", {base, bonus_plus_100});
}
inline std::string BreakdownRegenTenths(std::string_view per_second) {
  return Fill("%1 × 25 / 256 × 10", {per_second});
}
inline std::string BreakdownTenthsToUnits(std::string_view tenths) {
  return Fill("%1 / 10", {tenths});
}
// orrinwick-sheet --explain: the line above each file's breakdown.
inline std::string ToolExplainHead(std::string_view file, std::string_view figure) {
  return Fill("%1: %2", {file, figure});
}

// The companion command orrinwick-sheet: --help, and its lines on standard
// error, each "orrinwick-sheet: FILE: fault" or "orrinwick-sheet: what".

inline constexpr const char* kToolUsage =
    "usage: orrinwick-sheet [--settings FILE] [--json] FILE.st [FILE.st ...]\n"
    "       orrinwick-sheet [--settings FILE] [--json] --diff A.st B.st\n"
    "       orrinwick-sheet [--settings FILE] --explain FIGURE [--exact] FILE.st [FILE.st ...]\n"
    "       orrinwick-sheet [--settings FILE] --code FILE.st [FILE.st ...]\n"
    "       orrinwick-sheet [--settings FILE] [--json] [--diff] --from-code CODE [CODE ...]\n"
    "       orrinwick-sheet [--settings FILE] [--json | --csv] --plan ORDER\n"
    "                       [--box-levels N,N,N,N,N,N] FILE.st [FILE.st ...]\n"
    "       orrinwick-sheet [--settings FILE] [--json | --csv] --link-plan\n"
    "                       --from-code LINK [LINK ...]\n"
    "\n"
    "Loads each character file into a fresh sheet, as the window's Load command\n"
    "does, and prints its figures: a table with one column per file, or with\n"
    "--json an array of one object per file. --diff compares two builds and\n"
    "gives the change of every figure from A to B. --explain shows, for each\n"
    "file, how one figure comes about: each source and step, in the order the\n"
    "rules compute them, ending in the figure. A build's name and note, where\n"
    "its file has them, come first: rows \"name\" and \"note\" of the table,\n"
    "members \"name\" and \"note\" in JSON.\n"
    "\n"
    "--plan prints, for each file, its class and equipment at every level from\n"
    "1 to 99 with the points of each level spent in ORDER, as the window's\n"
    "育成計画 shows it: \"STR=60, DEX=45, VIT=*\" puts points into STR until it\n"
    "reaches 60, then into DEX until 45, then the rest into VIT; points beyond\n"
    "the last step stay unspent. The file's level and added points are the\n"
    "plan's; its taken boxes count from level 1 unless --box-levels says from\n"
    "which level each box counts. Each level is loaded as Load loads it; a level\n"
    "Load refuses is marked refused. Each step's first level follows the table.\n"
    "\n"
    "--from-code also reads the page's links, its whole address or what follows\n"
    "the \"#\": a code with \";plan=ORDER;boxes=N,N,N,N,N,N\", \";name=\" and\n"
    "\";note=\", or a set \"set;CODE;name=...;CODE...\", whose builds print side\n"
    "by side as files do. A part of a link that cannot be read is said and the\n"
    "rest is read. --link-plan prints the plan each link carries, as --plan does.\n"
    "\n"
    "  --settings FILE  the settings file with the class table\n"
    "                   (default: orrinwick.ini beside this program)\n"
    "  --json           JSON output (UTF-8)\n"
    "  --diff           compare exactly two files\n"
    "  --explain FIGURE the figure as the table's first column names it, in\n"
    "                   any case: STR, life, \"LIFE 追加込み\", \"ManaHeal /s\", Level ...\n"
    "  --exact          with --explain: every digit of each number, not six\n"
    "  --code           print each build's code, one line each\n"
    "  --from-code      read the arguments as build codes or links instead of\n"
    "                   file names\n"
    "  --plan ORDER     the level plan of each file with this spending order:\n"
    "                   steps ATTRIBUTE=TOTAL (STR, DEX, VIT or ENE), the last\n"
    "                   one may be ATTRIBUTE=* (the rest)\n"
    "  --link-plan      with --from-code: the level plan each link carries\n"
    "  --box-levels N,N,N,N,N,N\n"
    "                   the level from which each reward box counts, in the\n"
    "                   window's order: 普通, 悪夢, 地獄 Bonus+5, then 普通, 悪夢,\n"
    "                   地獄 Life+20; 0 never\n"
    "  --csv            comma-separated values with a header row (RFC 4180),\n"
    "                   one line per file and level; with --plan\n"
    "  --help           this text\n"
    "  --version        the program's version\n"
    "\n"
    "Exit status: 0 every file loaded, 1 a file or a part of a link was refused\n"
    "or the output could not be written, 2 a usage error or a settings file that\n"
    "cannot be read.\n";
inline std::string ToolVersionLine(std::string_view version) {
  return Fill("orrinwick-sheet %1", {version});
}
// A character file, the settings file or standard output that failed; the
// fault is the system's words or a message the window would show in a box.
inline std::string ToolFileLine(std::string_view file, std::string_view fault) {
  return Fill("orrinwick-sheet: %1: %2", {file, fault});
}
inline constexpr const char* kToolStandardOutput = "standard output";
// Usage errors, each followed by kToolTryHelp.
inline std::string ToolLine(std::string_view what) {
  return Fill("orrinwick-sheet: %1", {what});
}
inline constexpr const char* kToolTryHelp = "Try 'orrinwick-sheet --help' for more information.";
inline constexpr const char* kToolSettingsNeedsFile = "--settings needs a file";
inline std::string ToolUnknownOption(std::string_view option) {
  return Fill("unknown option %1", {option});
}
inline constexpr const char* kToolNoFile = "no character file given";
inline constexpr const char* kToolDiffNeedsTwo = "--diff compares exactly two files";
inline constexpr const char* kToolExplainNeedsFigure = "--explain needs a figure";
// The figures with a breakdown, as the table names them, and the name given.
inline std::string ToolExplainUnknown(std::string_view names, std::string_view given) {
  return Fill("--explain takes one of: %1; not '%2'", {names, given});
}
inline constexpr const char* kToolExplainAlone = "--explain prints text for each file alone";
inline constexpr const char* kToolExactWithExplain = "--exact goes with --explain";
inline constexpr const char* kToolCodeOnly = "--code prints codes only";
// --plan: its usage errors, the heading over each file's table (the file and
// the order), the heads of the columns after the figures, the line of each
// step's first level (or kPlanNotReached), and the head of the file's
// column in --csv.
inline constexpr const char* kToolPlanNeedsOrder = "--plan needs a spending order";
inline std::string ToolPlanBadOrder(std::string_view refusal) {
  return Fill("--plan: %1", {refusal});
}
inline std::string ToolPlanBadOrderFor(std::string_view file, std::string_view refusal) {
  return Fill("--plan: %1: %2", {file, refusal});
}
inline constexpr const char* kToolBoxLevelsNeedsLevels = "--box-levels needs six levels";
inline std::string ToolBadBoxLevels(std::string_view given) {
  return Fill("--box-levels takes six levels from 0 (never) to 99, such as 1,0,0,30,0,0; not '%1'",
              {given});
}
inline constexpr const char* kToolPlanOptionsNeedPlan = "--box-levels and --csv go with --plan";
inline constexpr const char* kToolPlanAlone =
    "--plan prints a plan, not with --diff, --explain or --code";
inline constexpr const char* kToolJsonOrCsv = "--json and --csv are two outputs; give one";
inline std::string ToolPlanHead(std::string_view file, std::string_view order) {
  return Fill("%1: %2", {file, order});
}
inline constexpr const char* kToolPlanReachedColumn = "reached";
inline constexpr const char* kToolPlanRefusedColumn = "refused";
inline std::string ToolPlanReached(std::string_view step, std::string_view level) {
  return Fill("%1: %2", {step, level});
}
inline constexpr const char* kToolPlanFileColumn = "file";
// --link-plan: its usage errors, a link without a plan, and a link's order
// that its build's class does not fit (the order, and the order's refusal).
inline constexpr const char* kToolLinkPlanNeedsLinks =
    "--link-plan reads the plan of each link; it goes with --from-code";
inline constexpr const char* kToolLinkPlanOrPlan = "--plan and --link-plan are two plans; give one";
inline constexpr const char* kToolLinkPlanBoxLevels =
    "--link-plan takes the box levels from each link; not with --box-levels";
inline constexpr const char* kToolLinkPlanAlone =
    "--link-plan prints a plan, not with --diff, --explain or --code";
inline constexpr const char* kToolLinkNoPlan = "the link carries no plan (;plan=ORDER)";
inline std::string ToolLinkPlanFault(std::string_view order, std::string_view refusal) {
  return Fill("plan=%1: %2", {order, refusal});
}

// The table's head over the column of changes (--diff).
inline constexpr const char* kToolChangeColumn = "change";
// The rows of a build's name and its note, after the table's head, each
// only when a file shown has one.
inline constexpr const char* kToolNameRow = "name";
inline constexpr const char* kToolNoteRow = "note";

}  // namespace orrinwick::texts
