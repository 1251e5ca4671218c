// The front surface of a windowed control: rubber bands drawn twice in MergePenNot leave every
// byte as it was, ScrollWindowEx moves the pixels and reports exactly the uncovered strips,
// regions keep the platform's banded form, and the surface reads back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/draw/region.h"
#include "platform/gui/forms.h"
#include "platform/gui/front_surface.h"

namespace {

using rects = std::vector<TRect>;

class surface_control : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  bool paint_red = false;

 protected:
  void Paint() override {
    if (!paint_red) return;
    Canvas()->Brush->SetColor(clRed);
    Canvas()->FillRect(Canvas()->ClipRect());
  }
};

class FrontSurface : public ::testing::Test {
 protected:
  FrontSurface() {
    form = create_object<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 30, 200, 150);
    control = new surface_control(form);
    control->SetParent(form);
    control->SetBounds(10, 20, 100, 60);
    control->paint_pending();  // the first paint is done: what follows is what the tests draw
  }
  ~FrontSurface() override { form->Free(); }

  QImage& image() { return *control->backing_image(); }
  // Every pixel different, opaque as window images are.
  void fill_numbered() {
    for (int y = 0; y < image().height(); ++y)
      for (int x = 0; x < image().width(); ++x) image().setPixel(x, y, 0xFF000000u | numbered(x, y));
  }
  static uint32_t numbered(int x, int y) { return static_cast<uint32_t>(x + 256 * y); }
  uint32_t at(int x, int y) { return image().pixel(x, y) & 0xFFFFFF; }
  void fill_random() {
    std::mt19937 rng(12345);
    for (int y = 0; y < image().height(); ++y) {
      auto* line = reinterpret_cast<uint32_t*>(image().scanLine(y));
      for (int x = 0; x < image().width(); ++x) line[x] = 0xFF000000u | (rng() & 0xFFFFFF);
    }
  }
  std::vector<unsigned char> bytes() {
    return std::vector<unsigned char>(image().constBits(), image().constBits() + image().sizeInBytes());
  }

  TForm* form;
  surface_control* control;
};

TEST_F(FrontSurface, RubberBandsDrawnTwiceInMergePenNotRestoreEveryByte) {
  fill_random();
  const std::vector<unsigned char> original = bytes();
  const QImage before = image().copy();
  TCanvas* c = control->Canvas();
  c->Pen->SetMode(pmMergePenNot);
  c->Brush->SetStyle(bsClear);
  auto band = [&] {
    c->MoveTo(5, 4);
    c->LineTo(5, 40);
    c->LineTo(70, 40);
    c->LineTo(70, 4);
    c->LineTo(5, 4);
  };
  band();
  // Each corner is drawn once, so it shows inverted.
  for (auto [x, y] : {std::pair{5, 4}, {5, 40}, {70, 40}, {70, 4}, {30, 4}, {5, 20}})
    EXPECT_EQ(image().pixel(x, y), 0xFF000000u | (~before.pixel(x, y) & 0xFFFFFF)) << x << "," << y;
  EXPECT_EQ(image().pixel(6, 5), before.pixel(6, 5)) << "inside the band nothing changes";
  band();
  EXPECT_EQ(bytes(), original);

  c->Ellipse(-7, 3, 61, 58);  // partly outside the control
  EXPECT_NE(bytes(), original);
  EXPECT_EQ(image().pixel(27, 3), 0xFF000000u | (~before.pixel(27, 3) & 0xFFFFFF)) << "the top of the ellipse";
  c->Ellipse(-7, 3, 61, 58);
  EXPECT_EQ(bytes(), original);

  c->Rectangle(0, 0, 100, 60);
  EXPECT_EQ(image().pixel(99, 59), 0xFF000000u | (~before.pixel(99, 59) & 0xFFFFFF));
  c->Rectangle(0, 0, 100, 60);
  EXPECT_EQ(bytes(), original);
}

TEST_F(FrontSurface, DrawingOutsideAPaintIsWhatTheWindowShows) {
  fill_random();
  control->Canvas()->SetPixel(3, 4, static_cast<TColor>(RGB(12, 34, 56)));
  const QImage shown = control->widget()->grab().toImage();
  EXPECT_EQ(shown.pixel(3, 4) & 0xFFFFFF, 0x0C2238u);
  EXPECT_EQ(shown.pixel(50, 30), image().pixel(50, 30)) << "no paint ran over the drawing";
}

TEST_F(FrontSurface, ScrollWindowExReportsExactlyTheUncoveredStrips) {
  struct row {
    int dx, dy;
    rects uncovered;
    int kind;
  };
  const row table[] = {
      {10, 0, {{0, 0, 10, 60}}, SIMPLEREGION},
      {-10, 0, {{90, 0, 100, 60}}, SIMPLEREGION},
      {0, 5, {{0, 0, 100, 5}}, SIMPLEREGION},
      {0, -5, {{0, 55, 100, 60}}, SIMPLEREGION},
      {10, 5, {{0, 0, 100, 5}, {0, 5, 10, 60}}, COMPLEXREGION},
      {-10, -5, {{90, 0, 100, 55}, {0, 55, 100, 60}}, COMPLEXREGION},
      {3, -2, {{0, 0, 3, 58}, {0, 58, 100, 60}}, COMPLEXREGION},
      {100, 0, {{0, 0, 100, 60}}, SIMPLEREGION},
      {0, 0, {}, NULLREGION},
  };
  for (const row& r : table) {
    SCOPED_TRACE(testing::Message() << r.dx << "," << r.dy);
    fill_numbered();
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    EXPECT_EQ(ScrollWindowEx(control, r.dx, r.dy, nullptr, nullptr, update, &box, 0), r.kind);
    EXPECT_EQ(update->rects, r.uncovered);
    c_gdi_region expected;
    expected.rects = r.uncovered;
    RECT expected_box{};
    GetRgnBox(&expected, &expected_box);
    EXPECT_EQ(TRect(box), TRect(expected_box));
    for (int y = 0; y < 60; y += 7)
      for (int x = 0; x < 100; x += 9) {
        const bool moved = !PtInRegion(update, x, y);
        EXPECT_EQ(at(x, y), moved ? numbered(x - r.dx, y - r.dy) : numbered(x, y)) << x << "," << y;
      }
    DeleteObject(update);
  }
}

