// The PSD reader on small hand-made files: every field it takes, what it refuses, and how it
// treats what other programs write.

#include <climits>

#include "document/compose/blend_key.h"
#include "document/layer_image.h"
#include "files/file_ui_hooks.h"
#include "files/psd_form.h"
#include "files/psd_test_support.h"
#include "foundation/cx_image.h"
#include "foundation/memory_status.h"
#include "foundation/task_mem.h"
#include "test_support.h"

using psdtest::bytes;
using psdtest::channel_desc;
using psdtest::file_desc;
using psdtest::layer_desc;
using psdtest::plane;
using pictest::layer_pixel;
using pixel = std::array<int, 4>;

namespace {

// Gives the tests their suite name and, through the fixture, load and load_error. load_error hands
// back the text a load failed with, or an empty string when it went through, so a comparison with
// "" means the file must open.
struct loader : psdtest::fixture {};

// The tail of a file without resources, layers or merged data worth noting.
std::string tail(int channels, int rows, int columns) {
  // Three empty sections, each no more than its four-byte length of 0: colour mode data, image
  // resources, and layers and masks. A case that needs its own colour mode data drops the first of
  // them with substr(4).
  return bytes().u32(0).u32(0).u32(0).s +
         psdtest::merged_image(std::vector<std::string>(static_cast<size_t>(channels), plane(rows * columns, 0)),
                               columns);
}

// A one-layer file of a w x h canvas whose layer covers it with one colour.
layer_desc solid_layer(int w, int h, int r, int g, int b, int a) {
  // The transparency plane comes first and red second. Tests rely on that order when they replace
  // channels[0] or channels[1], so keep it when adding planes.
  layer_desc l;
  l.bottom = h;
  l.right = w;
  l.channels = {{-1, plane(w * h, a)}, {0, plane(w * h, r)}, {1, plane(w * h, g)}, {2, plane(w * h, b)}};
  return l;
}

}  // namespace

TEST_F(loader, HeaderFieldsOutsideWhatTheReaderTakes) {
  // Signature and version cases write their own first bytes and append the good header from byte 4
  // or 6 on, which keeps the later fields at their offsets. The header takes 26 bytes, the three
  // section lengths 12 and the compression code 2, so a cut at 42 falls after the second byte that
  // follows the code.
  struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"signature", "8BPX" + psdtest::header(3, 1, 1).substr(4) + tail(3, 1, 1)},
      {"version 2", bytes().text("8BPS").u16(2).s + psdtest::header(3, 1, 1).substr(6) + tail(3, 1, 1)},
      {"no channel", psdtest::header(0, 1, 1) + tail(0, 1, 1)},
      {"57 channels", psdtest::header(57, 1, 1) + tail(57, 1, 1)},
      {"no row", psdtest::header(3, 0, 1) + tail(3, 0, 1)},
      {"30001 rows", psdtest::header(3, 30001, 1) + tail(3, 1, 1)},
      {"no column", psdtest::header(3, 1, 0) + tail(3, 1, 0)},
      {"30001 columns", psdtest::header(3, 1, 30001) + tail(3, 1, 1)},
      {"16 bits", psdtest::header(3, 1, 1, 16) + tail(3, 1, 1)},
      {"colour mode data", psdtest::header(3, 1, 1) + bytes().u32(4).u32(0).s + tail(3, 1, 1).substr(4)},
      {"resource signature", psdtest::header(3, 1, 1) + bytes().u32(0).block(bytes().text("MeSa").u16(1).u16(0).u32(0).s).s},
      {"cut inside the header", psdtest::header(3, 1, 1).substr(0, 20)},
      {"cut inside the merged image", (psdtest::header(3, 1, 1) + tail(3, 1, 1)).substr(0, 42)},
  };
  // These refusals must come as the "error" text alone, without a message box. An unsupported
  // colour mode, in the next test, is where the box is expected.
  int boxes = 0;
  hook_scope box(file_message, [&](const AnsiString&, const AnsiString&) { ++boxes; });
  for (const auto& c : cases) EXPECT_EQ(load_error(c.file), "error") << c.what;
  EXPECT_EQ(boxes, 0);
}

TEST_F(loader, ColourModesOtherThanRgbAndGreyShowTheMessageThenFail) {
  std::vector<std::pair<AnsiString, AnsiString>> shown;
  hook_scope box(file_message, [&](const AnsiString& text, const AnsiString& caption) {
    shown.push_back({text, caption});
  });
  for (int mode : {0, 2, 4, 7, 9}) {
    // The list starts empty for each mode, so a size of 1 below means one message per load and not
    // one left from the mode before.
    shown.clear();
    EXPECT_EQ(load_error(psdtest::header(4, 1, 1, 8, mode) + tail(4, 1, 1)), "error") << mode;
    ASSERT_EQ(shown.size(), 1u) << mode;
    EXPECT_EQ(shown[0].first, "対応していないモード");
    EXPECT_EQ(shown[0].second, "ファイルオープンエラー");
  }
}

// The width limit includes 30000 itself; the header test above refuses 30001.
TEST_F(loader, ThirtyThousandColumnsLoad) {
  auto pic = load(psdtest::header(3, 1, 30000) + tail(3, 1, 30000));
  EXPECT_EQ(pic->width, 30000);
  EXPECT_EQ(pic->height, 1);
}

