// SheetChanged, the signal the other views refresh on: once per user action
// that changed the sheet, after the sheet is whole, and never for a refused
// or cancelled action. Driven with real input on the real window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/entry_dialog.h"
#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "editor_actions.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// The character file's texts of the window's build with the value of
// [section] key set to `text`.
CharFileTexts TextsWith(Harness& h, const char* section, const char* key, const char* text) {
  CharFileTexts texts = CharFileTextsOf(h.window().sheet().State());
  texts.at(CharFileKeyPlace(section, key).value()) = text;
  return texts;
}

void Paste(Harness& h, const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  Press(h, Qt::Key_V, Qt::ControlModifier);
}

void LoadWritten(Harness& h, const char* name, const std::string& bytes) {
  const std::string path = h.PathUtf8(QString::fromLatin1(name));
  WriteBytes(path, bytes);
  Load(h, path);
}

// A settings file whose mana already fills 16 bits: one more point of mana
// overflows, and the step is refused with a box.
constexpr const char* kFullMana = "[Class]\nClass-00=Brim\n[Brim]\nStartMANA=32767\n";

struct Action {
  const char* name;
  const char* settings;               // the window's settings file
  std::function<void(Harness&)> set;  // before the action, not counted
  std::function<void(Harness&)> act;
  bool changes;  // whether the action changes the sheet
};

void Nothing(Harness&) {}

const Action kActions[] = {
    {"level step", kSettings, Nothing, [](Harness& h) { LevelUp(h); }, true},
    {"STR step up with a point to spend", kSettings, [](Harness& h) { LevelUp(h); },
     [](Harness& h) { Spin(h, "HScr_Status(0)", true); }, true},
    {"life step down", kSettings, Nothing, [](Harness& h) { Spin(h, "HScr_Enchant(0)", false); },
     true},
    {"class step up", kSettings, Nothing, [](Harness& h) { Spin(h, "HScr_Class", true); }, true},
    {"points reward taken", kSettings, Nothing, [](Harness& h) { ClickBox(h, "Chk_Bonus(0)"); },
     true},
    {"life reward cleared", kSettings, [](Harness& h) { ClickBox(h, "Chk_Life(1)"); },
     [](Harness& h) { ClickBox(h, "Chk_Life(1)"); }, true},
    {"Load of a character file", kSettings, Nothing,
     [](Harness& h) {
       LoadWritten(h, "level12.st",
                   "[Quillmarsh]\nVersion=1\n[Class]\nClass=1\n[Status]\nLV=12\nVIT=7\n");
     },
     true},
    {"pasted build code", kSettings, Nothing,
     [](Harness& h) { Paste(h, BuildCode(TextsWith(h, "Status", "LV", "9"))); }, true},
    {"typed build", kSettings, Nothing,
     [](Harness& h) { h.window().LoadEntry(TextsWith(h, "Equip", "AddLife", "+30")); }, true},
    {"undo of a level step", kSettings, [](Harness& h) { LevelUp(h, 2); }, Undo, true},
    {"redo of a level step", kSettings,
     [](Harness& h) {
       LevelUp(h, 2);
       Undo(h);
     },
     Redo, true},

    {"STR step up with no unspent points", kSettings, Nothing,
     [](Harness& h) { Spin(h, "HScr_Status(0)", true); }, false},
    {"class step down at the first class", kSettings, Nothing,
     [](Harness& h) { Spin(h, "HScr_Class", false); }, false},
    {"mana step that would leave 16 bits", kFullMana, Nothing,
     [](Harness& h) { Spin(h, "HScr_Enchant(1)", true); }, false},
    {"cancelled Load", kSettings, Nothing,
     [](Harness& h) { h.window().findChild<QAction*>(QStringLiteral("M_LOAD"))->trigger(); },
     false},
    {"Load of a file that is no character file", kSettings, Nothing,
     [](Harness& h) { LoadWritten(h, "notes.st", "shopping list\n"); }, false},
    {"Load of the build already shown", kSettings, Nothing,
     [](Harness& h) {
       const std::string path = h.PathUtf8(QStringLiteral("shown.st"));
       QVERIFY(SaveCharFile(h.window().sheet(), path, h.notifier));
       Load(h, path);
     },
     false},
    {"pasted text that is no build code", kSettings, Nothing, [](Harness& h) { Paste(h, "hello"); },
     false},
    {"typed level out of range", kSettings, Nothing,
     [](Harness& h) { h.window().LoadEntry(TextsWith(h, "Status", "LV", "100")); }, false},
    {"undo with nothing to undo", kSettings, Nothing, Undo, false},
    {"redo with nothing to redo", kSettings, [](Harness& h) { LevelUp(h); }, Redo, false},
};

