/*
 * Checks both directions of the blend key translation on a one-pixel picture: keys given to a
 * layer, with and without a plug-in registry in reach, and the keys a file would store for it.
 */
#include <gtest/gtest.h>

#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/pic_test_fixture.h"
#include "files/layer_blend_key.h"

using paint::make_blend_key;

struct blend_keys : pictest::fixture {};

TEST_F(blend_keys, KeysOfLoadedPlugInsBecomePlugInModes) {
  make(1, 1);
  paint::Layer* l = add_layer();
  paint::c_blend_plugins plugins;
  plugins.register_blend_dll(QV_SAMPLE_BLEND_PLUGIN);

  // The length is given because a plain literal would end at the zero byte and pass only three
  // characters.
  paint::set_layer_blend_key(l, std::string("inv\0", 4));
  EXPECT_EQ(l->blend_key, make_blend_key("inv "));
  EXPECT_EQ(l->blend_plugin, nullptr) << "no application, no plug-ins";

  // From here to the end of the test the lookup finds the registry, so the same key now gives a
  // plug-in mode.
  hook_scope app(blend_plugins_hook, [&] { return &plugins; });
  paint::set_layer_blend_key(l, std::string("inv\0", 4));
  EXPECT_EQ(l->blend_key, paint::blend_key_plugin);
  ASSERT_NE(l->blend_plugin, nullptr);
  EXPECT_EQ(l->blend_plugin->name, "invert");
  EXPECT_EQ(paint::layer_file_blend_key(l), "inv ");

  paint::set_layer_blend_key(l, "scrn");
  EXPECT_EQ(l->blend_key, make_blend_key("scrn"));
  EXPECT_EQ(l->blend_plugin, nullptr);
  EXPECT_EQ(paint::layer_file_blend_key(l), "scrn");
}

TEST_F(blend_keys, KeysAFileStores) {
  make(1, 1);
  paint::Layer* l = add_layer();
  // Set directly, because set_layer_blend_key stores this value only together with a record.
  l->blend_key = paint::blend_key_plugin;
  EXPECT_EQ(paint::layer_file_blend_key(l), "norm") << "a plug-in mode whose plug-in is gone";
  l->blend_key = paint::blend_key_pass;
  l->pass_through = 1;
  EXPECT_EQ(paint::layer_file_blend_key(l), "pass");
  l->blend_key = make_blend_key("mul ");
  // Must be cleared, since the flag is looked at before the stored key and would still give
  // "pass".
  l->pass_through = 0;
  EXPECT_EQ(paint::layer_file_blend_key(l), "mul ");
}
