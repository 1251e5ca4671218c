// What the APD writer puts in a file, read back with a plain reader and zlib itself, what comes
// back through the APD reader, and how saving fails without touching the user's file.

#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/edits/pic_layer_ops.h"
#include "files/apd_test_support.h"
#include "files/file_ui_hooks.h"
#include "files/layer_blend_key.h"
#include "files/psd_form.h"
#include "files/psd_sample_picture.h"
#include "files/psd_test_support.h"
#include "foundation/cx_image.h"
#include "foundation/safe_save.h"
#include "platform/file_system.h"
#include "test_support.h"

using apdtest::bytes;
using apdtest::pixel;

namespace {

// Writes small pictures built in memory with the APD writer, then checks the bytes through the
// plain parser and the values through the APD reader. A test calls make, adds layers and changes
// their fields, then parses what write returns for the held picture or loads it again with
// round_trip. The later tests use the stream and file functions directly, to check refusals,
// injected write failures and the progress window. Layers go in bottom first, so the index in the
// parsed file, in the picture and in the order of the add calls is the same.
struct apd_writer : apdtest::fixture {
  std::unique_ptr<paint::Pic> pic;
  // Replaces the picture of an earlier call, so a loop gets a clean one each time round. The new
  // picture has no layers, and write_apd refuses such a picture: a test adds at least one before
  // it writes.
  void make(int w, int h) { pic = std::make_unique<paint::Pic>(&p.mgr, w, h); }
  std::unique_ptr<paint::Pic> round_trip() { return load(write(pic.get())); }
  // The picture was built on p.mgr of the base fixture, so it is released here, while that is
  // still alive.
  void TearDown() override { pic.reset(); }
};

}  // namespace

