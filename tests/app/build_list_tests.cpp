// The build list "ビルド一覧" (Ctrl+B): the character files of the current
// file's folder with what Load makes of each, following files added and
// removed; Return loads a row as the Load command does, Ctrl+D compares it.
#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <map>

#include "app/build_list.h"
#include "app/compare_window.h"
#include "charfile/charfile.h"
#include "rules/figures.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

// A character file of class `klass` at level `lv` with `vit` points on VIT,
// and, when given, a [Build] section.
QByteArray CharFile(int klass, int lv, int vit, const QString& build = QString()) {
  QString text = QStringLiteral(
                     "[Quillmarsh]\r\nVersion=1\r\n[Class]\r\nClass=%1\r\n[Status]\r\nLV=%2\r\n"
                     "STR=0\r\nDEX=0\r\nVIT=%3\r\nENE=0\r\n[Equip]\r\nAddLife=+10\r\nAddMana=0\r\n"
                     "AddMana_P=0\r\nManaHeal=+20\r\n[Bonus5]\r\nNormal=0\r\nNightMare=0\r\n"
                     "Hell=0\r\n[Life20]\r\nNormal=1\r\nNightMare=0\r\nHell=0\r\n")
                     .arg(klass)
                     .arg(lv)
                     .arg(vit);
  if (!build.isEmpty()) text += QStringLiteral("[Build]\r\n") + build;
  return text.toUtf8();
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file's bytes and its change time, which any write moves.
struct Seen {
  QByteArray bytes;
  long long ctime_ns = 0;
  bool operator==(const Seen&) const = default;
};
Seen SeenOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return {Bytes(path), st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

// Three files of the folder, one refused, and a file of another kind; a.st
// is loaded through File > Load, which makes the folder the current one.
struct Folder {
  explicit Folder(Harness& h)
      : a(h.Path(QStringLiteral("a.st"))),
        b(h.Path(QStringLiteral("b.st"))),
        newer(h.Path(QStringLiteral("newer.st"))) {
    Write(a, CharFile(0, 12, 3, QStringLiteral("Name=序盤\r\nNote=VIT=40 まで\r\n")));
    Write(b, CharFile(1, 30, 20));
    Write(newer, QByteArray("[Quillmarsh]\r\nVersion=2\r\n[Build]\r\nName=newer\r\n"));
    Write(h.Path(QStringLiteral("notes.txt")), CharFile(0, 5, 0));
    Load(h, a.toStdString());
  }
  QString a, b, newer;
};

// The keyboard in `window`, which its shortcuts need.
bool Activate(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Ctrl+B in the main window; the list it opened, once it has the keyboard.
BuildListWindow* Open(Harness& h) {
  if (!Activate(&h.window())) return nullptr;
  QTest::keyClick(&h.window(), Qt::Key_B, Qt::ControlModifier);
  BuildListWindow* list = h.window().build_list().window();
  if (list == nullptr || !QTest::qWaitFor([list] { return QApplication::activeWindow() == list; }))
    return nullptr;
  return list;
}

QTableWidget* Table(BuildListWindow* list) {
  return list->findChild<QTableWidget*>(QStringLiteral("Tbl_BuildList"));
}

QStringList Column(QTableWidget* table, int column) {
  QStringList cells;
  for (int r = 0; r < table->rowCount(); ++r) cells << table->item(r, column)->text();
  return cells;
}

QStringList Heads(QTableWidget* table) {
  QStringList heads;
  for (int c = 0; c < table->columnCount(); ++c) heads << table->horizontalHeaderItem(c)->text();
  return heads;
}

// The build Load gives for `path`, on a copy of the window's sheet.
SheetState Loaded(Harness& h, const QString& path) {
  std::unique_ptr<Sheet> copy = h.window().sheet().Copy();
  SilentNotifier quiet;
  if (!LoadCharFile(*copy, path.toStdString(), quiet).ok) qWarning() << "refused:" << path;
  return copy->Snapshot();
}

class BuildListTests : public QObject {
  Q_OBJECT

 private slots:
  void ListsTheFolderAsLoadReadsIt() {
    Harness h;
    QVERIFY(h.Show());
    const Folder folder(h);
    const std::map<QString, Seen> before{{folder.a, SeenOf(folder.a)},
                                         {folder.b, SeenOf(folder.b)},
                                         {folder.newer, SeenOf(folder.newer)}};
    const SheetState sheet = h.window().sheet().Snapshot();
    BuildListWindow* list = Open(h);
    QVERIFY(list != nullptr);
    QCOMPARE(list->windowTitle(), QStringLiteral("ビルド一覧"));
    QCOMPARE(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::Window);
    QCOMPARE(list->findChild<QLabel*>(QStringLiteral("Lbl_BuildListFolder"))->text(),
             QStringLiteral("フォルダ: ") +
                 QDir::toNativeSeparators(QFileInfo(folder.a).absolutePath()));
    QTableWidget* table = Table(list);
    QCOMPARE(Heads(table), (QStringList{"ファイル", "名前", "Class", "Level", "LIFE", "MANA",
                                        "STAMINA", "ManaHeal /s", "メモ"}));
    // Character files only, by name.
    QCOMPARE(Column(table, 0), (QStringList{"a.st", "b.st", "newer.st"}));
    QCOMPARE(Column(table, 1), (QStringList{"序盤", "", ""}));
    // A refused file says why in the note's place, with no figures.
    QCOMPARE(Column(table, 8),
             (QStringList{"VIT=40 まで", "", "読めません: PGのVersionが古い為読めません"}));
    QCOMPARE(table->item(2, 4)->text(), QString());
    // Each figure as the window shows it once the file is loaded.
    for (const auto& [row, path] : {std::pair{0, folder.a}, std::pair{1, folder.b}}) {
      const SheetState state = Loaded(h, path);
      const ControlId ids[] = {{Ctl::Lbl_Class}, {Ctl::Lbl_LV},      {Ctl::Lbl_LIFE},
                               {Ctl::Lbl_MANA},  {Ctl::Lbl_STAMINA}, {Ctl::Lbl_Heal}};
      for (int c = 0; c < 6; ++c)
        QCOMPARE(table->item(row, 2 + c)->text(),
                 QString::fromStdString(FigureText(state, *FindFigure(ids[c]))));
    }
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("霧の番人"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("30"));
    QCOMPARE(table->item(0, 4)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("LIFE, a.st"));
    // Listing wrote nothing, said nothing and left the build alone.
    for (const auto& [path, seen] : before) QVERIFY2(SeenOf(path) == seen, qPrintable(path));
    QVERIFY(h.notifier.boxes.empty());
    QVERIFY(h.window().sheet().State() == sheet);
  }

  void FollowsFilesAddedAndRemoved() {
    Harness h;
    QVERIFY(h.Show());
    const Folder folder(h);
    BuildListWindow* list = Open(h);
    QVERIFY(list != nullptr);
    QTableWidget* table = Table(list);
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(Write(h.Path(QStringLiteral("added.st")),
                  CharFile(1, 50, 0, QStringLiteral("Name=added later\r\n"))));
    QTRY_COMPARE(Column(table, 0), (QStringList{"a.st", "added.st", "b.st", "newer.st"}));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("added later"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("50"));
    QVERIFY(QFile::remove(folder.b));
    QTRY_COMPARE(Column(table, 0), (QStringList{"a.st", "added.st", "newer.st"}));
    // A save from the window into the folder shows as it lands.
    h.window().sheet().SetBuildLabel("saved here", "");
    h.dialogs.answers.push_back(h.PathUtf8(QStringLiteral("c.st")));
    h.window().findChild<QAction*>(QStringLiteral("M_SAVE"))->trigger();
    QTRY_COMPARE(Column(table, 0), (QStringList{"a.st", "added.st", "c.st", "newer.st"}));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("saved here"));
  }

  // Before any file is chosen, the folder the dialogs open in; then the
  // folder of the file the dialogs chose last.
  void FollowsTheCurrentFileToItsFolder() {
    Harness h;
    QVERIFY(h.Show());
    const QString start = QDir::currentPath();
    QVERIFY(QDir::setCurrent(h.Path(QString())));
    Write(h.Path(QStringLiteral("here.st")), CharFile(0, 3, 0));
    BuildListWindow* list = Open(h);
    QVERIFY(QDir::setCurrent(start));
    QVERIFY(list != nullptr);
    QCOMPARE(Column(Table(list), 0), QStringList{"here.st"});
    QVERIFY(QDir(h.Path(QString())).mkdir(QStringLiteral("other")));
    const QString other = h.Path(QStringLiteral("other/x.st"));
    QVERIFY(Write(other, CharFile(1, 9, 0)));
    QVERIFY(Activate(&h.window()));
    Load(h, other.toStdString());
    QTRY_COMPARE(Column(Table(list), 0), QStringList{"x.st"});
    QCOMPARE(list->folder(), QFileInfo(other).absolutePath());
  }

  void ReturnLoadsAsTheLoadCommandDoes() {
    Harness h;
    QVERIFY(h.Show());
    const Folder folder(h);
    const SheetState first = h.window().sheet().Snapshot();
    BuildListWindow* list = Open(h);
    QVERIFY(list != nullptr);
    QTableWidget* table = Table(list);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(list->CurrentRow()->file, QStringLiteral("b.st"));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(Differs(h, Loaded(h, folder.b)), QString());
    QCOMPARE(h.dialogs.CurrentPath(), folder.b.toStdString());
    QVERIFY(h.notifier.boxes.empty());
    // One step, as a Load is.
    QVERIFY(Activate(&h.window()));
    Undo(h);
    QCOMPARE(Differs(h, first), QString());

    // A file Load refuses is refused so: one box, the build unchanged.
    QVERIFY(Activate(list));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(list->CurrentRow()->file, QStringLiteral("newer.st"));
    QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(h.notifier.boxes.size(), size_t{1});
    QCOMPARE(h.notifier.boxes[0].caption, std::string("読込エラー"));
    QCOMPARE(h.notifier.boxes[0].text, std::string("PGのVersionが古い為読めません"));
    QCOMPARE(Differs(h, first), QString());
  }

  void CtrlDComparesTheRowWithTheCurrentBuild() {
    Harness h;
    QVERIFY(h.Show());
    const Folder folder(h);
    const SheetState current = h.window().sheet().Snapshot();
    BuildListWindow* list = Open(h);
    QVERIFY(list != nullptr);
    QTableWidget* table = Table(list);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_D, Qt::ControlModifier);
    CompareWindow* compare = h.window().compare().window();
    QVERIFY(compare != nullptr);
    QTRY_VERIFY(compare->isVisible());
    QVERIFY(compare->reference().has_value());
    QVERIFY(*compare->reference() == Loaded(h, folder.b));
    QVERIFY(h.window().sheet().State() == current);
  }

  void EscapeClosesAndCtrlBShowsItAgain() {
    Harness h;
    QVERIFY(h.Show());
    const Folder folder(h);
    BuildListWindow* list = Open(h);
    QVERIFY(list != nullptr);
    QTest::keyClick(Table(list), Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    // What changed meanwhile shows when it opens again.
    QVERIFY(QFile::remove(folder.b));
    QCOMPARE(Open(h), list);
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(Column(Table(list), 0), (QStringList{"a.st", "newer.st"}));
  }
};

}  // namespace

QObject* MakeBuildListTests() {
  return new BuildListTests;
}

}  // namespace orrinwick::testing

#include "build_list_tests.moc"
