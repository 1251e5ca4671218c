// A picture written as PSD and read back is the same picture: every field the format keeps and
// every pixel.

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

// Every pixel of a 4-byte grid, empty tiles read as zeros.
std::vector<unsigned char> grid_pixels(paint::Tiles& g) {
  std::vector<unsigned char> out;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      paint::c_tile_r view(g.get(c, r));
      if (view.data())
        out.insert(out.end(), view.data(), view.data() + paint::tile4::full_size);
      else
        out.insert(out.end(), paint::tile4::full_size, 0);
    }
  return out;
}

std::vector<int> mask_pixels(const paint::Layer* l) {
  std::vector<int> out;
  const paint::ScTiles& g = *l->mask->grid;
  for (int y = 0; y < g.rows() * 64; ++y)
    for (int x = 0; x < g.cols() * 64; ++x) out.push_back(psdtest::mask_at(l, x, y));
  return out;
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
      EXPECT_TRUE(grid_pixels(*x->image->image) == grid_pixels(*y->image->image));
    }
    ASSERT_EQ(x->mask != nullptr, y->mask != nullptr);
    if (!x->mask) continue;
    EXPECT_EQ(x->mask->default_value, y->mask->default_value);
    EXPECT_EQ(x->mask->flag1, y->mask->flag1);
    EXPECT_EQ(x->mask->flag2, y->mask->flag2);
    EXPECT_TRUE(mask_pixels(x) == mask_pixels(y));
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