TEST_F(apd_writer, HeaderAndLayerPixels) {
  // 70 x 66 is just over one 64-pixel tile both ways: two by two tiles, the right column 6 pixels
  // wide and the bottom row 2 high. Partial tiles must still land at the right place in the
  // full-width rows.
  make(70, 66);
  paint::Layer* ground = psdtest::add(*pic, "ground");
  psdtest::paint_rect(*ground->image->image, 0, 0, 70, 66, [](int x, int y) {
    return std::array<int, 4>{x, y, 200, 255};
  });
  paint::Layer* ink = psdtest::add(*pic, "ink");
  // A single pixel in the bottom right corner, in the smallest partial tile. Any slip in row
  // order, column offset or stride moves it.
  pictest::put_pixel(*ink->image->image, 69, 65, 1, 2, 3, 4);
  ink->visible = 0;
  ink->preserve_transparency = 1;
  pic->layer_serial = 77;
  pic->SetCurrentLayer(ink);

  const std::string file = write(pic.get());
  const apdtest::file_view f = apdtest::parse(file);
  EXPECT_EQ(f.signature, "AZPDATA");
  EXPECT_EQ(f.version, 0);
  // Five 16-bit fields follow the size: width, height, layer count, serial and current layer, 10
  // bytes together.
  EXPECT_EQ(f.header_size, 10);
  EXPECT_EQ(f.width, 70);
  EXPECT_EQ(f.height, 66);
  EXPECT_EQ(f.count, 2);
  EXPECT_EQ(f.serial, 77);
  // The current layer is stored as its index in the list, bottom first, so ink, added second, is
  // 1.
  EXPECT_EQ(f.current, 1);
  // 32 bytes of name and one byte each for blend mode, opacity and flags; the compressed length
  // that follows is not counted.
  EXPECT_EQ(f.layer_header_size, 35);
  ASSERT_EQ(f.layers.size(), 2u);
  EXPECT_EQ(f.layers[0].name, std::string("ground") + std::string(26, '\0'));
  EXPECT_EQ(f.layers[0].flags, 1);
  // Bit 0 is visible and bit 1 preserves transparency, so the hidden, preserving layer gives 2 and
  // the plain one above gives 1.
  EXPECT_EQ(f.layers[1].flags, 2);
  EXPECT_EQ(f.layers[1].opacity, 128);

  const std::string ground_buffer = apdtest::inflated(f.layers[0].data, 70 * 66 * 4);
  // The first row of the buffer is the bottom row of the canvas; pixels are blue, green, red, alpha.
  EXPECT_EQ(ground_buffer.substr(0, 8), std::string("\xc8\x41\x00\xff\xc8\x41\x01\xff", 8));
  // The last pixel of the buffer is the right end of the canvas's top row: x = 69 is 0x45 in red,
  // y = 0 in green.
  EXPECT_EQ(ground_buffer.substr(ground_buffer.size() - 4), std::string("\xc8\x00\x45\xff", 4));
  const std::string ink_buffer = apdtest::inflated(f.layers[1].data, 70 * 66 * 4);
  EXPECT_EQ(ink_buffer.substr(69 * 4, 4), std::string("\x03\x02\x01\x04", 4));
  // The corner pixel sits in the first row of the buffer at byte 69 * 4 = 276. The searches from
  // both ends show that those four bytes are the only ones set, so tiles without data were cleared
  // and nothing is left over from the previous band.
  EXPECT_EQ(ink_buffer.find_first_not_of('\0'), 69u * 4);
  EXPECT_EQ(ink_buffer.find_last_not_of('\0'), 69u * 4 + 3);

  const std::unique_ptr<paint::Pic> back = load(file);
  ASSERT_EQ(back->GetLayerCount(), 2);
  EXPECT_EQ(back->GetLayer(0)->name, "ground");
  EXPECT_EQ(pixel(back->GetLayer(0), 5, 64), (std::array<int, 4>{5, 64, 200, 255}));
  EXPECT_EQ(pixel(back->GetLayer(1), 69, 65), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(back->GetLayer(1)->visible, 0);
  EXPECT_EQ(back->GetLayer(1)->preserve_transparency, 1);
  EXPECT_EQ(back->GetCurrentLayer(), back->GetLayer(1));
  EXPECT_EQ(back->GetLayer(0)->serial, 77);
}

TEST_F(apd_writer, LayerPixelsRoundTripEveryTile) {
  // Three by three tiles, with a last column of 22 pixels and a last row of 2. The bands are
  // written from the bottom, so the first one is the short one and the full ones reuse its buffer.
  make(150, 130);
  paint::Layer* l = psdtest::add(*pic, "all");
  psdtest::paint_rect(*l->image->image, 0, 0, 150, 130, [](int x, int y) {
    // Alpha wraps to 0 where x + y is 256, as at (149, 107), while the colour there is not 0. The
    // comparison below therefore also demands that colour under zero alpha survives.
    return std::array<int, 4>{x & 255, y & 255, (x * y) & 255, (x + y) & 255};
  });
  const std::unique_ptr<paint::Pic> back = round_trip();
  paint::Layer* b = back->GetLayer(0);
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 150; ++x) {
      const std::array<int, 4> expected{x & 255, y & 255, (x * y) & 255, (x + y) & 255};
      ASSERT_EQ(pixel(b, x, y), expected) << x << "," << y;
    }
}

TEST_F(apd_writer, PreviewSizes) {
  struct row {
    int w, h, pw, ph;
  };
  // Halving goes on only while both sides exceed 180. 400 x 300 stops at 200 x 150 because 150
  // fits, though 200 does not; 1000 goes through 500 and 250 to 125; 181 halves to 90, rounding
  // down; a side of exactly 180 already stops it, however long the other is.
  for (const row r : {row{400, 300, 200, 150}, row{400, 150, 400, 150}, row{1000, 1000, 125, 125},
                      row{181, 181, 90, 90}, row{180, 5000, 180, 5000}, row{1, 1, 1, 1}}) {
    make(r.w, r.h);
    psdtest::add(*pic, "a");
    const apdtest::file_view f = apdtest::parse(write(pic.get()));
    EXPECT_EQ(f.preview_w, r.pw) << r.w << "x" << r.h;
    EXPECT_EQ(f.preview_h, r.ph) << r.w << "x" << r.h;
    EXPECT_EQ(f.preview_size, static_cast<long long>(r.pw) * r.ph * 4);
  }
}

