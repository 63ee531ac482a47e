// For the start-up programs: quits the event loop after the first paint of a
// window or of any of its children. The quit is queued, so the rest of that
// frame is painted and flushed to the display first.
//
// It also notes when the window was first exposed, that is mapped on the
// display, and prints "mapped_ns=N" (CLOCK_REALTIME) to standard error on
// leaving, for bench/startup.sh to subtract the moment it started the program,
// and "libraries=A B ..." the shared libraries loaded by then, sorted, which
// the script compares between the two programs.
#pragma once

#include <link.h>
#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

class QuitAfterFirstPaint final : public QObject {
 public:
  explicit QuitAfterFirstPaint(QWidget& window) : window_(window) {}
  ~QuitAfterFirstPaint() override {
    std::fprintf(stderr, "mapped_ns=%lld\n", mapped_ns_);
    QStringList names;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* out) {
          const QString path = QString::fromLocal8Bit(info->dlpi_name);
          if (path.contains(QLatin1Char('/')))
            static_cast<QStringList*>(out)->append(path.section(QLatin1Char('/'), -1));
          return 0;
        },
        &names);
    names.sort();
    std::fprintf(stderr, "libraries=%s\n", qPrintable(names.join(QLatin1Char(' '))));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (mapped_ns_ == 0 && event->type() == QEvent::Expose && watched->isWindowType() &&
        watched == window_.windowHandle()) {
      struct timespec now {};
      clock_gettime(CLOCK_REALTIME, &now);
      mapped_ns_ = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
      painted_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }

 private:
  QWidget& window_;
  bool painted_ = false;
  long long mapped_ns_ = 0;
};
