// Qt's own texts follow the user's language; the window's own do not.
//
// ctest runs this program once per locale (LANG=ja_JP.UTF-8, LANG=C,
// LANG=he_IL.UTF-8, the other locale variables unset). Each run installs Qt's
// translation as the program does, reads what Qt draws (the Save dialog's
// buttons, a text field's context menu) against the table below, and compares
// every text and the direction of the window with the same window built by a copy of
// this program under LANG=C.
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/file_dialogs.h"
#include "app/qt_translations.h"
#include "test_support.h"

namespace orrinwick::testing {
namespace {

constexpr const char* kPrintWindowArg = "--print-window";

// Every text, shortcut and direction of the window and its parts, one
// line each, in the order the window made them.
QString WindowPicture(Frm_Main& window) {
  static const char* const kTextProperties[] = {
      "windowTitle",     "title",          "text",
      "toolTip",         "statusTip",      "whatsThis",
      "placeholderText", "accessibleName", "accessibleDescription",
      "iconText"};
  QStringList lines;
  QList<QObject*> objects{&window};
  objects += window.findChildren<QObject*>();
  for (QObject* o : objects) {
    QString line = QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
    for (const char* name : kTextProperties) {
      const int at = o->metaObject()->indexOfProperty(name);
      if (at >= 0)
        line +=
            QStringLiteral(" %1=[%2]")
                .arg(QString::fromLatin1(name), o->metaObject()->property(at).read(o).toString());
    }
    if (auto* action = qobject_cast<QAction*>(o))
      line += QStringLiteral(" shortcut=[%1]")
                  .arg(action->shortcut().toString(QKeySequence::NativeText));
    // Places are left out: the menu bar's font, which the desktop chooses
    // for the locale, decides where the client area starts.
    if (auto* widget = qobject_cast<QWidget*>(o))
      line += widget->isRightToLeft() ? QStringLiteral(" rtl") : QStringLiteral(" ltr");
    lines << line;
  }
  return lines.join(u'\n');
}

// The window as the program builds it: Qt's translation installed first.
QString BuildAndPicture() {
  const std::unique_ptr<QTranslator> qt_texts = InstallQtTranslation();
  Harness h;
  if (!h.Show()) return QStringLiteral("<window not shown>");
  return WindowPicture(h.window());
}

// What Qt shows for a standard text, in the languages these runs use.
struct Expected {
  const char* what;
  const char* japanese;
  const char* english;
  const char* hebrew;
};

// The Save dialog's buttons and the context menu of a text field, without
// the shortcut that a menu item shows after a tab.
constexpr Expected kToolkitTexts[] = {
    {"dialog cancel", "キャンセル", "Cancel", "ביטול"},
    {"dialog save", "保存(&S)", "&Save", "&שמור"},
    {"menu undo", "元に戻す(&U)", "&Undo", "&בטל"},
    {"menu cut", "切り取り(&T)", "Cu&t", "&גזור"},
    {"menu copy", "コピー(&C)", "&Copy", "הע&תק"},
    {"menu paste", "貼り付け(&P)", "&Paste", "ה&דבק"},
};

// The context menu's item for a standard action, found by the shortcut it
// shows after a tab, without that shortcut.
QString ActionText(const QMenu& menu, QKeySequence::StandardKey key) {
  const QString shortcut = u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
  for (const QAction* a : menu.actions())
    if (a->text().endsWith(shortcut)) return a->text().chopped(shortcut.size());
  return QStringLiteral("<no item for %1>").arg(shortcut.mid(1));
}

class QtTranslationTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qt_texts_ = InstallQtTranslation();
    const QLocale::Language language = QLocale::system().language();
    // A run under a language the table does not know tests nothing.
    QVERIFY2(language == QLocale::Japanese || language == QLocale::Hebrew ||
                 language == QLocale::C || language == QLocale::English,
             qPrintable(QLocale::system().name()));
    if (language == QLocale::Japanese || language == QLocale::Hebrew)
      QVERIFY2(qt_texts_ != nullptr, "no Qt translation found (qt6-translations-l10n)");
  }

  void toolkitTexts_data() {
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shown");

    QtFileDialogs dialogs;
    const std::unique_ptr<QFileDialog> save = dialogs.MakeDialog(QtFileDialogs::Mode::Save);
    save->show();
    const auto* box = save->findChild<QDialogButtonBox*>();
    QString accept = QStringLiteral("<no accept button>");
    QString cancel = QStringLiteral("<no cancel button>");
    if (box != nullptr)
      for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = b->text();
        if (b == box->button(QDialogButtonBox::Cancel)) cancel = b->text();
      }
    const QString shown_in_dialog[] = {cancel, accept};
    save->reject();

    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    const QString shown_in_menu[] = {
        ActionText(*menu, QKeySequence::Undo), ActionText(*menu, QKeySequence::Cut),
        ActionText(*menu, QKeySequence::Copy), ActionText(*menu, QKeySequence::Paste)};

    const QLocale::Language language = QLocale::system().language();
    for (size_t i = 0; i < std::size(kToolkitTexts); ++i) {
      const Expected& e = kToolkitTexts[i];
      const char* expected = language == QLocale::Japanese ? e.japanese
                             : language == QLocale::Hebrew ? e.hebrew
                                                           : e.english;
      const QString shown = i < 2 ? shown_in_dialog[i] : shown_in_menu[i - 2];
      QTest::newRow(e.what) << QString::fromUtf8(expected) << shown;
    }
  }

  void toolkitTexts() {
    QFETCH(QString, expected);
    QFETCH(QString, shown);
    QCOMPARE(shown, expected);
  }

  // Qt's translations change nothing the window shows of its own, nor its
  // direction: the window built here equals the one built under LANG=C.
  void windowIsTheSameAsUnderTheCLocale() {
    Harness h;
    QVERIFY(h.Show());
    const QString here = WindowPicture(h.window());
    QVERIFY(here.contains(QStringLiteral("ｷｬﾗﾃﾞｰﾀ保存(&S)...")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"})
      env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess c_run;
    c_run.setProcessEnvironment(env);
    c_run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPrintWindowArg)});
    QVERIFY(c_run.waitForFinished(60000));
    QCOMPARE(c_run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(c_run.exitCode(), 0);
    const QString under_c = QString::fromUtf8(c_run.readAllStandardOutput());

    const QStringList a = here.split(u'\n');
    const QStringList b = under_c.split(u'\n');
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
      QVERIFY2(a[i] == b[i], qPrintable(QStringLiteral("here:   %1\nunder C: %2").arg(a[i], b[i])));
    QCOMPARE(a.size(), b.size());
  }

 private:
  std::unique_ptr<QTranslator> qt_texts_;
};

}  // namespace
}  // namespace orrinwick::testing

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], orrinwick::testing::kPrintWindowArg) == 0) {
    const QByteArray picture = orrinwick::testing::BuildAndPicture().toUtf8();
    std::fwrite(picture.constData(), 1, static_cast<size_t>(picture.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  orrinwick::testing::QtTranslationTests tests;
  return QTest::qExec(&tests, argc, argv);
}

#include "qt_translation_tests.moc"
