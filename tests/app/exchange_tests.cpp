// Build codes on the clipboard (Ctrl+Shift+C, Ctrl+V) and character files
// dropped onto the window, driven with real key presses and drop events on
// the real window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <memory>

#include "app/build_exchange.h"
#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "charfile/charfile_keys.h"
#include "rules/summary.h"
#include "test_support.h"
#include "tests_list.h"
#include "texts/feature_texts.h"
#include "torn_save.h"

namespace orrinwick::testing {
namespace {

// The code ends up on the system clipboard, where a test can read it back or paste it with a bare
// Ctrl+V.
void CopyCode(Harness& h) {
  Press(h, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
}
// Overwrites the clipboard before pasting. Tests that must paste exactly what a copy left there
// press Ctrl+V themselves instead.
void Paste(Harness& h, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  Press(h, Qt::Key_V, Qt::ControlModifier);
}

// A build made with real input: every kind of control moved.
void MakeBuild(Harness& h) {
  Spin(h, "HScr_Class", true);
  LevelUp(h, 6);
  ClickBox(h, "Chk_Bonus(1)");
  ClickBox(h, "Chk_Life(2)");
  Spin(h, "HScr_Status(2)", true, 3);
  Spin(h, "HScr_Status(3)", true);
  Spin(h, "HScr_Enchant(0)", true);
  Spin(h, "HScr_Enchant(2)", false);
  Spin(h, "HScr_ManaHeal", true);
}

// Writes into the harness's own folder and returns the full path. The text is a C string, so it
// ends at its first NUL.
QString WriteFile(Harness& h, const char* name, const char* text) {
  const QString path = h.Path(QString::fromLatin1(name));
  WriteBytes(path.toStdString(), text);
  return path;
}

// A file the window's steps cannot make: a fraction caption, a key left out.
constexpr const char* kLoadedFile =
    "[Quillmarsh]\nVersion=1\n[Class]\nClass=1\n[Status]\nLV=12\nSTR=3\nDEX=0\nVIT=7\n"
    "ENE=2\n[Equip]\nAddLife=+2.5\nAddMana_P=10\nManaHeal=+30\n[Bonus5]\nNormal=1\n"
    "NightMare=0\nHell=1\n[Life20]\nNormal=0\nNightMare=1\nHell=0\n";

// The code of the first class at level 1 with the value of [section] key
// set to `text`.
std::string CodeWith(const char* section, const char* key, const char* text) {
  // The texts stand in the order CharFileKeyPlace counts in, so the place it returns indexes them
  // directly.
  CharFileTexts v = {"1", "0", "1", "0", "0", "0", "0", "0", "0",
                     "0", "0", "0", "0", "0", "0", "0", "0"};
  // An unknown section or key makes value() throw, and a place beyond the texts makes at() throw,
  // so a misspelt key cannot quietly change some other value.
  v.at(CharFileKeyPlace(section, key).value()) = text;
  return BuildCode(v);
}

// The event only points at `data` and does not own it, so the caller must keep `data` alive until
// the event has been sent. Both kinds are aimed at the middle of the window, and the drag event is
// returned through its base class QDropEvent.
std::unique_ptr<QDropEvent> DropOf(QMimeData& data, QEvent::Type type, Frm_Main& window) {
  const QPointF at(window.width() / 2.0, window.height() / 2.0);
  if (type == QEvent::DragEnter)
    return std::make_unique<QDragEnterEvent>(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                             Qt::NoModifier);
  return std::make_unique<QDropEvent>(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
}

// Drags `urls` over the window and drops them there; returns whether the
// window took the drag.
bool Drop(Harness& h, const QList<QUrl>& urls, const QString& text = QString()) {
  // Declared before both events so that it is destroyed after them; they hold a pointer to it.
  QMimeData data;
  // With no urls the url format is left out altogether, so a drop of text carries text alone and
  // not an empty list of files.
  if (!urls.isEmpty()) data.setUrls(urls);
  if (!text.isEmpty()) data.setText(text);
  auto enter = DropOf(data, QEvent::DragEnter, h.window());
  // Cleared first, so that an acceptance read after sending can only come from the handling of the
  // event.
  enter->setAccepted(false);
  QApplication::sendEvent(&h.window(), enter.get());
  const bool taken = enter->isAccepted();
  // The drop is sent whatever the answer to the drag was, so a test that expects a refusal can
  // also check that the sheet stayed as it was after the drop. The drag has to come first, as it
  // does with a real mouse.
  auto drop = DropOf(data, QEvent::Drop, h.window());
  QApplication::sendEvent(&h.window(), drop.get());
  return taken;
}

class ExchangeTests : public QObject {
  Q_OBJECT

 private slots:
  void CopyThenPasteRestoresTheWholeBuild() {
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    // A copy by value, so it keeps the build while the live sheet moves on.
    const SheetState built = h.window().sheet().Snapshot();
    CopyCode(h);
    const QString code = QGuiApplication::clipboard()->text();
    QVERIFY2(code.startsWith(QStringLiteral("RWK1-")), qPrintable(code));
    // The limit covers the whole code, including the five characters of the prefix.
    QVERIFY2(code.size() <= 40, qPrintable(code));

    // Another build, then the code back: the whole snapshot returns.
    Spin(h, "HScr_Class", false);
    ClickBox(h, "Chk_Bonus(0)");
    const SheetState other = h.window().sheet().Snapshot();
    // Without a real difference here the paste would have nothing to restore, and the checks below
    // would pass even if it did nothing.
    QVERIFY(!(other == built));
    // Pressed directly and not through Paste, so that what is read is what Ctrl+Shift+C itself put
    // on the clipboard.
    Press(h, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Differs(h, built), QString());
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    // One undo step takes the whole paste back.
    Undo(h);
    QCOMPARE(Differs(h, other), QString());
  }

  // A code as it sits in a chat line loads; the words around it are ignored.
  void PasteFindsTheCodeInAChatLine_data() {
    QTest::addColumn<QString>("around");  // %1 is the code
    QTest::newRow("after words") << "my build: %1";
    // The brackets touch the code on both sides, so no blank marks where it starts or ends.
    QTest::newRow("in brackets") << "「%1」";
    // The full stop follows the last character directly and must not be read as part of the code.
    QTest::newRow("full stop after it") << "%1.";
    QTest::newRow("with a line around it") << "見て\n%1\nどう？";
  }
  void PasteFindsTheCodeInAChatLine() {
    QFETCH(QString, around);
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    const SheetState built = h.window().sheet().Snapshot();
    CopyCode(h);
    const QString code = QGuiApplication::clipboard()->text();
    Spin(h, "HScr_Class", false);
    const SheetState other = h.window().sheet().Snapshot();
    // The chat line replaces the bare code on the clipboard, so the paste has to find the code
    // inside it.
    Paste(h, around.arg(code));
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, built), QString());
    Undo(h);
    QCOMPARE(Differs(h, other), QString());
  }

  // Two different codes: the first is loaded, and a tooltip says so.
  void TwoCodesLoadTheFirstAndSaySo() {
    Harness h;
    QVERIFY(h.Show());
    // Taken before any edit, so it is a valid code for a build other than the one made next.
    const QString start = QString::fromStdString(BuildCodeOf(h.window().sheet().State()));
    MakeBuild(h);
    const SheetState built = h.window().sheet().Snapshot();
    // Worked out from the snapshot, so the clipboard plays no part until the paste.
    const QString code = QString::fromStdString(BuildCodeOf(built));
    // Moves the sheet away from the first code's build. Otherwise loading nothing at all would
    // look the same as loading the first code.
    Spin(h, "HScr_Class", false);
    // Both places are filled in one call, with the built code first. A sheet equal to `built`
    // therefore shows that the order in the text decides.
    Paste(h, QStringLiteral("mine: %1, yours: %2").arg(code, start));
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, built), QString());
    // Retries for a while, because the tooltip need not be up the moment the key press returns.
    QTRY_COMPARE(QToolTip::text(),
                 QStringLiteral("別のビルドコードもありますが、最初のコードを読みました"));
  }

