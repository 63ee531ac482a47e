// The program's start-up, timed from outside by bench/startup.sh: the
// program's own start-up (app/start_up.h), and the process ends once the
// window has been painted for the first time.
//
// On leaving it prints one line to standard error with the widgets it showed
// ("labels=N scrollbars=N buttons=N"), which the script compares with the
// baseline's. A settings file named on the command line replaces the sample
// beside it.

#include <QCoreApplication>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Frm_Main.h"
#include "app/start_up.h"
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
  // otherwise, so it is pointed at the same file beside it.
  orrinwick::StartUpOptions options;
  if (argc > 1) {
    options.settings = argv[1];
  } else {
    // As Ini_Init finds it, with the settings file's name in place of ours.
    orrinwick::Mod_IniFile::Ini_Init();
    const std::string& own = orrinwick::Mod_IniFile::IniPath();
    options.settings = own.substr(0, own.rfind('/') + 1) + "orrinwick.ini";
  }
  // Prints mapped_ns when it goes, after the program's start-up has returned.
  std::unique_ptr<QuitAfterFirstPaint> quit;
  options.before_show = [&quit](orrinwick::Frm_Main& window) {
    quit = std::make_unique<QuitAfterFirstPaint>(window);
    QCoreApplication::instance()->installEventFilter(quit.get());
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window,
                     [&window] { PrintCounts(window); });
  };
  return orrinwick::RunProgram(argc, argv, options);
}