TEST_F(apd_writer, PreviewShowsTheCompositeBottomRowFirst) {
  make(400, 300);
  paint::Layer* l = psdtest::add(*pic, "a");
  // The top half red, the bottom half blue, all opaque.
  psdtest::paint_rect(*l->image->image, 0, 0, 400, 300, [](int, int y) {
    return y < 150 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 255, 255};
  });
  const apdtest::file_view f = apdtest::parse(write(pic.get()));
  // 400 x 300 is halved once, so a preview row takes 200 * 4 = 800 bytes, the step used in the
  // offsets below.
  ASSERT_EQ(f.preview.size(), 200u * 150 * 4);
  // Byte offset of column 100, half way along the row and so well away from the composite's
  // border, which is averaged into the edge pixels.
  const size_t middle = 100 * 4;
  // Row 10 of the file is near the bottom: blue; row 140 near the top: red.
  EXPECT_EQ(f.preview.substr(10 * 800 + middle, 4), std::string("\xff\x00\x00\xff", 4));
  EXPECT_EQ(f.preview.substr(140 * 800 + middle, 4), std::string("\x00\x00\xff\xff", 4));
}

TEST_F(apd_writer, SidesUpToTheLimitSave) {
  // The composite's border makes it two pixels larger than the largest picture.
  for (const auto& [w, h] : {std::pair{3, 30000}, std::pair{30000, 2}}) {
    make(w, h);
    paint::Layer* l = psdtest::add(*pic, "a");
    // The far corner lies in a partial tile: 30000 is 468 tiles and 48 pixels.
    pictest::put_pixel(*l->image->image, w - 1, h - 1, 1, 2, 3, 255);
    const std::string file = write(pic.get());
    const apdtest::file_view f = apdtest::parse(file);
    // The short side is under 180, so nothing is halved and the preview is as large as the picture
    // itself.
    EXPECT_EQ(f.preview_w, w);
    EXPECT_EQ(f.preview_h, h);
    const std::unique_ptr<paint::Pic> back = load(file);
    EXPECT_EQ(pixel(back->GetLayer(0), w - 1, h - 1), (std::array<int, 4>{1, 2, 3, 255}));
  }
}

TEST_F(apd_writer, Opacity) {
  make(1, 1);
  psdtest::add(*pic, "255");
  paint::Layer* part = psdtest::add(*pic, "100");
  // 100 * 128 / 255 is 50.2 and is written as 50.
  part->opacity = 100;
  paint::Layer* kept = psdtest::add(*pic, "kept");
  kept->opacity = 199;
  // A raw value other than -1 goes to the file as it is. Computing it from 199 would give 99, so
  // the 100 expected below can only come from this field.
  kept->apd_opacity = 100;
  paint::Layer* zero = psdtest::add(*pic, "0");
  zero->opacity = 0;
  const apdtest::file_view f = apdtest::parse(write(pic.get()));
  EXPECT_EQ(f.layers[0].opacity, 128);
  EXPECT_EQ(f.layers[1].opacity, 50);
  EXPECT_EQ(f.layers[2].opacity, 100);
  EXPECT_EQ(f.layers[3].opacity, 0);

  const std::unique_ptr<paint::Pic> back = round_trip();
  EXPECT_EQ(back->GetLayer(0)->opacity, 255);
  // The stored 50 comes back as 99, not 100: 50 * 255 / 128 is 99.6, rounded down.
  EXPECT_EQ(back->GetLayer(1)->opacity, 99);
  EXPECT_EQ(back->GetLayer(2)->opacity, 199);
  EXPECT_EQ(back->GetLayer(3)->opacity, 0);
  // Read from the file the raw value stays with the layer and is written again.
  EXPECT_EQ(apdtest::parse(write(back.get())).layers[2].opacity, 100);
  // Without the kept raw value a second save would drift: 99 * 128 / 255 is 49.7 and would be
  // written as 49.
  EXPECT_EQ(apdtest::parse(write(back.get())).layers[1].opacity, 50);

  // Once the user changes the opacity, the layer's own value counts.
  paint::Layer* reread = back->GetLayer(2);
  back->RebuildTree();
  paint::Pic::GetLayerOps(back.get())->SetOpacity(reread, 255);
  // -1 means no raw value, which sends the writer back to the layer's opacity; a stale 100 here
  // would be written in place of the new 128.
  EXPECT_EQ(reread->apd_opacity, -1);
  EXPECT_EQ(apdtest::parse(write(back.get())).layers[2].opacity, 128);
}

