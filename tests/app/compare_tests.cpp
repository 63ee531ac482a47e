// The compare window "比較": opened and re-pinned with Ctrl+D, its reference
// from a file or a code, its cells against the companion tool's comparison of
// the same two builds, closing, keyboard use and what a screen reader reads.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "app/compare_window.h"
#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "rules/figures.h"
#include "rules/numbers.h"
#include "test_support.h"
#include "tests_list.h"
#include "texts/feature_texts.h"
#include "torn_save.h"

namespace orrinwick::testing {
namespace {

// The key goes to whichever widget has the focus, as a typed key would, so a child such as the
// code field or a button gets it first. The fallback serves just for the case that nothing has the
// focus.
void Press(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers mods) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target != nullptr ? target : fallback, key, mods);
}

// Ctrl+D in the main window; returns the compare window it opened.
CompareWindow* Pin(Harness& h) {
  // An earlier step may have left the compare window active, so the main window is activated
  // before the key is sent to it. The result is null if the key made no window; it is the same
  // window again when one was made before.
  h.window().activateWindow();
  QTest::keyClick(&h.window(), Qt::Key_D, Qt::ControlModifier);
  return h.window().compare().window();
}

// Looks through all descendants for one with this object name and type T. A wrong name and a right
// name on another type both give null, so a renamed widget shows up here first.
template <typename T>
T* Child(CompareWindow* w, const char* name) {
  return w->findChild<T*>(QString::fromLatin1(name));
}

// Runs the tool to its end and parses its standard output. A tool that cannot start, takes more
// than 30 seconds, exits with an error or prints something other than a JSON array yields an empty
// array, so callers tell failure by the size.
QJsonArray ToolJson(Harness& h, const QStringList& args) {
  QProcess tool;
  tool.start(QStringLiteral(ORRINWICK_SHEET_EXE),
             QStringList{QStringLiteral("--settings"), h.Path(QStringLiteral("orrinwick.ini")),
                         QStringLiteral("--json")} +
                 args);
  if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
    // The tool's own error text goes to the test log, since the caller learns no more than that
    // the array is empty.
    qWarning() << tool.readAllStandardError();
    return {};
  }
  return QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
}

// A figure's member of a JSON object: a control array's figures share one
// array member.
QJsonValue Member(const QJsonObject& o, const Figure& f) {
  // For {Lbl_Status, 2} this reads the array under the figure's key and takes its element 2; a
  // control that is no array is read directly. A missing key or element gives an undefined value,
  // which turns into an empty string in toString() and fails isDouble(), and so matches an empty
  // cell.
  const QJsonValue v = o.value(QString::fromLatin1(f.json_key));
  return ArraySize(f.id.ctl) > 1 ? v.toArray().at(f.id.index) : v;
}

// A change as the window marks it: ▲ up, ▼ down.
QString Marked(double change) {
  // The sign comes from SignedNumText and just the arrow is added here: 5 gives "▲+5", -1 gives
  // "▼-1", and 0 falls through both tests and stays a bare "0".
  const QString text = QString::fromStdString(SignedNumText(change));
  if (change > 0) return QStringLiteral("▲") + text;
  if (change < 0) return QStringLiteral("▼") + text;
  return text;
}