// "HScr_Status.0" as the window names the control: "HScr_Status(0)".
QString WindowName(const std::string& key) {
  return ControlObjectName(*ControlOfKey(key));
}

// The shared table's steps as a player makes them in the window: the
// arrows and boxes clicked, the level bar held with a key, a field typed
// into the entry dialog and committed with Return (given up with Escape).
class WindowActions {
 public:
  explicit WindowActions(Harness& h) : h_(h) {}
  ~WindowActions() {
    if (dialog_) dialog_->reject();
  }

  void Run(const ActionStep& s) {
    switch (s.what) {
      case Do::Step:
        if (s.key == "HScr_LV") {
          StepLevel(s.up);
        } else {
          Spin(h_, qPrintable(WindowName(s.key)), s.up);
        }
        break;
      case Do::Hold:
        QVERIFY(s.key == "HScr_LV");  // the key hold; the mouse's repeats are timed
        held_ = true;
        repeats_ = false;
        break;
      case Do::Release:
        QTest::keyRelease(h_.Bar(QStringLiteral("HScr_LV")), Qt::Key_Right);
        held_ = false;
        break;
      case Do::Box:
        ClickBox(h_, qPrintable(WindowName(s.key)));
        break;
      case Do::Type: {
        const EntryField field = *FieldOfKey(s.key);
        if (!dialog_) dialog_ = h_.window().entry().Open(field);
        auto* number = qobject_cast<NumberField*>(dialog_->Field(field));
        QVERIFY(number != nullptr);
        number->selectAll();
        QTest::keyClick(number, Qt::Key_Delete);
        QTest::keyClicks(number, QString::fromStdString(s.text));
        break;
      }
      case Do::Commit:
        QVERIFY(dialog_);
        QTest::keyClick(dialog_->focusWidget(), Qt::Key_Return);
        break;
      case Do::Cancel:
        QVERIFY(dialog_);
        QTest::keyClick(dialog_->focusWidget(), Qt::Key_Escape);
        break;
      case Do::Code: {
        CharFileTexts t = CharFileTextsOf(h_.window().sheet().State());
        t.at(CharFileKeyPlace("Status", "LV").value()) = std::to_string(s.value);
        QGuiApplication::clipboard()->setText(QString::fromStdString(BuildCode(t)));
        QTest::keyClick(&h_.window(), Qt::Key_V, Qt::ControlModifier);
        break;
      }
      case Do::Undo:
        QTest::keyClick(&h_.window(), Qt::Key_Z, Qt::ControlModifier);
        break;
      case Do::Redo:
        QTest::keyClick(&h_.window(), Qt::Key_Y, Qt::ControlModifier);
        break;
      case Do::Pin:
        QTest::keyClick(&h_.window(), Qt::Key_D, Qt::ControlModifier);
        break;
    }
  }

 private:
  // Outside a hold a key press and release; within one the first press,
  // then the presses a held key repeats.
  void StepLevel(bool up) {
    QScrollBar* bar = h_.Bar(QStringLiteral("HScr_LV"));
    const Qt::Key key = up ? Qt::Key_Right : Qt::Key_Left;
    if (!held_) {
      QTest::keyClick(bar, key);
      return;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeats_);
    QCoreApplication::sendEvent(bar, &press);
    repeats_ = true;
  }

  Harness& h_;
  QPointer<EntryDialog> dialog_;
  bool held_ = false;
  bool repeats_ = false;
};