// A raw merged image one pixel wide holds a byte a row and channel, the least a file can hold for
// the rows its header claims: such a file is whole and opens.
TEST_F(loader, RawPictureOnePixelWideOpens) {
  // After the empty sections comes compression code 0, then the planes one after another, four
  // rows of one byte each. Row 0 takes the first byte of each plane, 0x0a, 0x32 and 0x5a, giving
  // 10, 50, 90; row 3 takes the last ones, giving 40, 80, 120.
  const std::string file = psdtest::header(3, 4, 1) + bytes().u32(0).u32(0).u32(0).u16(0).s +
                           "\x0a\x14\x1e\x28" "\x32\x3c\x46\x50" "\x5a\x64\x6e\x78";
  auto pic = load(file);
  ASSERT_EQ(pic->GetLayerCount(), 1);
  EXPECT_EQ(pic->width, 1);
  EXPECT_EQ(pic->height, 4);
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 0), (pixel{10, 50, 90, 255}));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 3), (pixel{40, 80, 120, 255}));
  // One byte short of the rows it claims: refused.
  EXPECT_ANY_THROW(load(file.substr(0, file.size() - 1)));
}

TEST_F(loader, FileWithoutLayersGivesOneUnnamedLayerAndItsAlphaChannels) {
  file_desc f;
  f.channels = 5;
  f.rows = 1;
  f.columns = 2;
  // Three colour planes, then two that become alpha channels. The fourth is built with an explicit
  // length because it starts with a zero byte, which would end a plain literal at once.
  f.merged = {"\x0a\x14", "\x1e\x28", "\x32\x3c", std::string("\x00\x80", 2), "\xff\x07"};
  // Resource 1006 holds the alpha channel names as length-byte strings in channel order, unpadded
  // here. The first is in code page 932; its literal is split before "1" because that digit would
  // otherwise be read as part of the \x40 escape.
  f.resources = psdtest::resource(1006, bytes().pascal("\x83\x41\x83\x8b\x83\x74\x83\x40" "1", 1).pascal("mask", 1).s);
  auto pic = load(psdtest::build(f));
  ASSERT_EQ(pic->GetLayerCount(), 1);
  paint::Layer* l = pic->GetLayer(0);
  EXPECT_EQ(l->name, "");
  EXPECT_EQ(l->kind, 0);
  // The merged image gives an opaque layer: the first alpha channel holds 0 at this pixel, yet the
  // layer's alpha is 255.
  EXPECT_EQ(layer_pixel(l, 0, 0), (pixel{10, 30, 50, 255}));
  EXPECT_EQ(layer_pixel(l, 1, 0), (pixel{20, 40, 60, 255}));
  ASSERT_EQ(pic->channels.size(), 2);
  EXPECT_EQ(pic->channels[0]->name, "アルファ1");
  EXPECT_EQ(pic->channels[1]->name, "mask");
  EXPECT_EQ(psdtest::channel_at(pic->channels[0], 0, 0), 0);
  EXPECT_EQ(psdtest::channel_at(pic->channels[0], 1, 0), 128);
  EXPECT_EQ(psdtest::channel_at(pic->channels[1], 0, 0), 255);
  EXPECT_EQ(psdtest::channel_at(pic->channels[1], 1, 0), 7);
  EXPECT_EQ(pic->GetCurrentLayer(), l);
}

TEST_F(loader, GreyFilesGiveGreyPixels) {
  file_desc flat;
  flat.mode = 1;
  flat.channels = 2;
  flat.columns = 2;
  // With one colour plane in a grey file, the second plane is already an alpha channel. The grey
  // value is copied to red, green and blue, so 0x64 gives 100, 100, 100.
  flat.merged = {"\x64\xc8", "\x05\x06"};
  auto pic = load(psdtest::build(flat));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 0), (pixel{100, 100, 100, 255}));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 1, 0), (pixel{200, 200, 200, 255}));
  ASSERT_EQ(pic->channels.size(), 1);
  EXPECT_EQ(psdtest::channel_at(pic->channels[0], 1, 0), 6);

  file_desc layered;
  layered.mode = 1;
  layered.channels = 1;
  layered.columns = 2;
  layer_desc l;
  l.bottom = 1;
  l.right = 2;
  // In a layer of a grey file the plane with id 0 is the grey one, and it fills all three colours.
  // Transparency is still taken from id -1, hence the 0x40 at the second pixel.
  l.channels = {{-1, "\xff\x40"}, {0, "\x11\x22", 1}};
  layered.layers = {l};
  pic = load(psdtest::build(layered));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 0), (pixel{0x11, 0x11, 0x11, 255}));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 1, 0), (pixel{0x22, 0x22, 0x22, 0x40}));
  EXPECT_EQ(pic->channels.size(), 0);
}

// A negative count says that the first merged channel after the colours is the transparency of the
// merged image. Of the five channels here, three are colours and the fourth, 0xff, is skipped, so
// the single alpha channel is the fifth with 0x2a = 42, and it takes the first stored name.
TEST_F(loader, NegativeLayerCountKeepsTheMergedTransparencyOutOfTheAlphaChannels) {
  file_desc f;
  f.channels = 5;
  f.layers = {solid_layer(1, 1, 1, 2, 3, 255)};
  f.merged = {"\x01", "\x02", "\x03", "\xff", "\x2a"};
  f.resources = psdtest::resource(1006, bytes().pascal("first", 1).s);
  f.negative = true;
  auto pic = load(psdtest::build(f));
  ASSERT_EQ(pic->GetLayerCount(), 1);
  ASSERT_EQ(pic->channels.size(), 1);
  EXPECT_EQ(pic->channels[0]->name, "first");
  EXPECT_EQ(psdtest::channel_at(pic->channels[0], 0, 0), 42);

  // The same file with a positive count: nothing is set aside, and both channels after the colours
  // become alpha channels, 255 and then 42.
  f.negative = false;
  pic = load(psdtest::build(f));
  ASSERT_EQ(pic->channels.size(), 2);
  EXPECT_EQ(psdtest::channel_at(pic->channels[0], 0, 0), 255);
  EXPECT_EQ(psdtest::channel_at(pic->channels[1], 0, 0), 42);
}

