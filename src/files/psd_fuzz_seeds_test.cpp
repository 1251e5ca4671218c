// Writes the seed files of the PSD fuzz target when QV_PSD_SEED_DIR names a folder
// (scripts/make_psd_seeds.sh), and the blank canvas the painting script starts the program on
// when QV_WHITE_CANVAS names a file (scripts/paint_e2e.sh); otherwise there is nothing to do.

#include <cstdlib>

#include "files/psd_sample_picture.h"
#include "files/psd_saver.h"
#include "files/psd_test_support.h"
#include "test_support.h"

using psdtest::bytes;

namespace {

struct psd_seeds : psdtest::fixture {
  std::string write(paint::Pic* pic) {
    auto* memory = new TMemoryStream;
    c_write_stream out(memory);
    paint::write_psd(pic, out);
    out.flush();
    return memory->bytes();
  }
};

// A grey file by hand: raw and RLE planes, a negative layer count, a mask of default 255, a
// divider with a key and a sub-type, a Unicode name, blending ranges and every resource read.
std::string grey_file() {
  psdtest::file_desc g;
  g.mode = 1;
  g.channels = 2;
  g.rows = 3;
  g.columns = 4;
  g.negative = true;
  psdtest::layer_desc l;
  l.top = -1, l.left = 1, l.bottom = 3, l.right = 5;
  l.channels = {{-1, psdtest::plane(16, 200)}, {0, "0123456789abcdef", 1}, {-2, "wxyz", 1}};
  l.name = "grey";
  l.extra = psdtest::extra_block("lsct", bytes().u32(0).text("8BIMnorm").u32(0).s) +
            psdtest::extra_block("luni", bytes().u32(2).text(std::string("\0g\0y", 4)).s);
  l.ranges = psdtest::plane(24, 0);
  l.has_mask = true;
  l.mask_left = 1, l.mask_right = 3, l.mask_bottom = 2, l.mask_default = 255;
  g.layers = {l};
  g.resources = psdtest::resource(1005, bytes().u32(72 << 16).u16(1).u16(1).u32(72 << 16).u16(1).u16(1).s) +
                psdtest::resource(1006, bytes().pascal("t", 1).pascal("a", 1).s) +
                psdtest::resource(1024, std::string("\0\0", 2));
  g.merged = {psdtest::plane(12, 1), psdtest::plane(12, 2)};
  return psdtest::build(g);
}

}  // namespace

TEST_F(psd_seeds, WriteFuzzSeeds) {
  const char* folder = std::getenv("QV_PSD_SEED_DIR");
  if (!folder) GTEST_SKIP() << "QV_PSD_SEED_DIR is not set";
  const std::string layers = write(psdtest::small_picture(&p.mgr).get());
  paint::Pic flat(&p.mgr, 9, 5);
  for (int i = 0; i < 2; ++i) flat.channels.push_back(new paint::AlphaChannel(&flat));
  psdtest::paint_mask(*flat.channels[1]->grid, 0, 0, [](int x, int y) { return x + y; });
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"layers.psd", layers},
      {"layers_cut_head.psd", layers.substr(0, 300)},
      {"layers_cut_records.psd", layers.substr(0, layers.size() * 2 / 5)},
      {"layers_cut_pixels.psd", layers.substr(0, layers.size() * 4 / 5)},
      {"flat.psd", write(&flat)},
      {"grey.psd", grey_file()},
  };
  for (const auto& [name, data] : seeds) {
    EXPECT_EQ(load_error(data), name.find("_cut_") == std::string::npos ? "" : "error") << name;
    qvtest::write_file(AnsiString(folder) + "/" + name, data);
  }
}

// A 400x300 picture of one opaque white raster layer, written by the program's own PSD writer.
TEST_F(psd_seeds, WriteWhiteCanvas) {
  const char* path = std::getenv("QV_WHITE_CANVAS");
  if (!path) GTEST_SKIP() << "QV_WHITE_CANVAS is not set";
  paint::Pic pic(&p.mgr, 400, 300);
  paint::Layer* layer = psdtest::add(pic, "Layer 1");
  psdtest::paint_rect(*layer->image->image, 0, 0, 400, 300,
                      [](int, int) { return std::array<int, 4>{255, 255, 255, 255}; });
  pic.SetCurrentLayer(layer);
  const std::string data = write(&pic);
  std::unique_ptr<paint::Pic> back = load(data);
  ASSERT_EQ(back->GetLayerCount(), 1);
  EXPECT_EQ(back->width, 400);
  EXPECT_EQ(back->height, 300);
  qvtest::write_file(path, data);
}