TEST_F(apd_writer, Names) {
  make(1, 1);
  // 40 single-byte characters are cut to 31, which leaves the last of the 32 bytes as a zero.
  psdtest::add(*pic, "0123456789012345678901234567890123456789");
  psdtest::add(*pic, "あいうえおかきくけこさしすせそた");  // 16 characters of two bytes
  psdtest::add(*pic, "");
  const apdtest::file_view f = apdtest::parse(write(pic.get()));
  EXPECT_EQ(f.layers[0].name, std::string("0123456789012345678901234567890") + '\0');
  // 31 bytes would split a character: 15 characters, then zeros.
  EXPECT_EQ(f.layers[1].name.substr(28), std::string("\x82\xbb\0\0", 4));
  EXPECT_EQ(f.layers[2].name, std::string(32, '\0'));
  const std::unique_ptr<paint::Pic> back = round_trip();
  EXPECT_EQ(back->GetLayer(0)->name, "0123456789012345678901234567890");
  EXPECT_EQ(back->GetLayer(1)->name, "あいうえおかきくけこさしすせそ");
  EXPECT_EQ(back->GetLayer(2)->name, "");
}

TEST_F(apd_writer, FoldersBecomeEmptyNormalLayers) {
  make(64, 64);
  // Kind 3 is the end marker and kind 1, below, the folder. The list runs bottom first, so the
  // marker comes before the contents and the folder after them.
  psdtest::add(*pic, "</Layer group>", 3);
  paint::Layer* inside = psdtest::add(*pic, "inside");
  pictest::fill_grid_tile(*inside->image->image, 0, 0, 10, 20, 30, 255);
  paint::Layer* folder = psdtest::add(*pic, "folder", 1);
  folder->pass_through = 1;
  folder->blend_key = paint::blend_key_pass;
  folder->opacity = 255;
  // A folder's own tiles hold what its contents compose to; the file keeps none of it.
  pictest::fill_grid_tile(*folder->image->image, 0, 0, 1, 1, 1, 255);
  pic->RebuildTree();
  const apdtest::file_view f = apdtest::parse(write(pic.get()));
  ASSERT_EQ(f.layers.size(), 3u);
  EXPECT_EQ(f.layers[2].blend, 0);
  // The writer asks for composed tiles only for layers of kind 0, so the tile filled above is
  // written as zeros.
  EXPECT_EQ(apdtest::inflated(f.layers[2].data, 64 * 64 * 4), std::string(64 * 64 * 4, '\0'));
  EXPECT_EQ(apdtest::inflated(f.layers[0].data, 64 * 64 * 4), std::string(64 * 64 * 4, '\0'));

  const std::unique_ptr<paint::Pic> back = round_trip();
  ASSERT_EQ(back->GetLayerCount(), 3);
  for (int i = 0; i < 3; ++i) {
    paint::Layer* l = back->GetLayer(i);
    EXPECT_EQ(l->kind, 0) << i;
    EXPECT_EQ(l->pass_through, 0) << i;
    EXPECT_EQ(l->blend_key, paint::make_blend_key("norm")) << i;
  }
  EXPECT_EQ(back->GetLayer(2)->name, "folder");
  EXPECT_EQ(back->GetLayer(0)->name, "</Layer group>");
  // An all-zero tile read back has no pixel data at all, rather than a block of zeros.
  EXPECT_EQ(back->GetLayer(2)->image->image->get(0, 0)->data, nullptr);
  EXPECT_EQ(pixel(back->GetLayer(1), 5, 5), (std::array<int, 4>{10, 20, 30, 255}));
}