TEST_F(loader, ImageResources) {
  file_desc f;
  f.layers = {solid_layer(1, 1, 0, 0, 0, 255), solid_layer(1, 1, 0, 0, 0, 255)};
  // Resolutions are 16.16 fixed point, so 0x00480000 is 72 and 0x012C8000 is 300.5. Each is
  // followed by its resolution unit and its width or height unit; the four units have values that
  // tell a swapped horizontal and vertical field apart.
  const std::string resolution = bytes().u32(0x00480000).u16(1).u16(2).u32(0x012C8000).u16(2).u16(3).s;
  // The first resource has three bytes of data, and an odd size is followed by a pad byte that is
  // not counted in it. If that byte were not skipped, the resolution after it would not be found.
  // Resource 1024 is the two-byte index of the current layer, here 1.
  f.resources = psdtest::resource(1036, "odd") + psdtest::resource(1005, resolution) + psdtest::resource(1024, std::string("\x00\x01", 2));
  auto pic = load(psdtest::build(f));
  EXPECT_EQ(pic->h_res, 0x00480000);
  EXPECT_EQ(pic->h_res_unit, 1);
  EXPECT_EQ(pic->h_width_unit, 2);
  EXPECT_EQ(pic->v_res, 0x012C8000);
  EXPECT_EQ(pic->v_res_unit, 2);
  EXPECT_EQ(pic->v_height_unit, 3);
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(1));

  // A resolution shorter than its fields and an index of another size change nothing.
  f.resources = psdtest::resource(1005, "\x00\x48") + psdtest::resource(1024, std::string("\x00\x00\x00\x01", 4));
  pic = load(psdtest::build(f));
  // 600 in 16.16 fixed point is what the picture has when no resolution is taken from the file.
  EXPECT_EQ(pic->h_res, 600 * 65536);
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(0));
}

TEST_F(loader, CurrentLayerPastTheLastIsTheBottomOne) {
  file_desc f;
  f.layers = {solid_layer(1, 1, 0, 0, 0, 255), solid_layer(1, 1, 0, 0, 0, 255)};
  // Index 5 with two layers is not clamped to the top one: the reader goes to layer 0, and the
  // file still opens.
  f.resources = psdtest::resource(1024, std::string("\x00\x05", 2));
  auto pic = load(psdtest::build(f));
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(0));
}

// Lengths inside a resource are held to that resource, and resource sizes to their section. The
// name claims 9 bytes where 2 are left; the second resource claims 64 where 16 follow, and is
// written by hand to carry that wrong size.
TEST_F(loader, ResourcesAreReadWithinTheirOwnSize) {
  file_desc f;
  f.layers = {solid_layer(1, 1, 0, 0, 0, 255)};
  // A name whose length passes the end of its resource.
  f.resources = psdtest::resource(1006, "\x09" "ab");
  EXPECT_EQ(load_error(psdtest::build(f)), "error");
  // A resource whose size passes the end of the section.
  f.resources = bytes().text("8BIM").u16(1005).u16(0).u32(64).text(plane(16, 0)).s;
  EXPECT_EQ(load_error(psdtest::build(f)), "error");
}

TEST_F(loader, LayerRecordFieldsAndPixels) {
  file_desc f;
  f.rows = 3;
  f.columns = 4;
  layer_desc l;
  // The layer is 3 x 3 and starts one pixel above and left of the canvas, so canvas pixel (x, y)
  // is plane byte 3 * (y + 1) + (x + 1). Right and bottom are exclusive: canvas column 2 is
  // already outside the layer.
  l.top = -1, l.left = -1, l.bottom = 2, l.right = 2;
  std::string red, alpha = plane(9, 255);
  // Each red byte holds its own index, so the red read at a canvas pixel names the plane byte it
  // came from: (0, 0) must give 4 and (1, 1) must give 8.
  for (int i = 0; i < 9; ++i) red += static_cast<char>(i);
  alpha[4] = static_cast<char>(128);
  // Green is missing; red comes run-length coded.
  l.channels = {{-1, alpha}, {0, red, 1}, {2, plane(9, 7)}};
  // Some files end a short blend key with a zero instead of a space. It has to be read as "mul ",
  // or the key would match no known mode.
  l.key = std::string("mul\0", 4);
  // In the record's flags bit 0 protects the transparency and bit 1 hides the layer, so 3 gives
  // preserve_transparency 1 and visible 0.
  l.opacity = 200, l.clipping = 1, l.flags = 3;
  layer_desc clear = solid_layer(4, 3, 9, 9, 9, 0);
  f.layers = {l, clear};
  auto pic = load(psdtest::build(f));
  ASSERT_EQ(pic->GetLayerCount(), 2);
  paint::Layer* a = pic->GetLayer(0);
  EXPECT_EQ(a->blend_key, paint::make_blend_key("mul "));
  EXPECT_EQ(a->opacity, 200);
  EXPECT_EQ(a->clipping, 1);
  EXPECT_EQ(a->visible, 0);
  EXPECT_EQ(a->preserve_transparency, 1);
  // Byte 4 of the planes: red 4, blue 7 and the one alpha of 128. The missing green plane reads as
  // 0.
  EXPECT_EQ(layer_pixel(a, 0, 0), (pixel{4, 0, 7, 128}));
  EXPECT_EQ(layer_pixel(a, 1, 0), (pixel{5, 0, 7, 255}));
  EXPECT_EQ(layer_pixel(a, 1, 1), (pixel{8, 0, 7, 255}));
  EXPECT_EQ(layer_pixel(a, 2, 0), (pixel{0, 0, 0, 0}));
  // The rectangle is kept as the file gives it and not clipped to the canvas.
  EXPECT_EQ(a->psd.top, -1);
  EXPECT_EQ(a->psd.right, 2);
  // A layer whose pixels are all transparent keeps no tile.
  EXPECT_EQ(pic->GetLayer(1)->GetImageTile(0, 0)->data, nullptr);
}