class RefreshTests : public QObject {
  Q_OBJECT

 private slots:
  // The rows every view runs (the build editor's own tests, the page's
  // binding): the same undo steps and the same build, from real input.
  void SharedActions_data() {
    QTest::addColumn<int>("row");
    for (size_t r = 0; r < EditorCases().size(); ++r)
      QTest::newRow(EditorCases()[r].name) << static_cast<int>(r);
  }

  void SharedActions() {
    QFETCH(int, row);
    const EditorCase& c = EditorCases()[static_cast<size_t>(row)];
    Harness h;
    QVERIFY(h.Show());
    WindowActions actions(h);
    for (const ActionStep& s : c.set) actions.Run(s);
    const SheetState start = h.window().sheet().Snapshot();
    const auto steps = static_cast<int>(h.window().editor().UndoCount());
    for (const ActionStep& s : c.act) actions.Run(s);
    QCOMPARE(static_cast<int>(h.window().editor().UndoCount()) - steps, c.undo_steps);
    QCOMPARE(h.Text(QStringLiteral("Lbl_LV")), QString::fromLatin1(c.level));
    QCOMPARE(h.Text(QStringLiteral("Lbl_Bonus")), QString::fromLatin1(c.bonus));
    QCOMPARE(h.window().editor().Pinned().has_value(), c.pinned);
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    if (c.undo_steps > 0) {
      for (int i = 0; i < c.undo_steps; ++i) Undo(h);
      QCOMPARE(Differs(h, start), QString());
    }
  }

  void OneSignalPerAction_data() {
    QTest::addColumn<int>("row");
    for (size_t r = 0; r < std::size(kActions); ++r)
      QTest::newRow(kActions[r].name) << static_cast<int>(r);
  }

  void OneSignalPerAction() {
    QFETCH(int, row);
    const Action& action = kActions[row];
    Harness h(action.settings);
    QVERIFY(h.Show());
    action.set(h);
    const SheetState before = h.window().sheet().Snapshot();
    const size_t boxes = h.notifier.boxes.size();

    // What a listener sees when the signal comes.
    std::vector<SheetState> seen;
    QString view_then;
    connect(&h.window(), &Frm_Main::SheetChanged, this, [&] {
      seen.push_back(h.window().sheet().Snapshot());
      if (view_then.isEmpty()) view_then = ViewMismatch(h.window());
    });
    action.act(h);
    const SheetState after = h.window().sheet().Snapshot();

    QCOMPARE(!(after == before), action.changes);
    QCOMPARE(seen.size(), size_t{action.changes ? 1u : 0u});
    if (action.changes) {
      QVERIFY2(seen.front() == after, "the signal came before the action was done");
      QCOMPARE(view_then, QString());
    }
    // A refusal says why at most once; an action that changes the sheet
    // says nothing.
    QVERIFY(h.notifier.boxes.size() - boxes <= (action.changes ? 0u : 1u));
  }

  // The repeats of a held arrow are actions of their own: one signal each,
  // each after its step is whole.
  void HeldArrowSignalsOncePerRepeat() {
    Harness h;
    QVERIFY(h.Show());
    QScrollBar* bar = h.Bar(QStringLiteral("HScr_LV"));
    QSignalSpy spy(&h.window(), &Frm_Main::SheetChanged);
    int shown_wrong = 0;
    connect(&h.window(), &Frm_Main::SheetChanged, this, [&] {
      if (!ViewMismatch(h.window()).isEmpty()) ++shown_wrong;
    });
    const QPoint at = BarPart(bar, QStyle::SC_ScrollBarAddLine).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(1000);  // well past the arrow's auto-repeat delay
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    const int steps = bar->value() - 1;
    QVERIFY(steps > 1);
    QCOMPARE(spy.count(), steps);
    QCOMPARE(shown_wrong, 0);
  }
};

}  // namespace

QObject* MakeRefreshTests() {
  return new RefreshTests;
}

}  // namespace orrinwick::testing

#include "refresh_tests.moc"
