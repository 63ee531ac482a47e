// The program's start-up, timed from outside by bench/startup.sh: the real
// window, built and shown as the program's entry does, and the process ends
// once the window has been painted for the first time.
//
// On leaving it prints one line to standard error with the widgets it showed
// ("labels=N scrollbars=N buttons=N"), which the script compares with the
// baseline's. A settings file named on the command line replaces the sample
// beside it.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Frm_Main.h"
#include "app/app_info.h"
#include "app/file_dialogs.h"
#include "app/qt_notifier.h"
#include "app/qt_translations.h"
#include "bench/first_paint.h"
#include "profile/Mod_IniFile.h"

namespace {

void PrintCounts(const QWidget& w) {
  std::fprintf(stderr, "labels=%d scrollbars=%d buttons=%d widgets=%d\n",
               static_cast<int>(w.findChildren<QLabel*>().size()),
               static_cast<int>(w.findChildren<QScrollBar*>().size()),
               static_cast<int>(w.findChildren<QPushButton*>().size()),
               static_cast<int>(w.findChildren<QWidget*>().size()));
}

}  // namespace

int main(int argc, char* argv[]) {
  // The program finds orrinwick.ini after its own name; this one is named
  // otherwise, so it is pointed at the same file beside it. As the program
  // does, the settings file is read ahead while Qt starts.
  std::string settings;
  if (argc > 1) {
    settings = argv[1];
  } else {
    // As Ini_Init finds it, with the settings file's name in place of ours.
    orrinwick::Mod_IniFile::Ini_Init();
    const std::string& own = orrinwick::Mod_IniFile::IniPath();
    settings = own.substr(0, own.rfind('/') + 1) + "orrinwick.ini";
  }
  orrinwick::Mod_IniFile::Ini_Init(settings);
  orrinwick::Mod_IniFile::ReadAhead(orrinwick::Mod_IniFile::IniPath());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(orrinwick::AppTitle()));
  QApplication::setApplicationVersion(
      QStringLiteral("%1.%2").arg(orrinwick::AppVersionMajor()).arg(orrinwick::AppVersionMinor()));
  QGuiApplication::setDesktopFileName(QStringLiteral("orrinwick"));
  const std::unique_ptr<QTranslator> qt_texts = orrinwick::InstallQtTranslation();
  orrinwick::QtNotifier notifier;
  orrinwick::QtFileDialogs dialogs;
  orrinwick::Frm_Main window(notifier, dialogs);
  notifier.SetParent(&window);
  dialogs.SetParent(&window);
  QuitAfterFirstPaint quit(window);
  app.installEventFilter(&quit);
  window.show();
  const int rc = QApplication::exec();
  PrintCounts(window);
  return rc;
}