TEST_F(apd_writer, BlendIndices) {
  make(1, 1);
  paint::c_blend_func_data subtract;
  subtract.key = "sub ";
  subtract.name = "subtract";
  struct row {
    const char* key;
    int index;
  };
  // The last two keys have no place in the table; the lookup's negative result is raised to 0, the
  // index of the normal mode.
  const row rows[] = {{"norm", 0}, {"mul ", 1}, {"lddg", 2}, {"scrn", 4}, {"over", 5},
                      {"diff", 14}, {"sub ", 3}, {"dark", 0}, {"pass", 0}};
  for (const row& r : rows) {
    paint::Layer* l = psdtest::add(*pic, r.key);
    paint::set_layer_blend_key(l, r.key);
  }
  paint::Layer* plugin = psdtest::add(*pic, "plug-in");
  plugin->blend_key = paint::blend_key_plugin;
  // The layer refers to the plug-in by pointer and the writer takes the key from it, so this layer
  // is stored as "sub ", index 3.
  plugin->blend_plugin = &subtract;
  paint::Layer* gone = psdtest::add(*pic, "plug-in gone");
  // A plug-in mode with no plug-in behind it gives no key of the table and falls back to index 0.
  gone->blend_key = paint::blend_key_plugin;

  const apdtest::file_view f = apdtest::parse(write(pic.get()));
  // The nine table rows take layers 0 to 8, so the two plug-in layers are 9 and 10.
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(f.layers[i].blend, rows[i].index) << rows[i].key;
  EXPECT_EQ(f.layers[9].blend, 3);
  EXPECT_EQ(f.layers[10].blend, 0);

  // Without the plug-in loaded the mode comes back as its plain key.
  const std::unique_ptr<paint::Pic> back = round_trip();
  EXPECT_EQ(back->GetLayer(9)->blend_key, paint::make_blend_key("sub "));
  EXPECT_EQ(back->GetLayer(9)->blend_plugin, nullptr);
}

TEST_F(apd_writer, PlugInModesComeBackWhenThePlugInIsLoaded) {
  paint::c_blend_plugins plugins;
  plugins.register_blend_dll(QV_SAMPLE_BLEND_PLUGIN);
  // Installed before the key is set and kept until the end, because both setting the key and
  // reading the file look for the plug-in through it.
  hook_scope app(blend_plugins_hook, [&] { return &plugins; });
  make(1, 1);
  paint::Layer* l = psdtest::add(*pic, "difference");
  paint::set_layer_blend_key(l, "diff");
  ASSERT_NE(l->blend_plugin, nullptr);
  const apdtest::file_view f = apdtest::parse(write(pic.get()));
  EXPECT_EQ(f.layers[0].blend, 14);
  const std::unique_ptr<paint::Pic> back = round_trip();
  EXPECT_EQ(back->GetLayer(0)->blend_key, paint::blend_key_plugin);
  EXPECT_EQ(back->GetLayer(0)->blend_plugin, l->blend_plugin);
}

