// The window's parts on their own: the caption rule, the message box, the
// file dialogs as they are set up, and where a window of its own opens.
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app/app_info.h"
#include "app/compare_window.h"
#include "app/file_dialogs.h"
#include "app/fitting_label.h"
#include "app/plan_window.h"
#include "app/qt_notifier.h"
#include "test_support.h"
#include "tests_list.h"

namespace orrinwick::testing {
namespace {

using Mode = QtFileDialogs::Mode;

// Types `path` into the open dialog's file name field and presses its Open
// or Save button.
// Anything modal that the dialog shows in turn (an overwrite question) is
// recorded and closed, so the test never hangs on it.
void AnswerDialogWith(const QString& path, QStringList* extra_boxes) {
  // Queue this before the call that opens the dialog: that call blocks until the dialog closes,
  // and the zero timer fires inside its event loop. The lambda keeps only the pointer, so the
  // caller's list must outlive the dialog.
  QTimer::singleShot(0, [path, extra_boxes] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // Rejecting ends the dialog's event loop, so the caller gets a result without a path and fails
    // its own check instead of waiting forever.
    if (edit == nullptr || buttons == nullptr) {
      dialog->reject();
      return;
    }
    // Queued before the click, because a question box opened by the click would run its own event
    // loop and hold up every line below. With the dialog as context, the call is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog, extra_boxes] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal != dialog) {
        *extra_boxes << modal->metaObject()->className();
        modal->close();
      }
    });
    edit->setText(path);
    QPushButton* accept =
        buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                        : QDialogButtonBox::Open);
    if (accept != nullptr) QTest::mouseClick(accept, Qt::LeftButton);
    // Still visible means the click did not accept the name, for instance because the button was
    // disabled.
    if (dialog->isVisible()) dialog->reject();
  });
}

// Qt Test runs each slot once per row of its _data partner. A column's name and type must match
// the QFETCH that reads it, and a failed check returns from the slot at once.
class PartsTests : public QObject {
  Q_OBJECT

 private slots:
  // Class names come from the settings file: one that looks like markup is
  // shown in a tooltip exactly as it stands.
  void ToolTipsShowMarkupAsText_data() {
    QTest::addColumn<QString>("text");
    // Read as HTML, this would lose its tags and turn &amp; into a bare &, so the comparison would
    // fail.
    QTest::newRow("markup") << QStringLiteral("<b>剣士</b> &amp; <img src=x>");
    QTest::newRow("plain") << QStringLiteral("▶ 巫女, LIFE +3");
  }
  void ToolTipsShowMarkupAsText() {
    QFETCH(QString, text);
    const QString tip = PlainToolTip(text);
    QTextDocument shown;
    // Qt makes the same guess when it shows a tooltip, so the document holds what the user would
    // see, whether the tip was escaped or left plain.
    if (Qt::mightBeRichText(tip)) {
      shown.setHtml(tip);
    } else {
      shown.setPlainText(tip);
    }
    QCOMPARE(shown.toPlainText(), text);
  }

