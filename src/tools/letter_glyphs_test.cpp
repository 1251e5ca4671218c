#include "tools/letter_glyphs.h"

#include <gtest/gtest.h>

#include "brush/types/bt_letter.h"
#include "brush/types/letter_text.h"
#include "brush/types/types_test_fixture.h"
#include "foundation/dib.h"

using namespace paint;

namespace {

// The letter glyphs as the window platform draws them, in a white box of side l.
struct letter_glyphs : ::testing::Test {
  void SetUp() override {
    saved = draw_glyph.install(nullptr);
    install_letter_glyphs();
  }
  void TearDown() override { draw_glyph.install(saved); }

  struct ink {
    int pixels = 0;
    int top = 1 << 30, bottom = -1;  // rows from the top of the box
  };

  ink draw(const char* character, int l, bool bold = false) {
    c_dib24 image;
    EXPECT_TRUE(image.create(l, l));
    image.fill(255, 255, 255);
    glyph_request request;
    request.character = character;
    request.height = l;
    request.bold = bold;
    draw_glyph(request, image);
    ink out;
    for (int y = 0; y < l; ++y)
      for (int x = 0; x < l; ++x) {
        const unsigned char* p = image.pixel_address(x, y);
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "black ink on white stays grey at " << x << "," << y;
        if (p[0] < 128) {
          ++out.pixels;
          out.top = std::min(out.top, y);
          out.bottom = std::max(out.bottom, y);
        }
      }
    return out;
  }

  decltype(draw_glyph)::fn_type saved;
};

TEST_F(letter_glyphs, ACharacterIsInkedInBlackFromTheTopOfItsBox) {
  const ink w = draw("W", 48);
  EXPECT_GT(w.pixels, 48) << "a capital fills a good part of its box";
  EXPECT_EQ(draw(" ", 48).pixels, 0) << "a space leaves the box white";

  // A full stop sits on the base line, a hyphen near the middle: the rows are the right way up.
  const ink stop = draw(".", 48), hyphen = draw("-", 48);
  ASSERT_GT(stop.pixels, 0);
  ASSERT_GT(hyphen.pixels, 0);
  EXPECT_GE(stop.top, 24);
  EXPECT_LT(hyphen.bottom, stop.top);
  EXPECT_LT(w.top, hyphen.top) << "the capital rises above the hyphen";

  EXPECT_GT(draw("W", 96).pixels, 2 * w.pixels) << "the font follows the box size";
}

TEST_F(letter_glyphs, AJapaneseCharacterIsDrawnWhole) {
  const ink a = draw("\xE3\x81\x82", 48);  // hiragana a, three bytes in UTF-8
  EXPECT_GT(a.pixels, 48);
  EXPECT_EQ(draw("", 48).pixels, 0) << "no character, no ink";
}

// The letter brush with the platform's fonts: the character reaches the picture as the dab's tip,
// the right way up.
struct letter_brush_with_fonts : typestest::fixture {
  void SetUp() override {
    fixture::SetUp();
    saved = draw_glyph.install(nullptr);
    install_letter_glyphs();
    brush->slots[bp_type].set(4);
  }
  void TearDown() override {
    fixture::TearDown();
    draw_glyph.install(saved);
  }

  // The first and last rows that one dab of the character, radius 16 at (cx, 64), paints in the
  // columns of its dab; each character is given columns of its own.
  std::pair<int, int> painted_rows(const char* character, int cx) {
    c_paper* paper = begin();
    auto* letter = dynamic_cast<c_bt_letter*>(engine->brush_type());
    EXPECT_NE(letter, nullptr);
    if (!letter) return {-1, -1};
    letter->text = character;
    letter->render(paper, cx, 64, 16, Rgb16{0x8000, 0x8000, 0x8000});
    engine->EndPaint();
    int top = 1 << 30, bottom = -1;
    for (int y = 0; y < 128; ++y)
      for (int x = cx - 20; x < cx + 20; ++x)
        if (pictest::layer_pixel(layer, x, y)[3] > 0) {
          EXPECT_TRUE(x >= cx - 16 && x < cx + 16 && y >= 48 && y < 80) << "outside the dab: " << x << "," << y;
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return {top, bottom};
  }

  decltype(draw_glyph)::fn_type saved;
};

TEST_F(letter_brush_with_fonts, TheCharacterIsTheDabsTipTheRightWayUp) {
  const auto [stop_top, stop_bottom] = painted_rows(".", 20);
  ASSERT_GE(stop_bottom, 0) << "the full stop paints";
  EXPECT_GE(stop_top, 64) << "a full stop lies in the lower half of its dab";
  const auto [w_top, w_bottom] = painted_rows("W", 64);
  ASSERT_GE(w_bottom, 0);
  EXPECT_LT(w_top, 64) << "a capital rises into the upper half";
  EXPECT_LT(w_top, stop_top);
  EXPECT_EQ(painted_rows(" ", 108).second, -1) << "a space paints nothing";
}

}  // namespace
