#include "app/color_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app_services.h"
#include "foundation/config_file.h"

namespace paint {
namespace {

// Records every notice as text, in order.
struct recorder : ColorListener {
  void OnColorChanged(RgbHsv c, int slot) override {
    log.push_back("color " + std::to_string(slot) + " h" + std::to_string(c.hsv.h));
  }
  void OnActiveChanged(RgbHsv c, int slot) override {
    log.push_back("active " + std::to_string(slot) + " h" + std::to_string(c.hsv.h));
  }
  void OnTransparentChanged() override { log.push_back("transparent"); }
  std::vector<std::string> log;
};

class ColorMgrTest : public ::testing::Test {
 protected:
  c_config_file config_{700};
  hook_scope<decltype(main_config_hook)> config_scope_{main_config_hook, [this] { return &config_; }};
};

Hsv hsv(int h, int s, int v) {
  Hsv x;
  x.h = h;
  x.s = static_cast<unsigned char>(s);
  x.v = static_cast<unsigned char>(v);
  return x;
}

TEST_F(ColorMgrTest, StartsBlackOnWhiteWithoutSettingsAndIsTheGlobalWhileItLives) {
  EXPECT_EQ(get_color_mgr(), nullptr);
  EXPECT_EQ(get_draw_color(), 0u);
  {
    ColorMgr mgr;
    EXPECT_EQ(get_color_mgr(), &mgr);
    EXPECT_EQ(get_draw_color(), 0x000000u);
    EXPECT_EQ(get_back_color(), 0xffffffu);
    EXPECT_EQ(mgr.active_index, 0);
    EXPECT_FALSE(mgr.transparent);
    EXPECT_FALSE(mgr.linked);
    EXPECT_TRUE(mgr.hue_link && mgr.saturation_link && mgr.value_link);
  }
  EXPECT_EQ(get_color_mgr(), nullptr);
  set_draw_color(0x123456);  // no manager: nothing happens
  EXPECT_EQ(get_back_color(), 0u);
}

TEST_F(ColorMgrTest, LinkedHueFollowsTheDrawingColourAndSwapTurnsTheOffsetRound) {
  ColorMgr mgr;
  mgr.SetHsv(hsv(30, 200, 200));
  mgr.SetOtherHsv(hsv(0, 200, 200));
  mgr.SetLinked(true);
  EXPECT_EQ(mgr.hue_offset, 30);
  recorder r;
  mgr.AddListener(&r);
  mgr.SetHsv(hsv(10, 200, 200));
  EXPECT_EQ(mgr.GetOtherHsv().h, 340);
  // The background is told first, then the drawing colour.
  EXPECT_EQ(r.log, (std::vector<std::string>{"color 1 h340", "color 0 h10"}));

  mgr.SetTransparent(true);
  const uint16_t ramp_before = mgr.ramp[3 * 128];
  r.log.clear();
  mgr.SwapColors();
  EXPECT_EQ(mgr.active_index, 1);
  EXPECT_EQ(mgr.hue_offset, -30);
  EXPECT_TRUE(mgr.transparent);  // swapping leaves the transparent colour on
  EXPECT_EQ(mgr.ramp[3 * 128], ramp_before);
  EXPECT_EQ(r.log, (std::vector<std::string>{"active 1 h340"}));
  // The offset still means drawing minus background: drawing hue 100 puts the background at 130.
  mgr.SetHsv(hsv(100, 200, 200));
  EXPECT_EQ(mgr.GetOtherHsv().h, 130);
  EXPECT_FALSE(mgr.transparent);
}

TEST_F(ColorMgrTest, SaturationAndValueLinksClampAndUnlinkedComponentsStay) {
  ColorMgr mgr;
  mgr.SetHsv(hsv(0, 250, 100));
  mgr.SetOtherHsv(hsv(50, 50, 90));
  mgr.SetLinked(true);  // offsets: hue -50, saturation 200, value 10
  mgr.hue_link = false;
  mgr.SetHsv(hsv(120, 100, 5));
  EXPECT_EQ(mgr.GetOtherHsv().h, 50);
  EXPECT_EQ(mgr.GetOtherHsv().s, 0);  // 100 - 200 clamped
  EXPECT_EQ(mgr.GetOtherHsv().v, 0);  // 5 - 10 clamped
}

TEST_F(ColorMgrTest, ActiveSlotOutsideTheTwoSlotsChangesNothing) {
  ColorMgr mgr;
  mgr.SetHsv(hsv(30, 200, 200));
  mgr.SetOtherHsv(hsv(0, 200, 200));
  mgr.SetLinked(true);
  recorder r;
  mgr.AddListener(&r);
  for (int index : {-1, 2, 5}) {
    mgr.SetActiveSlot(index);
    EXPECT_EQ(mgr.active_index, 0);
    EXPECT_EQ(mgr.hue_offset, 30);
  }
  EXPECT_TRUE(r.log.empty());
  mgr.SetHsv(hsv(10, 200, 200));
  EXPECT_EQ(mgr.GetOtherHsv().h, 340);
}

TEST_F(ColorMgrTest, RampRunsFromTheBackgroundTowardsTheDrawingColour) {
  ColorMgr mgr;
  set_back_color(0xff0000);  // blue
  set_draw_color(0x0000ff);  // red
  const uint16_t* ramp = mgr.ramp;
  EXPECT_EQ(ramp[0], 0);  // entry 0: the background, red 0
  EXPECT_EQ(ramp[2], 65280);  // blue 255 x 256
  EXPECT_EQ(ramp[255 * 3 + 0], 65025);  // one step short of red 65280
  EXPECT_EQ(ramp[255 * 3 + 2], 255);
  EXPECT_EQ(ramp[128 * 3 + 0], 32640);
  EXPECT_EQ(ramp[256 * 3 + 0], 0);
}

TEST_F(ColorMgrTest, GreysKeepTheHueOnlyThroughTheSettersThatSaySo) {
  ColorMgr mgr;
  mgr.SetOtherHsv(hsv(200, 100, 100));
  set_back_color(0x808080);
  EXPECT_EQ(mgr.GetOtherHsv().h, 200);
  EXPECT_EQ(mgr.GetOtherHsv().s, 0);
  EXPECT_EQ(mgr.GetOtherColor(), 0x808080u);
  mgr.SetHsv(hsv(200, 100, 100));
  set_draw_color(0x808080);
  EXPECT_EQ(mgr.GetHsv().s, 0);
  EXPECT_EQ(mgr.GetHsv().v, 128);
  EXPECT_EQ(mgr.GetHsv().h, 0);
}

TEST_F(ColorMgrTest, ResetGivesBlackOnWhiteWithoutLink) {
  ColorMgr mgr;
  mgr.SetColor(0x336699);
  mgr.SwapColors();
  mgr.SetColor(0x123456);
  mgr.ResetColors();
  EXPECT_EQ(mgr.active_index, 0);
  EXPECT_EQ(mgr.GetColor(), 0x000000u);
  EXPECT_EQ(mgr.GetOtherColor(), 0xffffffu);
  EXPECT_EQ(mgr.GetSlotColor(1), 0xffffffu);
  EXPECT_EQ(mgr.GetSlotColor(7), 0u);
}

TEST_F(ColorMgrTest, TransparentIsToldOnlyWhenItChanges) {
  ColorMgr mgr;
  recorder r;
  mgr.AddListener(&r);
  mgr.SetTransparent(false);
  mgr.SetTransparent(true);
  mgr.SetTransparent(true);
  mgr.SetColor(0x0000ff);
  EXPECT_EQ(r.log, (std::vector<std::string>{"transparent", "color 0 h0", "transparent"}));
  mgr.RemoveListener(&r);
  mgr.SetTransparent(true);
  EXPECT_EQ(r.log.size(), 3u);
}

TEST_F(ColorMgrTest, ColoursAndActiveSlotSurviveARestartThroughTheSettings) {
  {
    ColorMgr mgr;
    mgr.SetHsv(hsv(120, 255, 255));
    mgr.SetOtherHsv(hsv(240, 255, 64));
    mgr.SwapColors();
  }
  EXPECT_EQ(config_.get_int("color[0].h", -1), 120);
  EXPECT_EQ(config_.get_int("color[1].s", -1), 255);
  EXPECT_EQ(config_.get_int("color[1].v", -1), 64);
  EXPECT_EQ(config_.get_int("color_index", -1), 1);
  ColorMgr again;
  EXPECT_EQ(again.active_index, 1);
  EXPECT_EQ(again.GetColor(), 0x400000u);  // hue 240: blue at value 64
  EXPECT_EQ(again.GetOtherColor(), 0x00ff00u);
}

// The HSV keys alone lose colours whose hue is not a whole degree: (255, 97, 0) has hue 22.8,
// stored as 22, which gives back (255, 93, 0). Every colour comes back as it was set.
TEST_F(ColorMgrTest, ColoursComeBackExactlyAfterARestart) {
  struct row {
    int r, g, b;
  };
  const row table[] = {
      {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 97, 0},   {128, 64, 200}, {250, 128, 3},
      {255, 254, 0}, {0, 0, 0},     {255, 255, 255}, {40, 40, 41},   {1, 2, 3},
  };
  for (const row& c : table) {
    const uint32_t rgb = static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16);
    const uint32_t back = static_cast<uint32_t>(c.b | c.g << 8 | c.r << 16);  // the other way round
    Hsv drawn, other;
    {
      ColorMgr mgr;
      mgr.SetColor(rgb);
      mgr.SetOtherColor(back);
      drawn = mgr.GetHsv();
      other = mgr.GetOtherHsv();
    }
    ColorMgr again;
    EXPECT_EQ(again.GetColor(), rgb) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(again.GetOtherColor(), back) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(again.GetHsv().h, drawn.h);
    EXPECT_EQ(again.GetHsv().s, drawn.s);
    EXPECT_EQ(again.GetHsv().v, drawn.v);
    EXPECT_EQ(again.GetOtherHsv().h, other.h);
  }
  // What the keys hold for (255, 97, 0) in the drawing slot.
  {
    ColorMgr mgr;
    mgr.SetColor(0x0061ffu);
  }
  EXPECT_EQ(config_.get_int("color[0].h", -1), 22);
  EXPECT_EQ(config_.get_int("color[0].s", -1), 255);
  EXPECT_EQ(config_.get_int("color[0].v", -1), 255);
  EXPECT_EQ(config_.get_int("color[0].r", -1), 255);
  EXPECT_EQ(config_.get_int("color[0].g", -1), 97);
  EXPECT_EQ(config_.get_int("color[0].b", -1), 0);
  // A grey keeps the hue its slot had.
  {
    ColorMgr mgr;
    mgr.SetHsv(hsv(200, 0, 90));
  }
  ColorMgr grey;
  EXPECT_EQ(grey.GetColor(), 0x5a5a5au);
  EXPECT_EQ(grey.GetHsv().h, 200);
}

// The settings file is the user's to edit: HSV keys changed by hand win over an RGB beside them
// that no longer agrees, and an RGB out of range is passed over.
TEST_F(ColorMgrTest, HandEditedHsvKeysWinOverTheStoredRgb) {
  {
    ColorMgr mgr;
    mgr.SetColor(0x0061ffu);  // (255, 97, 0)
  }
  config_.set_int("color[0].h", 120);
  ColorMgr edited;
  EXPECT_EQ(edited.GetColor(), 0x00ff00u);
  EXPECT_EQ(edited.GetHsv().h, 120);
  config_.set_int("color[0].h", 22);
  config_.set_int("color[0].r", 255);
  config_.set_int("color[0].g", 300);
  config_.set_int("color[0].b", 0);
  ColorMgr out_of_range;
  EXPECT_EQ(out_of_range.GetColor(), 0x005dffu);  // (255, 93, 0) from the HSV
}

TEST_F(ColorMgrTest, StoredActiveIndexIsClampedToTheTwoSlots) {
  const std::pair<int, int> cases[] = {{5, 1}, {-3, 0}, {1, 1}};
  for (auto [stored, expected] : cases) {
    config_.set_int("color_index", stored);
    ColorMgr mgr;
    EXPECT_EQ(mgr.active_index, expected) << stored;
  }
}

// Stored colours out of their ranges are held to the nearest value a slot can hold, never wrapped
// round: a saturation of 300 is full saturation (wrapped it would be 44, a pale colour).
TEST_F(ColorMgrTest, StoredColoursAreClampedToTheirRanges) {
  struct row {
    int h, s, v;         // stored for the drawing colour
    int eh, es, ev;      // the slot read back
    unsigned rgb;        // its colour, 0xBBGGRR
  };
  const row table[] = {
      {0, 300, 255, 0, 255, 255, 0x0000ffu},      // pure red, not 44 saturation
      {120, 255, 256, 120, 255, 255, 0x00ff00u},  // value 256 is 255, not 0
      {240, -1, 200, 240, 0, 200, 0xc8c8c8u},     // saturation -1 is 0 (grey), not 255
      {400, 255, 255, 359, 255, 255, 0x0400ffu},  // hue past the circle is its end
      {-30, 255, -200, 0, 255, 0, 0x000000u},
      {359, 255, 255, 359, 255, 255, 0x0400ffu},  // in range: as stored
  };
  for (const row& r : table) {
    config_.set_int("color[0].h", r.h);
    config_.set_int("color[0].s", r.s);
    config_.set_int("color[0].v", r.v);
    config_.set_int("color[1].s", 1000);
    ColorMgr mgr;
    const RgbHsv& c = mgr.slots[0];
    EXPECT_EQ(c.hsv.h, r.eh) << r.h << " " << r.s << " " << r.v;
    EXPECT_EQ(c.hsv.s, r.es) << r.h << " " << r.s << " " << r.v;
    EXPECT_EQ(c.hsv.v, r.ev) << r.h << " " << r.s << " " << r.v;
    EXPECT_EQ(mgr.GetColor(), r.rgb) << r.h << " " << r.s << " " << r.v;
    EXPECT_EQ(mgr.slots[1].hsv.s, 255);
  }
}

TEST(ColorHelpers, GreyWeightsAndPlatformColours) {
  EXPECT_EQ(rgb_to_gray(0xffffff), 255);
  EXPECT_EQ(rgb_to_gray(0x0000ff), 76);  // 77 x 255 >> 8
  EXPECT_EQ(rgb_to_gray(0x00ff00), 149);
  const Rgb c = rgb_of_tcolor(0x123456);
  EXPECT_EQ(c.r, 0x56);
  EXPECT_EQ(c.b, 0x12);
}

}  // namespace
}  // namespace paint
