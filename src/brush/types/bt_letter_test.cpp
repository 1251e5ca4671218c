/*
 * Runs the letter and capture brushes through engine strokes and checks the characters requested,
 * the dabs placed and the pixels left, then compares the brush type list with the engine's
 * registry. The letter fixture replaces the glyph hook with one that records each request and inks
 * a known shape, so its results depend on no font. Both fixtures install a probe of the brush
 * under test, and each painting opened by begin is closed by EndPaint where the test needs the
 * finished layer.
 */
#include "brush/types/bt_letter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "brush/types/bt_capture.h"
#include "brush/types/letter_text.h"
#include "brush/types/type_registry.h"
#include "brush/types/types_test_fixture.h"
#include "document/pic_test_fixture.h"
#include "foundation/config_globals.h"

namespace {

using typestest::grey;

// A fixed glyph source: every character inks the left half of its box.
struct letter_brush : typestest::fixture {
  std::vector<paint::glyph_request> requests;
  // Declared after the request list it fills, so the list is built before the hook and outlives
  // it.
  hook_scope<hook<void(const paint::glyph_request&, c_dib24_base&)>> glyphs{
      paint::draw_glyph, [this](const paint::glyph_request& r, c_dib24_base& image) {
        requests.push_back(r);
        for (int y = 0; y < image.height; ++y)
          for (int x = 0; x < image.width / 2; ++x) {
            unsigned char* p = image.pixel_address(x, y);
            p[0] = p[1] = p[2] = 0;
          }
      }};
  paint::c_bt_letter* type = nullptr;
  // Read while the fixture is built, before a test can change the global, so that TearDown can put
  // it back.
  const bool repeat = g_brush_repeat;

  void SetUp() override {
    fixture::SetUp();
    type = install<paint::c_bt_letter>();
  }
  void TearDown() override {
    fixture::TearDown();
    paint::g_letter_options = {};
    g_brush_repeat = repeat;
  }
  std::vector<std::string> characters() const {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.character);
    return out;
  }
  // One stroke of n dabs, each at its own place.
  void stroke(int n) {
    paint::c_paper* paper = begin();
    for (int i = 0; i < n; ++i) type->render(paper, 10 + 3 * i, 10, 4, grey);
    engine->EndPaint();
  }
};

TEST_F(letter_brush, EachDabPrintsTheNextCharacterAndStopsAtTheEndWithoutRepeat) {
  type->text = "abc";
  g_brush_repeat = false;
  // The installed object is a probe derived from the brush, which makes this downcast valid.
  auto* probe = static_cast<typestest::probe<paint::c_bt_letter>*>(type);
  stroke(5);
  EXPECT_EQ(characters(), (std::vector<std::string>{"a", "b", "c"}));
  // Dabs four and five find the text used up and return before they draw.
  EXPECT_EQ(probe->dabs.size(), 3u);
  requests.clear();
  g_brush_repeat = true;
  stroke(5);  // every stroke starts the text again
  EXPECT_EQ(characters(), (std::vector<std::string>{"a", "b", "c", "a", "b"}));
  // Only the requests were cleared, so the probe's count runs on: 3 + 5 = 8.
  EXPECT_EQ(probe->dabs.size(), 8u);
}

TEST_F(letter_brush, AMultiByteCharacterIsNeverSplit) {
  // The literal is broken before the b because a hex escape would take that letter as another
  // digit.
  type->text = "a\xE3\x81\x82\xF0\x9F\x98\x80" "b\xE3\x81";  // a, あ, an emoji, b, a cut-off character
  stroke(6);
  // The cut-off sequence comes out one byte at a time: a step is at least one byte, so the
  // position still advances.
  EXPECT_EQ(characters(),
            (std::vector<std::string>{"a", "\xE3\x81\x82", "\xF0\x9F\x98\x80", "b", "\xE3", "\x81"}));
}

