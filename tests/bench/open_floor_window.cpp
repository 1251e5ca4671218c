// The floor of scripts/app_bench.sh's open row: the least a windowed program must do to show a
// PSD file on screen. Qt 6 starts, the program's own reader loads and composes the file as
// qv_open_child psd does, and one window (a QWidget titled with the file's name) shows the
// picture's top-left corner at 100 % from the composite, nothing else: no panels, no thumbnails,
// no idle passes.
//
//   qv_open_floor_window <file.psd>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/psd_loader.h"
#include "foundation/dib.h"
#include "platform/debug_output.h"

namespace {

class picture_window : public QWidget {
 public:
  void set_picture(QImage image) {
    picture_ = std::move(image);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
  }

 private:
  QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_open_floor_window <file.psd>\n");
    return 2;
  }
  QApplication app(argc, argv);
  hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
  auto* pools = new paint::tile_pools_scope;  // lives to the end, as the program's do
  std::unique_ptr<paint::Pic> pic;
  try {
    pic = paint::load_psd_file(&pools->mgr, argv[1]);
  } catch (const char* text) {
    std::fprintf(stderr, "qv_open_floor_window: %s\n", text);
    return 1;
  }
  pic->RecomposeAll(3);
  // The window appears with the picture in it: a watcher never sees it without.
  picture_window window;
  window.resize(1600, 1000);
  const char* slash = std::strrchr(argv[1], '/');
  window.setWindowTitle(QString::fromUtf8(slash ? slash + 1 : argv[1]));
  const c_dib24* composite = pic->composite.get();
  const int w = std::min(pic->width, window.width()), h = std::min(pic->height, window.height());
  QImage shown(w, h, QImage::Format_BGR888);
  // The composite keeps a one-pixel frame around the picture.
  for (int y = 0; y < h; ++y)
    std::memcpy(shown.scanLine(y), composite->pixel_address(1, y + 1), static_cast<size_t>(w) * 3);
  window.set_picture(std::move(shown));
  window.show();
  pic.release();  // the picture stays open to the end, as in the program
  return app.exec();
}
