// The reader converts layer channels row by row straight into the tiles, reading a file it opens
// by path a band at a time; the earlier form of the file read held the whole file in memory and
// decoded the rows where they lay. Each must give what the banded form gives (a band of 64 decoded
// rows per channel, read through the stream): the same tiles with the same bytes, the same tiles
// left empty, and the same failure for a damaged file. Random files of every shape the reader
// takes are loaded all four ways and compared.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "files/psd_planes.h"
#include "files/psd_test_support.h"

namespace {

using namespace psdtest;

// PackBits with repeat packets for runs of three or more and literals between them.
std::string packbits(const std::string& row) {
  bytes out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.u8(static_cast<int>(257 - run)).u8(static_cast<unsigned char>(row[i]));
      i += run;
      continue;
    }
    size_t n = 0;
    while (i + n < row.size() && n < 128) {
      if (i + n + 2 < row.size() && row[i + n] == row[i + n + 1] && row[i + n] == row[i + n + 2]) break;
      ++n;
    }
    out.u8(static_cast<int>(n) - 1).text(row.substr(i, n));
    i += n;
  }
  return out.s;
}

std::string rle(const std::string& plane, int width) {
  bytes counts, rows;
  for (size_t y = 0; width > 0 && y < plane.size() / static_cast<size_t>(width); ++y) {
    const std::string p = packbits(plane.substr(y * static_cast<size_t>(width), static_cast<size_t>(width)));
    counts.u16(static_cast<int>(p.size()));
    rows.text(p);
  }
  return counts.s + rows.s;
}

// A plane with flat runs, noise and empty stretches; `sparse` leaves whole regions 0.
std::string random_plane(std::mt19937& rng, int w, int h, bool sparse) {
  std::string p(static_cast<size_t>(w) * h, '\0');
  const int cx = static_cast<int>(rng() % (w + 1)), cy = static_cast<int>(rng() % (h + 1));
  const int r = 1 + static_cast<int>(rng() % 80);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (sparse && (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
      const unsigned v = rng();
      p[static_cast<size_t>(y) * w + x] = static_cast<char>(v % 4 == 0 ? v >> 8 : (x / 7 + y / 5) * 13);
    }
  return p;
}

file_desc random_file(std::mt19937& rng) {
  file_desc f;
  f.columns = 1 + static_cast<int>(rng() % 200);
  f.rows = 1 + static_cast<int>(rng() % 200);
  const bool grey = rng() % 5 == 0;
  f.mode = grey ? 1 : 3;
  f.channels = grey ? 1 : 3;
  const int layers = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < layers; ++i) {
    layer_desc l;
    l.top = static_cast<int>(rng() % (f.rows + 40)) - 20;
    l.left = static_cast<int>(rng() % (f.columns + 40)) - 20;
    l.bottom = l.top + static_cast<int>(rng() % (f.rows + 30));
    l.right = l.left + static_cast<int>(rng() % (f.columns + 30));
    const int w = l.right - l.left, h = l.bottom - l.top;
    std::vector<int> ids = grey ? std::vector<int>{-1, 0} : std::vector<int>{-1, 0, 1, 2};
    std::shuffle(ids.begin(), ids.end(), rng);
    if (rng() % 4 == 0) ids.pop_back();  // a missing plane
    if (rng() % 6 == 0) ids.push_back(ids.empty() ? 0 : ids[0]);  // an id given twice
    if (rng() % 3 == 0) {
      l.has_mask = true;
      l.mask_top = l.top + static_cast<int>(rng() % 20) - 10;
      l.mask_left = l.left + static_cast<int>(rng() % 20) - 10;
      l.mask_bottom = l.mask_top + static_cast<int>(rng() % 80);
      l.mask_right = l.mask_left + static_cast<int>(rng() % 80);
      l.mask_default = rng() % 2 ? 255 : 0;
      ids.push_back(-2);
    }
    for (int id : ids) {
      const int pw = id == -2 ? l.mask_right - l.mask_left : w, ph = id == -2 ? l.mask_bottom - l.mask_top : h;
      const std::string plane = random_plane(rng, pw, ph, id == -1 && rng() % 2);
      const int compression = static_cast<int>(rng() % 2);
      l.channels.emplace_back(id, plane, compression, -1, compression == 1 ? rle(plane, pw) : "");
    }
    if (rng() % 8 == 0) l.name = "one colour[1bit]";
    f.layers.push_back(l);
  }
  return f;
}

