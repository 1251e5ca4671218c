// Files other programs wrote: each opens with the layer structure it holds, and its composite
// matches the merged image the file stores, within the rounding of the blend kernels, except where
// the file uses what the reader does not take.

#include "document/compose/blend_key.h"
#include "files/file_ui_hooks.h"
#include "files/psd_form.h"
#include "files/psd_test_support.h"
#include "foundation/cx_image.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

struct shared_files : psdtest::fixture {
  std::string file;
  std::unique_ptr<paint::Pic> open(const char* name) {
    file = qvtest::read_file(qvtest::shared_testdata(name));
    if (file.empty()) return nullptr;
    return load(file);
  }
};

// Each layer, bottom first: its kind, blend key and the flags that differ from a new layer's.
std::string structure(paint::Pic& pic) {
  std::string s;
  for (int i = 0; i < pic.GetLayerCount(); ++i) {
    paint::Layer* l = pic.GetLayer(i);
    if (!s.empty()) s += " | ";
    s += std::to_string(l->kind);
    s += ' ';
    s += paint::blend_key_chars(l->blend_key);
    if (!l->visible) s += " hidden";
    if (l->pass_through) s += " pass";
    if (l->clipping) s += " clip";
    if (l->opacity != 255) s.append(" ").append(std::to_string(l->opacity));
    if (l->mask) s += l->mask->flag1 ? " mask-off" : " mask";
  }
  return s;
}

// The largest difference of a colour byte between the composite and the merged image.
int largest_difference(paint::Pic& pic, const std::string& file) {
  psdtest::recompose_all(pic);
  const std::vector<std::string> planes = psdtest::merged_planes(file);
  int largest = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const std::array<int, 3> c = psdtest::composite_at(pic, x, y);
      for (size_t k = 0; k < 3; ++k) {
        const std::string& plane = planes[planes.size() < 3 ? 0 : k];
        const int m = static_cast<unsigned char>(plane[static_cast<size_t>(y * pic.width + x)]);
        largest = std::max(largest, std::abs(c[k] - m));
      }
    }
  return largest;
}

}  // namespace

TEST_F(shared_files, OpenWithTheirLayersAndComposeLikeTheirMergedImage) {
  struct {
    const char* name;
    const char* layers;
    bool compare;  // false where the file uses what the reader does not take (see below)
  } cases[] = {
      {"psd/2layers.psd", "0 norm | 0 norm", true},
      {"psd/group.psd", "0 norm | 3 norm | 0 norm | 1 pass pass", true},
      {"psd/empty-group.psd", "0 norm | 3 norm | 1 pass pass", true},
      {"psd/hidden-groups.psd",
       "0 norm | 3 norm | 0 norm | 1 pass hidden pass | 3 norm | 0 norm | 1 pass pass", true},
      {"psd/blend-modes/pass-through.psd",
       "3 norm | 0 norm 128 | 1 pass pass | 3 norm | 0 norm 128 | 1 pass pass | 3 norm | 0 norm 128 | 1 pass pass", true},
      {"psd/clipping-mask.psd",
       "0 norm | 3 norm | 3 norm | 0 norm | 0 norm | 2 pass pass | 0 norm | 0 norm clip | 1 pass pass", true},
      {"psd/transparentbg-gimp.psd", "0 norm", true},
      {"psd/layer-name-emoji.psd", "0 lddg 128", true},
      {"psd/mask-disabled.psd", "0 norm | 0 norm mask-off | 0 norm", true},
      {"psd/empty-layer.psd", "0 norm | 3 norm | 0 norm | 0 norm mask | 1 pass pass", true},
      {"psd/blend-modes/multiply.psd", "0 mul  128 | 0 mul  128 | 0 mul  128", true},
      {"psd/colormodes/4x4_8bit_rgba.psd", "0 norm | 0 norm mask", true},
      {"psd/colormodes/4x4_8bit_grayscale.psd", "0 norm | 0 norm mask", true},
      // Fill opacity ("iOpa") apart from the layer's opacity.
      {"psd/opacity-fill.psd", "0 norm 171 mask", false},
      // An Exposure adjustment layer.
      {"psd/passthrough_opacity.psd", "0 norm | 0 norm mask | 3 norm | 0 norm mask | 0 norm mask | 1 pass pass 128",
       false},
      // Lighter Color ("lgCl") and Exclusion ("smud").
      {"psd/clipping-mask4.psd", "0 norm | 3 norm | 0 smud | 1 pass pass | 0 lgCl clip", false},
      // Darken ("dark").
      {"psd/passthrough_blendmodes2.psd",
       "0 norm hidden mask | 0 norm mask | 3 norm | 0 dark mask | 1 pass pass | 3 norm | 0 dark mask | 1 pass pass | "
       "3 norm | 0 dark mask | 1 pass pass",
       false},
      // Difference ("diff").
      {"psd/blend-modes/difference.psd", "0 diff 128 | 0 diff 128 | 0 diff 128", false},
      // Layer effects ("lfx2": drop shadows).
      {"psd/layer_comps.psd",
       "0 norm | 0 norm | 0 norm hidden | 3 norm | 0 norm | 0 norm | 2 pass pass | 3 norm | 0 norm | 0 norm | "
       "2 pass pass | 3 norm | 0 norm | 0 norm hidden | 0 norm | 1 pass pass",
       false},
      // Screen, Linear Dodge and Overlay over transparency: the file blends them onto transparent
      // pixels, a picture composes onto its white paper.
      {"psd/blend-modes/screen.psd", "0 scrn 128 | 0 scrn 128 | 0 scrn 128", false},
      {"psd/blend-modes/linear-dodge.psd", "0 lddg 128 | 0 lddg 128 | 0 lddg 128", false},
      {"psd/blend-modes/overlay.psd", "0 over 128 | 0 over 128 | 0 over 128", false},
      // No merged image was saved (and a text layer).
      {"psd/CJK.psd", "0 norm | 0 norm", false},
  };
  for (const auto& c : cases) {
    auto pic = open(c.name);
    if (!pic) GTEST_SKIP() << "the shared test files are not beside this checkout";
    EXPECT_EQ(structure(*pic), c.layers) << c.name;
    if (c.compare) {
      EXPECT_LE(largest_difference(*pic, file), 2) << c.name;
    }
  }
}

