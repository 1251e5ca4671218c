// The references of scripts/app_bench.sh: a minimal Qt 6 program, one QWidget shown. With
// "--timer MS" a timer that does nothing fires every MS milliseconds: the floor of a program
// woken by a timer of that period. Built as qv_bare_qt_window_meminfo, the timer also reads the
// system's memory status at each tick through the program's own reader, as every idle pass of
// the program must.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#ifdef QV_BARE_MEMINFO
#include "foundation/memory_status.h"
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(648, 428);
  window.setWindowTitle("bare");
  window.show();
  QTimer timer;
  if (argc == 3 && std::strcmp(argv[1], "--timer") == 0) {
#ifdef QV_BARE_MEMINFO
    QObject::connect(&timer, &QTimer::timeout, [] { (void)get_memory_status(); });
#else
    QObject::connect(&timer, &QTimer::timeout, [] {});
#endif
    timer.start(std::atoi(argv[2]));
  }
  return app.exec();
}