// Flips a byte after the header so that some files are damaged (a wrong row count, a run past the
// row, a length past the end).
void damage(std::mt19937& rng, std::string& file) {
  for (int k = 0; k < 12; ++k) {
    const size_t at = 40 + rng() % (file.size() - 40);
    file[at] = static_cast<char>(file[at] ^ (1 << (rng() % 8)));
  }
}

struct outcome {
  std::string error;
  std::unique_ptr<paint::Pic> pic;
};

template <typename Load>
outcome attempt(Load load) {
  outcome o;
  try {
    o.pic = load();
  } catch (const char* text) {
    o.error = text;
  } catch (const std::exception& e) {
    o.error = e.what();
  }
  return o;
}

// Every layer's tiles and mask tiles: the same tiles hold data, with the same bytes.
void expect_same(paint::Pic& a, paint::Pic& b, int seed) {
  ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount()) << seed;
  for (int i = 0; i < a.GetLayerCount(); ++i) {
    paint::Layer* la = a.GetLayer(i);
    paint::Layer* lb = b.GetLayer(i);
    ASSERT_EQ(!la->mask, !lb->mask) << seed;
    for (int r = 0; r < a.tiles_y; ++r)
      for (int c = 0; c < a.tiles_x; ++c) {
        paint::c_tile_r ta(la->GetImageTile(c, r)), tb(lb->GetImageTile(c, r));
        ASSERT_EQ(!ta.data(), !tb.data()) << "seed " << seed << " layer " << i << " tile " << c << "," << r;
        if (ta.data()) {
          ASSERT_EQ(0, std::memcmp(ta.data(), tb.data(), paint::tile4::full_size))
              << "seed " << seed << " layer " << i << " tile " << c << "," << r;
        }
        if (!la->mask) continue;
        paint::c_sc_tile_r ma(la->mask->grid->get(c, r)), mb(lb->mask->grid->get(c, r));
        ASSERT_EQ(!ma.data(), !mb.data()) << seed;
        if (ma.data()) {
          ASSERT_EQ(0, std::memcmp(ma.data(), mb.data(), paint::tile1::full_size)) << seed;
        }
      }
  }
}

struct PsdRowConversion : fixture {
  std::unique_ptr<paint::Pic> load_with(const std::string& file, bool rows) {
    c_read_stream in(new TMemoryStream(file));
    paint::PsdLoader loader(&p.mgr, &in);
    loader.row_conversion = rows;
    loader.ReadFile();
    return loader.TakePic();
  }
};

TEST_F(PsdRowConversion, RandomFilesLoadAsTheBandedFormLoadsThem) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qv-psd-rows-" + std::to_string(::getpid()) + ".psd")).string();
  int loaded = 0, failed = 0;
  for (int seed = 0; seed < 300; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::string file = build(random_file(rng));
    if (seed % 3 == 2) damage(rng, file);
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));

    outcome banded = attempt([&] { return load_with(file, false); });
    outcome rows = attempt([&] { return load_with(file, true); });
    outcome file_rows = attempt([&] { return paint::load_psd_file(&p.mgr, path); });
    outcome mapped = attempt([&] { return paint::load_psd_file_in_memory(&p.mgr, path); });
    ASSERT_EQ(banded.error, rows.error) << "seed " << seed;
    ASSERT_EQ(banded.error, file_rows.error) << "seed " << seed;
    ASSERT_EQ(banded.error, mapped.error) << "seed " << seed;
    if (!banded.error.empty()) {
      ++failed;
      continue;
    }
    ++loaded;
    expect_same(*banded.pic, *rows.pic, seed);
    expect_same(*banded.pic, *file_rows.pic, seed);
    expect_same(*banded.pic, *mapped.pic, seed);
  }
  std::remove(path.c_str());
  // Both kinds of file were met.
  EXPECT_GT(loaded, 150);
  EXPECT_GT(failed, 20);
}

