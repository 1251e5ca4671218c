#include "document/compose/blend_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_dispatch.h"
#include "document/compose/layer_kernels.h"
#include "platform/data_root.h"
#include "platform/debug_output.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Fills <data root>/plugin/blend/ with the built plug-ins (named so that they load in this
// order), a library that is no library and a file that is no plug-in at all; removes it after.
class plugin_folder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(get_exe_dir()) + "/plugin/blend";
    fs::create_directories(folder_);
    fs::copy_file(QV_SAMPLE_BLEND_PLUGIN, folder_ / "a_sample.so");
    fs::copy_file(QV_TEST_PLUGIN_NO_MERGE, folder_ / "b_no_merge.so");
    fs::copy_file(QV_TEST_PLUGIN_NO_BLEND, folder_ / "c_no_blend.so");
    qvtest::write_file((folder_ / "x.so").string(), "this is no shared object");
    qvtest::write_file((folder_ / "readme.txt").string(), "not a plug-in");
  }
  void TearDown() override { fs::remove_all(folder_.parent_path()); }

  fs::path folder_;
};

TEST_F(plugin_folder, LoadsEveryLibraryAndTheFunctionsOfTheGoodOnes) {
  std::vector<std::string> lines;
  hook_scope capture(debug_output_hook, [&](const char* text) { lines.emplace_back(text); });
  paint::c_blend_plugins plugins;
  plugins.load_blend_plugins();

  ASSERT_EQ(plugins.dlls().size(), 4);
  EXPECT_NE(plugins.dlls()[0]->module, nullptr);
  EXPECT_NE(plugins.dlls()[2]->module, nullptr) << "a library without blend stays loaded";
  EXPECT_EQ(plugins.dlls()[3]->module, nullptr);
  EXPECT_EQ(plugins.dlls()[3]->file_name, (folder_ / "x.so").string());

  struct expected_func {
    const char* key;
    const char* name;
    int index;
    bool has_merge;
  };
  const expected_func want[] = {
      {"diff", "difference", 0, true},         {"inv ", "invert", 1, true},
      {"ab", "two letters", 0, false},         {"diff", "second difference", 1, false},
      {"toolong", "long key", 2, false},
  };
  ASSERT_EQ(plugins.funcs().size(), 5) << "the library without blend adds nothing";
  for (int i = 0; i < 5; ++i) {
    const paint::c_blend_func_data* f = plugins.funcs()[static_cast<size_t>(i)];
    EXPECT_EQ(f->key, want[i].key);
    EXPECT_EQ(f->name, want[i].name);
    EXPECT_EQ(f->index, want[i].index);
    EXPECT_EQ(f->merge != nullptr, want[i].has_merge);
    EXPECT_NE(f->blend, nullptr);
  }

  auto mentions = [&](const char* file) {
    for (const auto& l : lines)
      if (l.find(file) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("x.so")) << "a library that fails to load is reported";
  EXPECT_TRUE(mentions("c_no_blend.so"));
  EXPECT_FALSE(mentions("a_sample.so"));
}

TEST_F(plugin_folder, LookupByKeyAndByName) {
  paint::c_blend_plugins plugins;
  plugins.load_blend_plugins();
  const auto& f = plugins.funcs();

  EXPECT_EQ(plugins.find_blend_func_by_key("inv "), f[1]);
  EXPECT_EQ(plugins.find_blend_func_by_key("inv"), nullptr);
  EXPECT_EQ(plugins.find_blend_func_by_key("diff"), f[0]) << "the first registered wins";
  EXPECT_EQ(plugins.find_blend_func_by_key("toolong"), f[4]);
  EXPECT_EQ(plugins.find_blend_func_by_key("nob"), nullptr);
  EXPECT_EQ(plugins.find_blend_func("second difference"), f[3]);
  EXPECT_EQ(plugins.find_blend_func("Difference"), nullptr);

  EXPECT_EQ(find_blend_func_by_key("diff"), nullptr) << "no application, no plug-ins";
  EXPECT_EQ(find_blend_func("invert"), nullptr);
  hook_scope app(blend_plugins_hook, [&] { return &plugins; });
  EXPECT_EQ(find_blend_func_by_key("ab"), f[2]);
  EXPECT_EQ(find_blend_func("invert"), f[1]);
}

TEST(BlendPlugins, MissingFolderLoadsNothing) {
  paint::c_blend_plugins plugins;
  plugins.load_blend_plugins();
  EXPECT_EQ(plugins.dlls().size(), 0);
  EXPECT_EQ(plugins.funcs().size(), 0);
}

TEST(BlendPlugins, SampleBlendsOntoCompositeAndMergesInFolders) {
  paint::c_blend_plugins plugins;
  plugins.register_blend_dll(QV_SAMPLE_BLEND_PLUGIN);
  paint::layer_blend layer;
  layer.key = paint::blend_key_plugin;
  layer.plugin = plugins.find_blend_func_by_key("diff");
  ASSERT_NE(layer.plugin, nullptr);

  const uint8_t src[8] = {50, 250, 0, 255, 50, 250, 0, 0};
  uint8_t dst[8] = {200, 10, 7, 33, 200, 10, 7, 44};
  blend_onto_composite(dst, src, src + 3, 4, 2, layer);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 8),
            (std::vector<uint8_t>{150, 240, 7, 33, 200, 10, 7, 44}));

  // In a folder over an opaque lower pixel the difference shows; over a clear one the upper does.
  uint8_t folder[8] = {200, 10, 7, 255, 200, 10, 7, 0};
  const uint8_t lower[8] = {200, 10, 7, 255, 200, 10, 7, 0};
  blend_into_folder(folder, src, 2, layer);
  EXPECT_EQ(std::vector<uint8_t>(folder, folder + 8),
            (std::vector<uint8_t>{150, 240, 7, 255, 200, 10, 7, 0}));
  // The same with the folder's pixels read from another buffer.
  uint8_t apart[8] = {};
  blend_into_folder(apart, lower, src, 2, layer);
  EXPECT_EQ(std::vector<uint8_t>(apart, apart + 8), std::vector<uint8_t>(folder, folder + 8));
}

TEST(BlendPlugins, BlendRunsOnSeveralThreadsAtOnce) {
  paint::c_blend_plugins plugins;
  plugins.register_blend_dll(QV_SAMPLE_BLEND_PLUGIN);
  paint::layer_blend layer;
  layer.plugin = plugins.find_blend_func("invert");
  ASSERT_NE(layer.plugin, nullptr);

  std::mt19937 rng(11);
  std::vector<uint8_t> src(tile_pixel_count * 4), base(tile_pixel_count * 4);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  for (auto& b : base) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> whole = base, split = base;
  blend_onto_composite(whole.data(), src.data(), src.data() + 3, 4, tile_pixel_count, layer);

  const size_t chunk = tile_pixel_count / 4 + 1;
  std::vector<std::thread> workers;
  for (size_t start = 0; start < tile_pixel_count; start += chunk) {
    const size_t n = std::min(chunk, tile_pixel_count - start);
    workers.emplace_back([&, start, n] {
      blend_onto_composite(split.data() + start * 4, src.data() + start * 4,
                           src.data() + start * 4 + 3, 4, n, layer);
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(split, whole);
}

}  // namespace
