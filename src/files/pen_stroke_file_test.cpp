/*
 * Checks that a layer's pen strokes survive being written to bytes and read back. Strokes are
 * added to a layer of a source picture, turned into a byte string, and read onto a layer of a
 * second picture, so what arrives can only have come through the bytes. Several tests also compare
 * or overwrite bytes at fixed offsets and depend on the layout: a 20-byte header, then for each
 * stroke the raw points, the working points, the colour, the brush delta and the path flag. The
 * failure tests damage those bytes or replace a hook for the engine or the disk, then check what
 * the layer or the old file still holds.
 */
#include "files/pen_stroke_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/kernels/kernel_choice.h"
#include "brush/settings/brush_params.h"
#include "brush/tips/brush_bitmap_source.h"
#include "document/brush_engine_ref.h"
#include "document/image_object.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pen_points.h"
#include "document/undo/undo_data.h"
#include "document/vec_path.h"
#include "files/file_ui_hooks.h"
#include "files/pen_stroke_file_brush.h"
#include "foundation/dib.h"
#include "foundation/dib_image.h"
#include "foundation/safe_save.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

using paint::c_brush;
using paint::c_pen_point;
using paint::c_pen_points;
using paint::Layer;
using paint::Pic;

// One input point in source picture pixels. The flag becomes the raw point's value and, when a
// path is asked for, the item's draw_segment; the pressure goes to the points only, as path items
// get fixed pressures.
struct pt {
  double x, y, pressure;
  int flag;
};

// Little-endian bytes, as the file stores them.
struct le {
  std::string s;
  // Keeps the low eight bits only, and returns the builder so that calls can be chained.
  le& u8(int v) {
    s += static_cast<char>(v & 255);
    return *this;
  }
  // Lowest byte first: 640 is 0x280 and gives 80 02 00 00. The cast to unsigned makes the shift of
  // a negative number well defined, so -1 gives four bytes of 255.
  le& i32(int v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<int>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  // Copies the bit pattern instead of converting the value, so NaN and infinity reach the file
  // bytes as they are.
  le& f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return i32(static_cast<int>(u));
  }
  // Adds the characters alone, with no length before them; a counted text needs an i32 first.
  le& text(const std::string& t) {
    s += t;
    return *this;
  }
};

// Holds two pictures: source is written from, and the engine fixture's pic and layer are read
// into. Both start at 500 x 500, so coordinates keep their values unless a test changes the source
// size.
struct PenStrokeFile : enginetest::fixture {
  qvtest::scratch_dir dir;
  std::vector<std::pair<AnsiString, AnsiString>> messages;
  // While the fixture lives, messages meant for the user are collected here as text and caption,
  // so a test can count them.
  hook_scope<decltype(file_message)> message{
      file_message, [this](const AnsiString& text, const AnsiString& caption) { messages.emplace_back(text, caption); }};
  std::unique_ptr<Pic> source;
  Layer* source_layer = nullptr;

  PenStrokeFile() {
    make(500, 500);
    layer->vector = layer->pen_stroke = 1;
    source_from(500, 500);
  }

  // Replaces the source picture and its layer. Call it before add(), since strokes added earlier
  // belong to the picture that is dropped here.
  void source_from(int w, int h) {
    source = std::make_unique<Pic>(&pools.mgr, w, h);
    source_layer = source->layers->new_layer(0);
    source_layer->vector = 1;
  }