// The reader's wide row decoder gives the bytes and the failures of the plain one, on random rows
// of literals and runs and on rows with a header byte flipped, a count too short or too long.
TEST(PsdRowDecoders, WideRowsDecodeAsPlainRows) {
  if (!paint::psd_wide_rows()) GTEST_SKIP() << "no 32-byte moves on this processor";
  std::mt19937 rng(7);
  int failed = 0;
  for (int round = 0; round < 4000; ++round) {
    const size_t width = 1 + rng() % (round % 10 == 0 ? 5000 : 400);
    std::string row(width, '\0');
    for (size_t x = 0; x < width;) {
      const size_t run = 1 + rng() % 200;
      const bool flat = rng() % 2;
      const char v = static_cast<char>(rng());
      for (size_t i = 0; i < run && x < width; ++i, ++x) row[x] = flat ? v : static_cast<char>(rng());
    }
    std::string packed = packbits(row);
    switch (round % 4) {
      case 1: packed[rng() % packed.size()] ^= static_cast<char>(1 << (rng() % 8)); break;
      case 2: packed.pop_back(); break;
      case 3: if (round % 8 == 3) packed += static_cast<char>(rng()); break;
      default: break;
    }
    std::vector<unsigned char> src(packed.begin(), packed.end());
    src.resize(packed.size() + paint::psd_row_slack, 0x5A);
    std::vector<unsigned char> plain(width + paint::psd_row_slack), wide(plain.size());
    std::string plain_error, wide_error;
    try {
      paint::decode_psd_row(src.data(), packed.size(), plain.data(), width, false);
    } catch (const char* e) {
      plain_error = e;
    }
    try {
      paint::decode_psd_row(src.data(), packed.size(), wide.data(), width, true);
    } catch (const char* e) {
      wide_error = e;
    }
    ASSERT_EQ(plain_error, wide_error) << "round " << round;
    if (!plain_error.empty()) {
      ++failed;
      continue;
    }
    ASSERT_EQ(0, std::memcmp(plain.data(), wide.data(), width)) << "round " << round;
    if (round % 4 == 0) {
      ASSERT_EQ(0, std::memcmp(plain.data(), row.data(), width)) << "round " << round;
    }
  }
  EXPECT_GT(failed, 500);
  EXPECT_LT(failed, 3000);
}

// A damaged colour row in a band whose tiles all stay empty (transparency 0 everywhere) still
// fails the load, in every form.
TEST_F(PsdRowConversion, DamagedRowUnderEmptyTransparencyFails) {
  file_desc f;
  f.columns = 70;
  f.rows = 70;
  layer_desc l;
  l.bottom = 70;
  l.right = 70;
  const std::string red = plane(70 * 70, 9);
  std::string encoded = rle(red, 70);
  // The last row says one byte more than its packets hold.
  encoded[2 * 69 + 1] = static_cast<char>(encoded[2 * 69 + 1] + 1);
  encoded += std::string(1, '\0');
  l.channels.emplace_back(-1, plane(70 * 70, 0), 0);
  l.channels.emplace_back(0, red, 1, -1, encoded);
  f.layers.push_back(l);
  const std::string file = build(f);
  EXPECT_EQ("error", pictest::thrown([&] { load_with(file, false); }));
  EXPECT_EQ("error", pictest::thrown([&] { load_with(file, true); }));
}

}  // namespace