TEST_F(loader, NameTags) {
  // A type tag sets the layer kind, 1 for [1bit] and 2 for [8bit], and cuts the name there.
  // Without a type tag the name stays whole, though a colour tag written in it is still taken.
  // Colour numbers keep their low byte: 266 gives 10, 511 gives 255 and 1000 gives 232. An empty
  // name in the table stands for the stored one unchanged.
  struct {
    std::string stored;
    const char* name;
    int type;
    std::array<int, 3> colour;
  } cases[] = {
      {"ink[1bit][#10,20,30]", "ink", 1, {10, 20, 30}},
      {"tone[8bit]", "tone", 2, {0, 0, 0}},
      {"line[#10 20 30]", "line[#10 20 30]", 0, {10, 20, 30}},
      {"big[1bit][#266,511,1000]", "big", 1, {10, 255, 232}},
      // A colour tag that does not hold three numbers sets no colour and goes with the type tag.
      {"bad[1bit][#10,,]", "bad", 1, {0, 0, 0}},
      {"ink[1bit][#12,", "ink", 1, {0, 0, 0}},
      {"ink[8bit][#", "ink", 2, {0, 0, 0}},
      {"none[#]", "none[#]", 0, {0, 0, 0}},
      // The last byte of "ー" in code page 932 is "[".
      {"\x83\x8c\x83\x43\x83\x84\x81\x5b[1bit][#1,2,3]", "レイヤー", 1, {1, 2, 3}},
      {"線画[8bit][#4,5,6]", "線画", 2, {4, 5, 6}},
      {std::string(200, 'n'), "", 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    file_desc f;
    layer_desc l = solid_layer(1, 1, 50, 60, 70, 255);
    l.name = c.stored;
    f.layers = {l};
    auto pic = load(psdtest::build(f));
    paint::Layer* layer = pic->GetLayer(0);
    EXPECT_EQ(layer->name, *c.name ? AnsiString(c.name) : AnsiString(c.stored)) << c.stored;
    // The colour word packs the kind in its lowest byte, then red, green and blue upwards. For
    // "ink[1bit][#10,20,30]" that is 0x1E140A01.
    const uint32_t word = static_cast<uint32_t>(c.type) | static_cast<uint32_t>(c.colour[0]) << 8 |
                          static_cast<uint32_t>(c.colour[1]) << 16 | static_cast<uint32_t>(c.colour[2]) << 24;
    EXPECT_EQ(layer->color_word, word) << c.stored;
    EXPECT_EQ(layer->GetImageTile(0, 0)->kind, c.type) << c.stored;
  }
}

TEST_F(loader, OneBitLayersTakeTheirColourFromTheTag) {
  file_desc f;
  layer_desc l = solid_layer(2, 1, 50, 60, 70, 255);
  // Replaces the transparency plane: the first pixel is set and the second clear. For a one-bit
  // layer this plane decides which pixels are set, while the 50, 60, 70 of the colour planes give
  // way to the tag's 10, 20, 30.
  l.channels[0].plane = std::string("\xff\x00", 2);
  l.name = "ink[1bit][#10,20,30]";
  f.columns = 2;
  f.layers = {l};
  auto pic = load(psdtest::build(f));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 0), (pixel{10, 20, 30, 255}));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 1, 0)[3], 0);
}

TEST_F(loader, UnicodeNamesComeBeforeTheStoredOnes) {
  const std::string cyrillic = "\x04\x2e\x04\x3d\x04\x38";  // "Юни" in UTF-16
  // The "luni" block holds a count of UTF-16 units and then the units, high byte first. Six bytes
  // are three units; a count of 9 would need 18, and then the block is passed over and the stored
  // name kept, without failing the load. A zero unit at the end is dropped.
  struct {
    const char* what;
    std::string stored, luni;
    const char* name;
  } cases[] = {
      {"Unicode name", "legacy", bytes().u32(3).text(cyrillic).s, "Юни"},
      {"trailing zero", "legacy", bytes().u32(4).text(cyrillic).u16(0).s, "Юни"},
      {"count past the block", "legacy", bytes().u32(9).text(cyrillic).s, "legacy"},
      {"tags stay with the stored name", "ink[1bit][#1,2,3]", bytes().u32(3).text(cyrillic).s, "Юни"},
  };
  for (const auto& c : cases) {
    file_desc f;
    layer_desc l = solid_layer(1, 1, 0, 0, 0, 255);
    l.name = c.stored;
    // An unrelated block goes first, so the reader has to step over it by its length to reach the
    // name.
    l.extra = psdtest::extra_block("lyid", bytes().u32(7).s) + psdtest::extra_block("luni", c.luni);
    f.layers = {l};
    auto pic = load(psdtest::build(f));
    EXPECT_EQ(pic->GetLayer(0)->name, c.name) << c.what;
  }
  file_desc f;
  layer_desc l = solid_layer(1, 1, 0, 0, 0, 255);
  l.name = "ink[1bit][#1,2,3]";
  l.extra = psdtest::extra_block("luni", bytes().u32(3).text("\0i\0n\0k").s);
  f.layers = {l};
  // The Unicode name replaces the shown name, but kind and colour still come from the tags of the
  // stored one: kind 1, then 1, 2, 3 from the low byte up, which is 0x03020101.
  EXPECT_EQ(load(psdtest::build(f))->GetLayer(0)->color_word, 0x03020101u);
}

