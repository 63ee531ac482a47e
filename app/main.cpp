// Mod_Main: the program's entry.
#include <QApplication>

#include "app/Frm_Main.h"
#include "app/app_info.h"
#include "app/file_dialogs.h"
#include "app/qt_notifier.h"
#include "app/qt_translations.h"
#include "profile/Mod_IniFile.h"

namespace orrinwick {
namespace {

// The settings path is fixed first (main, before Qt starts), then the one
// window; the program runs as long as the window is open.
int Main() {
  QtNotifier notifier;
  QtFileDialogs dialogs;
  Frm_Main window(notifier, dialogs);
  notifier.SetParent(&window);
  dialogs.SetParent(&window);
  window.show();
  return QApplication::exec();
}

}  // namespace
}  // namespace orrinwick

int main(int argc, char* argv[]) {
  orrinwick::Mod_IniFile::Ini_Init();
  // The settings file is read and parsed on a second thread while Qt starts
  // (connects to the display, loads its plugins); the window's first read of
  // it takes that parse once it has seen the file unchanged.
  orrinwick::Mod_IniFile::ReadAhead(orrinwick::Mod_IniFile::IniPath());
  // Only Qt's own options (-platform, -style ...) are read from the command line.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(orrinwick::AppTitle()));
  QApplication::setApplicationVersion(
      QStringLiteral("%1.%2").arg(orrinwick::AppVersionMajor()).arg(orrinwick::AppVersionMinor()));
  // Lets the desktop match the running window to orrinwick.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("orrinwick"));
  // Qt's dialogs, standard buttons and context menus in the user's language;
  // loaded before the window is built, which takes its toolkit texts then.
  const std::unique_ptr<QTranslator> qt_texts = orrinwick::InstallQtTranslation();
  return orrinwick::Main();
}
