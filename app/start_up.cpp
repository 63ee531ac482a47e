#include "app/start_up.h"

#include <QApplication>
#include <QString>
#include <QTranslator>
#include <memory>

#include "app/Frm_Main.h"
#include "app/app_info.h"
#include "app/file_dialogs.h"
#include "app/qt_notifier.h"
#include "app/qt_translations.h"
#include "profile/Mod_IniFile.h"

namespace orrinwick {

int RunProgram(int& argc, char* argv[], const StartUpOptions& options) {
  // The settings path is fixed first, before Qt starts.
  if (options.settings) {
    Mod_IniFile::Ini_Init(*options.settings);
  } else {
    Mod_IniFile::Ini_Init();
  }
  // The settings file is read and parsed on a second thread while Qt starts
  // (connects to the display, loads its plugins); the window's first read of
  // it takes that parse once it has seen the file unchanged.
  Mod_IniFile::ReadAhead(Mod_IniFile::IniPath());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(AppTitle()));
  QApplication::setApplicationVersion(
      QStringLiteral("%1.%2").arg(AppVersionMajor()).arg(AppVersionMinor()));
  // Lets the desktop match the running window to orrinwick.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("orrinwick"));
  // Qt's dialogs, standard buttons and context menus in the user's language;
  // loaded before the window is built, which takes its toolkit texts then.
  const std::unique_ptr<QTranslator> qt_texts = InstallQtTranslation();
  // The one window; the program runs as long as it is open.
  QtNotifier notifier;
  QtFileDialogs dialogs;
  Frm_Main window(notifier, dialogs);
  notifier.SetParent(&window);
  dialogs.SetParent(&window);
  if (options.before_show) options.before_show(window);
  window.show();
  return QApplication::exec();
}

}  // namespace orrinwick