TEST_F(loader, SectionDividersMakeFolders) {
  // A divider block is a four-byte type, which may be followed by a signature and blend key, and
  // after those by a sub-type. The optional part goes in `rest`.
  auto divider = [](int type, const std::string& rest = "") {
    return psdtest::extra_block("lsct", bytes().u32(type).text(rest).s);
  };
  // Types 1, 2 and 3 become the kinds open folder, closed folder and end marker; other types leave
  // a plain layer. As layers are stored bottom first, an end marker comes before the folder it
  // belongs to. Markers and folders without a partner turn into plain layers: in the last case the
  // one marker is used up by the first folder, so the second becomes kind 0.
  struct {
    const char* what;
    std::vector<std::string> blocks;  // bottom first
    std::vector<int> kinds;
    std::vector<int> pass;
  } cases[] = {
      {"open folder, pass-through", {divider(3), "", divider(1, "8BIMpass")}, {3, 0, 1}, {0, 0, 1}},
      {"closed folder, its own blending", {divider(3), "", divider(2, "8BIMnorm")}, {3, 0, 2}, {0, 0, 0}},
      {"a key and a sub-type", {divider(3), "", divider(1, bytes().text("8BIMpass").u32(0).s)}, {3, 0, 1}, {0, 0, 1}},
      {"nested", {divider(3), divider(3), "", divider(1), divider(2)}, {3, 3, 0, 1, 2}, {0, 0, 0, 0, 0}},
      {"unknown type", {divider(7), ""}, {0, 0}, {0, 0}},
      {"only folders pass through", {divider(0, "8BIMpass")}, {0}, {0}},
      {"end marker without folder", {"", divider(3)}, {0, 0}, {0, 0}},
      {"folder without end marker", {"", divider(1, "8BIMpass")}, {0, 0}, {0, 0}},
      {"one end marker short", {divider(3), "", divider(1), divider(1)}, {3, 0, 1, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    file_desc f;
    for (const std::string& b : c.blocks) {
      // The layer's own key is left at its normal one, so a "pass" key found after the load can
      // come from the divider alone.
      layer_desc l = solid_layer(1, 1, 0, 0, 0, 255);
      l.extra = b;
      f.layers.push_back(l);
    }
    auto pic = load(psdtest::build(f));
    std::vector<int> kinds, pass;
    for (int i = 0; i < pic->GetLayerCount(); ++i) {
      kinds.push_back(pic->GetLayer(i)->kind);
      pass.push_back(pic->GetLayer(i)->pass_through);
    }
    EXPECT_EQ(kinds, c.kinds) << c.what;
    EXPECT_EQ(pass, c.pass) << c.what;
    // A pass-through folder has the key that says so; a plain layer keeps its own.
    for (int i = 0; i < pic->GetLayerCount(); ++i)
      EXPECT_EQ(pic->GetLayer(i)->blend_key, paint::make_blend_key(pass[static_cast<size_t>(i)] ? "pass" : "norm"))
          << c.what;
  }
}

TEST_F(loader, FoldersHoldWhatLiesBetweenThemAndTheirEndMarkers) {
  auto divider = [](int type) { return psdtest::extra_block("lsct", bytes().u32(type).s); };
  file_desc f;
  // Bottom first: outer marker, inner marker, a plain layer, inner folder, outer folder. Each
  // folder follows its content, so the plain layer 2 lies in layer 3, layer 3 in layer 4, and
  // layer 4 in none.
  for (const std::string& b : {divider(3), divider(3), std::string(), divider(1), divider(1)}) {
    layer_desc l = solid_layer(1, 1, 0, 0, 0, 255);
    l.extra = b;
    f.layers.push_back(l);
  }
  auto pic = load(psdtest::build(f));
  EXPECT_EQ(pic->GetLayer(2)->parent_folder, pic->GetLayer(3));
  EXPECT_EQ(pic->GetLayer(3)->parent_folder, pic->GetLayer(4));
  EXPECT_EQ(pic->GetLayer(4)->parent_folder, nullptr);
}

TEST_F(loader, Masks) {
  // Three tiles across; the mask's rectangle lies in the first.
  file_desc f;
  // With tiles of 64 pixels, 130 columns take three: 0 to 63, 64 to 127, and 128 to 129. The third
  // lets the test look at a tile the mask's rectangle never reaches.
  f.columns = 130;
  f.rows = 10;
  layer_desc l = solid_layer(130, 10, 1, 2, 3, 255);
  l.has_mask = true;
  // The rectangle covers columns 3 and 4 of rows 2 and 3, so the four plane bytes are read row by
  // row: 10 and 20 in row 2, 30 and 40 in row 3.
  l.mask_top = 2, l.mask_left = 3, l.mask_bottom = 4, l.mask_right = 5;
  // Bit 1 of the mask flags goes to flag1 and bit 2 to flag2; the second half of the test sets 4
  // to see the other one alone.
  l.mask_flags = 2;
  l.channels.push_back({-2, "\x0a\x14\x1e\x28", 1});
  f.layers = {l};
  auto pic = load(psdtest::build(f));
  paint::Layer* layer = pic->GetLayer(0);
  ASSERT_NE(layer->mask, nullptr);
  EXPECT_EQ(layer->mask->default_value, 0);
  EXPECT_EQ(layer->mask->flag1, 1);
  EXPECT_EQ(layer->mask->flag2, 0);
  EXPECT_EQ(psdtest::mask_at(layer, 3, 2), 10);
  EXPECT_EQ(psdtest::mask_at(layer, 4, 2), 20);
  EXPECT_EQ(psdtest::mask_at(layer, 3, 3), 30);
  EXPECT_EQ(psdtest::mask_at(layer, 4, 3), 40);
  // Outside its rectangle a mask takes its default.
  EXPECT_EQ(psdtest::mask_at(layer, 0, 0), 0);
  EXPECT_EQ(psdtest::mask_at(layer, 5, 3), 0);
  EXPECT_EQ(psdtest::mask_at(layer, 129, 9), 0);

  l.mask_default = 255;
  l.mask_flags = 4;
  f.layers = {l};
  pic = load(psdtest::build(f));
  layer = pic->GetLayer(0);
  EXPECT_EQ(layer->mask->default_value, 255);
  EXPECT_EQ(layer->mask->flag1, 0);
  EXPECT_EQ(layer->mask->flag2, 1);
  EXPECT_EQ(psdtest::mask_at(layer, 4, 3), 40);
  EXPECT_EQ(psdtest::mask_at(layer, 0, 0), 255);
  // A mask tile that is 255 throughout gets no block. One filled with a default of 0 does need
  // one, which the memory limit test below counts on.
  EXPECT_EQ(layer->mask->grid->get(1, 0)->data, nullptr);
  EXPECT_EQ(layer->mask->grid->get(2, 0)->data, nullptr);

  // A mask that masks nothing keeps no tile.
  l.channels.back().plane = plane(4, 255);
  f.layers = {l};
  pic = load(psdtest::build(f));
  EXPECT_EQ(pic->GetLayer(0)->mask->grid->get(0, 0)->data, nullptr);
}

TEST_F(loader, MaskRecordsTheReaderDoesNotTake) {
  file_desc f;
  layer_desc l = solid_layer(1, 1, 1, 2, 3, 255);
  // The plane has the mask's id, but the record has no mask data, so there is no rectangle to give
  // its size; its stored length is enough to step over it.
  l.channels.push_back({-2, "\x01"});
  // A mask plane without a mask rectangle is passed over by its stored length.
  f.layers = {l};
  auto pic = load(psdtest::build(f));
  EXPECT_EQ(pic->GetLayer(0)->mask, nullptr);
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 0), (pixel{1, 2, 3, 255}));

  // Written by hand to choose the size. Rectangle, default, flags and two bytes of padding make
  // 20; with 16 more the 36-byte form is recognised but not supported, hence "nop". With 8 more
  // the block has 28 bytes, no known size, hence "error".
  l.mask_data = bytes().u32(0).u32(0).u32(1).u32(1).u8(0).u8(0).u16(0).text(plane(16, 0)).s;
  f.layers = {l};
  EXPECT_EQ(load_error(psdtest::build(f)), "nop");
  l.mask_data = bytes().u32(0).u32(0).u32(1).u32(1).u8(0).u8(0).u16(0).text(plane(8, 0)).s;
  f.layers = {l};
  EXPECT_EQ(load_error(psdtest::build(f)), "error");
}

