// The File menu: its items, the access keys, Load and Save through the file
// dialog interface, and Close.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cerrno>
#include <cstring>

#include "charfile/charfile.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// The search goes by object name, not by the visible text, and gives null when nothing has that
// name. The tests call trigger() on the result directly, so a renamed item has to be renamed here
// too.
QAction* Action(Harness& h, const char* name) {
  return h.window().findChild<QAction*>(name);
}

// A test queues the path the user would pick in h.dialogs.answers, triggers an action, and then
// looks at three places: the counters of dialogs asked for, the boxes the notifier recorded, and
// the sheet's snapshot. No real dialog has to be worked by hand.
class MenuTests : public QObject {
  Q_OBJECT

 private slots:
  void FileMenuHoldsTheItemsInOrder() {
    Harness h;
    QMenu* file = h.window().findChild<QMenu*>("M_FILE");
    QVERIFY(file != nullptr);
    // The whole list is compared, so a second menu on the bar fails here as well.
    QCOMPARE(h.window().menuBar()->actions(), QList<QAction*>{file->menuAction()});
    QCOMPARE(file->title(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    QStringList items;
    for (const QAction* a : file->actions()) {
      // Name and text go into one string, with "-" standing for a separator. One comparison then
      // covers the order, the names and the captions.
      items << a->objectName() + ":" + (a->isSeparator() ? QStringLiteral("-") : a->text());
      // The letters after & work only inside the open menu; a shortcut would also act while it is
      // closed.
      QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
      QVERIFY(a->isEnabled() && a->isVisible());
    }
    QCOMPARE(items, (QStringList{"M_LOAD:ｷｬﾗﾃﾞｰﾀ読込(&L)...", "SEP00:-",
                                 "M_SAVE:ｷｬﾗﾃﾞｰﾀ保存(&S)...", "SEP01:-", "M_CLOSE:閉じる(&C)"}));
  }

  void AccessKeysOpenTheMenuAndRunItsItems_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("saves");
    QTest::newRow("Alt+F L loads") << int(Qt::Key_L) << 1 << 0;
    QTest::newRow("Alt+F S saves") << int(Qt::Key_S) << 0 << 1;
  }
  void AccessKeysOpenTheMenuAndRunItsItems() {
    QFETCH(int, key);
    QFETCH(int, opens);
    QFETCH(int, saves);
    Harness h;
    QVERIFY(h.Show());
    QMenu* file = h.window().findChild<QMenu*>("M_FILE");
    QTest::keyClick(&h.window(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, static_cast<Qt::Key>(key));
    // Waits until either dialog has been asked for and only then checks which one, so a key that
    // runs the wrong item fails on the counts below and not by a timeout.
    QTRY_COMPARE(h.dialogs.open_asked + h.dialogs.save_asked, 1);
    QCOMPARE(h.dialogs.open_asked, opens);
    QCOMPARE(h.dialogs.save_asked, saves);
  }

  void CancelledDialogChangesNothing_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("load") << "M_LOAD";
    QTest::newRow("save") << "M_SAVE";
  }
  void CancelledDialogChangesNothing() {
    QFETCH(QString, item);
    Harness h;
    // A reward is taken first so that the sheet differs from a fresh one; an item that reset it
    // would otherwise go unnoticed.
    QTest::mouseClick(h.Button("Chk_Bonus(2)"), Qt::LeftButton);
    const SheetState before = h.window().sheet().Snapshot();
    const QStringList files_before = QDir(h.Path(".")).entryList(QDir::Files);
    // An answer without a value stands for a cancelled dialog, the same result QtFileDialogs
    // gives.
    h.dialogs.answers.push_back(std::nullopt);
    Action(h, qPrintable(item))->trigger();
    QCOMPARE(h.dialogs.open_asked + h.dialogs.save_asked, 1);
    QVERIFY(h.window().sheet().Snapshot() == before);
    QCOMPARE(QDir(h.Path(".")).entryList(QDir::Files), files_before);
    QVERIFY(h.notifier.boxes.empty());
  }

  // Under a file size limit a save that grows the file fails as on a full
  // disk: one box, the program lives, the old file whole and nothing left
  // beside it. In a child, since the limit is the process's.
  void SaveUnderAFileSizeLimitFailsAndTheWindowLives() {
    Harness h;
    QVERIFY(h.Show());
    const std::string path = h.PathUtf8(QStringLiteral("old.st"));
    const std::string old = "[Quillmarsh]\nVersion=1\n";
    WriteBytes(path, old);
    LevelUp(h, 3);
    // Hidden files are listed too, so a temporary file with a leading dot that was left behind
    // would show up.
    const QStringList files_before = QDir(h.Path(".")).entryList(QDir::Files | QDir::Hidden);
    // The child works on its own copy of the harness, so the boxes it records never reach the
    // parent. Only the exit status and the files on disk come back.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // Only the soft limit changes; the hard one keeps the value just read. The old file's 23
      // bytes fit under 64. Growing a file past the limit raises SIGXFSZ, which ends a process by
      // default; EFBIG is seen only where that signal does not kill.
      limit.rlim_cur = 64;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      h.dialogs.answers.push_back(path);
      Action(h, "M_SAVE")->trigger();
      // The verdict leaves the child as an exit code, since a QCOMPARE there would report into the
      // child's copy of the test run. _exit then skips destructors and exit handlers, which are
      // the parent's to run.
      const bool reported = h.notifier.boxes.size() == 1 &&
                            h.notifier.boxes[0].caption == "保存エラー" &&
                            h.notifier.boxes[0].text ==
                                "「" + path + "」に保存できません（" + std::strerror(EFBIG) + "）";
      ::_exit(reported ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // The exit code means something only after a normal exit, so death by a signal is ruled out
    // first and reported with its number.
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(QDir(h.Path(".")).entryList(QDir::Files | QDir::Hidden), files_before);
  }

  void SaveThenLoadRestoresTheBuild() {
    Harness h;
    QVERIFY(h.Show());
    // A build made with the mouse: level 6, a points reward, a life reward,
    // two points on VIT, a life bonus.
    ClickBarPart(h.Bar("HScr_LV"), QStyle::SC_ScrollBarAddPage);
    QTest::mouseClick(h.Button("Chk_Bonus(0)"), Qt::LeftButton);
    QTest::mouseClick(h.Button("Chk_Life(1)"), Qt::LeftButton);
    ClickBarPart(h.Bar("HScr_Status(2)"), QStyle::SC_ScrollBarAddLine);
    ClickBarPart(h.Bar("HScr_Status(2)"), QStyle::SC_ScrollBarAddLine);
    ClickBarPart(h.Bar("HScr_Enchant(0)"), QStyle::SC_ScrollBarAddLine);
    // Level 6 gives 25 points, the reward adds 5 and the two steps on VIT take 2, which leaves 28.
    QCOMPARE(h.Text("Lbl_Bonus"), QStringLiteral("28"));
    const SheetState saved = h.window().sheet().Snapshot();

    // A Japanese folder name, as a user's documents folder may have.
    QVERIFY(QDir(h.Path(".")).mkdir(QStringLiteral("キャラ")));
    const std::string path = h.PathUtf8(QStringLiteral("キャラ/build.st"));
    h.dialogs.answers.push_back(path);
    Action(h, "M_SAVE")->trigger();
    // The path went to the program as UTF-8 bytes; finding the file through Qt shows that the
    // Japanese folder name came through unchanged.
    QVERIFY(QFile::exists(QString::fromStdString(path)));

    // Another class and the reward given back, then the file again.
    ClickBarPart(h.Bar("HScr_Class"), QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(h.Button("Chk_Bonus(0)"), Qt::LeftButton);
    // Without this difference the comparison after loading would also pass if Load did nothing.
    QVERIFY(!(h.window().sheet().Snapshot() == saved));
    h.dialogs.answers.push_back(path);
    Action(h, "M_LOAD")->trigger();

    QVERIFY(h.notifier.boxes.empty());
    QVERIFY(h.window().sheet().Snapshot() == saved);
    QCOMPARE(ViewMismatch(h.window()), QString());
    QVERIFY(h.Button("Chk_Bonus(0)")->isChecked());
    QCOMPARE(h.Bar("HScr_LV")->value(), 6);
  }

  void RefusedFileIsReportedThroughTheNotifier_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("the settings file") << "orrinwick.ini";
    QTest::newRow("a typed name that does not exist") << "nosuch.st";
  }
  void RefusedFileIsReportedThroughTheNotifier() {
    QFETCH(QString, file);
    Harness h;
    QTest::mouseClick(h.Button("Chk_Life(0)"), Qt::LeftButton);
    const SheetState before = h.window().sheet().Snapshot();
    h.dialogs.answers.push_back(h.PathUtf8(file));
    Action(h, "M_LOAD")->trigger();
    // The count is checked before the first box is read, since indexing an empty list is
    // undefined.
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].text, std::string(kNotCharFileMessage));
    QCOMPARE(h.notifier.boxes[0].caption, std::string(kLoadErrorCaption));
    // A refused file must leave the reward taken above in place, so nothing of it may be applied
    // before it is accepted.
    QVERIFY(h.window().sheet().Snapshot() == before);
    QCOMPARE(ViewMismatch(h.window()), QString());
  }

  void CloseEndsWithoutAPrompt() {
    Harness h;
    QVERIFY(h.Show());
    Action(h, "M_CLOSE")->trigger();
    QVERIFY(!h.window().isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(h.notifier.boxes.empty());
  }
};

}  // namespace

// The caller owns the returned object, which has no parent to delete it.
QObject* MakeMenuTests() {
  return new MenuTests;
}

}  // namespace orrinwick::testing

#include "menu_tests.moc"
