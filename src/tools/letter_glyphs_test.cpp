#include "tools/letter_glyphs.h"

#include <gtest/gtest.h>

#include "brush/types/letter_text.h"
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

}  // namespace
