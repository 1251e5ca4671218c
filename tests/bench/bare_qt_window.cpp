// The references of scripts/app_bench.sh: a minimal Qt 6 program, one QWidget shown. With
// "--timer MS" a timer that does nothing fires every MS milliseconds: the floor of a program
// woken by a timer of that period.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(648, 428);
  window.setWindowTitle("bare");
  window.show();
  QTimer timer;
  if (argc == 3 && std::strcmp(argv[1], "--timer") == 0) {
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(std::atoi(argv[2]));
  }
  return app.exec();
}