  // A stroke on the source layer; it takes the brush (null for none).
  c_pen_points* add(const std::vector<pt>& points, c_brush* b, paint::short3 color = {}, bool with_path = false) {
    auto* s = new c_pen_points;
    for (const pt& p : points) {
      s->raw_points.push_back(new c_pen_point(p.x, p.y, p.pressure, 12.5));
      // Only the raw point gets the flag; the working point keeps its default value. The time 12.5
      // is set on both so that a test can see it is not stored.
      s->raw_points.back()->value = p.flag;
      s->working_points.push_back(new c_pen_point(p.x, p.y, p.pressure, 12.5));
    }
    s->brush = b;
    s->color = color;
    if (with_path) {
      s->path = new vec::Path;
      for (const pt& p : points) {
        auto* item = new vec::c_path_item;
        // The handles lie 20 across and 10 down on either side of the anchor, so a wrong scale on
        // one axis or two swapped handles would show.
        item->anchor = {p.x, p.y};
        item->in_handle = {p.x - 20, p.y - 10};
        item->out_handle = {p.x + 20, p.y + 10};
        // Four different pressures, so that fields read in the wrong order cannot go unnoticed.
        item->pressure = 0.5;
        item->pressure_q1 = 0.25;
        item->pressure_q2 = 0.75;
        item->pressure_q3 = 1;
        item->draw_segment = p.flag;
        s->path->items.push_back(item);
      }
    }
    source_layer->pen_strokes.push_back(s);
    return s;
  }

  std::string written() {
    auto* memory = new TMemoryStream;
    c_write_stream out(memory);
    EXPECT_TRUE(paint::write_pen_strokes(source.get(), source_layer, out));
    // The flush must come before bytes() so that nothing is left in the writer. The returned
    // string is built while the writer still exists.
    out.flush();
    return memory->bytes();
  }

  void read(const std::string& bytes) {
    // The strokes land on the fixture's layer, not on source_layer, and an exception from the
    // reader passes on to the test.
    c_read_stream in(new TMemoryStream(bytes));
    paint::read_pen_strokes(pic.get(), layer, in);
  }

  // The index is not checked, so tests assert the number of strokes before they call this.
  c_pen_points* stroke(int i) { return layer->pen_strokes[static_cast<size_t>(i)]; }
};

// An opaque hard brush of 16 pixels, so that a drawn stroke is easy to find.
c_brush* hard_brush() {
  auto* b = new c_brush;
  b->slots[paint::bp_type].set(1);
  b->size = 16;
  b->aa = 0;
  b->prs_bits = 0;
  b->slots[paint::bp_opacity].set(256);
  b->slots[paint::bp_spacing].set(64);
  b->slots[paint::bp_curve_interp].set(0);
  return b;
}

// The bytes a brush takes when only its numeric parameters are written: each id and its value.
constexpr size_t numeric_bytes = 45 + 34 * 4 + 11 * 8;

// From 1000 x 500 to 500 x 500, x is halved and y is kept. The handle at 300 - 20 = 280 arrives at
// 140, while its y stays 240. Pressures are not scaled. The brush size takes the square root of
// the two factors' product, sqrt(0.5 x 1).
TEST_F(PenStrokeFile, StrokesFromALargerPictureAreScaledToThisOne) {
  source_from(1000, 500);
  auto* b = new c_brush;
  b->size = 10;
  add({{100, 50, 1000, 1}, {300, 250, 2000, 0}}, b, {0x1200, 0x3400, 0x5600}, true);
  read(written());

  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* s = stroke(0);
  ASSERT_EQ(s->raw_points.size(), 2);
  ASSERT_EQ(s->working_points.size(), 2);
  for (const auto* list : {&s->raw_points, &s->working_points}) {
    EXPECT_DOUBLE_EQ((*list)[0]->x, 50);
    EXPECT_DOUBLE_EQ((*list)[0]->y, 50);
    EXPECT_DOUBLE_EQ((*list)[1]->x, 150);
    EXPECT_DOUBLE_EQ((*list)[1]->y, 250);
    EXPECT_DOUBLE_EQ((*list)[1]->pressure, 2000);
    EXPECT_EQ((*list)[0]->time, 0) << "the stamp is not stored";
  }
  EXPECT_EQ(s->raw_points[0]->value, 1);
  EXPECT_EQ(s->raw_points[1]->value, 0);
  ASSERT_NE(s->path, nullptr);
  ASSERT_EQ(s->path->items.size(), 2);
  const vec::c_path_item& item = *s->path->items[1];
  EXPECT_DOUBLE_EQ(item.anchor.x, 150);
  EXPECT_DOUBLE_EQ(item.anchor.y, 250);
  EXPECT_DOUBLE_EQ(item.in_handle.x, 140);
  EXPECT_DOUBLE_EQ(item.in_handle.y, 240);
  EXPECT_DOUBLE_EQ(item.out_handle.x, 160);
  EXPECT_DOUBLE_EQ(item.out_handle.y, 260);
  EXPECT_DOUBLE_EQ(item.pressure, 0.5);
  EXPECT_DOUBLE_EQ(item.pressure_q1, 0.25);
  EXPECT_DOUBLE_EQ(item.pressure_q2, 0.75);
  EXPECT_DOUBLE_EQ(item.pressure_q3, 1);
  EXPECT_EQ(item.draw_segment, 0);
  EXPECT_EQ(s->path->items[0]->draw_segment, 1);
  EXPECT_EQ(s->color.first, 0x1200);
  EXPECT_EQ(s->color.second, 0x3400);
  EXPECT_EQ(s->color.third, 0x5600);
  ASSERT_NE(s->brush, nullptr);
  EXPECT_DOUBLE_EQ(s->brush->size, 7.0710678118654755);  // 10 x sqrt(0.5)
}

