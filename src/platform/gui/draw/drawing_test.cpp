// Drawing keeps the platform's pixel rules: end-exclusive rectangles and lines, no smoothing,
// red in the low byte, shapes filled by pixel centres, DIB rows bottom-up. Each case draws on a
// white bitmap and is compared pixel by pixel with a picture worked out by hand.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/dib.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/draw/raster.h"
#include "test_support.h"

namespace {

// The colours of the pictures: '.' white, '#' black, 'o' red, 'y' yellow, 'd' the dark frame
// colour, 'l' the light one, 'b' blue, 'g' green.
const std::map<char, COLORREF> palette = {
    {'.', RGB(255, 255, 255)}, {'#', RGB(0, 0, 0)},       {'o', RGB(255, 0, 0)}, {'y', RGB(255, 255, 0)},
    {'d', RGB(20, 20, 20)},    {'l', RGB(240, 240, 240)}, {'b', RGB(0, 0, 255)}, {'g', RGB(0, 255, 0)},
};

std::string picture(const TBitmap& bm) {
  std::string out;
  const QImage& img = bm.image();
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      const COLORREF c = RGB(qRed(p), qGreen(p), qBlue(p));
      char ch = '?';
      for (const auto& [k, v] : palette)
        if (v == c) ch = k;
      out += ch;
    }
    out += '\n';
  }
  return out;
}

std::string rows(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + '\n';
  return out;
}

struct draw_case {
  const char* name;
  int w, h;
  std::function<void(TCanvas&)> draw;
  std::string expected;
};

void prepare(TCanvas& c) {
  c.Pen->SetColor(clBlack);
  c.Brush->SetColor(clRed);
}

TEST(Drawing, ShapesFollowThePlatformPixelRules) {
  const std::vector<draw_case> cases = {
      {"rectangle 0,0,4,3: outline with the pen, inside with the brush, right and bottom left out", 6, 5,
       [](TCanvas& c) { c.Rectangle(0, 0, 4, 3); },
       rows({"####..", "#oo#..", "####..", "......", "......"})},
      {"rectangle without a pen fills one pixel less to the right and at the bottom", 6, 4,
       [](TCanvas& c) {
         c.Pen->SetStyle(psClear);
         c.Rectangle(0, 0, 4, 3);
       },
       rows({"ooo...", "ooo...", "......", "......"})},
      {"rectangle with a clear brush draws the outline only", 5, 4,
       [](TCanvas& c) {
         c.Brush->SetStyle(bsClear);
         c.Rectangle(0, 0, 4, 3);
       },
       rows({"####.", "#..#.", "####.", "....."})},
      {"LineTo leaves out its end pixel, so joined lines draw each corner once", 6, 5,
       [](TCanvas& c) {
         c.MoveTo(0, 0);
         c.LineTo(4, 0);
         c.LineTo(4, 3);
         c.MoveTo(0, 1);
         c.LineTo(3, 4);
       },
       rows({"#####.", "#...#.", ".#..#.", "..#...", "......"})},
      {"a line of length zero draws nothing", 3, 3,
       [](TCanvas& c) {
         c.MoveTo(1, 1);
         c.LineTo(1, 1);
       },
       rows({"...", "...", "..."})},
      {"FillRect and FrameRect paint with the brush", 6, 5,
       [](TCanvas& c) {
         c.FrameRect(TRect(0, 0, 4, 4));
         c.Brush->SetColor(clBlue);
         c.FillRect(TRect(1, 1, 3, 3));
       },
       rows({"oooo..", "obbo..", "obbo..", "oooo..", "......"})},
      {"ellipse 0,0,8,8 by pixel centres, outline where an inside neighbour is missing", 9, 9,
       [](TCanvas& c) { c.Ellipse(0, 0, 8, 8); },
       rows({"..####...", ".#oooo#..", "#oooooo#.", "#oooooo#.", "#oooooo#.", "#oooooo#.", ".#oooo#..",
             "..####...", "........."})},
      {"round rectangle 0,0,8,6 with 4 x 4 corners", 9, 7,
       [](TCanvas& c) { c.RoundRect(0, 0, 8, 6, 4, 4); },
       rows({".######..", "#oooooo#.", "#oooooo#.", "#oooooo#.", "#oooooo#.", ".######..", "........."})},
      {"filled polygon without a pen: pixels whose centres lie inside, the hypotenuse left out", 6, 6,
       [](TCanvas& c) {
         c.Pen->SetStyle(psClear);
         const TPoint p[] = {{0, 0}, {6, 0}, {0, 6}};
         c.Polygon(p, 2);
       },
       rows({"ooooo.", "oooo..", "ooo...", "oo....", "o.....", "......"})},
      {"polygon outline runs through every vertex, the far ones included", 7, 7,
       [](TCanvas& c) {
         const TPoint p[] = {{0, 0}, {6, 0}, {0, 6}};
         c.Polygon(p, 2);
       },
       rows({"#######", "#ooo.#.", "#oo.#..", "#o.#...", "#.#....", "##.....", "#......"})},
      {"draw_polygon takes the index of the last point", 6, 6,
       [](TCanvas& c) {
         c.Pen->SetStyle(psClear);
         const int p[] = {0, 0, 6, 0, 0, 6};
         draw_polygon(&c, p, 2);
       },
       rows({"ooooo.", "oooo..", "ooo...", "oo....", "o.....", "......"})},
      {"sunken frame: dark left and top, light right and bottom", 5, 4,
       [](TCanvas& c) { draw_sunken_frame(&c, 0, 0, 4, 3); },
       rows({"dddl.", "d..l.", "dlll.", "....."})},
      {"raised frame: the colours exchanged", 5, 4,
       [](TCanvas& c) { draw_raised_frame(&c, 0, 0, 4, 3); },
       rows({"llld.", "l..d.", "lddd.", "....."})},
      {"pixels set and the pen mode that inverts", 4, 2,
       [](TCanvas& c) {
         c.SetPixel(0, 0, clLime);
         c.SetPixel(3, 1, clBlue);
         c.Pen->SetMode(pmNot);
         c.MoveTo(1, 0);
         c.LineTo(3, 0);
       },
       rows({"g##.", "...b"})},
  };
  for (const draw_case& dc : cases) {
    SCOPED_TRACE(dc.name);
    TBitmap bm;
    bm.SetSize(dc.w, dc.h);
    prepare(*bm.Canvas());
    dc.draw(*bm.Canvas());
    EXPECT_EQ(picture(bm), dc.expected);
  }
}