TEST_F(loader, ChannelEntries) {
  file_desc f;
  layer_desc l = solid_layer(1, 1, 1, 2, 3, 255);
  // A later entry of an id takes its place; ids the reader has no use for are passed over.
  l.channels.insert(l.channels.begin(), {-3, "", 0, 6, "junk"});

  // A second plane with id 0. The red of the result is 9, from this entry, and not the 1 that
  // solid_layer put in the first one.
  l.channels.push_back({0, "\x09"});
  l.channels.push_back({7, "", 0, 12, "more junk!"});
  f.layers = {l};
  auto pic = load(psdtest::build(f));
  EXPECT_EQ(layer_pixel(pic->GetLayer(0), 0, 0), (pixel{9, 2, 3, 255}));
}

TEST_F(loader, MalformedChannelData) {
  // Run-length data is a two-byte size for each row, then packets: n from 0 up copies n + 1 bytes,
  // a negative n repeats the next byte 1 - n times. A row must come to exactly the two pixels of
  // this layer. Packet 0 gives one pixel, 2 gives three, and 0xFD (-3) gives four. The packet FF
  // 07 would fill the row, so that case fails on its size of 0x8002 alone.
  struct {
    const char* what;
    channel_desc red;
    const char* thrown;
  } cases[] = {
      {"row one byte short", {0, "", 1, -1, bytes().u16(2).u8(0).u8(7).s}, "error"},
      {"row one byte long", {0, "", 1, -1, bytes().u16(4).u8(2).u8(7).u8(7).u8(7).s}, "error"},
      {"run past the row", {0, "", 1, -1, bytes().u16(2).u8(0xFD).u8(7).s}, "error"},
      {"negative row count", {0, "", 1, -1, bytes().u16(0x8002).u8(0xFF).u8(7).s}, "error"},
      {"zip", {0, "", 2, -1, bytes().u16(0).s}, "nop"},
  };
  for (const auto& c : cases) {
    file_desc f;
    f.columns = 2;
    layer_desc l = solid_layer(2, 1, 0, 0, 0, 255);
    l.channels[1] = c.red;
    f.layers = {l};
    EXPECT_EQ(load_error(psdtest::build(f)), c.thrown) << c.what;
  }
}

TEST_F(loader, RecordsOutsideTheLimits) {
  // Builds a file around one changed layer. Cases that alter the rectangle also clear the
  // channels, as the planes of a 1 x 1 layer would no longer fit it.
  auto with = [](auto change) {
    file_desc f;
    layer_desc l = solid_layer(1, 1, 0, 0, 0, 255);
    change(l);
    f.layers = {l};
    return psdtest::build(f);
  };
  // A bottom of -1 under a top of 0 is a rectangle turned over, which is refused; the same goes
  // for the sides and, further down, for a mask whose top lies below its bottom.
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.bottom = -1, l.channels.clear(); })), "error");
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.right = -5, l.channels.clear(); })), "error");
  // Sides are bound by the plane byte limit (1 GiB), not by the canvas.
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.right = 40000, l.bottom = 40000, l.channels.clear(); })), "error");
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.right = 0x7FFFFFFF, l.bottom = 1, l.channels.clear(); })), "error");
  // One row of 30001 pixels is wider than a canvas may be but far below the plane limit, so it
  // opens. The two before it pass 1073741824 bytes: 40000 x 40000 is 1600000000 and 0x7FFFFFFF x 1
  // is 2147483647.
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.right = 30001, l.channels.clear(); })), "");
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.channels.resize(57, {3, ""}); })), "error");
  EXPECT_EQ(load_error(with([](layer_desc& l) {
              l.has_mask = true;
              l.mask_top = 5;
            })),
            "error");
  // Ranges come in eight-byte pairs, so three bytes cannot hold one. In the next case the grey
  // pair and the four channels take 8 + 4 * 8 = 40 of the 56 bytes, and the other 16 are skipped.
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.ranges = "\x01\x02\x03"; })), "error");
  // Blending ranges: the grey pair and one per channel, more is passed over.
  EXPECT_EQ(load_error(with([](layer_desc& l) { l.ranges = plane(56, 1); })), "");
}

