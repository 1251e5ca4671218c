// What a document window shows of a picture on the offscreen platform: a picture read by any reader
// is on screen from the first paint, and every edit, undo and redo is on screen after the idle
// pass that follows it.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "app/window_test_support.h"
#include "commands/command_dispatch.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "foundation/cx_image.h"
#include "foundation/dib.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "test_support.h"

namespace paint {
namespace {

using rgb = std::array<int, 3>;

// The three channels differ, so a mix-up of channel order shows: red read back to front would be
// 40, 30, 200, which still misses blue by 10 in two channels, more than the widest tolerance of 6
// used below.
constexpr rgb red{200, 30, 40};
constexpr rgb blue{30, 40, 200};
// The colour expected where no layer covers the paper: after a clear, a hide or opacity 0, and in
// a part of the composite not composed yet.
constexpr rgb white{255, 255, 255};

// A 100 x 80 image file: the left half red, the right half blue.
void write_halves(const AnsiString& path) {
  cx_image image(100, 80, 24);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      unsigned char* p = image.pixel_address(x, y);
      const rgb& c = x < 50 ? red : blue;
      // Image pixels hold blue first and red last, while rgb holds red first, so the indexes run
      // opposite ways here and wherever a pixel is read back.
      p[0] = static_cast<unsigned char>(c[2]);
      p[1] = static_cast<unsigned char>(c[1]);
      p[2] = static_cast<unsigned char>(c[0]);
    }
  // A failed ASSERT leaves only this helper, not the test that called it; the test then stops at
  // its own check of the opened picture.
  ASSERT_TRUE(image.save(path)) << path;
}

// Runs the application with a real main form and real views, keeping message boxes as text instead
// of showing them. The order of the members matters: each one relies on those declared above it,
// and they are destroyed from the last to the first.
class ShownPictureTest : public ::testing::Test {
 protected:
  ShownPictureTest() {
    g_doc_window_menu = true;
    g_language_english = 1;
    app.recent_files = std::make_unique<TStringList>();
    form = create_main_form(0);
    form->SetBounds(0, 0, 800, 600);
  }
  // The views and windows go while the application and the tile pools still exist, since members
  // are destroyed only after this body. The globals are put back last, so the windows close under
  // the settings they were made with.
  ~ShownPictureTest() override {
    delete_views_and_windows(app);
    g_doc_window_menu = menu_setting;
    g_language_english = language;
  }

  CanvasView* canvas() {
    c_view* v = get_active_view();
    return v ? v->view : nullptr;
  }

  // The colour on screen at a picture point, as the view's window image holds it.
  rgb shown_at(double px, double py) {
    CanvasView* view = canvas();
    // The negative colours can match no real pixel and tell the failures apart: -1 means there is
    // no view or no window image, -2 that the point falls outside the image.
    if (!view || !view->screen_buffer()) return {-1, -1, -1};
    const Pos2d s = view->PicToScreen(px, py);
    const c_dib24* screen = view->screen_buffer();
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= screen->width || y >= screen->height) return {-2, -2, -2};
    const unsigned char* p = screen->pixel_address(x, y);
    return {p[2], p[1], p[0]};
  }

  // Runs the idle handler four times whatever it reports: the flag is set afresh for each call and
  // its answer is ignored.
  void idle_passes() {
    for (int i = 0; i < 4; ++i) {
      bool done = true;
      app.idle(done);
    }
  }

  // Initialisers run before the constructor body, so these two hold the values from before the
  // body overwrites the globals.
  const bool menu_setting = g_doc_window_menu;
  const unsigned char language = g_language_english;
  // Declared ahead of the application so that the pools outlive the pictures it holds.
  tile_pools_scope pools;
  c_paint_app app;
  qvtest::scratch_dir dir;
  TQuorvalinForm* form = nullptr;
  std::vector<AnsiString> boxes;
  // Answers IDOK at once and keeps the text only, not the caption or the flags. It writes to
  // boxes, which is declared above and therefore outlives it.
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return IDOK;
                                             }};
};

// JPEG keeps a flat colour within a step or two.
void expect_near(const rgb& got, const rgb& want, int tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)], tolerance)
        << what << " channel " << i << " (" << got[0] << ", " << got[1] << ", " << got[2] << ")";
}