TEST_F(shared_files, NamesInOtherScripts) {
  struct {
    const char* name;
    int layer;
    const char* text;
  } cases[] = {
      {"psd/2layers.psd", 0, "Фон"},
      {"psd/2layers.psd", 1, "Слой"},
      {"psd/CJK.psd", 1, "표준"},
      {"psd/layer-name-emoji.psd", 0, "👽"},
      {"psd/transparentbg-gimp.psd", 0, "Фон"},
      {"psd/group.psd", 3, "Group 1"},
      {"psd/group.psd", 1, "</Layer group>"},
  };
  for (const auto& c : cases) {
    auto pic = open(c.name);
    if (!pic) GTEST_SKIP() << "the shared test files are not beside this checkout";
    EXPECT_EQ(pic->GetLayer(c.layer)->name, c.text) << c.name;
  }
}

TEST_F(shared_files, MasksComposeLikeTheExpectedPicture) {
  auto pic = open("psd/masks/2.psd");
  if (!pic) GTEST_SKIP() << "the shared test files are not beside this checkout";
  EXPECT_EQ(structure(*pic), "0 norm 128 mask | 0 norm 128 mask | 0 norm 128");
  paint::cx_image expected;
  ASSERT_TRUE(expected.load(qvtest::shared_testdata("psd/masks/2.png")));
  psdtest::recompose_all(*pic);
  // The middle layer is a solid colour fill whose pixels the file does not store (the expected
  // picture draws it from the fill's settings): only what lies outside its mask's rectangle, from
  // (8, 16) to (56, 64), is compared.
  int largest = 0;
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) {
      if (x >= 8 && x < 56 && y >= 16) continue;
      // The expected picture over white paper.
      const unsigned char* bgr = expected.pixel_address(x, y);
      const int a = *expected.alpha_address(x, y);
      const std::array<int, 3> c = psdtest::composite_at(*pic, x, y);
      for (int k = 0; k < 3; ++k) {
        const int want = (bgr[2 - k] * a + 255 * (255 - a) + 127) / 255;
        largest = std::max(largest, std::abs(c[static_cast<size_t>(k)] - want));
      }
    }
  EXPECT_LE(largest, 2);
}

TEST_F(shared_files, DepthsAndModesTheReaderDoesNotTakeFailCleanly) {
  std::vector<AnsiString> shown;
  hook_scope box(file_message, [&](const AnsiString& text, const AnsiString&) { shown.push_back(text); });
  const std::string deep = qvtest::read_file(qvtest::shared_testdata("psd/colormodes/4x4_16bit_rgb.psd"));
  const std::string cmyk = qvtest::read_file(qvtest::shared_testdata("psd/colormodes/4x4_8bit_cmyk.psd"));
  if (deep.empty() || cmyk.empty()) GTEST_SKIP() << "the shared test files are not beside this checkout";
  EXPECT_EQ(load_error(deep), "error");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(load_error(cmyk), "error");
  EXPECT_EQ(shown, (std::vector<AnsiString>{"対応していないモード"}));
}

TEST_F(shared_files, GreyFileOpensAsGreyPixels) {
  auto pic = open("psd/colormodes/4x4_8bit_grayscale.psd");
  if (!pic) GTEST_SKIP() << "the shared test files are not beside this checkout";
  for (int i = 0; i < pic->GetLayerCount(); ++i)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const std::array<int, 4> p = pictest::layer_pixel(pic->GetLayer(i), x, y);
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << i << " " << x << "," << y;
      }
}
