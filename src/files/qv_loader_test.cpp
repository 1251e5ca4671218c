/*
 * Builds layered files byte by byte in memory and checks what load_qv makes of them. The small
 * helpers encode tiles, strokes and blocks; build splices the own blocks into an ordinary PSD
 * layer section, and the fixture's load runs the result through a memory stream. One test reads a
 * picture with raster, vector and masked layers, one a file without layers, and the last feeds
 * broken blocks, an unsupported compression code and cut files, expecting the exact message
 * thrown.
 */
#include "files/qv_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/undo/undo_pen_stroke.h"
#include "files/psd_test_support.h"
#include "foundation/stream.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"

namespace {

using psdtest::bytes;
using psdtest::channel_desc;
using psdtest::layer_desc;

// Four planes of 64 x 64 (blue, green, red, alpha), one after the other.
std::string tile_planes(int blue, int green, int red, int alpha) {
  std::string s;
  for (int v : {blue, green, red, alpha}) s += std::string(4096, static_cast<char>(v));
  return s;
}

// PackBits literals of 128 bytes at most.
std::string literals(const std::string& data) {
  bytes b;
  for (size_t i = 0; i < data.size(); i += 128) {
    const std::string part = data.substr(i, 128);
    // A literal packet's header is its length less one: 128 bytes get 127. The 16384 bytes of a
    // tile become 128 packets, 16512 bytes in all; 16383 bytes end in a packet of 127 with header
    // 126.
    b.u8(static_cast<int>(part.size()) - 1).text(part);
  }
  return b.s;
}

// The own block of a raster layer: per tile a marker and, for 1, the packed data.
std::string raster_block(const std::vector<std::string>& packed_tiles) {
  bytes b;
  // Zero marks a raster layer; vector_block starts with 1 instead.
  b.u8(0);
  for (const std::string& t : packed_tiles) {
    // An empty string stands for an empty tile, so it writes marker 0 and no length.
    if (t.empty())
      b.u8(0);
    else
      b.u8(1).u32(static_cast<long long>(t.size())).text(t);
  }
  return b.s;
}

struct point {
  double x, y, pressure, stamp;
};

std::string le_double(double v) {
  std::string s(8, '\0');
  // Copies the bytes in the machine's own order, which is the file's order on a little-endian
  // machine.
  std::memcpy(s.data(), &v, 8);
  return s;
}

std::string vector_block(const std::vector<std::vector<point>>& strokes) {
  bytes b;
  b.u8(1).u32(static_cast<long long>(strokes.size()));
  for (const auto& stroke : strokes) {
    b.u8(0).u32(static_cast<long long>(stroke.size()));
    for (const point& p : stroke) b.text(le_double(p.x) + le_double(p.y) + le_double(p.pressure) + le_double(p.stamp));
  }
  return b.s;
}

struct qv_layer {
  layer_desc desc;
  std::string own;
};

struct qv_file {
  // 100 x 70 pixels take a grid of 2 x 2 tiles with partly used right and bottom ones, so a raster
  // block here needs four markers.
  int channels = 3, rows = 70, columns = 100;
  std::string resources;
  std::vector<qv_layer> layers;
  std::vector<std::string> merged;
};

// A PSD container whose layer info holds the records, then the own blocks, then the channel data.
std::string build(const qv_file& f) {
  std::vector<layer_desc> descs;
  std::string own, data;
  for (const qv_layer& l : f.layers) {
    descs.push_back(l.desc);
    own += l.own;
    for (const channel_desc& c : l.desc.channels) {
      // The mask channel's rows are as wide as the mask rectangle, not the layer.
      const int width = c.id == -2 ? l.desc.mask_right - l.desc.mask_left : l.desc.right - l.desc.left;
      data += psdtest::channel_data(c, width);
    }
  }
  std::string info = psdtest::layer_info(descs);
  // The channel data is the tail of what layer_info returns, so cutting off as many bytes as data
  // holds leaves the records. The loop above must therefore encode the channels exactly as
  // layer_info does.
  const std::string head = info.substr(0, info.size() - data.size());
  bytes b;
  b.text(psdtest::header(f.channels, f.rows, f.columns)).u32(0).block(f.resources);
  if (f.layers.empty())
    b.u32(0);
  else
    b.text(psdtest::layer_section(head + own + data));
  std::vector<std::string> planes = f.merged;
  // Planes a test does not give are filled with zeros, up to the channel count of the header.
  planes.resize(static_cast<size_t>(f.channels), std::string(static_cast<size_t>(f.rows * f.columns), '\0'));
  b.text(psdtest::merged_image(planes, f.columns));
  return b.s;
}

// Colour channels that hold only their compression code.
std::vector<channel_desc> code_only_channels() {
  // Code 1 on channel 0 and code 0 on the others cover both values the loader accepts.
  return {channel_desc(-1, "", 0), channel_desc(0, "", 1), channel_desc(1, "", 0), channel_desc(2, "", 0)};
}

layer_desc record(const std::string& name) {
  layer_desc l;
  l.bottom = 70;
  l.right = 100;
  l.channels = code_only_channels();
  l.name = name;
  return l;
}

// The picture of the main test: a raster layer with two packed tiles, an all-empty raster layer,
// a vector layer of two three-point strokes and a masked layer; the merged image has an alpha
// channel; the empty layer is current.
qv_file sample() {
  qv_file f;
  f.channels = 4;
  // Layer index 1, the one named "empty", becomes the current layer.
  f.resources = psdtest::resource(1024, bytes().u16(1).s);
  std::string first = tile_planes(0, 0x40, 0x80, 255);
  // The first 4096 bytes are the blue plane, so pixel (x, y) of this tile has blue (64 * y + x) %
  // 256.
  for (int k = 0; k < 4096; ++k) first[static_cast<size_t>(k)] = static_cast<char>(k % 256);
  // Markers go row by row, so the two packed tiles are (0, 0) and (1, 1).
  f.layers.push_back({record("paint"), raster_block({literals(first), "", "", literals(tile_planes(1, 2, 3, 200))})});
  f.layers.push_back({record("empty"), raster_block({"", "", "", ""})});
  f.layers.push_back({record("ink"), vector_block({{{10, 10, 4096, 1}, {40, 20, 4096, 2}, {60, 50, 4096, 3}},
                                                   {{20, 60, 2048, 4}, {50, 65, 2048, 5}, {90, 68, 2048, 6}}})});
  layer_desc masked = record("masked");
  masked.has_mask = true;
  masked.mask_top = 10, masked.mask_left = 20, masked.mask_bottom = 30, masked.mask_right = 60;
  masked.mask_flags = 4;
  // 20 rows of 40 columns, the size of the mask rectangle, stored with compression 1.
  masked.channels.push_back(channel_desc(-2, psdtest::plane(20 * 40, 0x7F), 1));
  f.layers.push_back({masked, raster_block({"", "", "", ""})});
  f.merged = {psdtest::plane(70 * 100, 0), psdtest::plane(70 * 100, 0), psdtest::plane(70 * 100, 0),
              psdtest::plane(70 * 100, 9)};
  return f;
}

struct QvLoader : enginetest::fixture {
  hook_scope<decltype(debug_output_hook)> quiet{debug_output_hook, [](const char*) {}};
  QvLoader() { make(8, 8); }