TEST_F(letter_brush, TheTextListGivesEachStrokeItsNextLine) {
  type->text = "kept";
  stroke(1);  // no list: the text stays
  paint::g_letter_options.lines = std::vector<AnsiString>{"ab", "cd", "ef"};
  // Four strokes over three lines wrap round to the first, and each stroke starts its line at the
  // first character.
  for (int i = 0; i < 4; ++i) stroke(1);
  EXPECT_EQ(characters(), (std::vector<std::string>{"k", "a", "c", "e", "a"}));
  // An empty list is not the same as no list: it replaces the text with the built-in one instead
  // of keeping the last line.
  paint::g_letter_options.lines->clear();
  stroke(1);
  EXPECT_EQ(type->text, "QuorvalinQuorvalinQuorvalinQuorvalinQuorvalinQuorvalin");
  EXPECT_EQ(requests.back().character, "Q");
}

TEST_F(letter_brush, TheGlyphIsTheTipOfItsDabAndFollowsTheFontOptions) {
  type->text = "x";
  paint::c_paper* paper = begin();
  type->render(paper, 40, 40, 16, grey);  // box 4 x 16 + 1 = 65, the dab 32 x 32 from (24, 24)
  // The tip is detached as soon as its dab is drawn, not only when the painting ends.
  EXPECT_EQ(engine->tip_factory->current->override_tip, nullptr);
  engine->EndPaint();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].height, 65);
  EXPECT_EQ(type->glyph_image->width, 65);
  // The hook inks 32 of the 65 columns, which scale to 15.75 of the dab's 32 pixels. The edge
  // falls inside pixel 39, so the samples leave that one out.
  for (int x : {24, 30, 38}) EXPECT_EQ(pictest::layer_pixel(layer, x, 40)[3], 255) << x;
  for (int x : {40, 47, 55}) EXPECT_EQ(pictest::layer_pixel(layer, x, 40)[3], 0) << x;

  paint::g_letter_options.face = "Serif";
  paint::g_letter_options.bold = true;
  paint::g_letter_options.italic = true;
  stroke(1);
  // The product is 14.45, and the cast to int drops the fraction.
  EXPECT_EQ(requests[1].height, 14);  // 0.85 x (4 x 4 + 1)
  EXPECT_EQ(requests[1].face, "Serif");
  EXPECT_TRUE(requests[1].bold && requests[1].italic);
}

TEST_F(letter_brush, WithoutAFontRasteriserTheLettersPaintNothing) {
  // Takes the place of the fixture's recording hook, so no request is noted and the glyph image
  // keeps its white fill, which gives a tip without ink.
  hook_scope<hook<void(const paint::glyph_request&, c_dib24_base&)>> none{paint::draw_glyph, nullptr};
  type->text = "ab";
  g_brush_repeat = true;
  stroke(2);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(type->position, 0);  // both characters used, and the text starts again
  EXPECT_EQ(pictest::layer_pixel(layer, 10, 10)[3], 0);
}

struct capture_brush : typestest::fixture {
  typestest::probe<paint::c_bt_s1>* type = nullptr;
  void SetUp() override {
    fixture::SetUp();
    type = install<paint::c_bt_s1>();
    brush->set_size(16, false);
  }
  // The capture tip's full elements, as (column, row).
  std::vector<std::pair<int, int>> captured() const {
    std::vector<std::pair<int, int>> out;
    const paint::BrushBitmap& t = *type->capture_tip;
    for (int y = 0; y < t.size; ++y)
      for (int x = 0; x < t.size; ++x) {
        // A partly covered element would simply be absent from the list, so it has to fail here.
        EXPECT_TRUE(t.at(x, y) == 0 || t.at(x, y) == 255) << x << "," << y;
        if (t.at(x, y) == 255) out.emplace_back(x, y);
      }
    return out;
  }
  // Both corners are included, and the order is row by row, as in captured().
  static std::vector<std::pair<int, int>> square(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) out.emplace_back(x, y);
    return out;
  }
};