  // Ctrl+C copies the readable summary with the code as its last line, and
  // Ctrl+V reads it back.
  void CopiedSummaryPastesBack() {
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    const SheetState built = h.window().sheet().Snapshot();
    Press(h, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // The heading of the summary shows that Ctrl+C copied more than the bare code.
    QVERIFY2(copied.startsWith(QStringLiteral("Class : ")), qPrintable(copied));
    // Empty parts are skipped so that a line break at the end of the text does not make the last
    // entry an empty string.
    const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.last(), QString::fromStdString(BuildCodeOf(built)));
    Spin(h, "HScr_Class", false);
    ClickBox(h, "Chk_Bonus(0)");
    Press(h, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, built), QString());
  }

  // Ctrl+Shift+C says, for a moment, that the code was copied.
  void CopyingTheCodeShowsATooltip() {
    Harness h;
    QVERIFY(h.Show());
    // Rules out a tooltip left by an earlier test as the one found below, since tooltips are
    // shared by the whole application.
    QToolTip::hideText();
    QVERIFY(!QToolTip::isVisible());
    CopyCode(h);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("ビルドコードをコピーしました"));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("RWK1-")));
    // It goes again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
  }

  // A paste while an arrow is still held down is an undo step of its own, not
  // part of the hold's step.
  void PasteDuringAHeldArrowIsAStepOfItsOwn() {
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    CopyCode(h);
    const SheetState built = h.window().sheet().Snapshot();
    // Moves the sheet on after the copy. If it still showed the copied build, the paste would
    // bring less of a change, and `start` could not be told from `built`.
    LevelUp(h, 3);
    const SheetState start = h.window().sheet().Snapshot();

    QScrollBar* vit = h.Bar(QStringLiteral("HScr_Status(2)"));
    // The middle of the arrow that raises the value. The press and the release both use this
    // point.
    const QPoint at = BarPart(vit, QStyle::SC_ScrollBarAddLine).center();
    // Only the press is sent here, so the arrow counts as held until the release below, and the
    // paste falls inside the hold.
    QTest::mousePress(vit, Qt::LeftButton, Qt::NoModifier, at);
    // The state the first undo has to return to: after the arrow's step but before the paste.
    const SheetState stepped = h.window().sheet().Snapshot();
    QVERIFY(!(stepped == start));
    Press(h, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Differs(h, built), QString());
    QTest::mouseRelease(vit, Qt::LeftButton, Qt::NoModifier, at);

    // If the paste had joined the hold's step, this undo would land on `start` and not on
    // `stepped`.
    Undo(h);
    QCOMPARE(Differs(h, stepped), QString());
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
  }

  // The paste ends the hold's step: the repeats of the arrow still held
  // after it are one more step, so three undos walk back the later repeats,
  // the paste and the earlier repeats, in that order.
  void RepeatsAfterAPasteAreAStepOfTheirOwn() {
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    CopyCode(h);
    const SheetState built = h.window().sheet().Snapshot();
    LevelUp(h, 3);
    const SheetState start = h.window().sheet().Snapshot();

    QScrollBar* vit = h.Bar(QStringLiteral("HScr_Status(2)"));
    const QPoint at = BarPart(vit, QStyle::SC_ScrollBarAddLine).center();
    // Reads the total from the label each time it is called, so the waits below follow what the
    // window shows while the arrow repeats.
    const auto vit_total = [&h] { return h.Text(QStringLiteral("Lbl_Status(2)")).toInt(); };
    const int from = vit_total();
    QTest::mousePress(vit, Qt::LeftButton, Qt::NoModifier, at);
    // The wait runs the event loop, which lets the held arrow repeat. It asks for at least three
    // steps, not exactly three, because more may happen between two looks: from 16 it is satisfied
    // by 19 or by 20.
    QTRY_VERIFY_WITH_TIMEOUT(vit_total() >= from + 3, 10000);
    // Taken as soon as the wait ends, so it holds the repeats made before the paste and nothing
    // later.
    const SheetState earlier = h.window().sheet().Snapshot();
    Press(h, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Differs(h, built), QString());
    // The paste has put the total back to that of the copied build, so the later repeats are
    // counted from this new value and not from `from`.
    const int pasted = vit_total();
    QTRY_VERIFY_WITH_TIMEOUT(vit_total() >= pasted + 3, 10000);
    QTest::mouseRelease(vit, Qt::LeftButton, Qt::NoModifier, at);
    // The later repeats must really have changed the sheet, or there would be no third step for
    // the undos to walk back.
    QVERIFY(!(h.window().sheet().Snapshot() == built));

    Undo(h);
    QCOMPARE(Differs(h, built), QString());
    Undo(h);
    QCOMPARE(Differs(h, earlier), QString());
    Undo(h);
    QCOMPARE(Differs(h, start), QString());
  }

  // A load of the very build the window shows changes nothing and so is no
  // step: one undo still takes back the edit before it.
  void LoadThatChangesNothingIsNoStep_data() {
    QTest::addColumn<QString>("how");
    // The row names double as the values the test branches on, so a name changed here must be
    // changed there too. Pasted code is the final else branch.
    for (const char* how : {"Load of its file", "dropped file", "pasted file text", "pasted code"})
      QTest::newRow(how) << QString::fromLatin1(how);
  }
  void LoadThatChangesNothingIsNoStep() {
    QFETCH(QString, how);
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    const SheetState built = h.window().sheet().Snapshot();
    // This edit is the step that the undo at the end has to take back.
    Spin(h, "HScr_Enchant(1)", true);
    const SheetState edited = h.window().sheet().Snapshot();
    QVERIFY(!(edited == built));
    const QString file = h.Path(QStringLiteral("same.st"));
    // Saves the edited build, not `built`, so reading the file back gives exactly what the window
    // already shows.
    QVERIFY(SaveCharFile(h.window().sheet(), file.toStdString(), h.notifier));
    if (how == QLatin1String("Load of its file")) {
      Load(h, file.toStdString());
    } else if (how == QLatin1String("dropped file")) {
      QVERIFY(Drop(h, {QUrl::fromLocalFile(file)}));
    } else if (how == QLatin1String("pasted file text")) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadOnly));
      Paste(h, QString::fromUtf8(f.readAll()));
    } else {
      CopyCode(h);
      Press(h, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, edited), QString());
    // Had the load left an empty step behind, this undo would use it up and the sheet would stay
    // at `edited`.
    Undo(h);
    QCOMPARE(Differs(h, built), QString());
  }

  // The command-line tool turns a file into a code. Pasting that code has to give the same sheet
  // as loading the file, even for captions the window's own steps cannot reach.
  void CodeFromTheToolLoadsLikeItsFile() {
    Harness h;
    QVERIFY(h.Show());
    const QString file = WriteFile(h, "loaded.st", kLoadedFile);
    QProcess tool;
    // The tool is pointed at the settings file in the harness's folder, and the code is read from
    // its standard output.
    tool.start(QStringLiteral(ORRINWICK_SHEET_EXE),
               {QStringLiteral("--settings"), h.Path(QStringLiteral("orrinwick.ini")),
                QStringLiteral("--code"), file});
    // False when the tool does not finish within 30 seconds, so the exit code and the output are
    // read only from a finished run.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QString code = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    QVERIFY2(code.startsWith(QStringLiteral("RWK1-")), qPrintable(code));

    // Typed by hand: small letters, blanks and a line break.
    QString typed = code.toLower();
    // Place 12 lies beyond the five characters of the prefix, so the blanks and the line break
    // fall inside the code's body and the pieces on both sides must be joined again.
    typed.insert(12, QStringLiteral(" \n "));
    Paste(h, typed);
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    const SheetState pasted = h.window().sheet().Snapshot();
    // The fraction survives the way through the code with its sign.
    QCOMPARE(pasted.Lbl_Enchant[0], std::string("+2.5"));
    // An empty caption and not a zero: a value that is missing stays missing.
    QCOMPARE(pasted.Lbl_Enchant[1], std::string());

    // Moves the sheet away from the pasted build, so that the load has to bring it back.
    MakeBuild(h);
    Load(h, file.toStdString());
    QCOMPARE(Differs(h, pasted), QString());
  }

  // The load supplies the snapshot to compare with. The same text is then pasted over another
  // build, so a paste that did nothing would show.
  void FileTextOnTheClipboardLoadsLikeTheFile() {
    Harness h;
    QVERIFY(h.Show());
    const QString file = WriteFile(h, "loaded.st", kLoadedFile);
    Load(h, file.toStdString());
    const SheetState loaded = h.window().sheet().Snapshot();
    MakeBuild(h);
    Paste(h, QString::fromUtf8(kLoadedFile));
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, loaded), QString());
  }

  void RefusedTextsLeaveTheSheet_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // An intact code, which the rows below damage in one way each.
    const std::string code = CodeWith("Status", "LV", "30");
    const auto row = [](const char* name, const std::string& text, const std::string& error) {
      QTest::newRow(name) << QString::fromStdString(text) << QString::fromStdString(error);
    };
    const std::string broken = "ビルドコードが正しくありません（打ち間違いか、途中で切れています）";
    row("cut at the end", code.substr(0, code.size() - 2), broken);
    // Leaves the prefix and nine characters of the body.
    row("cut in the middle", code.substr(0, 14), broken);
    std::string typo = code;
    // Picks another letter when the place already holds a Q, so the code is changed whatever it
    // contains.
    typo[9] = typo[9] == 'Q' ? 'R' : 'Q';
    row("one character mistyped", typo, broken);
    std::string swapped = code;
    // Starts right after the prefix and looks for the first two neighbours that differ, since
    // swapping equal ones would leave the code intact. In a body beginning AAB it stops at the
    // second A and makes ABA.
    size_t at = 5;
    while (code[at] == code[at + 1]) ++at;
    std::swap(swapped[at], swapped[at + 1]);
    row("two characters swapped", swapped, broken);
    // Only the prefix changes. The message must speak of the version and not of a damaged code.
    row("a newer code format", "RWK2-" + code.substr(5), "PGのVersionが古い為読めません");
    // The character is put in between the eighth and the ninth, and the message has to name it.
    row("a foreign character", code.substr(0, 8) + "!" + code.substr(8),
        "ビルドコードに使えない文字「!」があります");
    // The code itself is well formed; it is the class it names that is refused, with the key and
    // the value in the message.
    row("a class the settings do not list", CodeWith("Class", "Class", "7"),
        "「Class」の値「7」は読み込めません");
    row("a file of a newer version", "[Quillmarsh]\r\nVersion=2\r\n",
        "PGのVersionが古い為読めません");
    row("prose", "level 30 with all points in VIT", "ビルドコードでもキャラデータでもありません");
    // A summary without its code line holds nothing that can be loaded.
    row("the copied summary", "Class : Fenwalker\nLevel : 1   Bonus : 0\n",
        "ビルドコードでもキャラデータでもありません");
    row("an empty clipboard", "", "ビルドコードでもキャラデータでもありません");
  }

  void RefusedTextsLeaveTheSheet() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    Harness h;
    QVERIFY(h.Show());
    MakeBuild(h);
    const SheetState before = h.window().sheet().Snapshot();
    Paste(h, text);
    // A wrong count ends the test here, so the first box is read below only when there is one.
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(QString::fromStdString(h.notifier.boxes[0].text), error);
    QCOMPARE(h.notifier.boxes[0].caption, std::string("読込エラー"));
    QCOMPARE(Differs(h, before), QString());
    // Nothing to take back: the last step is still the last edit.
    Spin(h, "HScr_ManaHeal", true);
    Undo(h);
    QCOMPARE(Differs(h, before), QString());
  }

  void DroppedFileLoadsAsOneStep() {
    Harness h;
    QVERIFY(h.Show());
    // Qt hands drag and drop events only to widgets that accept drops.
    QVERIFY(h.window().acceptDrops());
    const QString file = WriteFile(h, "dropped.st", kLoadedFile);
    Load(h, file.toStdString());
    const SheetState loaded = h.window().sheet().Snapshot();
    MakeBuild(h);
    const SheetState before = h.window().sheet().Snapshot();
    // The drop must end in the same sheet as the load above, and the single undo below must go
    // back over all of it.
    QVERIFY(Drop(h, {QUrl::fromLocalFile(file)}));
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, loaded), QString());
    Undo(h);
    QCOMPARE(Differs(h, before), QString());
  }

  void DroppedFileIsCheckedAsLoadChecksIt() {
    Harness h;
    QVERIFY(h.Show());
    const QString file = WriteFile(h, "newer.st", "[Quillmarsh]\nVersion=2\n");
    const SheetState before = h.window().sheet().Snapshot();
    // The drag is taken although the file cannot be loaded: its version is reported only once it
    // is dropped, in the same box a pasted file of that version gets.
    QVERIFY(Drop(h, {QUrl::fromLocalFile(file)}));
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].text, std::string("PGのVersionが古い為読めません"));
    QCOMPARE(h.notifier.boxes[0].caption, std::string("読込エラー"));
    QCOMPARE(Differs(h, before), QString());
  }

  // A file beside which a save in place was cut short, by Load and by a
  // drop: one box naming the copy, the sheet and both files as they were.
  void TornFileIsRefusedNamingItsCopy_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("Load") << false;
    QTest::newRow("drop") << true;
  }
  void TornFileIsRefusedNamingItsCopy() {
    QFETCH(bool, drop);
    Harness h;
    QVERIFY(h.Show());
    const std::string file = WriteFile(h, "torn.st", kLoadedFile).toStdString();
    MakeBuild(h);
    // The save run inside has to fail, and the path of the copy left beside the file comes back. A
    // failed check inside the lambda leaves only the lambda, so the test itself goes on to the
    // next line.
    const std::string copy = TearWhileSaving(
        file, [&] { QVERIFY(!SaveCharFile(h.window().sheet(), file, h.notifier)); });
    QVERIFY(!copy.empty());
    // Drops whatever the failed save reported, so that the count below covers the load alone.
    h.notifier.boxes.clear();
    // The bytes as the broken save left them. The refused load must not change them.
    const std::string torn = ReadBytes(file);
    const SheetState before = h.window().sheet().Snapshot();
    if (drop) {
      QVERIFY(Drop(h, {QUrl::fromLocalFile(QString::fromStdString(file))}));
    } else {
      Load(h, file);
    }
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].text, texts::InterruptedSave(file, copy));
    QCOMPARE(h.notifier.boxes[0].caption, std::string("読込エラー"));
    QCOMPARE(Differs(h, before), QString());
    QCOMPARE(ReadBytes(file), torn);
    // The copy still holds the whole text the file had before the save.
    QCOMPARE(ReadBytes(copy), std::string(kLoadedFile));
  }

  // Beside the file, a link named like the copy an interrupted save leaves,
  // which no save makes: by Load and by a drop, the file loads and one box
  // with the application title names the link.
  void StrangerBesideIsNamedAndTheFileLoads_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("Load") << false;
    QTest::newRow("drop") << true;
  }
  void StrangerBesideIsNamedAndTheFileLoads() {
    QFETCH(bool, drop);
    Harness h;
    QVERIFY(h.Show());
    const std::string file = WriteFile(h, "beside.st", kLoadedFile).toStdString();
    Load(h, file);
    const SheetState loaded = h.window().sheet().Snapshot();
    MakeBuild(h);
    const std::string copy = TearWhileSaving(
        file, [&] { QVERIFY(!SaveCharFile(h.window().sheet(), file, h.notifier)); });
    QVERIFY(!copy.empty());
    std::filesystem::rename(copy, file);
    const std::string link = copy.substr(0, copy.size() - 16) + "00000000000c.bak";
    std::filesystem::create_symlink(file, link);
    h.notifier.boxes.clear();
    if (drop) {
      QVERIFY(Drop(h, {QUrl::fromLocalFile(QString::fromStdString(file))}));
    } else {
      Load(h, file);
    }
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].text, texts::NotASaveCopy(file, link));
    QCOMPARE(h.notifier.boxes[0].caption, std::string());
    QCOMPARE(Differs(h, loaded), QString());
  }

  void DroppingAnythingElseDoesNothing_data() {
    QTest::addColumn<QString>("what");
    for (const char* what : {"folder", "two files", "text", "missing file", "remote file"})
      QTest::newRow(what) << QString::fromLatin1(what);
  }

  void DroppingAnythingElseDoesNothing() {
    QFETCH(QString, what);
    Harness h;
    QVERIFY(h.Show());
    const QString file = WriteFile(h, "one.st", kLoadedFile);
    WriteFile(h, "two.st", kLoadedFile);
    // The folder's name ends like a character file's, so the name alone is not enough to tell it
    // apart.
    QDir(h.Path(QString())).mkdir(QStringLiteral("builds.st"));
    MakeBuild(h);
    const SheetState before = h.window().sheet().Snapshot();
    bool taken = true;
    if (what == QLatin1String("folder")) {
      taken = Drop(h, {QUrl::fromLocalFile(h.Path(QStringLiteral("builds.st")))});
    } else if (what == QLatin1String("two files")) {
      // Either file would load by itself, but two at once leave open which one is meant.
      taken = Drop(
          h, {QUrl::fromLocalFile(file), QUrl::fromLocalFile(h.Path(QStringLiteral("two.st")))});
    } else if (what == QLatin1String("text")) {
      // The same text loads when pasted, yet a drop of it is not taken.
      taken = Drop(h, {}, QString::fromUtf8(kLoadedFile));
    } else if (what == QLatin1String("missing file")) {
      taken = Drop(h, {QUrl::fromLocalFile(h.Path(QStringLiteral("gone.st")))});
    } else {
      // A url that names no local file.
      taken = Drop(h, {QUrl(QStringLiteral("https://example.com/build.st"))});
    }
    QVERIFY(!taken);
    // The refusal is silent, unlike that of a file which is taken and then cannot be loaded.
    QCOMPARE(h.notifier.boxes.size(), size_t{0});
    QCOMPARE(Differs(h, before), QString());
  }
};

}  // namespace

// The object has no parent, so it belongs to the caller. The class stays in the unnamed namespace,
// and this function is the way to reach it from outside.
QObject* MakeExchangeTests() {
  return new ExchangeTests;
}

}  // namespace orrinwick::testing

#include "exchange_tests.moc"