TEST_F(ShownPictureTest, EveryReaderShowsThePicturesPixelsAtTheFirstPaint) {
  struct row {
    const char* name;
    int tolerance;
  };
  for (const row& r : {row{"halves.png", 0}, row{"halves.bmp", 0}, row{"halves.jpg", 6}, row{"halves.psd", 0}}) {
    const AnsiString path = dir.file(r.name);
    // The PSD is saved from halves.png, which the first row left on the disk, so the PNG row has
    // to stay ahead of this one. The source's view is closed before the PSD is opened, so that
    // what is sampled comes from the PSD.
    if (std::string(r.name).ends_with(".psd")) {
      Pic* source = app.open_document(dir.file("halves.png"));
      ASSERT_NE(source, nullptr);
      ASSERT_TRUE(app.save_file(source, path));
      app.close_view(get_active_view());
      idle_passes();
    } else {
      write_halves(path);
    }
    Pic* pic = app.open_document(path);
    ASSERT_NE(pic, nullptr) << r.name;
    ASSERT_NE(canvas(), nullptr);
    ASSERT_EQ(canvas()->pic, pic);
    // What the window's paint event does, with no idle pass before it.
    canvas()->Paint();
    // Columns 20 and 80 lie well clear of the edge at column 50. JPEG codes blocks of 8 or 16
    // pixels, and the block from column 48 on mixes both colours, so a sample there could miss by
    // more than the tolerance.
    expect_near(shown_at(20, 40), red, r.tolerance, std::string(r.name) + " left");
    expect_near(shown_at(80, 40), blue, r.tolerance, std::string(r.name) + " right");
    app.close_view(get_active_view());
    idle_passes();
  }
  EXPECT_TRUE(boxes.empty());
}

