// What the PSD writer puts in a file, byte by byte where it matters to other programs, and how it
// fails: before it writes when the format cannot hold the picture, and without touching the
// user's file when anything goes wrong.

#include "files/file_ui_hooks.h"
#include "files/psd_form.h"
#include "files/psd_sample_picture.h"
#include "files/psd_saver.h"
#include "files/psd_test_support.h"
#include "files/text_codec.h"
#include "foundation/cx_image.h"
#include "foundation/safe_save.h"
#include "platform/file_system.h"
#include "test_support.h"

using psdtest::bytes;

namespace {

struct saver : psdtest::fixture {
  std::unique_ptr<paint::Pic> pic;
  void make(int w, int h) { pic = std::make_unique<paint::Pic>(&p.mgr, w, h); }
  std::string write() {
    auto* memory = new TMemoryStream;
    c_write_stream out(memory);
    EXPECT_TRUE(paint::write_psd(pic.get(), out));
    out.flush();
    return memory->bytes();
  }
  void TearDown() override { pic.reset(); }
};

// The resource of an id in a resource section, "" when absent.
std::string resource_of(const std::string& section, int id) {
  psdtest::byte_reader r(section);
  while (r.at_ < section.size()) {
    r.take(4);
    const int found = r.u16();
    const int name = r.u8();
    r.take(static_cast<size_t>(name + ((name + 1) & 1)));
    const uint32_t size = r.u32();
    std::string data = r.take(size);
    r.take(size & 1);
    if (found == id) return data;
  }
  return "";
}

}  // namespace

TEST_F(saver, PictureWithoutAlphaChannels) {
  make(3, 2);
  psdtest::add(*pic, "a");
  pic->SetCurrentLayer(pic->GetLayer(0));
  const std::string file = write();
  const psdtest::file_view f = psdtest::parse(file);
  EXPECT_EQ(file.substr(0, 26), psdtest::header(3, 2, 3));
  EXPECT_EQ(f.channels, 3);
  EXPECT_EQ(f.layer_count, 1);
  EXPECT_EQ(resource_of(f.resources, 1006), "");
  EXPECT_EQ(resource_of(f.resources, 1005), bytes().u32(600 << 16).u16(1).u16(1).u32(600 << 16).u16(1).u16(1).s);
  EXPECT_EQ(resource_of(f.resources, 1024), std::string("\x00\x00", 2));
  // The layer state resource carries its name.
  EXPECT_NE(f.resources.find(bytes().text("8BIM").u16(1024).u8(11).text("Layer State").u32(2).s), std::string::npos);
  const std::vector<std::string> planes = psdtest::merged_planes(file);
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_EQ(planes[0], std::string(6, '\xff'));
  // The merged image is the last thing in the file: compression, 3 x 2 row counts, the rows.
  EXPECT_EQ(file.size(), static_cast<size_t>(f.image_data_at) + 2 + 12 + 6 * 2);
}

TEST_F(saver, EmptyLayersAndFolders) {
  make(64, 64);
  psdtest::add(*pic, "</Layer group>", 3);
  psdtest::add(*pic, "empty");
  paint::Layer* open = psdtest::add(*pic, "open", 1);
  open->pass_through = 1;
  psdtest::add(*pic, "</Layer group>", 3);
  psdtest::add(*pic, "closed", 2);
  open->kind = 1;
  pic->RebuildTree();
  const psdtest::file_view f = psdtest::parse(write());
  ASSERT_EQ(f.records.size(), 5u);
  for (const psdtest::record_view& r : f.records) {
    EXPECT_EQ(std::vector<int>({r.top, r.left, r.bottom, r.right}), std::vector<int>({0, 0, 0, 0}));
    // Four channels, each only its compression code.
    EXPECT_EQ(r.channels, (std::vector<std::pair<int, uint32_t>>{{-1, 2}, {0, 2}, {1, 2}, {2, 2}}));
  }
  EXPECT_EQ(psdtest::extra_of(f.records[0], "lsct"), bytes().u32(3).s);
  EXPECT_EQ(psdtest::extra_of(f.records[1], "lsct"), "");
  EXPECT_EQ(f.records[2].key, "pass");
  EXPECT_EQ(psdtest::extra_of(f.records[2], "lsct"), bytes().u32(1).text("8BIMpass").s);
  EXPECT_EQ(psdtest::extra_of(f.records[4], "lsct"), bytes().u32(2).text("8BIMnorm").s);
  EXPECT_EQ(f.records[4].key, "norm");
}