// "" when every cell of the compare window shows what `orrinwick-sheet --json
// --diff REF CUR` gives for the reference and the current build.
QString CellsAgainstTool(Harness& h, CompareWindow* compare, const QString& tag) {
  // The tag is part of both file names, so each step of a test writes its own pair, and it opens
  // every mismatch message, which tells the steps apart in the log.
  const QString ref = h.Path(tag + QStringLiteral("-ref.st"));
  const QString cur = h.Path(tag + QStringLiteral("-cur.st"));
  Sheet reference;
  // SaveCharFile takes a Sheet and the window holds a state, so the reference is put into a fresh
  // Sheet first. The window must have a reference when this is called, since it is dereferenced
  // unchecked.
  reference.Restore(*compare->reference());
  if (!SaveCharFile(reference, ref.toStdString(), h.notifier) ||
      !SaveCharFile(h.window().sheet(), cur.toStdString(), h.notifier))
    return QStringLiteral("cannot save");
  const QJsonArray out = ToolJson(h, {QStringLiteral("--diff"), ref, cur});
  // A good answer has two elements, the reference and then the current build; the second also
  // carries the "diff" object. The size test also catches the empty array that ToolJson gives on
  // failure.
  if (out.size() != 2) return QStringLiteral("the tool gave no comparison");
  const QJsonObject a = out[0].toObject(), b = out[1].toObject();
  const QJsonObject diff = b.value(QStringLiteral("diff")).toObject();
  // This goes through rows(), the figures alone. The input rows below them are not among these
  // ids, so InputRowsShowTheCause checks them by label name.
  for (const ControlId& id : compare->rows()) {
    const Figure& f = *FindFigure(id);
    const QJsonValue change = Member(diff, f);
    // A change that is not a number in the tool's output means an empty cell, which is not the
    // same as "0", an unchanged figure.
    const QString want_change = change.isDouble() ? Marked(change.toDouble()) : QString();
    const QString name = QString::fromStdString(FigureName(f));
    // The text cells must equal the tool's strings exactly. The first mismatch is returned as a
    // sentence, so a QCOMPARE with an empty QString prints which figure differs and both values.
    if (compare->RefText(id) != Member(a, f).toString())
      return QStringLiteral("%1 %2: reference %3, tool %4")
          .arg(tag, name, compare->RefText(id), Member(a, f).toString());
    if (compare->CurText(id) != Member(b, f).toString())
      return QStringLiteral("%1 %2: current %3, tool %4")
          .arg(tag, name, compare->CurText(id), Member(b, f).toString());
    if (compare->ChangeText(id) != want_change)
      return QStringLiteral("%1 %2: change '%3', tool '%4'")
          .arg(tag, name, compare->ChangeText(id), want_change);
  }
  return {};
}

// QTest runs each private slot as one test, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own Harness, so no sheet, queued dialog answer or
// recorded box carries over from one test to the next.
class CompareTests : public QObject {
  Q_OBJECT