TEST_F(FrontSurface, ScrollingInsideARectangleLeavesTheRestAlone) {
  fill_numbered();
  const RECT scroll{20, 10, 60, 40};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(ScrollWindowEx(control, 5, 0, &scroll, nullptr, update, nullptr, 0), SIMPLEREGION);
  EXPECT_EQ(update->rects, (rects{{20, 10, 25, 40}}));
  EXPECT_EQ(at(59, 20), numbered(54, 20));
  EXPECT_EQ(at(60, 20), numbered(60, 20)) << "the pixel that left the rectangle did not land outside it";
  EXPECT_EQ(at(19, 20), numbered(19, 20));
  EXPECT_EQ(at(30, 9), numbered(30, 9));
  DeleteObject(update);
}

TEST_F(FrontSurface, ScrollWithInvalidatePaintsTheUncoveredStripsOnly) {
  fill_numbered();
  control->paint_red = true;
  EXPECT_EQ(ScrollWindowEx(control, 0, -8, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE),
            SIMPLEREGION);
  control->paint_pending();
  EXPECT_EQ(at(50, 52), 0xFF0000u) << "the strip was painted";
  EXPECT_EQ(at(50, 51), numbered(50, 59));
  EXPECT_EQ(ScrollWindowEx(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr, 0), RGN_ERROR);
}

TEST(Regions, CombineKeepsTheBandedForm) {
  struct row {
    int mode;
    rects result;
    int kind;
  };
  const row table[] = {
      {RGN_OR, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}, COMPLEXREGION},
      {RGN_AND, {{5, 5, 10, 10}}, SIMPLEREGION},
      {RGN_DIFF, {{0, 0, 10, 5}, {0, 5, 5, 10}}, COMPLEXREGION},
      {RGN_XOR, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}, COMPLEXREGION},
      {RGN_COPY, {{0, 0, 10, 10}}, SIMPLEREGION},
  };
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
  for (const row& r : table) {
    EXPECT_EQ(CombineRgn(out, a, b, r.mode), r.kind) << r.mode;
    EXPECT_EQ(out->rects, r.result) << r.mode;
  }
  // Bands of equal spans that touch become one rectangle.
  HRGN top = CreateRectRgn(0, 0, 10, 5), bottom = CreateRectRgn(10, 5, 0, 10);  // corners in any order
  EXPECT_EQ(CombineRgn(out, top, bottom, RGN_OR), SIMPLEREGION);
  EXPECT_EQ(out->rects, (rects{{0, 0, 10, 10}}));
  const RECT inside{9, 9, 20, 20}, outside{10, 0, 20, 20};
  EXPECT_TRUE(RectInRegion(out, &inside));
  EXPECT_FALSE(RectInRegion(out, &outside));
  EXPECT_EQ(OffsetRgn(out, 3, 4), SIMPLEREGION);
  EXPECT_EQ(out->rects, (rects{{3, 4, 13, 14}}));
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  for (HRGN r : {a, b, out, top, bottom}) DeleteObject(r);
}

TEST_F(FrontSurface, ReadsBackThroughTheControlsDeviceContext) {
  fill_numbered();
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 3));
  c_dib_dc mem(nullptr, &dib);
  ASSERT_TRUE(BitBlt(mem.dc, 0, 0, 5, 3, GetDC(control), 20, 10, SRCCOPY));
  // Pixel (x, y) of the control is numbered x + 256 y: blue x, green y.
  const unsigned char* p = dib.pixel_address(4, 2);
  EXPECT_EQ(p[0], 24);
  EXPECT_EQ(p[1], 12);
  EXPECT_EQ(p[2], 0);
}

TEST_F(FrontSurface, AScreenPixelComesFromTheDesktopOrFromOurOwnWindow) {
  form->Show();
  QCoreApplication::processEvents();
  control->Canvas()->SetPixel(3, 4, static_cast<TColor>(RGB(12, 34, 56)));
  hook_scope<decltype(desktop_pixel_hook)> refused(desktop_pixel_hook,
                                                   [](int, int) -> std::optional<COLORREF> { return std::nullopt; });
  // The control's client origin is (50, 50) on the screen.
  EXPECT_EQ(screen_pixel_color(53, 54), RGB(12, 34, 56));
  EXPECT_EQ(screen_pixel_color(5000, 5000), CLR_INVALID);
  hook_scope<decltype(desktop_pixel_hook)> desktop(desktop_pixel_hook,
                                                   [](int, int) -> std::optional<COLORREF> { return RGB(1, 2, 3); });
  EXPECT_EQ(screen_pixel_color(53, 54), RGB(1, 2, 3));
}

}  // namespace