TEST(Drawing, APolygonOfMoreThanAHundredPointsIsRefused) {
  TBitmap bm;
  bm.SetSize(4, 4);
  std::vector<int> points(2 * 101, 1);
  EXPECT_NO_THROW(draw_polygon(bm.Canvas(), points.data(), 99)) << "100 points fit";
  EXPECT_THROW(draw_polygon(bm.Canvas(), points.data(), 100), Exception) << "101 would pass the point array";
}

TEST(Drawing, ColoursKeepRedInTheLowByte) {
  TBitmap bm;
  bm.SetSize(1, 1);
  bm.Canvas()->SetPixel(0, 0, 0x00332211);
  const QRgb p = bm.image().pixel(0, 0);
  EXPECT_EQ(qRed(p), 0x11);
  EXPECT_EQ(qGreen(p), 0x22);
  EXPECT_EQ(qBlue(p), 0x33);
  EXPECT_EQ(bm.Canvas()->Pixels(0, 0), 0x00332211);
  EXPECT_EQ(bm.Canvas()->Pixels(5, 0), -1) << "outside the bitmap";
}

// A fixed font drawn at its own pixel size gives exact pixels.
class TextDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GE(QFontDatabase::addApplicationFont(QString::fromStdString(qvtest::test_data("fonts/qvtest8.bdf"))), 0);
  }
  void draw(TBrushStyle style) {
    bm.SetSize(14, 10);
    TCanvas* c = bm.Canvas();
    TFont f;
    f.SetName("QvTest");
    f.SetHeight(-8);
    f.SetColor(clBlack);
    c->Font->Assign(f);
    c->Brush->SetColor(clYellow);
    c->Brush->SetStyle(style);
    c->TextOut(1, 1, "AB");
  }
  TBitmap bm;
};

TEST_F(TextDrawing, OpaqueTextFillsItsCellWithTheBrush) {
  draw(bsSolid);
  EXPECT_EQ(picture(bm), rows({"..............", ".####yy###yyy.", ".#yy#yy#yy#yy.", ".#yy#yy###yyy.",
                               ".####yy#yy#yy.", ".#yy#yy#yy#yy.", ".#yy#yy###yyy.", ".yyyyyyyyyyyy.",
                               ".yyyyyyyyyyyy.", ".............."}));
  EXPECT_EQ(bm.Canvas()->TextWidth("AB"), 12);
  EXPECT_EQ(bm.Canvas()->TextHeight("AB"), 8);
  EXPECT_EQ(bm.Canvas()->PenPos(), TPoint(13, 1)) << "TextOut moves the pen to the text's end";
}