  std::unique_ptr<paint::Pic> load(const std::string& file) {
    c_read_stream in(new TMemoryStream(file));
    return paint::load_qv(&pools.mgr, in);
  }
};

TEST_F(QvLoader, LayersMaskMergedImageAndStrokesLoad) {
  // Kept to show after the load that drawing the strokes has left the drawing colour alone.
  const uint32_t colour = colors.drawing_color();
  std::unique_ptr<paint::Pic> p = load(build(sample()));
  ASSERT_EQ(p->GetLayerCount(), 4);
  paint::Layer* paint_layer = p->GetLayer(0);
  EXPECT_EQ(paint_layer->name, "paint");
  EXPECT_EQ(paint_layer->vector, 0);
  // Red, green, blue, alpha; blue counts up along the first tile.
  EXPECT_EQ(pictest::layer_pixel(paint_layer, 5, 0), (std::array<int, 4>{0x80, 0x40, 5, 255}));
  EXPECT_EQ(pictest::layer_pixel(paint_layer, 63, 1), (std::array<int, 4>{0x80, 0x40, (64 + 63) % 256, 255}));
  // Column 70, row 66 lies in tile (1, 1); planes stored as blue 1, green 2, red 3 come back in
  // the order red, green, blue.
  EXPECT_EQ(pictest::layer_pixel(paint_layer, 70, 66), (std::array<int, 4>{3, 2, 1, 200}));
  EXPECT_EQ(paint_layer->image->image->get(1, 0)->data, nullptr);
  EXPECT_EQ(paint_layer->image->image->get(0, 1)->data, nullptr);

  paint::Layer* empty = p->GetLayer(1);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(empty->image->image->get(c, r)->data, nullptr);
  EXPECT_EQ(p->GetCurrentLayer(), empty) << "drawing the strokes keeps the current layer";

  paint::Layer* ink = p->GetLayer(2);
  EXPECT_EQ(ink->vector, 1);
  ASSERT_EQ(ink->pen_strokes.size(), 2);
  for (const paint::c_pen_points* s : ink->pen_strokes) {
    EXPECT_EQ(s->raw_points.size(), 3);
    EXPECT_EQ(s->working_points.size(), 3);
    EXPECT_EQ(s->brush, nullptr);
    EXPECT_NE(s->image_object, nullptr) << "drawn";
  }
  EXPECT_DOUBLE_EQ(ink->pen_strokes[1]->raw_points[2]->x, 90);
  EXPECT_DOUBLE_EQ(ink->pen_strokes[1]->working_points[2]->y, 68);
  EXPECT_EQ(ink->image->objects.size(), 2) << "drawn once";
  for (paint::UndoData* r : p->undo_stack)
    EXPECT_EQ(dynamic_cast<paint::c_undo_vec_brush*>(r), nullptr) << "not undoable";
  EXPECT_EQ(mgr.current, brush);
  EXPECT_EQ(colors.drawing_color(), colour);

  paint::Layer* masked = p->GetLayer(3);
  ASSERT_NE(masked->mask, nullptr);
  EXPECT_EQ(masked->mask->default_value, 0);
  EXPECT_EQ(masked->mask->flag1, 0);
  EXPECT_EQ(masked->mask->flag2, 1);
  // The rectangle includes left 20 and top 10 but not right 60 and bottom 30: the points are its
  // first and last pixel and two just outside.
  EXPECT_EQ(psdtest::mask_at(masked, 20, 10), 0x7F);
  EXPECT_EQ(psdtest::mask_at(masked, 59, 29), 0x7F);
  EXPECT_EQ(psdtest::mask_at(masked, 19, 10), 0);
  EXPECT_EQ(psdtest::mask_at(masked, 20, 30), 0);

  ASSERT_EQ(p->channels.size(), 1);
  EXPECT_EQ(psdtest::channel_at(p->channels[0], 99, 69), 9);
}

// Here the layer is made for the merged image, with own_layers_ false, so FinishLayer hands it to
// the PSD reader; without an alpha channel its pixels come out opaque.
TEST_F(QvLoader, AFileWithoutLayersKeepsItsMergedImage) {
  qv_file f;
  f.merged = {psdtest::plane(70 * 100, 10), psdtest::plane(70 * 100, 20), psdtest::plane(70 * 100, 30)};
  std::unique_ptr<paint::Pic> p = load(build(f));
  ASSERT_EQ(p->GetLayerCount(), 1);
  EXPECT_EQ(pictest::layer_pixel(p->GetLayer(0), 99, 69), (std::array<int, 4>{10, 20, 30, 255}));
}

// Each damage fails the whole load; the partly built picture goes with the loader (the leak
// checker sees to that).
TEST_F(QvLoader, DamagedFilesFail) {
  const std::string full = literals(tile_planes(1, 2, 3, 4));
  // One blue byte less gives 16383 bytes, all in valid packets, so only the unpacked total is
  // wrong.
  std::string short_tile = literals(tile_planes(1, 2, 3, 4).substr(1));
  // Header 0 and one byte are a valid packet of one literal, which brings the total to 16385.
  std::string long_tile = full + bytes().u8(0).u8(7).s;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct damage {
    const char* what;
    std::string own;
    const char* expected;
  } cases[] = {
      {"a tile marker of 2", bytes().u8(0).u8(2).s + std::string(3, '\0'), "error"},
      {"a tile one byte short", raster_block({short_tile, "", "", ""}), "error"},
      {"a tile one byte long", raster_block({long_tile, "", "", ""}), "error"},
      {"a tile whose length ends inside a packet",
       bytes().u8(0).u8(1).u32(static_cast<long long>(full.size()) - 1).text(full).u8(0).u8(0).u8(0).s, "error"},
      {"more points than the file holds", bytes().u8(1).u32(1).u8(0).u32(1000).s, "error"},
      {"more strokes than the file holds", bytes().u8(1).u32(100000).s, "error"},
      {"a point a million pixels away",
       bytes().u8(1).u32(1).u8(0).u32(1).text(le_double(2e6) + le_double(1) + le_double(1) + le_double(1)).s, "error"},
      {"a point that is not a number",
       bytes().u8(1).u32(1).u8(0).u32(1).text(le_double(nan) + le_double(1) + le_double(1) + le_double(1)).s, "error"},
  };
  for (const damage& d : cases) {
    qv_file f;
    f.layers.push_back({record("x"), d.own});
    EXPECT_EQ(pictest::thrown([&] { load(build(f)); }), d.expected) << d.what;
  }

  qv_file f;
  layer_desc l = record("x");
  // Entry 1 is colour channel 0; the own block is well formed, so the load gets as far as
  // read_channel_data and its check of the code.
  l.channels[1] = channel_desc(0, "", 2);
  f.layers.push_back({l, raster_block({"", "", "", ""})});
  EXPECT_EQ(pictest::thrown([&] { load(build(f)); }), "nop") << "compression 2";

  const std::string good = build(sample());
  // The last cut drops a single byte at the end of the merged image, and even that must fail the
  // load.
  for (size_t cut : {good.size() / 3, good.size() / 2, good.size() - 1})
    EXPECT_EQ(pictest::thrown([&] { load(good.substr(0, cut)); }), "error") << cut;
}

}  // namespace