// The open composes only what the window shows before the first frame; the rest of the picture
// waits for the idle pass that finds that frame on the screen, which composes all of it. A 3000
// x 80 picture (red, blue from x 1500 on) at 100 % in an 800 x 600 window: a tile three columns
// beyond those shown is not composed until then.
TEST_F(ShownPictureTest, ThePartsBeyondTheWindowAreComposedByTheIdlePassAfterTheFirstFrame) {
  cx_image image(3000, 80, 24);
  auto colour_at = [](int x) { return x < 1500 ? red : blue; };
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 3000; ++x) {
      unsigned char* p = image.pixel_address(x, y);
      const rgb& c = colour_at(x);
      p[0] = static_cast<unsigned char>(c[2]);
      p[1] = static_cast<unsigned char>(c[1]);
      p[2] = static_cast<unsigned char>(c[0]);
    }
  ASSERT_TRUE(image.save(dir.file("wide.png")));
  Pic* pic = app.open_document(dir.file("wide.png"));
  ASSERT_NE(pic, nullptr);
  // At any other zoom the window would show a different number of tile columns, and the far tile
  // chosen below might already be composed.
  ASSERT_EQ(canvas()->zoom, 1.0);
  canvas()->Paint();
  const CanvasView::tile_range shown = canvas()->visible_tiles();
  ASSERT_LE(shown.c0, shown.c1);
  // Takes the third column to the right of those shown or, when the picture ends before that, the
  // third to the left; the next check stops the test if that falls outside too.
  const int far_col = shown.c1 + 3 < pic->tiles_x ? shown.c1 + 3 : shown.c0 - 3;
  ASSERT_GE(far_col, 0);
  // Samples the middle of a 64-pixel tile. Were columns 17 to 29 shown, the near tile would be 23
  // and near_x 23 * 64 + 32 = 1504, already in the blue half, which is why the expected colour is
  // looked up and not fixed.
  const int far_x = far_col * 64 + 32, near_x = (shown.c0 + shown.c1) / 2 * 64 + 32;
  expect_near(shown_at(near_x, 40), colour_at(near_x), 0, "shown");
  // Picture point (0, 0) lies at (1, 1) in the composite, hence the shift by one in both
  // directions.
  auto composite_at = [&](int x, int y) {
    const unsigned char* p = pic->composite->pixel_address(x + 1, y + 1);
    return rgb{p[2], p[1], p[0]};
  };
  EXPECT_TRUE(pic->whole_compose_due());
  EXPECT_EQ(pic->GetTileInfo(far_col, 0)->dirty & 1, 1);
  // The dirty bit alone could be set over pixels already composed; the white shows that nothing
  // was drawn there.
  EXPECT_EQ(composite_at(far_x, 40), white) << "nothing composed there yet";
  bool on_screen = false;
  // The lambda reads on_screen by reference, so setting the variable is enough to let the idle
  // pass go on; the hook stays in place.
  hook_scope<decltype(idle_participants::view_awaiting_screen)> waiting(idle_hooks().view_awaiting_screen,
                                                                      [&] { return !on_screen; });
  bool done = true;
  app.idle(done);
  EXPECT_TRUE(pic->whole_compose_due()) << "the first frame is not on the screen yet";
  on_screen = true;
  // A single pass after the frame is up has to compose the whole picture, so no idle_passes()
  // here: its four calls would hide work spread over several passes.
  app.idle(done);
  EXPECT_FALSE(pic->whole_compose_due());
  int stale = 0;
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) stale += pic->GetTileInfo(c, r)->dirty & 1;
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(composite_at(far_x, 40), colour_at(far_x));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ShownPictureTest, EditsUndoAndRedoAreOnScreenAfterTheNextIdlePass) {
  write_halves(dir.file("halves.png"));
  struct row {
    const char* name;
    std::function<void(Pic*)> edit;
    rgb left, right;  // after the edit
  };
  // The flip expects blue and red to change places because the edge lies exactly in the middle, at
  // 50 of 100 columns. The other three edits leave nothing of the only layer to see.
  const row rows[] = {
      {"clear the layer", [](Pic* pic) { pic->ClearLayer(pic->GetLayer(0)); }, white, white},
      {"hide the layer", [](Pic* pic) { Pic::GetLayerOps(pic)->SetVisible(pic->GetLayer(0), 0); }, white, white},
      {"flip the layer", [](Pic* pic) { pic->FlipLayerHorizontal(pic->GetLayer(0)); }, blue, red},
      {"opacity 0", [](Pic* pic) { Pic::GetLayerOps(pic)->SetOpacity(pic->GetLayer(0), 0); }, white, white},
  };
  Pic* pic = app.open_document(dir.file("halves.png"));
  ASSERT_NE(pic, nullptr);
  canvas()->Paint();
  idle_passes();
  for (const row& r : rows) {
    ASSERT_EQ(shown_at(20, 40), red) << r.name;
    r.edit(pic);
    // Paint is not called after an edit: the idle pass itself has to bring the change into the
    // window image.
    idle_passes();
    EXPECT_EQ(shown_at(20, 40), r.left) << r.name << ": the edit";
    EXPECT_EQ(shown_at(80, 40), r.right) << r.name << ": the edit";
    ASSERT_TRUE(is_command_enabled(0x8301)) << r.name;
    exec_command(0x8301);  // undo
    idle_passes();
    EXPECT_EQ(shown_at(20, 40), red) << r.name << ": undone";
    EXPECT_EQ(shown_at(80, 40), blue) << r.name << ": undone";
    ASSERT_TRUE(is_command_enabled(0x8302)) << r.name;
    exec_command(0x8302);  // redo
    idle_passes();
    EXPECT_EQ(shown_at(20, 40), r.left) << r.name << ": redone";
    EXPECT_EQ(shown_at(80, 40), r.right) << r.name << ": redone";
    // Takes the redone edit back, so that the next row starts from the red and blue picture again.
    exec_command(0x8301);
    idle_passes();
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ShownPictureTest, OpeningAPictureThatIsOpenBringsItForward) {
  write_halves(dir.file("a.png"));
  write_halves(dir.file("b.png"));
  Pic* a = app.open_document(dir.file("a.png"));
  Pic* b = app.open_document(dir.file("b.png"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(canvas()->pic, b);
  // The second open must find the picture by its path and return the same object; a fresh read
  // would give another pointer and a third view.
  EXPECT_EQ(app.open_document(dir.file("a.png")), a);
  ASSERT_NE(canvas(), nullptr);
  EXPECT_EQ(canvas()->pic, a);
  EXPECT_EQ(form->pages->CountViewTabs(), 2) << "no second view";
  EXPECT_EQ(app.views.size(), 2);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace paint
