// The build editor alone: the shared table of user actions, each with the
// undo steps it must make and the build it must leave, and what a view
// relies on beyond it (a refused typed build keeps the build, a preview
// changes nothing, the pin).
#include "charfile/build_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "charfile/build_code.h"
#include "charfile/charfile_keys.h"
#include "editor_actions.h"
#include "test_support.h"

namespace orrinwick::testing {
namespace {

class EditorFixture {
 public:
  EditorFixture() {
    UseSettings(dir_);
    sheet_ = std::make_unique<Sheet>(rec_);
    sheet_->StartUp();
    editor_ = std::make_unique<BuildEditor>(*sheet_, rec_);
  }

  BuildEditor& editor() { return *editor_; }
  RecordingNotifier& rec() { return rec_; }

  // One step of a row, as the editor's callers make it.
  void Run(const ActionStep& s) {
    BuildEditor& e = *editor_;
    switch (s.what) {
      case Do::Step:
        e.Step(*ControlOfKey(s.key), s.up);
        break;
      case Do::Hold:
        e.BeginRun(*ControlOfKey(s.key));
        break;
      case Do::Release:
        e.EndRun();
        break;
      case Do::Box: {
        const ControlId box = *ControlOfKey(s.key);
        e.SetBox(box, e.sheet().Value(box) != 1);
        break;
      }
      case Do::Type: {
        typed_ = EntryOf(e.State());
        field_ = FieldOfKey(s.key);
        EntryText(*typed_, *field_) = s.text;
        const SheetState before = e.State();
        e.PreviewEntry(*typed_);
        EXPECT_EQ(e.State(), before) << "a preview changed the build";
        break;
      }
      case Do::Commit:
        e.ApplyEntry(*typed_);
        typed_.reset();
        break;
      case Do::Cancel:
        typed_.reset();
        break;
      case Do::Code: {
        CharFileTexts t = CharFileTextsOf(e.State());
        t.at(CharFileKeyPlace("Status", "LV").value()) = std::to_string(s.value);
        e.LoadCode(BuildCode(t));
        break;
      }
      case Do::Undo:
        e.Undo();
        break;
      case Do::Redo:
        e.Redo();
        break;
      case Do::Pin:
        e.Pin();
        break;
    }
  }

