// A picture written as PSD and read back is the same picture: every field the format keeps and
// every pixel.

#include <cstring>

#include "files/psd_sample_picture.h"
#include "files/psd_saver.h"
#include "files/psd_test_support.h"
#include "test_support.h"

namespace {

struct roundtrip : psdtest::fixture {
  std::string write(paint::Pic* pic) {
    auto* memory = new TMemoryStream;
    c_write_stream out(memory);
    EXPECT_TRUE(paint::write_psd(pic, out));
    out.flush();
    return memory->bytes();
  }
};

// Whether two grids hold the same pixels inside the canvas (the pixels past it are never shown,
// and the file keeps none); a tile without data reads as `empty` bytes.
template <typename Grid, typename View>
bool same_grids(const Grid& a, const Grid& b, int width, int height, int bytes_per_pixel, unsigned char empty) {
  const std::vector<unsigned char> blank(static_cast<size_t>(64 * bytes_per_pixel), empty);
  for (int r = 0; r < a.rows(); ++r)
    for (int c = 0; c < a.cols(); ++c) {
      View x(a.get(c, r)), y(b.get(c, r));
      if (!x.data() && !y.data()) continue;
      const size_t n = static_cast<size_t>(std::min(64, width - c * 64) * bytes_per_pixel);
      for (int row = 0; row < 64 && r * 64 + row < height; ++row) {
        const size_t at = static_cast<size_t>(row * 64 * bytes_per_pixel);
        const unsigned char* p = x.data() ? x.data() + at : blank.data();
        const unsigned char* q = y.data() ? y.data() + at : blank.data();
        if (std::memcmp(p, q, n) != 0) return false;
      }
    }
  return true;
}

std::vector<int> channel_pixels(paint::Pic& pic, int i) {
  std::vector<int> out;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) out.push_back(psdtest::channel_at(pic.channels[i], x, y));
  return out;
}

void expect_same(paint::Pic& a, paint::Pic& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.h_res, b.h_res);
  EXPECT_EQ(a.h_res_unit, b.h_res_unit);
  EXPECT_EQ(a.h_width_unit, b.h_width_unit);
  EXPECT_EQ(a.v_res, b.v_res);
  EXPECT_EQ(a.v_res_unit, b.v_res_unit);
  EXPECT_EQ(a.v_height_unit, b.v_height_unit);
  EXPECT_EQ(a.IndexOfLayer(a.GetCurrentLayer()), b.IndexOfLayer(b.GetCurrentLayer()));
  ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
  for (int i = 0; i < a.GetLayerCount(); ++i) {
    paint::Layer* x = a.GetLayer(i);
    paint::Layer* y = b.GetLayer(i);
    SCOPED_TRACE(std::string(x->name));
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(x->kind, y->kind);
    EXPECT_EQ(x->visible, y->visible);
    EXPECT_EQ(x->opacity, y->opacity);
    EXPECT_EQ(x->clipping, y->clipping);
    EXPECT_EQ(x->preserve_transparency, y->preserve_transparency);
    EXPECT_EQ(x->pass_through, y->pass_through);
    EXPECT_EQ(x->blend_key, y->blend_key);
    EXPECT_EQ(x->blend_plugin, y->blend_plugin);
    EXPECT_EQ(x->color_word, y->color_word);
    EXPECT_EQ(x->parent_folder ? a.IndexOfLayer(x->parent_folder) : -1,
              y->parent_folder ? b.IndexOfLayer(y->parent_folder) : -1);
    // A folder's tiles are its contents composed, not pixels of its own.
    if (x->kind == 0) {
      EXPECT_TRUE((same_grids<paint::Tiles, paint::c_tile_r>(*x->image->image, *y->image->image, a.width, a.height, 4, 0)));
    }
    ASSERT_EQ(x->mask != nullptr, y->mask != nullptr);
    if (!x->mask) continue;
    EXPECT_EQ(x->mask->default_value, y->mask->default_value);
    EXPECT_EQ(x->mask->flag1, y->mask->flag1);
    EXPECT_EQ(x->mask->flag2, y->mask->flag2);
    EXPECT_TRUE((same_grids<paint::ScTiles, paint::c_sc_tile_r>(*x->mask->grid, *y->mask->grid, a.width, a.height, 1, 255)));
  }
  ASSERT_EQ(a.channels.size(), b.channels.size());
  for (int i = 0; i < a.channels.size(); ++i) {
    EXPECT_EQ(a.channels[i]->name, b.channels[i]->name);
    EXPECT_TRUE(channel_pixels(a, i) == channel_pixels(b, i)) << i;
  }
}

}  // namespace