  void CaptionPadsTheMinorVersion_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("caption");
    // The minor number is padded to at least two digits and never cut: 3 gives 03, 0 gives 00 and
    // 123 stays 123. The major number is not padded.
    QTest::newRow("0.3") << 0 << 3 << "Orrinwick  Ver0.03";
    QTest::newRow("0.12") << 0 << 12 << "Orrinwick  Ver0.12";
    QTest::newRow("0.123") << 0 << 123 << "Orrinwick  Ver0.123";
    QTest::newRow("10.0") << 10 << 0 << "Orrinwick  Ver10.00";
  }
  void CaptionPadsTheMinorVersion() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, caption);
    QCOMPARE(QString::fromStdString(WindowCaption("Orrinwick", major, minor)), caption);
  }

  void MessageBoxHasExclamationAndOk_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("own caption") << "読込エラー"
                                 << "読込エラー";
    QTest::newRow("no caption: the application title") << ""
                                                       << "Orrinwick";
  }
  void MessageBoxHasExclamationAndOk() {
    QFETCH(QString, caption);
    QFETCH(QString, title);
    const auto box = QtNotifier::MakeBox("「<b>a.st</b>」", caption.toStdString(), nullptr);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->text(), QStringLiteral("「<b>a.st</b>」"));
    // text() returns the same string in any format, so only this check shows that the tags are
    // displayed and not interpreted.
    QCOMPARE(box->textFormat(), Qt::PlainText);
  }

  void FileDialogsShareOneSetUp_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("open") << int(Mode::Open);
    QTest::newRow("save") << int(Mode::Save);
  }
  void FileDialogsShareOneSetUp() {
    QFETCH(int, mode);
    QtFileDialogs dialogs;
    const auto dialog = dialogs.MakeDialog(static_cast<Mode>(mode));
    QCOMPARE(dialog->acceptMode(),
             mode == int(Mode::Save) ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile also accepts names that do not exist, which the "nosuch.st" row of
    // TypedNameIsTakenAsItStands needs.
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    // What the dialog shows: the pattern groups are hidden.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    // The order counts too: FiltersListTheirFiles picks its filters by index, 0 for character
    // files and 1 for all files.
    QCOMPARE(shown, (QStringList{"キャラデータファイル(*.st)", "全てのファイル(*.*)"}));
    // The tests reach the name field, the buttons and the file list as child widgets, which only
    // Qt's own dialog provides.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // With a default suffix, a typed "plain" would come back with an extension added.
    QCOMPARE(dialog->defaultSuffix(), QString());
  }

  // Which files of a folder each filter lists.
  void FiltersListTheirFiles_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("character files") << 0 << QStringList{"a.st"};
    // A literal *.* pattern would leave out "plain", which has no dot.
    QTest::newRow("all files, also without a dot") << 1 << QStringList{"a.st", "b.txt", "plain"};
  }
  void FiltersListTheirFiles() {
    QFETCH(int, filter);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    for (const char* name : {"a.st", "b.txt", "plain"}) {
      QFile f(dir.filePath(QString::fromLatin1(name)));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs;
    const std::unique_ptr<QFileDialog> dialog = dialogs.MakeDialog(Mode::Open);
    dialog->setDirectory(dir.path());
    // Taken from the dialog's own list, because the combo box shows the filters without their
    // hidden pattern groups.
    dialog->selectNameFilter(dialog->nameFilters().value(filter));
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(view != nullptr);
    const auto names = [view] {
      QStringList out;
      const QAbstractItemModel* model = view->model();
      for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
        out << model->index(r, 0, view->rootIndex()).data().toString();
      // Sorted so that the comparison does not depend on the order in which the model lists the
      // files.
      out.sort();
      return out;
    };
    // The file system model fills in the background, so names() is read again until it matches or
    // the wait runs out.
    QTRY_COMPARE(names(), listed);
  }

  void TypedNameIsTakenAsItStands_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("open a name that does not exist") << int(Mode::Open) << "nosuch.st" << false;
    QTest::newRow("open a file without a dot") << int(Mode::Open) << "plain" << true;
    QTest::newRow("save over a file without asking") << int(Mode::Save) << "old.st" << true;
    QTest::newRow("save without an extension") << int(Mode::Save) << "plain" << false;
  }
  void TypedNameIsTakenAsItStands() {
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (exists) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs;
    QStringList extra_boxes;
    // Has to come before the Ask call below, which does not return until this answer has closed
    // the dialog.
    AnswerDialogWith(path, &extra_boxes);
    const std::optional<std::string> got =
        mode == int(Mode::Open) ? dialogs.AskOpenPath() : dialogs.AskSavePath();
    QVERIFY(got.has_value());
    QCOMPARE(QString::fromStdString(*got), path);
    QCOMPARE(extra_boxes, QStringList());
    // The chosen path is preset in the next dialog, of either kind.
    const Mode other = mode == int(Mode::Open) ? Mode::Save : Mode::Open;
    // The same QtFileDialogs object is used again because it carries the last path from one dialog
    // to the next.
    QCOMPARE(dialogs.MakeDialog(other)->selectedFiles().value(0), path);
  }

  // A window of its own opens beside the main window the first time; once the
  // player has moved it, it opens again where it was left, wherever the main
  // window has gone meanwhile.
  void MovedWindowOpensWhereItWasLeft_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("compare") << int(Qt::Key_D);
    QTest::newRow("plan") << int(Qt::Key_L);
  }
  void MovedWindowOpensWhereItWasLeft() {
    QFETCH(int, key);
    Harness h;
    QVERIFY(h.Show());
    const QRect screen = h.window().screen()->availableGeometry();
    h.window().move(screen.center() - h.window().rect().center());
    // Gives null when no window was made or it was not exposed in time, so callers check the
    // result before using it.
    const auto open = [&h, key]() -> QWidget* {
      QApplication::setActiveWindow(&h.window());
      QTest::keyClick(&h.window(), static_cast<Qt::Key>(key), Qt::ControlModifier);
      QWidget* w = key == Qt::Key_D ? static_cast<QWidget*>(h.window().compare().window())
                                    : static_cast<QWidget*>(h.window().plan().window());
      return w != nullptr && QTest::qWaitForWindowExposed(w) ? w : nullptr;
    };
    QWidget* w = open();
    QVERIFY(w != nullptr);
    const QPoint beside = w->pos();
    const QPoint left = screen.topLeft() + QPoint(37, 41);
    // If the two were equal, the last check could not tell a remembered position from the default
    // one.
    QVERIFY(left != beside);
    w->move(left);
    QTRY_COMPARE(w->pos(), left);
    w->close();
    QVERIFY(!w->isVisible());
    // Moves the main window off centre, so that a position worked out afresh beside it would
    // differ from the one left.
    h.window().move(screen.topLeft() + QPoint(screen.width() / 3, screen.height() / 3));
    // The same pointer is expected: closing only hides the window, and w stays valid across the
    // close.
    QCOMPARE(open(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->pos(), left);
  }

  void CancelledDialogGivesNoPath() {
    QtFileDialogs dialogs;
    QTimer::singleShot(0, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    QVERIFY(!dialogs.AskOpenPath().has_value());
    // Cancelling must not record a path, so a fresh object still has an empty one.
    QCOMPARE(dialogs.LastPath(), QString());
  }
};

}  // namespace

// The class is local to this file, so main can create it only through this function. The caller
// owns the result; main holds it in a unique_ptr.
QObject* MakePartsTests() {
  return new PartsTests;
}

}  // namespace orrinwick::testing

#include "parts_tests.moc"