// A text past 4,096 bytes is drawn and measured as its first 4,096 and the mark: a text of 16 MiB
// in a list or a tab costs what that does.
TEST_F(TextDrawing, ALongTextIsDrawnAndMeasuredCut) {
  qvtest::language_scope english(1);
  draw(bsSolid);
  TCanvas* c = bm.Canvas();
  const std::string huge(16u << 20, 'A');
  // The font's glyphs stand side by side: the widths of the two parts add up.
  const int cut = c->TextWidth(std::string(4096, 'A')) + c->TextWidth("… (cut: 16773120 bytes)");
  EXPECT_EQ(c->TextWidth(huge), cut);
  c->TextOut(0, 0, huge);
  EXPECT_EQ(c->PenPos(), TPoint(cut, 0));
}

TEST_F(TextDrawing, TransparentTextLeavesTheBackground) {
  draw(bsClear);
  EXPECT_EQ(picture(bm), rows({"..............", ".####..###....", ".#..#..#..#...", ".#..#..###....",
                               ".####..#..#...", ".#..#..#..#...", ".#..#..###....", "..............",
                               "..............", ".............."}));
}

// A DIB of 3 x 2 pixels (rows of 9 bytes padded to 12) with a colour per pixel: line 0 is
// red, green, blue; line 1 is black, yellow, white.
void fill_test_dib(c_dib24& dib) {
  ASSERT_TRUE(dib.create(3, 2));
  const COLORREF colours[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                  {RGB(0, 0, 0), RGB(255, 255, 0), RGB(255, 255, 255)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(GetBValue(colours[y][x]));
      p[1] = static_cast<unsigned char>(GetGValue(colours[y][x]));
      p[2] = static_cast<unsigned char>(GetRValue(colours[y][x]));
    }
}

TEST(DibDrawing, BlitsTurnBottomUpRowsTheRightWayUp) {
  c_dib24 dib;
  fill_test_dib(dib);
  ASSERT_EQ(dib.stride, 12);
  TBitmap bm;
  bm.SetSize(5, 4);
  blt_dib24(bm.Canvas()->Handle(), &dib, 1, 1);
  EXPECT_EQ(picture(bm), rows({".....", ".ogb.", ".#y..", "....."}));

  TBitmap bm2;
  bm2.SetSize(5, 4);
  blt_dib24_to_canvas(bm2.Canvas(), &dib, 2, 2);
  EXPECT_EQ(picture(bm2), rows({".....", ".....", "..ogb", "..#y."})) << "clipped at the right";

  TBitmap bm3;
  bm3.SetSize(4, 3);
  blt_dib24_rect(bm3.Canvas()->Handle(), 1, 0, 2, 2, &dib);
  EXPECT_EQ(picture(bm3), rows({".gb.", ".y..", "...."})) << "the same rectangle of the DIB";
}

TEST(DibDrawing, StretchTakesTheNearestPixel) {
  c_dib24 dib;
  fill_test_dib(dib);
  TBitmap bm;
  bm.SetSize(7, 5);
  stretch_dib24(bm.Canvas()->Handle(), 0, 0, 6, 4, 0, 0, 3, 2, &dib);
  EXPECT_EQ(picture(bm), rows({"ooggbb.", "ooggbb.", "##yy...", "##yy...", "......."}));
}

TEST(DibDrawing, StretchSourceRowsCountFromTheFirstRowInMemory) {
  c_dib24 dib;
  fill_test_dib(dib);
  TBitmap bm;
  bm.SetSize(3, 2);
  // Row 0 in memory is the bottom line of the picture.
  draw_dib24(bm.Canvas()->Handle(), 0, 0, 3, 1, &dib, 0, 0);
  EXPECT_EQ(picture(bm), rows({"#y.", "..."}));
}

// 3-byte pixels spread to 4 bytes with the fourth byte given; each source buffer is exactly as
// long as its pixels, so a read past them is an address error under the sanitizer.
TEST(DibDrawing, RowsOfThreeBytePixelsSpreadToFour) {
  const std::vector<unsigned char> three = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<unsigned char> out(12, 0);
  raster::row_24_to_32(three.data(), out.data(), 3, 0xFF);
  EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
  raster::row_24_to_32_scalar(three.data(), out.data(), 3, 0x40);
  EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3, 64, 4, 5, 6, 64, 7, 8, 9, 64}));

  // The wide form (when the processor has it) against the plain loop on random rows of every
  // length up to 80 and at every source alignment, with guard bytes after the target.
  std::mt19937 random(12345);
  for (int n = 0; n <= 80; ++n)
    for (int skew = 0; skew < 4; ++skew) {
      std::vector<unsigned char> src(static_cast<size_t>(3 * n + skew));
      for (unsigned char& b : src) b = static_cast<unsigned char>(random());
      const uint8_t fourth = static_cast<uint8_t>(random());
      std::vector<unsigned char> wide(static_cast<size_t>(4 * n + 8), 0xA5), plain(wide);
      raster::row_24_to_32(src.data() + skew, wide.data(), n, fourth);
      raster::row_24_to_32_scalar(src.data() + skew, plain.data(), n, fourth);
      ASSERT_EQ(wide, plain) << n << " pixels, skew " << skew << (raster::row_24_to_32_wide() ? " (AVX2)" : "");
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(plain[4 * i + 1], src[skew + 3 * i + 1]);
        ASSERT_EQ(plain[4 * i + 3], fourth);
      }
      ASSERT_EQ(plain[4 * n], 0xA5) << "written past the row";
    }
}