TEST_F(PenStrokeFile, LoadedStrokesAreDrawnOnceWithoutUndoAndTheBrushAndColourComeBack) {
  add({{10, 60, 4096, 1}, {200, 60, 4096, 1}}, hard_brush(), {0x0000, 0x0000, 0xFF00}, true);
  add({{20, 300, 4096, 0}, {250, 320, 4096, 0}, {400, 310, 4096, 0}}, hard_brush(), {0xFF00, 0, 0});
  // A different layer is made current, so the reader has to draw on the layer it was given and
  // then leave the current one as it was.
  Layer* other = pic->layers->new_layer(1);
  pic->SetCurrentLayer(other);
  colors.set_drawing_color(0x123456);
  c_brush* current = mgr.current;
  const std::string bytes = written();
  // Counted just before the read, so a record added by loading would show as a difference.
  const int records = pic->undo_stack.size();
  read(bytes);

  ASSERT_EQ(layer->pen_strokes.size(), 2);
  EXPECT_NE(stroke(0)->image_object, nullptr);
  EXPECT_NE(stroke(1)->image_object, nullptr);
  EXPECT_EQ(layer->image->objects.size(), 2) << "each stroke drawn once";
  EXPECT_EQ(pic->undo_stack.size(), records) << "loading is not undoable";

  EXPECT_EQ(mgr.current, current);
  EXPECT_EQ(colors.drawing_color(), 0x123456u);
  EXPECT_EQ(pic->GetCurrentLayer(), other);
  // Red along the first stroke's path, blue along the second stroke's points (the colours are
  // blue, green, red words).
  const auto red = pictest::tile_pixel(stroke(0)->image_object->grid->get(1, 0), 100 - 64, 60);
  // The pixel at (100, 60) lies in tile (1, 0) at offset 36, as tiles are 64 wide. In the tile,
  // byte 0 is red, byte 2 blue and byte 3 alpha, the reverse of the stroke's colour words.
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[2], 0);
  EXPECT_GT(red[3], 0);
  // The point (135, 310) is halfway between (20, 300) and (250, 320), so the stroke must cover it.
  // It lies in tile (2, 4) at offset (7, 54).
  const auto blue = pictest::tile_pixel(stroke(1)->image_object->grid->get(2, 4), 135 - 128, 310 - 256);
  EXPECT_EQ(blue[2], 255);
  EXPECT_EQ(blue[0], 0);
  EXPECT_GT(blue[3], 0);
}