TEST_F(loader, PictureTablesAndTilesWithinTheLimits) {
  {
    // Every layer keeps a table of the picture's tiles: a count whose tables would pass the
    // limit is refused before the layers are made.
    hook_scope limit(image_byte_limit, [] { return size_t{64} << 10; });
    file_desc f;
    f.rows = f.columns = 64;
    f.layers.resize(2000);
    EXPECT_EQ(load_error(psdtest::build(f)), "error");
    f.layers.resize(200);
    EXPECT_EQ(load_error(psdtest::build(f)), "");
  }
  {
    // One layer tile takes 64 x 64 x 4 = 16384 bytes. A layer 65 pixels wide touches a second tile
    // and passes the limit; one of 64 meets it exactly, which is still allowed.
    hook_scope decoded(psd_decoded_byte_limit, [] { return 16384LL; });
    file_desc f;
    f.columns = 65;
    f.layers = {solid_layer(65, 1, 1, 1, 1, 255)};
    EXPECT_EQ(load_error(psdtest::build(f)), "error");
    f.layers = {solid_layer(64, 1, 1, 1, 1, 255)};
    EXPECT_EQ(load_error(psdtest::build(f)), "");
  }
  // By default the tiles of a load may take what memory the machine has free: here a layer's
  // tile (16384 bytes) and a mask that fills three tiles with its default of 0 (3 x 4096).
  c_memory_status status;
  status.avail_page_file = 16384 + 3 * 4096;
  // Taken by reference, so the lowered amount below reaches the loader without a new hook. The
  // limit set earlier ended with its block, and the default, which asks for the free memory, is in
  // force again.
  hook_scope machine(memory_status_hook, [&] { return status; });
  file_desc f;
  f.columns = 130;
  layer_desc l = solid_layer(64, 1, 1, 1, 1, 255);
  l.has_mask = true;
  // A mask of one pixel still costs three tiles, because its default of 0 has to be written across
  // the whole 130-column picture.
  l.mask_bottom = l.mask_right = 1;
  l.channels.push_back({-2, "\x07"});
  f.layers = {l};
  EXPECT_EQ(load_error(psdtest::build(f)), "");
  // The load above used the allowance to the last byte, so one byte less must refuse it.
  status.avail_page_file -= 1;
  EXPECT_EQ(load_error(psdtest::build(f)), "error");
}

namespace {

struct recording_window : paint::i_progress_window {
  // Points to the test's own list, since the window itself is gone with the loader before the log
  // is compared.
  std::vector<std::string>* log;
  explicit recording_window(std::vector<std::string>* l) : log(l) {}
  void set_caption(const AnsiString& text) override { log->push_back("caption " + text); }
  void set_label(const AnsiString& text) override { log->push_back("label " + text); }
  void set_bar(int position, int minimum, int maximum) override {
    log->push_back("bar " + std::to_string(position) + " " + std::to_string(minimum) + " " + std::to_string(maximum));
  }
  // Repaints are not logged, so the expected list does not depend on how often they happen.
  void repaint_bar() override {}
  void repaint_label() override {}
  void repaint() override {}
};

}  // namespace

TEST_F(loader, ProgressWindowShowsTheLayersAsTheyAreConverted) {
  std::vector<std::string> log;
  int made = 0;
  hook_scope window(make_progress_window, [&] {
    ++made;
    return std::unique_ptr<paint::i_progress_window>(new recording_window(&log));
  });
  file_desc f;
  f.layers = {solid_layer(1, 1, 0, 0, 0, 255), solid_layer(1, 1, 0, 0, 0, 255)};
  f.layers[0].name = "a";
  f.layers[1].name = "b";
  load(psdtest::build(f));
  EXPECT_EQ(made, 1);
  // The bar first runs from 0 to 100, then is set up anew with the layer count as its maximum. For
  // each layer the label shows its name before the bar moves on, and the bar ends at 2 of 2.
  EXPECT_EQ(log, (std::vector<std::string>{"caption 読み込み中", "bar 0 0 100", "bar 0 0 100", "bar 0 0 2", "label a",
                                           "bar 1 0 2", "label b", "bar 2 0 2"}));
}