TEST_F(saver, RecordFields) {
  make(130, 64);
  paint::Layer* l = psdtest::add(*pic, "fields");
  l->opacity = 99;
  l->clipping = 1;
  l->visible = 0;
  l->preserve_transparency = 1;
  l->blend_key = paint::make_blend_key("over");
  psdtest::paint_rect(*l->image->image, 70, 5, 71, 6, [](int, int) { return std::array<int, 4>{1, 2, 3, 4}; });
  paint::Layer* orphan = psdtest::add(*pic, "plug-in gone");
  orphan->blend_key = paint::make_blend_key("qass");
  const psdtest::file_view f = psdtest::parse(write());
  const psdtest::record_view& r = f.records[0];
  // Whole tiles around the data.
  EXPECT_EQ(std::vector<int>({r.top, r.left, r.bottom, r.right}), std::vector<int>({0, 64, 64, 128}));
  EXPECT_EQ(r.key, "over");
  EXPECT_EQ(r.opacity, 99);
  EXPECT_EQ(r.clipping, 1);
  EXPECT_EQ(r.flags, 3);
  EXPECT_EQ(r.mask, "");
  EXPECT_EQ(f.records[1].key, "norm");
  EXPECT_EQ(psdtest::extra_of(r, "luni"), bytes().u32(6).text(std::string("\0f\0i\0e\0l\0d\0s", 12)).s);
}

TEST_F(saver, NamesCarryTheColourTagsAndFitTheirByte) {
  const std::string a = "\x82\xa0";  // "あ" in code page 932
  struct {
    const char* what;
    std::string name;
    uint32_t color_word;
    std::string stored;
  } cases[] = {
      {"plain", "layer", 0, "layer"},
      {"one bit", "ink", 1 | 10 << 8 | 20 << 16 | 30 << 24, "ink[1bit][#10,20,30]"},
      {"eight bit", "tone", 2 | 255 << 8, "tone[8bit][#255,0,0]"},
      {"tag already in the name", "ink[1bit]", 1 | 10 << 8, "ink[1bit]"},
      {"Japanese", "線画", 0, "\x90\xfc\x89\xe6"},
      {"cut before the tag", "", 1 | 10 << 8 | 20 << 16 | 30 << 24, ""},
      {"cut at a character", "", 1 | 10 << 8 | 20 << 16 | 30 << 24, ""},
      {"cut without a tag", std::string(300, 'z'), 0, std::string(255, 'z')},
  };
  // 130 x "あ" in UTF-8 (3 bytes each), 260 bytes in code page 932.
  std::string long_name;
  for (int i = 0; i < 130; ++i) long_name += "あ";
  cases[5].name = long_name;
  cases[5].stored = [&] {
    std::string s;
    for (int i = 0; i < 119; ++i) s += a;
    return s + "[1bit][#10,20,30]";
  }();
  cases[6].name = std::string("a").append(long_name);
  cases[6].stored = [&] {
    std::string s = "a";
    for (int i = 0; i < 118; ++i) s += a;
    return s + "[1bit][#10,20,30]";
  }();
  for (const auto& c : cases) {
    make(1, 1);
    paint::Layer* l = psdtest::add(*pic, "");
    l->name = c.name;
    l->color_word = c.color_word;
    const std::string file = write();
    EXPECT_EQ(psdtest::parse(file).records[0].name, c.stored) << c.what;
    // The whole name comes back from its Unicode form; a name that holds its type tag already
    // loses what follows the tag, and its colour.
    auto back = load(file);
    const bool tagged = c.name == "ink[1bit]";
    EXPECT_EQ(back->GetLayer(0)->name, tagged ? AnsiString("ink") : AnsiString(c.name)) << c.what;
    EXPECT_EQ(back->GetLayer(0)->color_word, tagged ? 1u : c.color_word) << c.what;
  }
}