TEST_F(capture_brush, TheFirstDabCapturesThePaintUnderItAndTheStrokeStampsIt) {
  paint::c_paper* paper = begin();
  // Paint set by hand, away from the dab, shows that the capture takes whatever the surface holds.
  // Pixel (33, 44) becomes element (1, 12), as the capture starts at (32, 32).
  for (int y : {44, 45})
    for (int x : {33, 34}) work_pixel(x, y).a = 65535;
  type->render(paper, 40, 40, 2, grey);  // its own 4 x 4 dab at 38 .. 41, then the capture from (32, 32)
  ASSERT_NE(type->capture_tip, nullptr);
  ASSERT_EQ(type->capture_tip->size, 16);
  std::vector<std::pair<int, int>> expected = square(6, 6, 9, 9);
  for (const auto& p : square(1, 12, 2, 13)) expected.push_back(p);
  // The two squares were appended one after the other; sorting by row, then column, gives the
  // order of captured().
  std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first); });
  EXPECT_EQ(captured(), expected);

  // At radius 8 the dab is as wide as the 16-element tip, so the shape is stamped unscaled:
  // element 6 lands on column 52 + 6 = 58.
  type->render(paper, 60, 40, 8, grey);  // a 16 x 16 dab from (52, 32) with the captured shape
  for (int y = 32; y < 48; ++y)
    for (int x = 52; x < 68; ++x) {
      const bool shape = (x >= 58 && x <= 61 && y >= 38 && y <= 41) || (x >= 53 && x <= 54 && y >= 44 && y <= 45);
      EXPECT_EQ(work_pixel(x, y).a, shape ? 65280 : 0) << x << "," << y;  // full coverage is 65280
    }
  engine->EndPaint();
  EXPECT_EQ(engine->tip_factory->current->override_tip, nullptr);
  EXPECT_EQ(type->capture_tip, nullptr);
}

TEST_F(capture_brush, AtTheTopLeftCornerTheCaptureHoldsThePicturesFirstRowAndColumn) {
  paint::c_paper* paper = begin();
  type->render(paper, 0, 0, 2, grey);  // paints (0, 0) .. (1, 1); the capture starts at (-8, -8)
  // Picture pixel 0 falls on element 0 + 8 = 8; elements 0 to 7 lie outside the picture and stay
  // empty.
  EXPECT_EQ(captured(), square(8, 8, 9, 9));
}

TEST_F(capture_brush, ABrushBelowOnePixelCapturesNothingAndDrawsNothingMore) {
  // The capture casts the size to int, so 0.5 becomes a side of 0.
  brush->set_size(0.5, false);
  paint::c_paper* paper = begin();
  type->render(paper, 40, 40, 2, grey);
  type->render(paper, 50, 40, 2, grey);
  type->render(paper, 60, 40, 2, grey);
  EXPECT_EQ(type->capture_tip, nullptr);
  // The one dab is the first, drawn with the brush's own tip; the later two find no captured tip.
  EXPECT_EQ(type->dabs.size(), 1u);
}

TEST(brush_type_list, OffersTheDevelopersTypesOnlyInDeveloperMode) {
  std::vector<int> ids;
  for (const auto& e : paint::listed_brush_types(false)) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 10, 11, 12, 51, 201, 204}));
  ids.clear();
  for (const auto& e : paint::listed_brush_types(true)) ids.push_back(e.id);
  // Developer mode adds 5, 6, 13, 203, 205 and 206 and keeps the ascending order.
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 5, 6, 10, 11, 12, 13, 51, 201, 203, 204, 205, 206}));
  const paint::brush_type_entry first = paint::listed_brush_types(false)[1];
  EXPECT_STREQ(first.english, "letter");
  EXPECT_STREQ(first.japanese, "文字");
}

TEST_F(letter_brush, EveryListedTypeButS2IsRegisteredAndS2DrawsNothing) {
  for (const auto& e : paint::listed_brush_types(true)) {
    paint::c_brush_type* t = engine->FindBrushType(e.id);
    // Comparing the two conditions checks both directions: id 6 must be unregistered and the other
    // listed ids must be found.
    EXPECT_EQ(t == nullptr, e.id == 6) << e.id;
  }
  EXPECT_NE(engine->FindBrushType(100), nullptr);
  // The 14 listed types less id 6, plus the unlisted id 100, make 14 again.
  EXPECT_EQ(engine->registry.size(), 14u);
  brush->slots[paint::bp_type].set(6);
  line(20, 40, 100, 40);
  // The sampled pixel lies on the stroke's path, where a brush that draws would leave paint.
  EXPECT_EQ(pictest::layer_pixel(layer, 50, 40)[3], 0);
}

}  // namespace
