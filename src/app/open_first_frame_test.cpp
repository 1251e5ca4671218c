// The frames after the program opens a picture larger than its window, as `quorvalin picture.psd`
// does: the program started whole on the offscreen platform (the hidden host form, the document
// window, the panel columns and tool windows laid out), the picture opened as a start picture, the
// window's events handled round by round. From the first frame on, every pixel of the canvas
// control's window image must be the picture's pixel at the place the view maps it to.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/pool_scope.h"
#include "files/psd_saver.h"
#include "foundation/dib.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "test_support.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace paint {
namespace {

constexpr int pic_w = 1600, pic_h = 1200;

// Each pixel says where it is: red x, green y (both modulo 256), blue the 256-pixel block.
void write_position_picture(const AnsiString& path) {
  tile_pools_scope pools;
  Pic pic(&pools.mgr, pic_w, pic_h);
  Layer* layer = pic.layers->new_layer(0);
  layer->name = "where";
  Tiles& grid = *layer->image->image;
  for (int y = 0; y < pic_h; ++y)
    for (int x = 0; x < pic_w; ++x)
      pictest::put_pixel(grid, x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                         static_cast<unsigned char>((x >> 8) * 16 + (y >> 8)), 255);
  pic.InvalidateLayer(layer);
  pic.SetCurrentLayer(layer);
  ASSERT_TRUE(save_psd_file(&pic, path));
}

struct mismatch {
  int count = 0;
  int first_x = -1, first_y = -1;
  int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};

// The window image of the canvas control against the picture, pixel by pixel.
mismatch compare_with_composite(CanvasView* view) {
  mismatch m;
  const QImage* shown = view->control ? dynamic_cast<TWinControl*>(view->control)->backing_image() : nullptr;
  if (!shown || shown->isNull()) {
    m.count = -1;
    return m;
  }
  for (int y = 0; y < std::min(shown->height(), view->client_height); ++y)
    for (int x = 0; x < std::min(shown->width(), view->client_width); ++x) {
      const Pos2d p = view->ScreenToPic(x + 0.5, y + 0.5);
      const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
      if (p.x < 0 || p.y < 0 || px >= pic_w || py >= pic_h) continue;
      // The picture's one opaque layer over the paper: the composite is the layer, each pixel its
      // own position code.
      const QRgb s = shown->pixel(x, y);
      if (qRed(s) == (px & 255) && qGreen(s) == (py & 255) && qBlue(s) == (px >> 8) * 16 + (py >> 8)) continue;
      if (m.count++ == 0) m.first_x = x, m.first_y = y;
      m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
      m.left = std::min(m.left, x), m.right = std::max(m.right, x);
    }
  return m;
}

std::string describe(const mismatch& m) {
  if (m.count < 0) return "no window image";
  return std::to_string(m.count) + " pixels differ, first at " + std::to_string(m.first_x) + "," +
         std::to_string(m.first_y) + ", within x " + std::to_string(m.left) + ".." + std::to_string(m.right) +
         " y " + std::to_string(m.top) + ".." + std::to_string(m.bottom);
}

TEST(OpenFirstFrame, APictureOpenedAtStartIsShownAsItsCompositeFromTheFirstPaintOn) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("big.psd");
  write_position_picture(path);
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return 1;
                                             }};
  {
    TMainForm form(nullptr);
    open_start_pictures({path});
    c_view* active = get_active_view();
    ASSERT_NE(active, nullptr);
    CanvasView* view = active->view;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->zoom, 1.0);
    // Frame by frame: each round of events is what a user may see before the next.
    int frames = 0;
    for (int round = 0; round < 40; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (view->client_width == 0 || !view->screen_buffer()) continue;
      const mismatch m = compare_with_composite(view);
      ++frames;
      ASSERT_EQ(m.count, 0) << "round " << round << ": " << describe(m) << " (client " << view->client_width << "x"
                            << view->client_height << ")";
    }
    EXPECT_GT(frames, 0) << "the canvas never had a size";
  }
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace paint