TEST_F(saver, Masks) {
  make(130, 64);
  paint::Layer* l = psdtest::add(*pic, "masked");
  l->mask = std::make_unique<paint::LayerMask>(l);
  l->mask->default_value = 255;
  l->mask->flag1 = 1;
  psdtest::paint_mask(*l->mask->grid, 1, 0, [](int x, int) { return x; });
  psdtest::file_view f = psdtest::parse(write());
  psdtest::record_view r = f.records[0];
  EXPECT_EQ(r.mask, bytes().u32(0).u32(64).u32(64).u32(128).u8(255).u8(2).u16(0).s);
  ASSERT_EQ(r.channels.size(), 5u);
  EXPECT_EQ(r.channels[4].first, -2);

  // Without data the rectangle is empty: only the compression code is written.
  l->mask->grid->mgr()->release(l->mask->grid->get(1, 0));
  l->mask->flag1 = 0;
  l->mask->flag2 = 1;
  r = psdtest::parse(write()).records[0];
  EXPECT_EQ(r.mask, bytes().u32(-64).u32(-64).u32(-64).u32(-64).u8(255).u8(4).u16(0).s);
  EXPECT_EQ(r.channels[4], (std::pair<int, uint32_t>{-2, 2}));
  auto back = load(write());
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(0), 0, 0), 255);
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(0), 129, 63), 255);

  // A mask tile without data masks nothing, whatever the default: with default 0 the rectangle
  // takes the whole canvas so that the tiles outside the data keep that meaning.
  l->mask->default_value = 0;
  psdtest::paint_mask(*l->mask->grid, 1, 0, [](int, int) { return 7; });
  const std::string file = write();
  r = psdtest::parse(file).records[0];
  EXPECT_EQ(r.mask, bytes().u32(0).u32(0).u32(64).u32(130).u8(0).u8(4).u16(0).s);
  back = load(file);
  EXPECT_EQ(back->GetLayer(0)->mask->default_value, 0);
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(0), 0, 0), 255);
  EXPECT_EQ(psdtest::mask_at(back->GetLayer(0), 100, 10), 7);
}

TEST_F(saver, AlphaChannelNames) {
  make(1, 1);
  for (const char* name : {"アルファ1", "x"}) {
    auto c = std::make_unique<paint::AlphaChannel>(pic.get());
    c->name = name;
    pic->channels.push_back(c.release());
  }
  const std::string file = write();
  const psdtest::file_view f = psdtest::parse(file);
  EXPECT_EQ(f.channels, 5);
  // Length-byte names without padding; one zero byte after an odd size.
  EXPECT_EQ(resource_of(f.resources, 1006), bytes().pascal("\x83\x41\x83\x8b\x83\x74\x83\x40" "1", 1).pascal("x", 1).s);
  EXPECT_NE(f.resources.find(bytes().u16(1006).u16(0).u32(12).s), std::string::npos);
  EXPECT_EQ(psdtest::merged_planes(file).size(), 5u);
}

TEST_F(saver, MergedImageIsComposedBeforeItIsWritten) {
  make(70, 2);
  paint::Layer* l = psdtest::add(*pic, "red");
  pic->RebuildTree();
  // Nothing has ever been composed: every pixel is the white paper.
  std::vector<std::string> planes = psdtest::merged_planes(write());
  EXPECT_EQ(planes[1], std::string(140, '\xff'));
  pic->RecomposeAll(3);
  // Painted after the last composition and only flagged, as a view leaves it between redraws.
  psdtest::paint_rect(*l->image->image, 66, 0, 67, 1, [](int, int) { return std::array<int, 4>{255, 0, 0, 255}; });
  pic->InvalidateLayer(l);
  planes = psdtest::merged_planes(write());
  EXPECT_EQ(planes[0][66], '\xff');
  EXPECT_EQ(planes[1][66], '\x00');
  EXPECT_EQ(planes[2][66], '\x00');
  EXPECT_EQ(planes[1][65], '\xff');
}

TEST_F(saver, WithoutAPictureNothingIsWritten) {
  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  EXPECT_FALSE(paint::write_psd(nullptr, out));
  out.flush();
  EXPECT_EQ(memory->bytes(), "");
  EXPECT_FALSE(paint::save_psd(nullptr, out));
}

TEST_F(saver, WhatTheFormatCannotHoldIsRefusedBeforeTheTargetChanges) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.psd");
  qvtest::write_file(path, "the user's picture");
  make(1, 1);
  for (int i = 0; i < 32768; ++i) pic->layers->new_layer(i);
  EXPECT_EQ(pictest::thrown([&] { paint::save_psd_file(pic.get(), path); }), "error");
  EXPECT_EQ(qvtest::read_file(path), "the user's picture");
  EXPECT_FALSE(file_exists(temp_file_name(path)));

  make(1, 1);
  for (int i = 0; i < 54; ++i) pic->channels.push_back(new paint::AlphaChannel(pic.get()));
  EXPECT_EQ(pictest::thrown([&] { paint::save_psd_file(pic.get(), path); }), "error");
  EXPECT_EQ(qvtest::read_file(path), "the user's picture");
  delete pic->channels.back();
  pic->channels.pop_back();
  EXPECT_TRUE(paint::save_psd_file(pic.get(), path));
  EXPECT_EQ(load(qvtest::read_file(path))->channels.size(), 53);
}