 private:
  ScratchDir dir_;
  RecordingNotifier rec_;
  std::unique_ptr<Sheet> sheet_;
  std::unique_ptr<BuildEditor> editor_;
  std::optional<BuildEntry> typed_;
  std::optional<EntryField> field_;
};

class EditorActionTest : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorActionTest, MakesItsUndoStepsAndLeavesItsBuild) {
  const EditorCase& c = GetParam();
  EditorFixture f;
  for (const ActionStep& s : c.set) f.Run(s);
  const SheetState start = f.editor().State();
  const auto steps = static_cast<int>(f.editor().UndoCount());
  for (const ActionStep& s : c.act) f.Run(s);
  EXPECT_EQ(static_cast<int>(f.editor().UndoCount()) - steps, c.undo_steps);
  EXPECT_EQ(f.editor().State().Lbl_LV, c.level);
  EXPECT_EQ(f.editor().State().Lbl_Bonus, c.bonus);
  EXPECT_EQ(f.editor().Pinned().has_value(), c.pinned);
  EXPECT_EQ(f.rec().boxes.size(), 0u);
  // The steps the row made take the build back to where it began.
  if (c.undo_steps > 0) {
    for (int i = 0; i < c.undo_steps; ++i) EXPECT_TRUE(f.editor().Undo());
    EXPECT_EQ(f.editor().State(), start);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, EditorActionTest, ::testing::ValuesIn(EditorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildEditorTest, OperationsSayWhetherTheBuildChanged) {
  EditorFixture f;
  BuildEditor& e = f.editor();
  EXPECT_TRUE(e.SetLevel(10));
  EXPECT_FALSE(e.SetLevel(10));
  EXPECT_FALSE(e.SetLevel(kHighestLevel + 1));
  EXPECT_FALSE(e.SetLevel(kLowestLevel - 1));
  EXPECT_TRUE(e.SetLevel(kHighestLevel));
  EXPECT_FALSE(e.Step({Ctl::HScr_LV}, true));  // the bar's end
  EXPECT_FALSE(e.PageStep({Ctl::HScr_LV}, true));
  EXPECT_TRUE(e.PageStep({Ctl::HScr_LV}, false));
  EXPECT_EQ(e.State().Lbl_LV, "94");
  EXPECT_TRUE(e.SetLevel(kLowestLevel + 2));
  EXPECT_TRUE(e.PageStep({Ctl::HScr_LV}, false));  // stops at the range's end
  EXPECT_EQ(e.State().Lbl_LV, "1");
  EXPECT_TRUE(e.SetLevel(kHighestLevel));
  EXPECT_TRUE(e.SelectClass(1));
  EXPECT_EQ(e.State().ClassIndex, 1);
  EXPECT_TRUE(e.SelectClass(400));  // the end of the list
  EXPECT_EQ(e.State().ClassIndex, 2);
  EXPECT_FALSE(e.SelectClass(2));
  EXPECT_FALSE(e.SetControl({Ctl::Lbl_LV}, 5));  // a caption is no widget
  EXPECT_TRUE(e.Undo());
  EXPECT_TRUE(e.Redo());
  EXPECT_FALSE(e.Redo());
}

// A refused typed build says why and leaves the build, its history and the
// boxes as they were.
TEST(BuildEditorTest, RefusedEntryKeepsTheBuild) {
  EditorFixture f;
  BuildEditor& e = f.editor();
  e.SetLevel(20);
  const SheetState before = e.State();
  BuildEntry typed = EntryOf(before);
  EntryText(typed, EntryField::STR) = "500";
  const BuildEditor::Applied a = e.ApplyEntry(typed);
  EXPECT_FALSE(a.changed);
  EXPECT_FALSE(a.check.ok);
  EXPECT_EQ(a.check.refusal,
            "STR・DEX・VIT・ENE: 振り分けが 385 ポイント多すぎます（Level と Bonus+5 で 95）");
  EXPECT_EQ(e.State(), before);
  EXPECT_EQ(e.UndoCount(), 1u);

  EntryText(typed, EntryField::STR) = "25";
  const BuildEditor::Applied b = e.ApplyEntry(typed);
  EXPECT_TRUE(b.changed);
  EXPECT_EQ(e.State().Lbl_Status[0], "25");
  EXPECT_EQ(e.UndoCount(), 2u);
}

// A load refused by its checks is no step; a pinned build outlives changes
// and is the reference until unpinned.
TEST(BuildEditorTest, RefusedLoadIsNoStepAndThePinStays) {
  EditorFixture f;
  BuildEditor& e = f.editor();
  e.SetLevel(5);
  e.Pin();
  const SheetState pinned = e.State();
  EXPECT_FALSE(e.LoadCode("RWK1-nonsense").ok);
  EXPECT_EQ(f.rec().boxes.size(), 1u);
  EXPECT_EQ(e.UndoCount(), 1u);
  e.SetLevel(7);
  ASSERT_TRUE(e.Pinned().has_value());
  EXPECT_EQ(*e.Pinned(), pinned);
  e.Unpin();
  EXPECT_FALSE(e.Pinned().has_value());
}

// The history keeps its newest steps up to its limit.
TEST(BuildEditorTest, HistoryKeepsItsNewestSteps) {
  EditorFixture f;
  BuildEditor& e = f.editor();
  for (int level = 2; level <= 99; ++level) e.SetLevel(level);
  int undone = 0;
  while (e.Undo()) ++undone;
  EXPECT_EQ(undone, 98);
  EXPECT_EQ(e.State().Lbl_LV, "1");
}

}  // namespace
// A typed build's name and note are applied with it, as one step, in the
// form a file gives them back; a name alone is a step too.
TEST(BuildEditorTest, TypedNameAndNoteAreOneStepWithTheBuild) {
  EditorFixture f;
  BuildEditor& e = f.editor();
  BuildEntry typed = EntryOf(e.State());
  EntryText(typed, EntryField::Level) = "12";
  typed.name = "Levelling";
  typed.note = "to 40\nthen VIT";
  EXPECT_TRUE(e.ApplyEntry(typed).changed);
  EXPECT_EQ(e.UndoCount(), 1u);
  EXPECT_EQ(e.State().Lbl_LV, "12");
  EXPECT_EQ(e.State().BuildName, "Levelling");
  EXPECT_EQ(e.State().BuildNote, "to 40 then VIT");  // one line, as a file keeps it
  BuildEntry renamed = EntryOf(e.State());
  renamed.name = "End build";
  EXPECT_TRUE(e.ApplyEntry(renamed).changed);
  EXPECT_EQ(e.UndoCount(), 2u);
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.State().BuildName, "Levelling");
  EXPECT_FALSE(e.ApplyEntry(EntryOf(e.State())).changed);
}

}  // namespace orrinwick::testing