TEST_F(PenStrokeFile, ADrawingThatFailsPutsTheStrokesBackUndrawnAndRestoresBrushAndColour) {
  add({{10, 60, 4096, 1}, {200, 60, 4096, 1}}, hard_brush(), {0, 0, 0xFF00}, true);
  add({{20, 300, 4096, 0}, {250, 320, 4096, 0}}, hard_brush(), {0xFF00, 0, 0}, true);
  add({{30, 400, 4096, 0}, {260, 420, 4096, 0}}, hard_brush(), {0xFF00, 0, 0}, true);
  colors.set_drawing_color(0x123456);
  c_brush* current = mgr.current;
  const std::string bytes = written();
  // The engine goes away after the first stroke.
  int asked = 0;
  // The real engine is fetched before the hook is replaced. The first request gets it and later
  // ones get null, so the first stroke is drawn and the second one fails.
  paint::CBrushEngine* real = engine.get();
  hook_scope<decltype(paint::get_brush_engine)> failing(paint::get_brush_engine, [&]() -> paint::CBrushEngine* {
    return asked++ == 0 ? real : nullptr;
  });
  EXPECT_THROW(read(bytes), const char*);
  ASSERT_EQ(layer->pen_strokes.size(), 3) << "the file was whole: its strokes stay, in their order";
  EXPECT_NE(stroke(0)->image_object, nullptr);
  EXPECT_EQ(stroke(1)->image_object, nullptr);
  EXPECT_EQ(stroke(2)->image_object, nullptr);
  EXPECT_DOUBLE_EQ(stroke(2)->raw_points[0]->y, 400);
  // One image object for three strokes: the failed drawing leaves none behind, and the third
  // stroke is not tried.
  EXPECT_EQ(layer->image->objects.size(), 1);
  EXPECT_EQ(mgr.current, current);
  EXPECT_EQ(colors.drawing_color(), 0x123456u);
}

TEST_F(PenStrokeFile, AnUnchangedSecondBrushIsOnlyItsNumericParameters) {
  auto* first = new c_brush;
  first->size = 9;
  first->curves[0] = "0 0 4096 4096";
  add({{1, 2, 3, 0}}, first);
  // The copy differs from the first brush in nothing, and the empty point list keeps the second
  // stroke's size fixed: 14 + 269 + 3 + 1 = 287 bytes.
  add({}, paint::copy_brush_settings(*first));
  const std::string bytes = written();

  // The second stroke: two empty point lists, the colour, the brush, no path.
  const size_t second = 4 + 4 + 6 + numeric_bytes + 3 + 1;
  ASSERT_GT(bytes.size(), 20 + second);
  const std::string tail = bytes.substr(bytes.size() - second);
  // Two zero counts of 4 bytes and the default black colour of 6 bytes make 14 zero bytes.
  EXPECT_EQ(tail.substr(0, 14), std::string(14, '\0'));
  const std::string brush = tail.substr(14, numeric_bytes + 3);
  int count = 0;
  const paint::c_brush_param_info* table = paint::brush_numeric_table(&count);
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(static_cast<unsigned char>(brush[at]), table[i].id) << "parameter " << i;
    // Steps over the id and its value, 9 bytes for a double and 5 for the others. A wrong width
    // would make the next id check fail, so the loop also proves the order of the table.
    at += 1 + (table[i].kind == paint::param_kind_d ? 8 : 4);
  }
  ASSERT_EQ(at, numeric_bytes);
  EXPECT_EQ(static_cast<unsigned char>(brush[at]), 255);
  EXPECT_EQ(brush[at + 1], 0) << "the tip of the brush before";
  EXPECT_EQ(brush[at + 2], 0) << "the texture of the brush before";
  EXPECT_EQ(tail.back(), 0) << "no path";

  read(bytes);
  ASSERT_EQ(layer->pen_strokes.size(), 2);
  // The size and the curve text are not in the second stroke's bytes; they come from the brush
  // read just before it.
  EXPECT_DOUBLE_EQ(stroke(1)->brush->size, 9);
  EXPECT_EQ(stroke(1)->brush->curves[0], "0 0 4096 4096");
}