TEST_F(roundtrip, SamplePictureComesBackTheSame) {
  auto pic = psdtest::sample_picture(&p.mgr);
  auto back = load(write(pic.get()));
  expect_same(*pic, *back);
  // What the sample holds, so that the comparison above has something to compare.
  EXPECT_EQ(back->GetLayerCount(), 11);
  EXPECT_EQ(back->GetLayer(1)->name, "線画");
  EXPECT_EQ(back->GetLayer(1)->color_word, 0x1E140A01u);
  EXPECT_EQ(back->GetLayer(6)->pass_through, 1);
  EXPECT_EQ(back->GetLayer(5)->parent_folder, back->GetLayer(6));
  EXPECT_EQ(back->GetLayer(9)->kind, 2);
  EXPECT_EQ(back->GetLayer(2)->mask->default_value, 255);
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(2), 3, 5), 15);
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(2), 150, 70), 150);
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(2), 100, 100), 255);
  EXPECT_EQ(back->channels[0]->name, "アルファ1");
  EXPECT_EQ(back->channels[1]->name, "選択範囲");
  EXPECT_EQ(back->GetCurrentLayer(), back->GetLayer(5));
  EXPECT_EQ(back->h_res, 350 << 16);
}

TEST_F(roundtrip, ThroughAFileWithSafeSaving) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("picture.psd");
  auto pic = psdtest::sample_picture(&p.mgr);
  ASSERT_TRUE(paint::save_psd_file(pic.get(), path));
  auto back = paint::load_psd_file(&p.mgr, path);
  expect_same(*pic, *back);
  // Saving what was read gives the same file again.
  const std::string first = qvtest::read_file(path);
  ASSERT_TRUE(paint::save_psd_file(back.get(), path));
  EXPECT_TRUE(qvtest::read_file(path) == first);
}

TEST_F(roundtrip, EveryCutOfAWrittenFileFails) {
  // A small picture with every kind of record cut at every offset through its records, then at
  // steps through its pixels; the sample at steps.
  const std::string small = write(psdtest::small_picture(&p.mgr).get());
  EXPECT_EQ(load_error(small), "");
  for (size_t cut = 0; cut < small.size(); cut += cut < 700 ? 1 : 23)
    ASSERT_EQ(load_error(small.substr(0, cut)), "error") << cut << " of " << small.size();
  const std::string sample = write(psdtest::sample_picture(&p.mgr).get());
  for (size_t cut = 0; cut < sample.size(); cut += sample.size() / 97)
    ASSERT_EQ(load_error(sample.substr(0, cut)), "error") << cut << " of " << sample.size();
}

TEST_F(roundtrip, PicturesAsLargeAsTheCanvasLimitComeBack) {
  // Whole tiles would reach 30016 pixels, past what a reader takes: rectangles end at the canvas.
  struct {
    int w, h;
  } sizes[] = {{30000, 64}, {29990, 64}, {64, 29990}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    auto pic = std::make_unique<paint::Pic>(&p.mgr, s.w, s.h);
    paint::Layer* l = psdtest::add(*pic, "corners");
    pic->SetCurrentLayer(l);
    const auto colour = [](int x, int y) { return std::array<int, 4>{x & 255, y & 255, 9, 200}; };
    psdtest::paint_rect(*l->image->image, 0, 0, 3, 3, colour);
    psdtest::paint_rect(*l->image->image, s.w - 3, s.h - 3, s.w, s.h, colour);
    // A mask whose default masks everything: its rectangle covers the whole canvas.
    paint::Layer* m = psdtest::add(*pic, "masked");
    psdtest::paint_rect(*m->image->image, s.w - 1, s.h - 1, s.w, s.h, colour);
    m->mask = std::make_unique<paint::LayerMask>(m);
    m->mask->default_value = 0;
    psdtest::paint_mask(*m->mask->grid, (s.w - 1) / 64, (s.h - 1) / 64, [](int x, int y) { return (x + y) & 255; });
    const std::string file = write(pic.get());
    const psdtest::file_view f = psdtest::parse(file);
    EXPECT_EQ(f.records[0].bottom, s.h);
    EXPECT_EQ(f.records[0].right, s.w);
    auto back = load(file);
    ASSERT_NE(back, nullptr);
    expect_same(*pic, *back);
  }
}

TEST_F(roundtrip, LayerRectanglesEndAtTheCanvas) {
  // Other programs show a layer as big as its rectangle: 4000 x 3000, not 4032 x 3008.
  auto pic = std::make_unique<paint::Pic>(&p.mgr, 4000, 3000);
  paint::Layer* l = psdtest::add(*pic, "corners");
  const auto white = [](int, int) { return std::array<int, 4>{255, 255, 255, 255}; };
  psdtest::paint_rect(*l->image->image, 0, 0, 1, 1, white);
  psdtest::paint_rect(*l->image->image, 3999, 2999, 4000, 3000, white);
  l->mask = std::make_unique<paint::LayerMask>(l);
  l->mask->default_value = 255;
  psdtest::paint_mask(*l->mask->grid, 62, 46, [](int, int) { return 3; });
  // The records are all that is looked at: the merged image is left out.
  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  {
    paint::PsdSaver saver(pic.get(), &out);
    saver.WriteHeader();
    saver.WriteColorModeData();
    saver.WriteImageResources();
    saver.WriteLayerAndMaskInfo();
  }
  out.flush();
  const psdtest::record_view r = psdtest::parse(memory->bytes()).records[0];
  EXPECT_EQ(std::vector<int>({r.top, r.left, r.bottom, r.right}), std::vector<int>({0, 0, 3000, 4000}));
  EXPECT_EQ(r.mask, psdtest::bytes().u32(2944).u32(3968).u32(3000).u32(4000).u8(255).u8(0).u16(0).s);
}
