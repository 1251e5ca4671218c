#include "document/compose/blend_dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_plugin.h"
#include "document/compose/composite_kernels.h"
#include "document/compose/layer_kernels.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes random_pixels(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  bytes p(count * 4);
  for (auto& b : p) b = static_cast<uint8_t>(rng());
  return p;
}

std::array<uint8_t, 256> dispatch_opacity_table(int opacity) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i * opacity / 255);
  return t;
}

using composite_kernel = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, size_t);

TEST(BlendDispatch, OntoCompositeChoosesTheKernelByKey) {
  struct row {
    uint32_t key;
    composite_kernel kernel;  // null: the layer is not drawn
  };
  const row rows[] = {
      {paint::blend_key_normal, composite_normal},   {paint::blend_key_plugin, composite_normal},
      {paint::blend_key_multiply, composite_multiply}, {paint::blend_key_add, composite_add},
      {paint::blend_key_screen, composite_screen},   {paint::blend_key_overlay, composite_overlay},
      {paint::blend_key_pass, nullptr},              {paint::make_blend_key("diff"), nullptr},
  };
  const size_t n = 300;
  const bytes src = random_pixels(n, 1), base = random_pixels(n, 2);
  for (const auto& r : rows) {
    SCOPED_TRACE(paint::blend_key_chars(r.key));
    paint::layer_blend layer;
    layer.key = r.key;
    bytes got = base, want = base;
    blend_onto_composite(got.data(), src.data(), src.data() + 3, 4, n, layer);
    if (r.kernel) r.kernel(want.data(), src.data(), src.data() + 3, 4, n);
    EXPECT_EQ(got, want);
  }
}

TEST(BlendDispatch, IntoFolderChoosesTheKernelByKey) {
  using layer_kernel = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t, const uint8_t*,
                                const uint8_t*);
  struct row {
    uint32_t key;
    layer_kernel kernel;
  };
  const row rows[] = {
      {paint::blend_key_normal, blend_layer_normal},     {paint::blend_key_multiply, blend_layer_multiply},
      {paint::blend_key_add, blend_layer_add},           {paint::blend_key_screen, blend_layer_screen},
      {paint::blend_key_overlay, blend_layer_normal},    {paint::blend_key_pass, blend_layer_normal},
      {paint::blend_key_plugin, blend_layer_normal},
  };
  const auto table = dispatch_opacity_table(200);
  const size_t n = 300;
  const bytes src = random_pixels(n, 3), base = random_pixels(n, 4);
  for (const auto& r : rows) {
    SCOPED_TRACE(paint::blend_key_chars(r.key));
    paint::layer_blend child;
    child.key = r.key;
    child.opacity_table = table.data();
    bytes got = base, want(n * 4);
    blend_into_folder(got.data(), src.data(), n, child);
    r.kernel(want.data(), base.data(), src.data(), n, paint::identity_alpha_table(), table.data());
    EXPECT_EQ(got, want);
    // Read from another buffer, the folder's pixels give the same result and stay untouched.
    bytes apart(n * 4, 0x5A);
    blend_into_folder(apart.data(), base.data(), src.data(), n, child);
    EXPECT_EQ(apart, want);
  }
}

// What the fake plug-in functions were called with.
struct plugin_call {
  int calls = 0;
  const uint8_t *a = nullptr, *b = nullptr, *c = nullptr, *alpha1 = nullptr, *alpha2 = nullptr;
  std::vector<int> ints;
  bytes upper_alpha;
} last;

void fake_blend(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int pixel_stride,
                int alpha_stride, int channels, int count, int index) {
  last.calls++;
  last.a = dst;
  last.b = src;
  last.alpha1 = alpha;
  last.ints = {pixel_stride, alpha_stride, channels, count, index};
}

void fake_merge(uint8_t* out, const uint8_t* upper, const uint8_t* lower,
                const uint8_t* upper_alpha, const uint8_t* lower_alpha, int pixel_stride,
                int upper_stride, int lower_stride, int channels, int count, int index) {
  last.calls++;
  last.a = out;
  last.b = upper;
  last.c = lower;
  last.alpha1 = upper_alpha;
  last.alpha2 = lower_alpha;
  last.ints = {pixel_stride, upper_stride, lower_stride, channels, count, index};
  last.upper_alpha.clear();
  for (int i = 0; i < count; ++i) last.upper_alpha.push_back(upper_alpha[i * upper_stride]);
}

TEST(BlendDispatch, PluginRecordsDecideOverTheKey) {
  paint::c_blend_func_data record;
  record.blend = fake_blend;
  record.merge = fake_merge;
  record.index = 7;
  const auto table = dispatch_opacity_table(128);
  paint::layer_blend layer;
  layer.key = paint::blend_key_multiply;  // ignored: the plug-in decides
  layer.plugin = &record;
  layer.opacity_table = table.data();

  const bytes src = random_pixels(tile_pixel_count, 5);
  bytes dst = random_pixels(tile_pixel_count, 6);
  const bytes packed(tile_pixel_count, 9);
  last = {};
  blend_onto_composite(dst.data(), src.data(), packed.data(), 1, 100, layer);
  EXPECT_EQ(last.calls, 1);
  EXPECT_EQ(last.a, dst.data());
  EXPECT_EQ(last.b, src.data());
  EXPECT_EQ(last.alpha1, packed.data());
  EXPECT_EQ(last.ints, (std::vector<int>{4, 1, 3, 100, 7}));

  last = {};
  blend_into_folder(dst.data(), src.data(), tile_pixel_count, layer);
  EXPECT_EQ(last.calls, 1);
  EXPECT_EQ(last.a, dst.data());
  EXPECT_EQ(last.b, src.data());
  EXPECT_EQ(last.c, dst.data());
  EXPECT_EQ(last.alpha2, dst.data() + 3);
  EXPECT_EQ(last.ints, (std::vector<int>{4, 4, 4, 3, 4096, 7}));
  for (size_t i = 0; i < tile_pixel_count; ++i)
    ASSERT_EQ(last.upper_alpha[i], table[src[i * 4 + 3]]) << i;

  // Without merge the child blends as normal inside its folder.
  record.merge = nullptr;
  last = {};
  bytes got = dst, want(dst.size());
  blend_into_folder(got.data(), src.data(), tile_pixel_count, layer);
  EXPECT_EQ(last.calls, 0);
  blend_layer_normal(want.data(), dst.data(), src.data(), tile_pixel_count,
                     paint::identity_alpha_table(), table.data());
  EXPECT_EQ(got, want);
}

}  // namespace
