// The start-up reference of scripts/app_bench.sh: a minimal Qt 6 program, one QWidget shown.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(648, 428);
  window.setWindowTitle("bare");
  window.show();
  return app.exec();
}