// A 70-pixel DIB blitted whole and in part (the rows go through the wide conversion): every
// pixel on the bitmap is the DIB's, rows turned the right way up, and nothing left of or beyond
// the rectangle changes.
TEST(DibDrawing, WideBlitsKeepEveryPixel) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(70, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 70; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(x);       // blue
      p[1] = static_cast<unsigned char>(y * 50);  // green
      p[2] = static_cast<unsigned char>(200 - x); // red
    }
  TBitmap bm;
  bm.SetSize(72, 3);
  bm.Canvas()->Brush->SetColor(static_cast<TColor>(RGB(255, 255, 255)));
  bm.Canvas()->FillRect(TRect(0, 0, 72, 3));
  blt_dib24_rect(bm.Canvas()->Handle(), 3, 0, 64, 3, &dib);
  const QImage& img = bm.image();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 72; ++x) {
      const QRgb p = img.pixel(x, y);
      if (x < 3 || x >= 67) {
        EXPECT_EQ(p, qRgb(255, 255, 255)) << x << "," << y;
        continue;
      }
      // Line y of the bitmap is the DIB's line y counted from the top (row 2 - y in memory).
      EXPECT_EQ(qRed(p), 200 - x) << x << "," << y;
      EXPECT_EQ(qGreen(p), y * 50) << x << "," << y;
      EXPECT_EQ(qBlue(p), x) << x << "," << y;
      EXPECT_EQ(qAlpha(p), 255);
    }
}

TEST(DibDrawing, OddWidthsKeepTheirRowPadding) {
  // Five pixels: 15 bytes a row padded to 16; three lines.
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 3));
  ASSERT_EQ(dib.stride, 16);
  dib.fill(255, 255, 255);
  for (int x = 0; x < 5; ++x) {
    unsigned char* p = dib.pixel_address(x, 0);
    p[0] = p[1] = p[2] = 0;
  }
  unsigned char* last = dib.pixel_address(4, 2);
  last[0] = 255;
  last[1] = 0;
  last[2] = 0;
  TBitmap bm;
  bm.SetSize(5, 3);
  blt_dib24(bm.Canvas()->Handle(), &dib, 0, 0);
  EXPECT_EQ(picture(bm), rows({"#####", ".....", "....b"}));
}

TEST(DibDrawing, DrawingIntoADibWritesItsBottomUpRows) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 3));
  dib.fill(255, 255, 255);
  {
    TBitmap ref;
    c_dib_dc mem(ref.Canvas()->Handle(), &dib);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{1, 0, 3, 1};
    FillRect(mem.dc, &r, red);
    DeleteObject(red);
    MoveToEx(mem.dc, 0, 2, nullptr);
    LineTo(mem.dc, 5, 2);
  }
  // Line 0 (top) is the last row in memory.
  const unsigned char* top_row = dib.bits + 2 * dib.stride;
  EXPECT_EQ(top_row[3 * 1 + 2], 255);
  EXPECT_EQ(top_row[3 * 1 + 1], 0);
  EXPECT_EQ(top_row[3 * 0 + 1], 255) << "left of the red run stays white";
  const unsigned char* bottom_row = dib.bits;
  for (int x = 0; x < 5; ++x) EXPECT_EQ(bottom_row[3 * x], 0) << "line 2 drawn black at " << x;
}

