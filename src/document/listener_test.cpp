#include <gtest/gtest.h>

#include "document/pic_listener.h"

using namespace paint;

TEST(Listeners, PicListenerKeepsItsNameAndEnabledFlag) {
  PicListener l("app_impl");
  EXPECT_EQ(l.name, "app_impl");
  EXPECT_EQ(l.enabled, 1);
  // Every default does nothing.
  l.OnUndoRecord();
  l.OnPicMessage("ruler_on");
  l.OnLayerChanged(nullptr, 3);
}

TEST(Listeners, ColourListenerOverridingOnlyTheChangeSeesActiveChangesToo) {
  struct colours : ColorListener {
    int changes = 0, last_slot = -1, last_red = -1;
    void OnColorChanged(RgbHsv c, int slot) override {
      ++changes;
      last_slot = slot;
      last_red = c.rgb.r;
    }
  } l;
  RgbHsv c;
  c.rgb = Rgb(200, 0, 0);
  l.OnColorChanged(c, 0);
  l.OnActiveChanged(c, 1);
  l.OnTransparentChanged();
  EXPECT_EQ(l.changes, 2);
  EXPECT_EQ(l.last_slot, 1);
  EXPECT_EQ(l.last_red, 200);
}

TEST(Listeners, AppListenerDefaultsDoNothing) {
  struct app : AppListener {
    int tool = 0;
    void OnToolChanged(int t) override { tool = t; }
  } l;
  l.OnActivePicChanged(nullptr);
  l.OnToolOptionChanged(2, 3);
  l.OnToolChanged(7);
  EXPECT_EQ(l.tool, 7);
}