TEST_F(PenStrokeFile, ABrushWithoutATipAfterOneWithATipStoresNone) {
  const AnsiString tip_file = dir.file("round.png");
  c_dib24 dib;
  dib.create(8, 8);
  save_dib24_file(tip_file, &dib);
  mgr.add_tip_source("round", tip_file, "soft");
  auto* with_tip = new c_brush;
  with_tip->tip = mgr.tip_sources[0];
  // The copy keeps the tip, and clearing it makes the tip the only difference, which has to be
  // coded as none and not as the same.
  auto* without = paint::copy_brush_settings(*with_tip);
  without->tip = nullptr;
  add({{5, 5, 100, 0}}, with_tip);
  add({{6, 6, 100, 0}}, without);
  const std::string bytes = written();
  // The tip and texture bytes, then the path flag, end the file.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xff\xff\x00\x00", 4));
  // Code 1, then name and folder, each with a 4-byte length: 1 + 4 + 5 + 4 + 4 = 18. The length is
  // given to the string because the zero bytes inside would end it early.
  EXPECT_NE(bytes.find(std::string("\x01\x05\x00\x00\x00round\x04\x00\x00\x00soft", 18)), std::string::npos);

  read(bytes);
  ASSERT_EQ(layer->pen_strokes.size(), 2);
  // The same tip object, found through the brush manager by the stored name and folder.
  EXPECT_EQ(stroke(0)->brush->tip, mgr.tip_sources[0]);
  EXPECT_EQ(stroke(1)->brush->tip, nullptr);
}

TEST_F(PenStrokeFile, AStrokeWithoutABrushIsWrittenAgainstTheDefaultBrush) {
  add({{5, 5, 100, 0}}, nullptr);
  add({{6, 6, 100, 0}}, new c_brush);
  const std::string bytes = written();
  // The default brush after the default brush: numeric parameters only.
  const std::string end = bytes.substr(bytes.size() - 4);
  EXPECT_EQ(end, std::string("\xff\x00\x00\x00", 4));
  // The last four bytes are the end byte, tip, texture and path flag, so the numeric parameters
  // start 269 bytes before them.
  EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 4 - numeric_bytes]), 2) << "the first numeric id";

  read(bytes);
  ASSERT_EQ(layer->pen_strokes.size(), 2);
  ASSERT_NE(stroke(0)->brush, nullptr);
  // The missing brush comes back as a real brush with the default values, not as null.
  EXPECT_DOUBLE_EQ(stroke(0)->brush->size, 5);
  EXPECT_EQ(stroke(0)->brush->blend_name, c_brush().blend_name);
  EXPECT_EQ(stroke(0)->brush->slots[paint::bp_opacity].w0, 32);
}

TEST_F(PenStrokeFile, BrushSettingsComeBack) {
  // The only stroke has no brush before it, so each field is written, changed or not.
  auto* b = new c_brush;
  b->size = 30;
  b->set_blend_mode("乗算", false);
  b->prs_bits = 2;
  b->aa = 0;
  b->set_mix_mode(3, false);
  b->curves[1] = "0 0 2048 4096";
  b->slots[paint::bp_opacity].set(200);
  b->slots[paint::bp_spacing].set(35.5);
  b->slots[paint::bp_correct].set(7);
  add({{1, 1, 1, 0}}, b);
  read(written());
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  const c_brush& r = *stroke(0)->brush;
  EXPECT_DOUBLE_EQ(r.size, 30);
  EXPECT_EQ(r.blend_name, "乗算");
  EXPECT_EQ(r.prs_bits, 2);
  EXPECT_EQ(r.aa, 0);
  EXPECT_EQ(r.mix_mode, 3);
  EXPECT_EQ(r.curves[1], "0 0 2048 4096");
  // The three parameters are checked through different members of the slot, w0, d and w1, so each
  // way of storing a number is covered.
  EXPECT_EQ(r.slots[paint::bp_opacity].w0, 200);
  EXPECT_DOUBLE_EQ(r.slots[paint::bp_spacing].d, 35.5);
  EXPECT_EQ(r.slots[paint::bp_correct].w1, 7);
  // The kernel follows from the blend name and the mix mode, so the reader must bring it in line
  // with both after setting them.
  EXPECT_EQ(r.kernel, paint::blend_kernel_for_name("乗算", 3));
}