TEST(DibDrawing, NullDibsDrawNothing) {
  TBitmap bm;
  bm.SetSize(2, 2);
  c_dib24 empty;
  blt_dib24(bm.Canvas()->Handle(), nullptr, 0, 0);
  blt_dib24(bm.Canvas()->Handle(), &empty, 0, 0);
  stretch_dib24(bm.Canvas()->Handle(), 0, 0, 2, 2, 0, 0, 1, 1, &empty);
  blt_bitmap(bm.Canvas()->Handle(), 0, 0, 2, 2, nullptr, 0, 0);
  EXPECT_EQ(picture(bm), rows({"..", ".."}));
}

TEST(DibDrawing, BitmapToBitmapAndOffsetRects) {
  TBitmap src;
  src.SetSize(2, 2);
  src.Canvas()->SetPixel(1, 0, clBlue);
  TBitmap dst;
  dst.SetSize(3, 3);
  blt_bitmap(dst.Canvas()->Handle(), 1, 1, 2, 1, &src, 0, 0);
  EXPECT_EQ(picture(dst), rows({"...", "..b", "..."}));
  EXPECT_EQ(make_offset_rect(1, 2, 3, 4, 10, -1), TRect(11, 1, 13, 3));
}

TEST(GdiObjects, FontIsMadeOnceForTheSameArguments) {
  c_font f;
  f.set("QvTest", -8, 0, false, false);
  HFONT first = f.font;
  ASSERT_NE(first, nullptr);
  f.set("QvTest", -8, 0, false, false);
  EXPECT_EQ(f.font, first);
  f.set("QvTest", -8, 0, true, false);
  EXPECT_EQ(f.bold, 1);
  EXPECT_TRUE(f.font->font.Style() & fsBold);
}

TEST(GdiObjects, GlobalLockHoldsTheBlockForItsScope) {
  HGLOBAL g = GlobalAlloc(GHND, 16);
  ASSERT_NE(g, nullptr);
  {
    c_global_lock lock(g);
    ASSERT_NE(lock.address, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(lock.address)[15], 0) << "zero-filled";
    EXPECT_EQ(GlobalSize(g), 16u);
  }
  EXPECT_EQ(GlobalUnlock(g), FALSE) << "the scope released its lock";
  GlobalFree(g);
  c_global_lock none(nullptr);
  EXPECT_EQ(none.address, nullptr);
}

}  // namespace

namespace {

// Every binary raster operation on one pixel of a 4-byte and of a 3-byte surface: pen 0x0F and
// destination 0x35 in each channel, the result by the platform's definition of each code.
TEST(Drawing, TheSixteenBinaryRasterOperations) {
  const uint8_t expected[17] = {0,    0x00, 0xC0, 0x30, 0xF0, 0x0A, 0xCA, 0x3A, 0xFA,
                                0x05, 0xC5, 0x35, 0xF5, 0x0F, 0xCF, 0x3F, 0xFF};
  for (int bpp : {3, 4}) {
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
      unsigned char px[8] = {0x35, 0x35, 0x35, 0x77, 0x35, 0x35, 0x35, 0x77};
      c_raster r;
      r.s.top = px;
      r.s.pitch = 8;
      r.s.width = 1;
      r.s.height = 1;
      r.s.bytes_per_pixel = bpp;
      r.clip = TRect(0, 0, 1, 1);
      raster::set_pixel(r, 0, 0, RGB(0x0F, 0x0F, 0x0F), rop);
      SCOPED_TRACE(testing::Message() << "bytes " << bpp << " rop " << rop);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(px[k], expected[rop]);
      if (bpp == 4 && rop != R2_BLACK && rop != R2_WHITE && rop != R2_COPYPEN) {
        EXPECT_EQ(px[3], 0x77) << "the fourth byte is not colour";
      }
      EXPECT_EQ(px[4], 0x35) << "nothing beside the pixel";
    }
  }
}

}  // namespace
