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
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/Frm_Main.h"
#include "app/app_info.h"
#include "app/file_dialogs.h"
#include "app/qt_notifier.h"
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
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  orrinwick::Mod_IniFile::Ini_Init(argc > 1 ? std::string(argv[1])
                                            : (exe.parent_path() / "orrinwick.ini").string());
  orrinwick::Mod_IniFile::ReadAhead(orrinwick::Mod_IniFile::IniPath());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(orrinwick::AppTitle()));
  QApplication::setApplicationVersion(
      QStringLiteral("%1.%2").arg(orrinwick::AppVersionMajor()).arg(orrinwick::AppVersionMinor()));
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