TEST_F(PenStrokeFile, ALayerWithoutStrokesWritesTheHeaderOnly) {
  source_from(640, 480);
  // Magic, version, width, height and stroke count, 4 bytes each. This is why the first stroke
  // starts at offset 20 in the tests that patch bytes.
  EXPECT_EQ(written(), le().text("qvec").i32(1).i32(640).i32(480).i32(0).s);
}

TEST_F(PenStrokeFile, ANewerVersionShowsTheMessageAndAddsNothing) {
  add({{1, 1, 1, 0}}, new c_brush);
  std::string bytes = written();
  // The low byte of the version number, which turns 1 into 2.
  bytes[4] = 2;
  read(bytes);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "ファイルを読み込めません。新しいバージョンにバージョンアップしてください。");
  EXPECT_EQ(messages[0].second, "Quorvalin");

  // The version is made valid again, so only the wrong magic is left to stop the read.
  bytes[4] = 1;
  bytes[0] = 'Q';
  read(bytes);  // not ours: nothing, silently
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  EXPECT_EQ(messages.size(), 1u);
}

// Pressures run from 0 to 4096; a file may hold any finite number. They are held to that range
// when read, so a brush with pressure on the lattice draws the stroke as at full pressure.
TEST_F(PenStrokeFile, PressuresAreHeldToTheirRangeWhenRead) {
  c_brush* b = hard_brush();
  b->slots[paint::bp_lattice].set(100);
  b->slots[paint::bp_prs_lattice].set(1);
  // 1e30 is far out of range but still fits a float, so it reaches the reader as a finite number
  // and is clamped to 4096 or 0, not refused.
  c_pen_points* s = add({{10, 60, 1e30, 1}, {200, 60, -1e30, 1}}, b, {0, 0, 0xFF00}, true);
  for (vec::c_path_item* item : s->path->items) {
    item->pressure = 1e30;
    item->pressure_q1 = -1e30;
    // Just above the range, so it becomes 4096; the 2000 below it is inside the range and must
    // pass unchanged.
    item->pressure_q2 = 5000;
    item->pressure_q3 = 2000;
  }
  read(written());
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  const c_pen_points* r = stroke(0);
  for (const auto* list : {&r->raw_points, &r->working_points}) {
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[0]->pressure, 4096);
    EXPECT_EQ((*list)[1]->pressure, 0);
  }
  ASSERT_NE(r->path, nullptr);
  for (const vec::c_path_item* item : r->path->items) {
    EXPECT_EQ(item->pressure, 4096);
    EXPECT_EQ(item->pressure_q1, 0);
    EXPECT_EQ(item->pressure_q2, 4096);
    EXPECT_EQ(item->pressure_q3, 2000);
  }
  ASSERT_NE(r->image_object, nullptr);  // drawn
}