TEST_F(saver, WhatIsSavedReopensOrIsRefusedBeforeWriting) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.psd");
  qvtest::write_file(path, "the user's picture");
  std::vector<std::string> messages;
  hook_scope<decltype(file_message)> box(file_message, [&](const AnsiString& text, const AnsiString&) {
    messages.push_back(text);
  });
  // Planes of 64 KiB make the tile tables' limit 128 KiB: a 256 x 256 picture (16 tiles, 80
  // bytes of tables per layer and tile, 32 per channel and tile, three channels) takes 101 layers
  // and no more.
  for (int layers : {101, 102}) {
    make(256, 256);
    for (int i = 0; i < layers; ++i) psdtest::add(*pic, "layer");
    pictest::put_pixel(*pic->GetLayer(layers - 1)->image->image, 255, 255, 1, 2, 3, 4);
    hook_scope<hook<size_t()>> planes(image_byte_limit, [] { return size_t{64} << 10; });
    if (layers == 101) {
      ASSERT_TRUE(paint::save_psd_file(pic.get(), path));
      auto back = paint::load_psd_file(&p.mgr, path);
      EXPECT_EQ(back->GetLayerCount(), 101);
      EXPECT_TRUE(messages.empty());
      qvtest::write_file(path, "the user's picture");
    } else {
      EXPECT_EQ(pictest::thrown([&] { paint::save_psd_file(pic.get(), path); }), "error");
      EXPECT_EQ(qvtest::read_file(path), "the user's picture");
      EXPECT_FALSE(file_exists(temp_file_name(path)));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("at most 101 layers"), std::string::npos) << messages[0];
    }
  }
}

namespace {

// A stream that only counts: writes advance the position, seeks move it.
class counting_stream : public TStream {
 public:
  long long Read(void*, long long) override { return 0; }
  long long Write(const void*, long long count) override {
    pos_ += count;
    size_ = std::max(size_, pos_);
    return count;
  }
  long long Seek(long long offset, int origin) override {
    pos_ = (origin == soFromCurrent ? pos_ : origin == soFromEnd ? size_ : 0) + offset;
    size_ = std::max(size_, pos_);
    return pos_;
  }

 private:
  long long pos_ = 0, size_ = 0;
};

}  // namespace

TEST_F(saver, LengthsBeyondThirtyTwoBitsAreRefused) {
  c_write_stream out(new counting_stream);
  {
    paint::c_save_len_b length(out);
    out.skip(0xFFFFFFFFLL);
    length.end();
  }
  paint::c_save_len_b length(out);
  out.skip(0x100000000LL);
  EXPECT_EQ(pictest::thrown([&] { length.end(); }), "error");
}

TEST_F(saver, FailedWritesLeaveTheTargetAsItWas) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.psd");
  qvtest::write_file(path, "the user's picture");
  make(70, 10);
  paint::Layer* l = psdtest::add(*pic, "layer");
  psdtest::paint_rect(*l->image->image, 0, 0, 70, 10, [](int x, int y) { return std::array<int, 4>{x, y, x ^ y, 255}; });
  l->mask = std::make_unique<paint::LayerMask>(l);
  psdtest::paint_mask(*l->mask->grid, 0, 0, [](int x, int) { return x * 3; });
  pic->channels.push_back(new paint::AlphaChannel(pic.get()));
  int failures = 0;
  for (long long n = 0;; ++n) {
    long long writes = 0;
    hook_scope fault(file_write_fault, [&](const AnsiString&, long long, long long) { return writes++ == n; });
    bool saved = false;
    try {
      saved = paint::save_psd_file(pic.get(), path);
    } catch (const EStreamError&) {
    }
    if (writes <= n) break;  // every write went through
    EXPECT_FALSE(saved);
    EXPECT_EQ(qvtest::read_file(path), "the user's picture") << n;
    EXPECT_FALSE(file_exists(temp_file_name(path))) << n;
    ++failures;
  }
  EXPECT_GT(failures, 10);
  EXPECT_NE(qvtest::read_file(path), "the user's picture");
}

TEST_F(saver, ProgressWindowCountsTheLayers) {
  std::vector<std::string> log;
  hook_scope window(make_progress_window, [&] {
    return std::unique_ptr<paint::i_progress_window>(new psdtest::log_window(&log));
  });
  make(1, 1);
  psdtest::add(*pic, "a");
  psdtest::add(*pic, "b");
  write();
  EXPECT_EQ(log, (std::vector<std::string>{"caption 保存中", "bar 0/100", "bar 0/100", "bar 0/2", "label a",
                                           "label b", "bar 1/2"}));
}