TEST_F(apd_writer, WhatTheFormatKeeps) {
  struct row {
    const char* what;
    std::function<void(paint::Pic&)> change;
    bool keeps;
  };
  // Rows change one thing each in a picture of two plain layers, so a wrong answer points at the
  // condition that gave it. The first row shows that the unchanged picture passes.
  const row rows[] = {
      {"plain layers", [](paint::Pic&) {}, true},
      {"a mode of the table", [](paint::Pic& p) { p.GetLayer(1)->blend_key = paint::make_blend_key("lLit"); }, true},
      {"a mode outside the table", [](paint::Pic& p) { p.GetLayer(1)->blend_key = paint::make_blend_key("dark"); },
       false},
      {"a folder", [](paint::Pic& p) {
         psdtest::add(p, "</Layer group>", 3);
         psdtest::add(p, "folder", 1);
       }, false},
      {"a clipped layer", [](paint::Pic& p) { p.GetLayer(1)->clipping = 1; }, false},
      {"a mask", [](paint::Pic& p) { p.GetLayer(0)->mask = std::make_unique<paint::LayerMask>(p.GetLayer(0)); },
       false},
      {"an alpha channel", [](paint::Pic& p) { p.channels.push_back(new paint::AlphaChannel(&p)); }, false},
      {"a vector layer", [](paint::Pic& p) { p.GetLayer(1)->vector = 1; }, false},
      {"a one-bit layer", [](paint::Pic& p) { p.GetLayer(0)->color_word = 1; }, false},
      {"another resolution", [](paint::Pic& p) { p.h_res = 350 << 16; }, false},
      {"another resolution unit", [](paint::Pic& p) { p.v_res_unit = 2; }, false},
      {"a name of 31 bytes", [](paint::Pic& p) { p.GetLayer(0)->name = std::string(31, 'n'); }, true},
      {"a name of 32 bytes", [](paint::Pic& p) { p.GetLayer(0)->name = std::string(32, 'n'); }, false},
      // 11 characters of two bytes each in code page 932: 22 bytes, within the field.
      {"a Japanese name that fits", [](paint::Pic& p) { p.GetLayer(0)->name = "あいうえおかきくけこさ"; }, true},
      // 16 such characters: 32 bytes.
      {"a Japanese name too long",
       [](paint::Pic& p) { p.GetLayer(0)->name = "あいうえおかきくけこさしすせそた"; }, false},
      {"hidden, preserving, half opaque", [](paint::Pic& p) {
         // Visibility and transparency preserving have their flag bits and opacity its byte;
         // apd_keeps_everything tests none of the three.
         p.GetLayer(0)->visible = 0;
         p.GetLayer(0)->preserve_transparency = 1;
         p.GetLayer(0)->opacity = 128;
       }, true},
  };
  for (const row& r : rows) {
    // A new picture for each row, or the first lossy change would make the later rows answer false
    // as well.
    make(10, 10);
    psdtest::add(*pic, "a");
    psdtest::add(*pic, "b");
    r.change(*pic);
    EXPECT_EQ(paint::apd_keeps_everything(*pic), r.keeps) << r.what;
  }
}

TEST_F(apd_writer, LengthPlaceholderIsLittleEndian) {
  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  // A byte in front puts the placeholder at position 1, so a length measured from the start of the
  // stream would show. The end is at 10, and 10 - 1 - 4 gives 5.
  write_byte(out, 9);
  paint::c_save_len length(out);
  out.write("abcde", 5);
  length.end();
  // Lands after the payload only because end() seeks back to the end once it has filled in the
  // length.
  write_byte(out, 8);
  out.flush();
  EXPECT_EQ(memory->bytes(), std::string("\x09\x05\x00\x00\x00" "abcde" "\x08", 11));
}

TEST_F(apd_writer, WhatIsSavedReopensOrIsRefusedBeforeWriting) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.apd");
  qvtest::write_file(path, "the user's picture");
  std::vector<std::string> messages;
  hook_scope<decltype(file_message)> box(file_message, [&](const AnsiString& text, const AnsiString&) {
    messages.push_back(text);
  });
  // Planes of 64 KiB make the tile tables' limit 128 KiB: a 256 x 256 picture (16 tiles, 80
  // bytes of tables per layer and tile) takes 102 layers and no more.
  for (int layers : {102, 103}) {
    // 102 layers need 102 * 16 * 80 = 130560 bytes of tables, within 131072; one more makes
    // 131840.
    make(256, 256);
    for (int i = 0; i < layers; ++i) psdtest::add(*pic, "layer");
    pictest::put_pixel(*pic->GetLayer(layers - 1)->image->image, 255, 255, 1, 2, 3, 4);
    // Set after the picture is built, so the small limit acts on the save and the load alone.
    hook_scope<hook<size_t()>> planes(image_byte_limit, [] { return size_t{64} << 10; });
    if (layers == 102) {
      ASSERT_TRUE(paint::save_apd_file(pic.get(), path));
      auto back = paint::load_apd_file(&p.mgr, path);
      EXPECT_EQ(back->GetLayerCount(), 102);
      EXPECT_TRUE(messages.empty());
      // The successful save replaced the file; the refused one after it needs known content to
      // compare with.
      qvtest::write_file(path, "the user's picture");
    } else {
      EXPECT_EQ(pictest::thrown([&] { paint::save_apd_file(pic.get(), path); }), "error");
      EXPECT_EQ(qvtest::read_file(path), "the user's picture");
      // The temporary writer is set up before write_apd checks the picture, so a refusal also has
      // to clear up after itself.
      EXPECT_FALSE(file_exists(temp_file_name(path)));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("at most 102 layers"), std::string::npos) << messages[0];
    }
  }
  // A picture without layers makes a file the reader refuses: it is not written.
  make(4, 4);
  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  EXPECT_EQ(pictest::thrown([&] { paint::write_apd(pic.get(), out); }), "error");
  out.flush();
  // The layer count is checked before the header, so nothing arrives even after a flush.
  EXPECT_EQ(memory->bytes(), "");
}