// A damaged file adds nothing, not even the strokes before the damage.
TEST_F(PenStrokeFile, ADamagedFileIsAnErrorAndAddsNothing) {
  // With one stroke there beforehand, a count of 1 after each failure shows both that nothing was
  // added and that nothing was removed.
  layer->pen_strokes.push_back(new c_pen_points);  // what the layer had
  add({{1, 1, 1, 0}}, new c_brush);
  add({{2, 2, 2, 0}, {3, 3, 3, 0}}, new c_brush, {}, true);
  const std::string good = written();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The first stroke's first point starts at 24 (after its count at 20).
  struct damage {
    const char* what;
    size_t at;
    std::string bytes;
  } cases[] = {
      {"width 0", 8, le().i32(0).s},
      {"height -1", 12, le().i32(-1).s},
      {"stroke count past the end", 16, le().i32(1000).s},
      {"point count past the end", 20, le().i32(1 << 20).s},
      {"negative point count", 20, le().i32(-1).s},
      {"x not a number", 24, le().f32(nan).s},
      {"pressure infinite", 32, le().f32(inf).s},
      {"y a million pixels away", 28, le().f32(-1.5e6f).s},
      // First brush: tag 1 (size) at 20 + 4 + 13 + 4 + 13 + 6 = 60, then its float.
      {"size not a number", 61, le().f32(nan).s},
      // Tag 8 (blend name) follows at 65 with the text's length.
      {"text past the end", 66, le().i32(1 << 24).s},
  };
  // Each case starts again from the good bytes and overwrites four of them in place, so the length
  // and the other fields stay right. The y of -1.5e6, for example, is finite but beyond the limit
  // of 1e6.
  for (const damage& d : cases) {
    std::string bytes = good;
    bytes.replace(d.at, d.bytes.size(), d.bytes);
    EXPECT_THROW(read(bytes), const char*) << d.what;
    EXPECT_EQ(layer->pen_strokes.size(), 1) << d.what;
  }
  // Cuts off the last byte, then half the file, then all but one byte of the first point count,
  // which starts at 20.
  for (size_t cut : {good.size() - 1, good.size() / 2, size_t{21}}) {
    EXPECT_THROW(read(good.substr(0, cut)), const char*) << cut;
    EXPECT_EQ(layer->pen_strokes.size(), 1) << cut;
  }
  // Confirms that the offsets used above fall on the size and blend name tags; if the layout
  // moved, the cases would damage other fields than they name.
  ASSERT_EQ(static_cast<unsigned char>(good[60]), 1);
  ASSERT_EQ(static_cast<unsigned char>(good[65]), 8);
  // The undamaged bytes still load after the failed reads: one stroke from before and two from the
  // file.
  read(good);
  EXPECT_EQ(layer->pen_strokes.size(), 3);
}

TEST_F(PenStrokeFile, SaveAndLoadThroughFiles) {
  add({{1, 1, 1, 0}, {40, 40, 300, 1}}, new c_brush, {0x100, 0x200, 0x300});
  const AnsiString path = dir.file("strokes.qe");
  ASSERT_TRUE(paint::save_pen_stroke_file(path, source.get(), source_layer));
  // The temporary file used for saving must be gone once the save has succeeded.
  EXPECT_FALSE(file_exists(temp_file_name(path)));
  paint::load_pen_stroke_file(path, pic.get(), layer);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(stroke(0)->color.third, 0x300);
  EXPECT_THROW(paint::load_pen_stroke_file(dir.file("missing.qe"), pic.get(), layer), EFOpenError);
}

TEST_F(PenStrokeFile, ASaveThatCannotBeDoneReportsFailureAndLeavesNoFile) {
  add({{1, 1, 1, 0}}, new c_brush);
  // A folder nobody may write to; the superuser may write anywhere but in /proc.
  const AnsiString folder = geteuid() == 0 ? AnsiString("/proc") : dir.file("locked");
  if (geteuid() != 0) {
    // Mode 0555 allows listing and entering but not creating files, so the save fails for an
    // ordinary user.
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
  }
  const AnsiString path = folder + "/strokes.qe";
  EXPECT_FALSE(paint::save_pen_stroke_file(path, source.get(), source_layer));
  EXPECT_FALSE(file_exists(path));
  EXPECT_FALSE(file_exists(temp_file_name(path)));
  if (geteuid() != 0) ::chmod(folder.c_str(), 0755);

  // A disk that fills up: the old file stays as it was.
  const AnsiString kept = dir.file("kept.qe");
  qvtest::write_file(kept, "old");
  // Each write is reported as failed from here to the end of the test. The old content can only
  // survive if the new bytes go to the temporary file first, and that file must be removed again.
  hook_scope<decltype(file_write_fault)> full(file_write_fault,
                                              [](const AnsiString&, long long, long long) { return true; });
  EXPECT_FALSE(paint::save_pen_stroke_file(kept, source.get(), source_layer));
  EXPECT_EQ(qvtest::read_file(kept), "old");
  EXPECT_FALSE(file_exists(temp_file_name(kept)));
}

}  // namespace