 private slots:
  void CtrlDOpensItBesideTheWindowWithoutBlockingIt() {
    Harness h;
    QVERIFY(h.Show());
    QVERIFY(h.window().compare().window() == nullptr);  // made at the first Ctrl+D
    // Room on the right of the main window for the compare window.
    h.window().move(h.window().screen()->availableGeometry().topLeft());
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(compare));
    QCOMPARE(compare->windowTitle(), QStringLiteral("比較"));
    QVERIFY(!compare->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Strictly greater: the left edge of the compare window's frame must lie past the main
    // window's last pixel column, so the two do not overlap even by their borders.
    QVERIFY(compare->frameGeometry().left() > h.window().frameGeometry().right());
    QVERIFY(h.window().screen()->availableGeometry().contains(compare->frameGeometry()));
    QVERIFY(compare->reference() && *compare->reference() == h.window().sheet().State());
    // The main window still takes input, and the comparison follows it.
    ClickBox(h, "Chk_Bonus(0)");
    QCOMPARE(h.window().sheet().State().Chk_Bonus[0], int16_t{1});
    // Ticking the box raises the unspent points by 5 in the sheet while the reference keeps the
    // old figure, so the change shows without a second Ctrl+D.
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Bonus}), QStringLiteral("▲+5"));
    // The rows are the window's class, level, unspent and derived figures.
    QCOMPARE(compare->rows().size(), size_t{13});
    QCOMPARE(QString::fromStdString(FigureName(*FindFigure(compare->rows().back()))),
             QStringLiteral("ManaHeal /s"));
  }

  void StaysOnTheScreenBesideAWindowInACorner() {
    Harness h;
    QVERIFY(h.Show());
    const QRect screen = h.window().screen()->availableGeometry();
    // QRect::right() is the last column inside the rectangle. On a screen with columns 0 to 1919,
    // a frame 800 wide goes to 1119 and ends at 1918, just inside the edge. That leaves no room on
    // the right, so the compare window has to go to the left.
    h.window().move(screen.right() - h.window().frameGeometry().width(),
                    screen.bottom() - h.window().frameGeometry().height());
    CompareWindow* compare = Pin(h);
    QVERIFY(QTest::qWaitForWindowExposed(compare));
    QVERIFY(screen.contains(compare->frameGeometry()));
    QVERIFY(compare->frameGeometry().right() < h.window().frameGeometry().left());
  }

  void CellsFollowEveryEditAsTheToolComparesThem() {
    Harness h;
    QVERIFY(h.Show());
    // The levels come before the status step because they bring the points it spends: five for a
    // level, one for a step. The reference pinned below therefore differs from a fresh build in
    // several figures.
    LevelUp(h, 4);
    Spin(h, "HScr_Status(2)", true);
    Spin(h, "HScr_Enchant(1)", true);
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    QCOMPARE(CellsAgainstTool(h, compare, QStringLiteral("pinned")), QString());
    struct Edit {
      const char* name;
      std::function<void()> act;
    };
    // The edits build on one another and are not reset between steps, so their order matters:
    // "undo" takes back the life box ticked just before it, and the class changes on a build that
    // already carries all the rest.
    const Edit edits[] = {
        {"levels", [&h] { LevelUp(h, 9); }},
        {"vitality", [&h] { Spin(h, "HScr_Status(2)", true); }},
        {"energy", [&h] { Spin(h, "HScr_Status(3)", true); }},
        {"life bonus", [&h] { Spin(h, "HScr_Enchant(0)", true); }},
        {"mana percent", [&h] { Spin(h, "HScr_Enchant(2)", false); }},
        {"regeneration", [&h] { Spin(h, "HScr_ManaHeal", true); }},
        {"points box", [&h] { ClickBox(h, "Chk_Bonus(2)"); }},
        {"life box", [&h] { ClickBox(h, "Chk_Life(1)"); }},
        {"undo", [&h] { QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier); }},
        {"class", [&h] { Spin(h, "HScr_Class", true); }},
    };
    for (const Edit& e : edits) {
      e.act();
      // Compared after every edit and not just at the end, so a cell that fails to follow one edit
      // is reported under that edit's name, even if a later edit would have refreshed it.
      QCOMPARE(CellsAgainstTool(h, compare, QString::fromLatin1(e.name)), QString());
    }
    // The notifier also receives whatever the saves in CellsAgainstTool report, so this covers
    // both the edits and the files written for the tool.
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
  }

  void CtrlDAgainPinsTheBuildAsItIsThen() {
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    LevelUp(h, 3);
    Spin(h, "HScr_Status(0)", true);
    // Shows first that the build has moved away from the reference; otherwise the second pin would
    // have nothing to change and the zeros below would prove little.
    QCOMPARE(compare->ChangeText({Ctl::Lbl_LV}), QStringLiteral("▲+3"));
    // From the compare window itself, where the focus now may be.
    compare->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == compare);
    Press(compare, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(*compare->reference(), h.window().sheet().State());
    for (const ControlId& id : compare->rows()) {
      // Two kinds of row have an empty change instead of "0": the class, which has no numeric
      // difference, and a figure with no text in the current build, where nothing is shown on
      // either side after pinning.
      const QString want = id.ctl == Ctl::Lbl_Class || compare->CurText(id).isEmpty()
                               ? QString()
                               : QStringLiteral("0");
      QCOMPARE(compare->ChangeText(id), want);
    }
  }

  void ReferenceFromAFileLeavesTheSheet() {
    Harness h;
    QVERIFY(h.Show());
    const std::string file = h.PathUtf8(QStringLiteral("ref.st"));
    WriteBytes(file,
               "[Quillmarsh]\nVersion=1\n[Class]\nClass=1\n[Status]\nLV=20\nVIT=9\n"
               "[Equip]\nAddLife=+2.5\n[Bonus5]\nHell=1\n");
    CompareWindow* compare = Pin(h);
    // Moves the sheet off the pinned build, from level 1 to 3, and leaves steps that undo can take
    // back; the check with Ctrl+Z below depends on that.
    LevelUp(h, 2);
    const SheetState before = h.window().sheet().Snapshot();
    // The answer has to be queued before the click, because the dialog is asked for and answered
    // while the click is being handled.
    h.dialogs.answers.push_back(file);
    QTest::mouseClick(Child<QPushButton>(compare, "Btn_RefFile"), Qt::LeftButton);
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QVERIFY(h.window().sheet().State() == before);
    // The expected reference is made separately, by loading the same file into a sheet that has
    // been started up. What the file does not mention then has its start value on both sides.
    Sheet loaded;
    loaded.StartUp();
    QVERIFY(LoadCharFile(loaded, file, h.notifier).ok);
    QVERIFY(*compare->reference() == loaded.State());
    QCOMPARE(compare->RefText({Ctl::Lbl_LV}), QStringLiteral("20"));
    QCOMPARE(CellsAgainstTool(h, compare, QStringLiteral("file")), QString());
    // Undo has nothing new to take back: the sheet was not touched.
    QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier);
    // Two level steps took the sheet from 1 to 3, so one undo gives "2". Had loading the reference
    // left an undo step of its own, this Ctrl+Z would have taken that back and the level would
    // still be 3.
    QCOMPARE(h.window().sheet().State().Lbl_LV, std::string("2"));

    // A file Load refuses: one box, the reference stays.
    const SheetState kept = *compare->reference();
    // The settings file can be read but is not a character file, so this reaches the refusal for
    // wrong content and not the one for a failed read.
    h.dialogs.answers.push_back(h.PathUtf8(QStringLiteral("orrinwick.ini")));
    QTest::mouseClick(Child<QPushButton>(compare, "Btn_RefFile"), Qt::LeftButton);
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].text, std::string("キャラデータファイルではありません"));
    QCOMPARE(h.notifier.boxes[0].caption, std::string("読込エラー"));
    QVERIFY(*compare->reference() == kept);

    // A file that cannot be read at all: still one box, with the reason in it.
    h.dialogs.answers.push_back(h.PathUtf8(QString()));
    QTest::mouseClick(Child<QPushButton>(compare, "Btn_RefFile"), Qt::LeftButton);
    QCOMPARE(h.notifier.boxes.size(), size_t{2});
    QCOMPARE(h.notifier.boxes[1].caption, std::string("読込エラー"));
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The text after the opening 「 is the reason for the failure and is left open.
    QVERIFY2(h.notifier.boxes[1].text.rfind("キャラデータファイルではありません\n「", 0) == 0,
             h.notifier.boxes[1].text.c_str());
    QVERIFY(*compare->reference() == kept);
  }

  // A file beside which a save in place was cut short: one box naming the
  // copy; the reference and both files stay.
  void TornFileIsNoReference() {
    Harness h;
    QVERIFY(h.Show());
    const std::string file = h.PathUtf8(QStringLiteral("torn.st"));
    const std::string old = "[Quillmarsh]\nVersion=1\n[Status]\nLV=20\n";
    WriteBytes(file, old);
    LevelUp(h, 4);
    // The save inside must fail, and the result names the copy left beside the file. A QVERIFY in
    // the lambda leaves the lambda and not the test, though the failure is still recorded.
    const std::string copy = TearWhileSaving(
        file, [&] { QVERIFY(!SaveCharFile(h.window().sheet(), file, h.notifier)); });
    QVERIFY(!copy.empty());
    // The failed save may have raised boxes of its own. They are cleared so that the count below
    // covers just what the compare window reports.
    h.notifier.boxes.clear();
    // The bytes are taken after the interrupted save, so the check at the end shows that trying to
    // use the file as a reference neither repaired nor rewrote it. The copy must still hold the
    // old content in full.
    const std::string torn = ReadBytes(file);
    CompareWindow* compare = Pin(h);
    const SheetState kept = *compare->reference();
    h.dialogs.answers.push_back(file);
    QTest::mouseClick(Child<QPushButton>(compare, "Btn_RefFile"), Qt::LeftButton);
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].text, texts::InterruptedSave(file, copy));
    QCOMPARE(h.notifier.boxes[0].caption, std::string("読込エラー"));
    QVERIFY(*compare->reference() == kept);
    QCOMPARE(ReadBytes(file), torn);
    QCOMPARE(ReadBytes(copy), old);
  }

  void ReferenceFromACodeLeavesTheSheet_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    Harness h;
    // Level 33 is what the test looks for in the reference column later, far from the starting
    // level, so a reference that was never replaced cannot pass.
    h.window().sheet().SetValue({Ctl::HScr_LV}, 33);
    h.window().sheet().SetValue({Ctl::Chk_Life, 2}, 1);
    const std::string code = BuildCodeOf(h.window().sheet().State());
    QTest::newRow("code") << QString::fromStdString(code) << QString();
    // Small letters, and spaces in place of the hyphens, must be read as the same code.
    QTest::newRow("typed in small letters")
        << QString::fromStdString(code).toLower().replace(QLatin1Char('-'), QLatin1Char(' '))
        << QString();
    // One character short gives the message for a mistyped or cut code, while text that is no code
    // at all gives another one. The two rows keep these refusals apart.
    QTest::newRow("cut")
        << QString::fromStdString(code.substr(0, code.size() - 1))
        << QStringLiteral("ビルドコードが正しくありません（打ち間違いか、途中で切れています）");
    QTest::newRow("not a code") << QStringLiteral("hello")
                                << QStringLiteral("ビルドコードでもキャラデータでもありません");
  }

  void ReferenceFromACodeLeavesTheSheet() {
    QFETCH(QString, typed);
    QFETCH(QString, error);
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    const SheetState pinned = *compare->reference();
    // Changes the sheet after pinning, so the pinned reference, the sheet and the typed code are
    // three different builds and a mix-up between them is seen.
    Spin(h, "HScr_Class", true);
    const SheetState before = h.window().sheet().Snapshot();
    QLineEdit* field = Child<QLineEdit>(compare, "Txt_RefCode");
    compare->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == compare);
    field->setFocus();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(h.window().sheet().State() == before);
    // An empty error column marks a code that must be accepted. Either way the sheet must be
    // unchanged, which is why that check stands before this branch.
    if (error.isEmpty()) {
      QCOMPARE(h.notifier.boxes.size(), size_t{0});
      QCOMPARE(compare->RefText({Ctl::Lbl_LV}), QStringLiteral("33"));
      QCOMPARE(CellsAgainstTool(h, compare, QStringLiteral("code")), QString());
    } else {
      QCOMPARE(h.notifier.boxes.size(), size_t{1});
      QCOMPARE(QString::fromStdString(h.notifier.boxes[0].text), error);
      // A refused code must leave the earlier reference in place, neither cleared nor partly
      // overwritten.
      QVERIFY(*compare->reference() == pinned);
    }
  }

  void ClosingDropsTheReference() {
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    QVERIFY(compare->reference());
    // Closing hides the window and keeps the object, so the pointer stays usable below and the
    // next Ctrl+D returns the same address.
    compare->close();
    QVERIFY(!compare->isVisible());
    QVERIFY(!compare->reference());
    LevelUp(h, 5);  // edits with no reference change nothing there
    QVERIFY(!compare->reference());
    QCOMPARE(Pin(h), compare);
    QVERIFY(compare->isVisible());
    // The new reference is the build at the time of the second Ctrl+D: level 1 plus the five
    // levels added while the window was closed.
    QCOMPARE(compare->RefText({Ctl::Lbl_LV}), QStringLiteral("6"));
  }

  void TabVisitsTheButtonsAndTheCodeField() {
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    compare->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == compare);
    Child<QLineEdit>(compare, "Txt_RefCode")->setFocus();
    QStringList seen;
    // Four Tabs make one full round: three buttons and then the code field where it began. The key
    // goes to the current focus widget each time because the previous Tab has moved it.
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, (QStringList{"Btn_PinCurrent", "Btn_RefFile", "Btn_RefCode", "Txt_RefCode"}));
    // A button taken with the keyboard: Tab to it, then Space.
    h.dialogs.answers.push_back(std::nullopt);
    // The round ended on the code field, so the first Tab reaches Btn_PinCurrent and the second
    // Btn_RefFile.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Btn_RefFile"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(h.dialogs.open_asked, 1);
  }

  // Up and down marked ▲ and ▼; a row without change in the palette's
  // disabled text colour, a changed one in the ordinary one.
  void ChangesAreMarkedAndUnchangedRowsDimmed() {
    Harness h;
    QVERIFY(h.Show());
    // Pinned at level 6, then undone to 5, which makes the level -1 and the unspent points -5. The
    // vitality step below spends one more point, hence -6.
    LevelUp(h, 5);
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier);  // one level less
    QCOMPARE(compare->ChangeText({Ctl::Lbl_LV}), QStringLiteral("▼-1"));
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Bonus}), QStringLiteral("▼-5"));
    Spin(h, "HScr_Status(2)", true);
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Status, 2}), QStringLiteral("▲+1"));
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Bonus}), QStringLiteral("▼-6"));
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Status, 0}), QStringLiteral("0"));
    const QColor disabled = compare->palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor normal = compare->palette().color(QPalette::Active, QPalette::WindowText);
    // If the two colours were equal, the label checks below would pass whatever the window did.
    QVERIFY(disabled != normal);
    for (const char* cell :
         {"Ref(Lbl_Status(0))", "Cur(Lbl_Status(0))", "Chg(Lbl_Status(0))", "Chg(Chk_Bonus(1))"}) {
      auto* label = Child<QLabel>(compare, cell);
      QVERIFY2(label != nullptr, cell);
      // The colour is read from the Active group, the one an ordinary enabled label is drawn with.
      // A dimmed row therefore has the disabled colour set as its active colour.
      QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), disabled);
    }
    for (const char* cell : {"Ref(Lbl_LV)", "Chg(Lbl_LV)", "Chg(Lbl_Status(2))"}) {
      auto* label = Child<QLabel>(compare, cell);
      QVERIFY2(label != nullptr, cell);
      QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), normal);
    }
    // Another theme's palette: the rows follow its colours.
    QPalette theme = compare->palette();
    theme.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x12, 0x34, 0x56));
    theme.setColor(QPalette::Active, QPalette::WindowText, QColor(0x65, 0x43, 0x21));
    // The window must work out its labels' colours again when its palette changes. Colours copied
    // once into the labels would stay those of the old theme.
    compare->setPalette(theme);
    QCOMPARE(Child<QLabel>(compare, "Chg(Lbl_Status(0))")
                 ->palette()
                 .color(QPalette::Active, QPalette::WindowText),
             QColor(0x12, 0x34, 0x56));
    QCOMPARE(Child<QLabel>(compare, "Chg(Lbl_LV)")
                 ->palette()
                 .color(QPalette::Active, QPalette::WindowText),
             QColor(0x65, 0x43, 0x21));
    const QColor dimmed = QColor(0x12, 0x34, 0x56);
    // Pinned again, every row is unchanged and dimmed, its name too.
    Press(compare, Qt::Key_D, Qt::ControlModifier);
    // The level row had the ordinary colour until now, so this also shows that a row goes back to
    // dimmed. The label reading "VIT" stands for the row names, which have to follow their cells.
    for (QLabel* label : compare->findChildren<QLabel*>())
      if (label->objectName().startsWith(QLatin1String("Chg(")) ||
          label->text() == QStringLiteral("VIT"))
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), dimmed);
  }

  // The inputs behind a change, below the figures: added points, bonuses and
  // boxes, each with its change.
  void InputRowsShowTheCause() {
    Harness h;
    QVERIFY(h.Show());
    LevelUp(h, 3);
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    // The last argument is the number of steps. Two points go to index 2, well within the fifteen
    // that three levels bring, and the row shows 0, 2 and ▲+2.
    Spin(h, "HScr_Status(2)", true, 2);
    Spin(h, "HScr_Enchant(0)", true, 3);
    Spin(h, "HScr_ManaHeal", true);
    ClickBox(h, "Chk_Life(1)");
    const auto cells = [compare](const char* control) {
      QStringList texts;
      for (const char* column : {"Ref(%1)", "Cur(%1)", "Chg(%1)"}) {
        auto* label = compare->findChild<QLabel*>(QString::fromLatin1(column).arg(control));
        texts << (label != nullptr ? label->text() : QStringLiteral("<none>"));
      }
      return texts;
    };
    QCOMPARE(cells("AddStat(2)"), (QStringList{"0", "2", "▲+2"}));
    QCOMPARE(cells("AddStat(0)"), (QStringList{"0", "0", "0"}));
    // A bonus is written with its sign once it is not zero, so the reference cell reads "0" and
    // the current one "+3".
    QCOMPARE(cells("Lbl_Enchant(0)"), (QStringList{"0", "+3", "▲+3"}));
    QCOMPARE(cells("Lbl_ManaHeal"), (QStringList{"0", "+1", "▲+1"}));
    QCOMPARE(cells("Chk_Life(1)"), (QStringList{"0", "1", "▲+1"}));
    QCOMPARE(cells("Chk_Bonus(2)"), (QStringList{"0", "0", "0"}));
    // Named as the window names them, below the figures.
    auto* vit = compare->findChild<QLabel*>(QStringLiteral("Chg(AddStat(2))"));
    QCOMPARE(QAccessible::queryAccessibleInterface(vit)->text(QAccessible::Name),
             QStringLiteral("VIT 振り分け 変化"));
    auto* life = compare->findChild<QLabel*>(QStringLiteral("Ref(Lbl_RealLife)"));
    // Both positions are mapped into the compare window's coordinates, since a label's own y is
    // relative to its parent and two labels with different parents could not be compared by it.
    QVERIFY(vit->mapTo(compare, QPoint()).y() > life->mapTo(compare, QPoint()).y());
  }

  // A change reads as its figure does, mark and all: mana per second to its
  // tenth, a bonus to the places it is written with (20.7 - 20.4 and
  // 500.3 - 500 carry binary noise in their fifteenth digit).
  void ChangesReadAsTheFiguresDo() {
    Harness h;
    QVERIFY(h.Show());
    // Writes a level 60 build in which just ENE and the mana bonus vary, so the differences
    // between the two files come from these two values alone.
    const auto build = [&h](const char* name, int ene, const char* heal) {
      const std::string file = h.PathUtf8(QString::fromLatin1(name));
      WriteBytes(file, "[Quillmarsh]\nVersion=1\n[Class]\nClass=0\n[Status]\nLV=60\nENE=" +
                           std::to_string(ene) + "\n[Equip]\nManaHeal=" + heal + "\n");
      return file;
    };
    Load(h, build("a.st", 200, "+500"));
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    Load(h, build("b.st", 203, "+500.3"));
    QVERIFY(h.notifier.boxes.empty());
    QCOMPARE(compare->RefText({Ctl::Lbl_Heal}), QStringLiteral("20.4/s"));
    QCOMPARE(compare->CurText({Ctl::Lbl_Heal}), QStringLiteral("20.7/s"));
    // In doubles 20.7 - 20.4 is slightly off 0.3, so the raw difference would show a long tail of
    // digits. The cell must be rounded to the figure's one decimal place.
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Heal}), QStringLiteral("▲+0.3"));
    auto* bonus = compare->findChild<QLabel*>(QStringLiteral("Chg(Lbl_ManaHeal)"));
    QVERIFY(bonus != nullptr);
    QCOMPARE(bonus->text(), QStringLiteral("▲+0.3"));
    // Unchanged figures show their change as "0", unmarked.
    QCOMPARE(compare->ChangeText({Ctl::Lbl_Status, 0}), QStringLiteral("0"));
    QCOMPARE(compare->ChangeText({Ctl::Lbl_LV}), QStringLiteral("0"));
    QCOMPARE(CellsAgainstTool(h, compare, QStringLiteral("places")), QString());
  }

  // A reference with equipment life against a build without: the change is
  // against the plain life, and a screen reader is told so.
  void EquipmentLifeAgainstAPlainFigure() {
    Harness h;
    QVERIFY(h.Show());
    LevelUp(h, 4);
    // Five steps of the life bonus give the reference an equipment life text, which is empty in a
    // build without such a bonus.
    Spin(h, "HScr_Enchant(0)", true, 5);
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    const QString with = compare->RefText({Ctl::Lbl_RealLife});
    QVERIFY2(!with.isEmpty(), qPrintable(with));
    // Takes all five steps back, so the current build has no equipment life. The vitality step
    // then moves the plain life too, so the change is not simply the lost bonus.
    Spin(h, "HScr_Enchant(0)", false, 5);
    Spin(h, "HScr_Status(2)", true);
    QCOMPARE(compare->CurText({Ctl::Lbl_RealLife}), QString());
    const QString life = compare->CurText({Ctl::Lbl_LIFE});
    // The reference text has one enclosing character at each end, which mid() cuts off: from a
    // text of five characters it keeps the middle three. The current side is the plain LIFE
    // figure, as the cell for equipment life is empty.
    const double change = life.toDouble() - with.mid(1, with.size() - 2).toDouble();
    QVERIFY(change < 0);
    QCOMPARE(compare->ChangeText({Ctl::Lbl_RealLife}), Marked(change));
    auto* cell = compare->findChild<QLabel*>(QStringLiteral("Chg(Lbl_RealLife)"));
    // The description is usually the cell's text alone. Here it adds which LIFE value was used,
    // because the row's own current cell is empty and a listener could not tell what the change is
    // measured against.
    QCOMPARE(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Description),
             Marked(change) + QStringLiteral("（現在は LIFE %1 と比較）").arg(life));
    // The tool compares the same way.
    QCOMPARE(CellsAgainstTool(h, compare, QStringLiteral("equipment")), QString());
    // With equipment on both sides again, nothing is said.
    Spin(h, "HScr_Enchant(0)", true);
    QCOMPARE(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Description),
             cell->text());
  }

  // Its file dialog and a refusal's box belong to the main window, which
  // takes the keyboard as they close: the keyboard comes back to 比較.
  void KeyboardComesBackAfterItsDialogs_data() {
    QTest::addColumn<QString>("answer");  // the file chosen; empty: cancelled
    QTest::newRow("cancelled") << QString();
    QTest::newRow("refused file") << QStringLiteral("not-a-build.st");
  }
  void KeyboardComesBackAfterItsDialogs() {
    QFETCH(QString, answer);
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    compare->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), compare);
    auto* file = Child<QPushButton>(compare, "Btn_RefFile");
    file->setFocus(Qt::TabFocusReason);
    if (!answer.isEmpty()) {
      // A file whose section is not the one a character file starts with is refused and raises one
      // box. In the cancelled row no answer is queued, and the test expects no box.
      WriteBytes(h.PathUtf8(answer), "[Other]\nkey=1\n");
      h.dialogs.answers.push_back(h.PathUtf8(answer));
    }
    // As a closing dialog does: the main window becomes active.
    h.dialogs.on_answer = [&h] {
      h.window().activateWindow();
      QTRY_COMPARE(QApplication::activeWindow(), &h.window());
    };
    QTest::keyClick(file, Qt::Key_Space);
    QCOMPARE(h.dialogs.open_asked, 1);
    QCOMPARE(h.notifier.boxes.size(), answer.isEmpty() ? size_t{0} : size_t{1});
    // Window activation arrives through the event loop, so it is waited for. The focus must then
    // be on the very button that opened the dialog, not just somewhere in the window.
    QTRY_COMPARE(QApplication::activeWindow(), compare);
    QCOMPARE(QApplication::focusWidget(), file);
  }

  void EscapeAndCtrlWCloseIt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
  }
  void EscapeAndCtrlWCloseIt() {
    QFETCH(int, key);
    QFETCH(int, mods);
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    compare->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), compare);
    Press(compare, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(mods));
    QTRY_VERIFY(!compare->isVisible());
    // The key does the same as close(): the reference is dropped too. The main window must stay
    // open, since the key is meant for the compare window alone.
    QVERIFY(!compare->reference().has_value());
    QVERIFY(h.window().isVisible());
  }

  void ReadsAsAWindow() {
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(compare);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("比較"));
  }

  // The code field finds a code as it sits in a chat line.
  void CodeFieldFindsTheCodeInAChatLine_data() {
    QTest::addColumn<QString>("around");  // %1 is the code
    QTest::newRow("after words") << "my build: %1";
    QTest::newRow("in brackets") << "「%1」";
    QTest::newRow("full stop after it") << "%1.";
    // Here letters touch the code on both sides with no space or bracket, so splitting the line at
    // blanks would not find it.
    QTest::newRow("in a Japanese sentence") << "ビルドは%1です。";
  }
  void CodeFieldFindsTheCodeInAChatLine() {
    QFETCH(QString, around);
    Harness h;
    QVERIFY(h.Show());
    LevelUp(h, 7);
    ClickBox(h, "Chk_Bonus(0)");
    const SheetState built = h.window().sheet().Snapshot();
    const QString code = QString::fromStdString(BuildCodeOf(built));
    // Undoing the last click before pinning makes the pinned build differ from the one in the
    // code. Otherwise the reference would equal the expected state from the start, and the test
    // would pass without the field being read.
    QTest::keyClick(&h.window(), Qt::Key_Z, Qt::ControlModifier);
    CompareWindow* compare = Pin(h);
    QVERIFY(compare != nullptr);
    auto* field = Child<QLineEdit>(compare, "Txt_RefCode");
    field->setText(around.arg(code));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QVERIFY(compare->reference().has_value());
    QCOMPARE(*compare->reference(), built);
  }

  void EveryCellHasAnAccessibleNameAndText() {
    Harness h;
    QVERIFY(h.Show());
    CompareWindow* compare = Pin(h);
    LevelUp(h, 2);
    // Names are collected to show that no two cells share one: a screen reader user has to tell
    // row and column from the name alone.
    QSet<QString> names;
    int cells = 0;
    for (QLabel* label : compare->findChildren<QLabel*>()) {
      const QString object = label->objectName();
      // Cells are known by the prefix of their object name; other labels, such as row names and
      // headings, are passed over and not counted.
      if (!object.startsWith(QLatin1String("Ref(")) && !object.startsWith(QLatin1String("Cur(")) &&
          !object.startsWith(QLatin1String("Chg(")))
        continue;
      ++cells;
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
      QVERIFY2(iface != nullptr, qPrintable(object));
      const QString name = iface->text(QAccessible::Name);
      QVERIFY2(!name.isEmpty(), qPrintable(object));
      QVERIFY2(!names.contains(name), qPrintable(name));
      names.insert(name);
      const QString description = iface->text(QAccessible::Description);
      // An empty cell must read as "なし", so that the listener hears that there is no value instead
      // of silence.
      QCOMPARE(description, label->text().isEmpty() ? QStringLiteral("なし") : label->text());
    }
    // The figures, then the inputs: four added points, four bonuses, six boxes.
    QCOMPARE(cells, static_cast<int>(compare->rows().size() + 14) * 3);
    QVERIFY(names.contains(QStringLiteral("LIFE 追加込み 基準")));
    QVERIFY(names.contains(QStringLiteral("Level 変化")));
    QCOMPARE(QAccessible::queryAccessibleInterface(
                 compare->findChild<QLabel*>(QStringLiteral("Chg(Lbl_LV)")))
                 ->text(QAccessible::Description),
             QStringLiteral("▲+2"));
  }
};

}  // namespace

// The class is in an unnamed namespace, so this function is how other files get at it. The object
// has no parent, and deleting it is up to the caller.
QObject* MakeCompareTests() {
  return new CompareTests;
}

}  // namespace orrinwick::testing

#include "compare_tests.moc"