TEST_F(apd_writer, NoPictureWritesNothing) {
  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  EXPECT_FALSE(paint::write_apd(nullptr, out));
  // A null picture stays null through the cast in save_apd and gets the same answer from
  // write_apd.
  EXPECT_FALSE(paint::save_apd(nullptr, out));
  out.flush();
  EXPECT_EQ(memory->bytes(), "");
}

TEST_F(apd_writer, SavedFileLoadsAndFailedWritesLeaveTheTargetAsItWas) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.apd");
  qvtest::write_file(path, "the user's picture");
  make(130, 70);
  for (const char* name : {"a", "b"}) {
    paint::Layer* l = psdtest::add(*pic, name);
    psdtest::paint_rect(*l->image->image, 0, 0, 130, 70, [](int x, int y) {
      return std::array<int, 4>{x, y, x ^ y, 255};
    });
  }
  int failures = 0;
  // Fails the first write, then the second, and so on, until a save makes fewer writes than n and
  // none is hit. The target needs no restoring between rounds, since each failed round must have
  // left it alone.
  for (long long n = 0;; ++n) {
    long long writes = 0;
    // Fails exactly one write and lets later ones through, so a save that carried on after the
    // failure could still put a damaged file in place. The hook ends with the round and does not
    // touch the load below.
    hook_scope fault(file_write_fault, [&](const AnsiString&, long long, long long) { return writes++ == n; });
    bool saved = false;
    try {
      saved = paint::save_apd_file(pic.get(), path);
    } catch (const EStreamError&) {
    }
    // With n at or above the number of writes made, the fault never fired.
    if (writes <= n) {  // every write went through
      EXPECT_TRUE(saved);
      break;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(qvtest::read_file(path), "the user's picture") << n;
    EXPECT_FALSE(file_exists(temp_file_name(path))) << n;
    ++failures;
  }
  // Guards against a loop that ends at once because the hook is not reached, which would prove
  // nothing.
  EXPECT_GT(failures, 5);
  const std::unique_ptr<paint::Pic> back = paint::load_apd_file(&p.mgr, path);
  ASSERT_EQ(back->GetLayerCount(), 2);
  EXPECT_EQ(pixel(back->GetLayer(1), 129, 69), (std::array<int, 4>{129, 69, 129 ^ 69, 255}));
}

TEST_F(apd_writer, ProgressWindowCountsTheLayers) {
  std::vector<std::string> log;
  hook_scope window(make_progress_window, [&] {
    return std::unique_ptr<paint::i_progress_window>(new psdtest::log_window(&log));
  });
  make(1, 1);
  psdtest::add(*pic, "a");
  psdtest::add(*pic, "b");
  const std::string file = write(pic.get());
  // Position, minimum and maximum are set in turn and each logs the bar; the first two still show
  // the maximum of 100 from before SetMax. After that a layer's label comes before its work and
  // the bar's step after it.
  EXPECT_EQ(log, (std::vector<std::string>{"caption 保存中", "bar 0/100", "bar 0/100", "bar 0/2", "label a",
                                           "bar 1/2", "label b", "bar 2/2"}));
  log.clear();
  load(file);
  EXPECT_EQ(log, (std::vector<std::string>{"caption 読み込み中", "bar 0/100", "bar 0/100", "bar 0/2", "label a",
                                           "bar 1/2", "label b", "bar 2/2"}));
}