TEST_F(loader, RunningOutOfMemoryAnywhereLeavesNothingBehind) {
  file_desc f;
  f.channels = 4;
  // 70 columns need two tiles, and with the mask, the second layer and the fourth merged channel
  // the load passes through the different kinds of tile allocation.
  f.columns = 70;
  layer_desc l = solid_layer(70, 1, 1, 2, 3, 128);
  l.has_mask = true;
  l.mask_bottom = 1, l.mask_right = 2;
  l.channels.push_back({-2, "\x01\x02"});
  f.layers = {l, solid_layer(70, 1, 4, 5, 6, 255)};
  f.merged = {plane(70, 0), plane(70, 0), plane(70, 0), plane(70, 9)};
  const std::string file = psdtest::build(f);
  int failures = 0;
  // Round n makes allocation number n fail, counting from 0, and expects the load to end in
  // qv_bad_alloc; another kind of exception would escape and fail the test. The loop ends with the
  // first n past the load's last allocation, when the file opens whole.
  for (int n = 0;; ++n) {
    int calls = 0;
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
    try {
      auto pic = load(file);
      EXPECT_EQ(pic->GetLayerCount(), 2);
      break;
    } catch (const paint::qv_bad_alloc&) {
      ++failures;
    }
  }
  // Shows that the fault hook was really reached; a load that never met it would succeed in the
  // first round and prove nothing.
  EXPECT_GT(failures, 5);
}

TEST_F(loader, LayersReachingPastTheCanvasKeepWhatLiesInside) {
  // A 3 x 2 canvas with a layer from (-2, -1) to (70000, 3) and a mask from (-100000, -5) to
  // (5, 10), as other programs keep them; only what falls inside the canvas is read.
  const int w = 70002, h = 4;
  std::string red;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) red += static_cast<char>((x + 7 * y) & 255);
  // Green as RLE: each row 546 packets of 128 repeats and one of 114.
  bytes green_rows, green_counts;
  for (int y = 0; y < h; ++y) {
    bytes row;
    // A packet byte of -127 repeats the next byte 128 times and -113 repeats it 114 times: 546 *
    // 128 + 114 = 70002, one full row in 1094 bytes.
    for (int i = 0; i < 546; ++i) row.u8(-127).u8(40);
    row.u8(-113).u8(40);
    // The sizes are gathered apart from the packets because the format stores the row sizes of a
    // plane together, ahead of its first row.
    green_counts.u16(static_cast<int>(row.s.size()));
    green_rows.text(row.s);
  }
  layer_desc l;
  l.top = -1, l.left = -2, l.bottom = 3, l.right = 70000;
  l.channels = {{-1, plane(w * h, 255)},
                {0, red},
                {1, "", 1, -1, green_counts.s + green_rows.s},
                {2, plane(w * h, 50)},
                {-2, ""}};
  l.has_mask = true;
  l.mask_top = -5, l.mask_left = -100000, l.mask_bottom = 10, l.mask_right = 5;
  l.mask_default = 0;
  std::string mask;
  // The mask runs from row -5 to 10 and from column -100000 to 5, so it has 15 rows of 100005
  // bytes. Each row is filled with its own number, which shows which one was read.
  for (int y = 0; y < 15; ++y) mask += plane(100005, y);
  l.channels[4].plane = mask;
  file_desc f;
  f.rows = 2, f.columns = 3;
  f.layers = {l};
  auto pic = load(psdtest::build(f));
  paint::Layer* a = pic->GetLayer(0);
  // Canvas pixel (x, y) is plane pixel (x + 2, y + 1): red (x + 2) + 7 (y + 1).
  EXPECT_EQ(layer_pixel(a, 0, 0), (pixel{9, 40, 50, 255}));
  // Plane column 4 and row 2, so red is 4 + 7 * 2 = 18. A row or column offset that was off by one
  // would show as a difference of 7 or 1.
  EXPECT_EQ(layer_pixel(a, 2, 1), (pixel{18, 40, 50, 255}));
  // Nothing past the canvas is kept.
  EXPECT_EQ(layer_pixel(a, 3, 0), (pixel{0, 0, 0, 0}));
  EXPECT_EQ(layer_pixel(a, 0, 2), (pixel{0, 0, 0, 0}));
  // Mask pixel (x, y) is plane row y + 5; past the canvas the mask takes its default.
  ASSERT_NE(a->mask, nullptr);
  EXPECT_EQ(psdtest::mask_at(a, 0, 0), 5);
  EXPECT_EQ(psdtest::mask_at(a, 2, 1), 6);
  // This point lies inside the mask's rectangle, where the plane holds 8, but outside the 3 x 2
  // canvas, so the default of 0 is expected.
  EXPECT_EQ(psdtest::mask_at(a, 4, 3), 0);
}

TEST_F(loader, DeeplyNestedFoldersMarkedTheOtherWay) {
  // Ten folders one in another around a pixel layer; from the fourth level in, the dividers carry
  // "lsdk" instead of "lsct" (scripts/make_nested_folders_psd.py).
  auto pic = load(qvtest::read_file(qvtest::test_data("psd/nested_folders.psd")));
  // Ten end markers, the pixel layer and ten folders. Bottom first, the markers are layers 0 to 9,
  // the pixel layer is 10 and the folders are 11 to 20.
  ASSERT_EQ(pic->GetLayerCount(), 21);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pic->GetLayer(i)->kind, 3) << i;
    EXPECT_EQ(pic->GetLayer(20 - i)->kind, 1) << 20 - i;
    // Folders are numbered from the outside in: layer 20 is "folder 1" and layer 11, right above
    // the pixel layer, is "folder 10".
    EXPECT_EQ(pic->GetLayer(20 - i)->name, "folder " + std::to_string(i + 1));
  }
  paint::Layer* inner = pic->GetLayer(10);
  EXPECT_EQ(inner->kind, 0);
  EXPECT_EQ(inner->name, "inner");
  // The chain starts at the innermost folder and ends at layer 20, which has no parent. A divider
  // read as a plain layer on the way would leave its folder out of it.
  EXPECT_EQ(inner->parent_folder, pic->GetLayer(11));
  EXPECT_EQ(pic->GetLayer(11)->parent_folder, pic->GetLayer(12));
  EXPECT_EQ(pic->GetLayer(20)->parent_folder, nullptr);
  EXPECT_EQ(layer_pixel(inner, 1, 1), (pixel{16, 32, 48, 255}));
}
