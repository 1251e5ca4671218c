// The colour sliders, the colour boxes and the HSV pickers against a live colour manager: what
// reaches the manager, what the controls show from its notices, the pickers' pixels and hit tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/color_mgr.h"
#include "commands/command_blocks.h"
#include "commands/command_dispatch.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "platform/gui/forms.h"
#include "foundation/key_state.h"
#include "widgets/color_sliders.h"
#include "widgets/hsv_picker.h"

namespace {

// Packs a point as mouse messages carry it, x in the low word and y in the high word. The 16-bit
// casts come first so that a negative x cannot spill into y: -1 becomes 0xFFFF.
LPARAM at_point(int x, int y) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

Hsv hsv(int h, int s, int v) {
  Hsv x;
  x.h = h;
  x.s = static_cast<unsigned char>(s);
  x.v = static_cast<unsigned char>(v);
  return x;
}

// The bitmap stores blue first, so the bytes are read backwards to give red, green, blue.
std::vector<int> rgb_at(const c_dib24& dib, int x, int y) {
  const unsigned char* p = dib.pixel_address(x, y);
  return {p[2], p[1], p[0]};
}

// Keeps the slot of each colour notice in order of arrival, so the list's size is the number of
// notices.
struct color_counter : paint::ColorListener {
  void OnColorChanged(RgbHsv, int slot) override { slots.push_back(slot); }
  std::vector<int> slots;
};

// A colour manager over an empty settings file, and a host window for the controls.
class ColourControls : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so the settings hook and the manager
  // exist before a test creates its first control.
  ColourControls() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 400, 400);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 400, 400);
    form->Show();
  }
  // Freeing the form first destroys the controls while the manager still lives, which their
  // destructors need to remove their listeners. Several tests end on a press without a release,
  // hence the ReleaseCapture.
  ~ColourControls() override {
    form->Free();
    ReleaseCapture();
    g_hsv_control_style = saved_style;
    g_setting_30480 = saved_inverted;
  }
  void press(TControl* c, int x, int y, WPARAM keys = MK_LBUTTON) { c->Perform(WM_LBUTTONDOWN, keys, at_point(x, y)); }
  void drag(TControl* c, int x, int y) { c->Perform(WM_MOUSEMOVE, MK_LBUTTON, at_point(x, y)); }
  void release(TControl* c, int x, int y) { c->Perform(WM_LBUTTONUP, 0, at_point(x, y)); }

  // Declaration order matters here: the hook returns the address of config, and the manager is
  // built after both and destroyed before them.
  paint::c_config_file config{700};
  hook_scope<decltype(main_config_hook)> config_scope{main_config_hook, [this] { return &config; }};
  paint::ColorMgr mgr;
  TForm* form;
  sgui::TWinControl2* host;
  // Read before the constructor body and put back by the destructor, so a test that switches the
  // picker style or the inversion does not affect the next one.
  const int saved_style = g_hsv_control_style;
  const bool saved_inverted = g_setting_30480;
};

// --- sliders ------------------------------------------------------------------------------------

TEST_F(ColourControls, RedSliderDragKeepsTheActiveGreenAndBlue) {
  mgr.SetColor(10 + 256 * 20 + 65536 * 30);
  auto* rgb = new TRGBControl(host);
  rgb->SetParent(host);
  rgb->SetBounds(0, 0, 270, 85);
  EXPECT_EQ(rgb->red->Left(), 5);
  EXPECT_EQ(rgb->green->Top(), 27);
  EXPECT_EQ(rgb->blue->Width(), 260);
  EXPECT_EQ(rgb->red->value, 10);
  color_counter counter;
  mgr.AddListener(&counter);
  press(rgb->red, 105, 20);  // track 5..255: x 105 is 100 of 255
  drag(rgb->red, 205, 20);
  release(rgb->red, 205, 20);
  mgr.RemoveListener(&counter);
  // The shift drops the red byte, leaving green in the low byte and blue above it: 20 + 256 * 30.
  EXPECT_EQ(mgr.GetColor() >> 8, 20u + 256 * 30) << "green and blue kept";
  EXPECT_NE(mgr.GetColor() & 0xFF, 10u);
  // The slider may stop between whole numbers; the cast truncates its value just as the control
  // does before sending it.
  EXPECT_EQ(mgr.GetColor() & 0xFF, static_cast<uint32_t>(rgb->red->value));
  EXPECT_GE(counter.slots.size(), 2u) << "one colour per slider change";
}

TEST_F(ColourControls, SaturationShowsHundredAndTypedFiftySetsHalf) {
  mgr.SetHsv(hsv(40, 255, 128));
  auto* sliders = new THSVSliders(host);
  sliders->SetParent(host);
  sliders->SetBounds(0, 0, 270, 85);
  EXPECT_EQ(std::string(sliders->saturation->ValueText(sliders->saturation->value).c_str()), "100");
  EXPECT_EQ(sliders->hue->value, 40);
  // The keys are 5, 0 and Enter. Typed 50 of 100 is 127.5 on the 0..255 scale and is truncated to
  // 127; hue and value stay because only the changed slider's part is replaced.
  for (int key : {0x35, 0x30, 13}) sliders->saturation->KeyInput(key);
  EXPECT_EQ(mgr.GetHsv().s, 127);
  EXPECT_EQ(mgr.GetHsv().h, 40);
  EXPECT_EQ(mgr.GetHsv().v, 128);
}

TEST_F(ColourControls, NoticeForTheInactiveSlotMovesBothSliderGroups) {
  auto* rgb = new TRGBControl(host);
  rgb->SetParent(host);
  auto* sliders = new THSVSliders(host);
  sliders->SetParent(host);
  // Pure red is hue 0 with full saturation and value, so both groups can be checked against exact
  // numbers although slot 0 stays active.
  mgr.SetOtherColor(0x0000FF);  // red, in the background slot
  EXPECT_EQ(rgb->red->value, 255);
  EXPECT_EQ(rgb->green->value, 0);
  EXPECT_EQ(sliders->hue->value, 0);
  EXPECT_EQ(sliders->saturation->value, 255);
  EXPECT_EQ(sliders->value->value, 255);
  // Deleted by hand while the manager is alive, so that its listener list can be inspected
  // afterwards.
  delete rgb;
  delete sliders;
  EXPECT_EQ(mgr.listeners.size(), 0) << "the destructors leave the manager";
}

// --- colour boxes -------------------------------------------------------------------------------

TEST_F(ColourControls, ColourBoxesAtCreationAndAfterSetSize) {
  auto* fb = new TFBColorControl(host);
  fb->SetParent(host);
  auto bounds = [](TControl* c) { return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}; };
  EXPECT_EQ(bounds(fb->boxes[0]), (std::vector<int>{4, 4, 20, 20}));
  EXPECT_EQ(bounds(fb->boxes[1]), (std::vector<int>{18, 18, 20, 20}));
  EXPECT_EQ(bounds(fb->transparent_box), (std::vector<int>{0, 26, 12, 12}));
  // Slot 1 is made active before the resize, so SetSize has to restack the boxes with the second
  // one in front.
  mgr.SetActiveSlot(1);
  fb->SetSize(40);
  EXPECT_EQ(bounds(fb), (std::vector<int>{0, 0, 40, 40}));
  // For n = 40 the boxes are 40 / 2 + 2 = 22 wide, the second starts at 40 - 22 = 18, and the
  // transparent box is 40 / 2 - 4 = 16 wide, starting at 40 - 16 = 24.
  EXPECT_EQ(bounds(fb->boxes[0]), (std::vector<int>{0, 0, 22, 22}));
  EXPECT_EQ(bounds(fb->boxes[1]), (std::vector<int>{18, 18, 22, 22}));
  EXPECT_EQ(bounds(fb->transparent_box), (std::vector<int>{0, 24, 16, 16}));
  // Position in the parent's child list, where a later child is drawn over an earlier one; -1 if
  // the control is not a child.
  auto order = [fb](TControl* c) {
    for (int i = 0; i < fb->ControlCount(); ++i)
      if (fb->Controls(i) == c) return i;
    return -1;
  };
  EXPECT_GT(order(fb->boxes[1]), order(fb->boxes[0])) << "the active box on top";
  // No resize this time: the manager's notice alone must bring the first box forward.
  mgr.SetActiveSlot(0);
  EXPECT_GT(order(fb->boxes[0]), order(fb->boxes[1]));
}

TEST_F(ColourControls, BoxPressWithTransparentModeRunsTheTransparentCommand) {
  std::vector<int> run;
  auto& block = paint::find_command_block(0x9050);
  // The spy stands in for the command's action, so a run is only recorded and the transparent mode
  // stays as the test set it. The command is also reported as enabled, so its state cannot block
  // the run.
  hook_scope<decltype(block.exec)> exec_spy{block.exec, [&](int id) { run.push_back(id); }};
  hook_scope<decltype(block.enabled)> enabled{block.enabled, [](int) { return true; }};
  auto* fb = new TFBColorControl(host);
  fb->SetParent(host);
  press(fb->boxes[1], 5, 5);
  EXPECT_EQ(mgr.active_index, 1);
  EXPECT_TRUE(run.empty()) << "transparent mode off";
  // Back to slot 0, so that the next press has to change the slot as well as run the command.
  mgr.SetActiveSlot(0);
  mgr.SetTransparent(true);
  press(fb->boxes[1], 5, 5);
  EXPECT_EQ(mgr.active_index, 1);
  EXPECT_EQ(run, (std::vector<int>{0x9050}));
  press(fb->transparent_box, 2, 2);
  EXPECT_EQ(run, (std::vector<int>{0x9050, 0x9050}));
}

// --- ring picker --------------------------------------------------------------------------------

class RingPicker : public ColourControls {
 protected:
  // A side of 150 puts the centre at 75, 75 and the outer radius at 75; the coordinates in the
  // ring tests rest on this.
  RingPicker() {
    ring = new v_hsv_ctrl2(host);
    ring->SetParent(host);
    ring->SetBounds(0, 0, 150, 150);
  }
  v_hsv_ctrl2* ring;
};

TEST_F(RingPicker, HueGeometryAndRingPixels) {
  // The expected edge and background pixels below are computed for a face colour of 224, so
  // another value would make them meaningless.
  ASSERT_EQ(paint::g_btn_face_r, 224) << "the offscreen button face";
  // Hue 150 lies to the right and the hue falls going up: 60 at the top, then 60 - 90 wraps to 330
  // at the left, and 240 at the bottom.
  EXPECT_EQ(ring->HueAt(149, 75), 150);
  EXPECT_EQ(ring->HueAt(75, 0), 60);
  EXPECT_EQ(ring->HueAt(75, 149), 240);
  EXPECT_EQ(ring->HueAt(0, 75), 330);
  EXPECT_EQ(ring->HuePoint(150).x, 138);
  EXPECT_EQ(ring->HuePoint(150).y, 75);
  ring->CreateRing();
  ASSERT_TRUE(ring->ring);
  EXPECT_EQ(rgb_at(*ring->ring, 148, 75), (std::vector<int>{0, 255, 127}));
  // Edge pixels are mixed with the face colour. Here 1/16 of 224 goes into 0, 255, 127, giving 14,
  // 253, 133; the inner edge below takes 3/16, giving 42, 249, 145.
  EXPECT_EQ(rgb_at(*ring->ring, 149, 75), (std::vector<int>{14, 253, 133})) << "outer edge";
  EXPECT_EQ(rgb_at(*ring->ring, 132, 75), (std::vector<int>{42, 249, 145})) << "inner edge";
  EXPECT_EQ(rgb_at(*ring->ring, 131, 75), (std::vector<int>{224, 224, 224})) << "centre disc";
  EXPECT_EQ(rgb_at(*ring->ring, 1, 1), (std::vector<int>{224, 224, 224})) << "corner";
}

TEST_F(RingPicker, TriangleMapAndClamping) {
  ring->Draw();  // builds the ring, the map and the triangle
  ASSERT_TRUE(ring->triangle_map);
  int s = -1, v = -1;
  ring->SvAt(75, 75, &s, &v);
  EXPECT_EQ(s, 128);
  EXPECT_EQ(v, 170);
  ring->SvAt(75, 125, &s, &v);  // in the disc below the triangle: onto its lower edge
  EXPECT_EQ(s, 255);
  EXPECT_EQ(v, 86);
  // Points beyond a corner give that corner: full colour to the right, and black at the lower left
  // in the next case.
  ring->SvAt(140, 75, &s, &v);
  EXPECT_EQ(s, 255);
  EXPECT_EQ(v, 255);
  ring->SvAt(30, 140, &s, &v);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 0);
  TPoint at;
  // SvPoint is the inverse of SvAt: the point found for 128, 170 must read back as the same pair.
  ASSERT_TRUE(ring->SvPoint(128, 170, &at));
  ring->SvAt(at.x, at.y, &s, &v);
  EXPECT_EQ(s, 128);
  EXPECT_EQ(v, 170);
}

TEST_F(RingPicker, PressesPickHueOrSaturationAndValue) {
  // Three different values, so a press that changes the wrong part shows up.
  mgr.SetHsv(hsv(10, 50, 60));
  press(ring, 2, 2);  // corner, outside R
  EXPECT_EQ(ring->drag_part, 0);
  EXPECT_EQ(mgr.GetHsv().h, 10);
  release(ring, 2, 2);

  // The drag part is fixed by this press on the ring, so the move into the disc below keeps
  // changing the hue; straight above the centre that is 60.
  press(ring, 148, 75);
  EXPECT_EQ(mgr.GetHsv().h, 150);
  EXPECT_EQ(mgr.GetHsv().s, 50);
  drag(ring, 75, 40);  // into the disc: still the hue
  EXPECT_EQ(mgr.GetHsv().h, 60);
  EXPECT_EQ(mgr.GetHsv().v, 60);
  release(ring, 75, 40);

  // The first Draw of this test, which builds the triangle map that picking saturation and value
  // needs.
  ring->Draw();
  press(ring, 75, 125);  // the disc below the triangle
  EXPECT_EQ(mgr.GetHsv().h, 60);
  EXPECT_EQ(mgr.GetHsv().s, 255);
  EXPECT_EQ(mgr.GetHsv().v, 86);
  release(ring, 75, 125);
}

TEST_F(RingPicker, AltChangesTheActiveSlotHereButTheInactiveOnTheOlderPicker) {
  // Holds the Alt state for the whole test and clears it on leaving the scope, even after a failed
  // assertion.
  struct alt_held {
    alt_held() { g_key_state.alt = true; }
    ~alt_held() { g_key_state.alt = false; }
  } alt;
  // The slots start at hues 10 and 20, so the checks can tell which one a press changed.
  mgr.SetHsv(hsv(10, 255, 255));
  mgr.SetOtherHsv(hsv(20, 255, 255));
  press(ring, 148, 75);
  EXPECT_EQ(mgr.GetHsv().h, 150);
  EXPECT_EQ(mgr.GetOtherHsv().h, 20);
  release(ring, 148, 75);

  g_setting_30305 = 150;
  auto* old = new hsv_old::THSVControl(host);
  old->SetParent(host);
  old->SetBounds(200, 0, 160, 170);
  old->SetSide(150);
  // The middle of a 150-wide bar is hue 180. With Alt held it goes to the inactive slot, and the
  // active one keeps the ring's 150.
  press(old->bar, 75, 5);
  EXPECT_EQ(mgr.GetOtherHsv().h, 180);
  EXPECT_EQ(mgr.GetHsv().h, 150);
}

TEST_F(RingPicker, OlderPickerBarAndSquare) {
  g_setting_30305 = 150;
  g_setting_30480 = false;
  mgr.SetHsv(hsv(0, 255, 255));
  auto* old = new hsv_old::THSVControl(host);
  old->SetParent(host);
  old->SetSide(150);
  // The control adds 10 to the square's side in width and 20 in height, with the bar starting at
  // 160.
  EXPECT_EQ(old->Width(), 160);
  EXPECT_EQ(old->Height(), 170);
  EXPECT_EQ(old->bar->Top(), 160);
  EXPECT_EQ(rgb_at(*old->bar->image, 75, 5), (std::vector<int>{0, 255, 255})) << "hue 180";
  EXPECT_EQ(rgb_at(*old->square->image, 149, 0), (std::vector<int>{0, 0, 0})) << "black on top";
  g_setting_30480 = true;
  // Changing the setting does not redraw the image by itself, so the rebuild is asked for here.
  old->square->ColorChanged();
  // The last column stops just short of full saturation, which leaves 1 in green and blue.
  EXPECT_EQ(rgb_at(*old->square->image, 149, 0), (std::vector<int>{255, 1, 1})) << "brightest on top";
  press(old->square, 0, 0);
  EXPECT_EQ(mgr.GetHsv().s, 0);
  EXPECT_EQ(mgr.GetHsv().v, 255);
  release(old->square, 0, 0);
  // Halfway across gives saturation 128; the bottom row, with the brightest on top, leaves a value
  // of 1.
  press(old->square, 75, 149);
  EXPECT_EQ(mgr.GetHsv().s, 128);
  EXPECT_EQ(mgr.GetHsv().v, 1);
}

TEST_F(ColourControls, StyleToggleSwapsThePickerInEveryHost) {
  // Style 1 is the ring picker. A layout width of 160 leaves it 150 wide with a margin of 5 on
  // both sides.
  g_hsv_control_style = 1;
  THSVControl* hosts[2];
  for (int i = 0; i < 2; ++i) {
    hosts[i] = new THSVControl(host);
    hosts[i]->SetParent(host);
    hosts[i]->SetLayoutWidth(160);
    EXPECT_EQ(hosts[i]->Width(), 160);
    EXPECT_EQ(hosts[i]->picker->Width(), 150);
    EXPECT_EQ(hosts[i]->picker->Left(), 5);
  }
  EXPECT_EQ(mgr.picker_hosts.size(), 2);
  // One call must replace the picker inside both hosts, which the manager knows from its host
  // list.
  toggle_hsv_picker_style();
  EXPECT_EQ(g_hsv_control_style, 0);
  for (THSVControl* h : hosts) {
    auto* old = dynamic_cast<hsv_old::THSVControl*>(h->picker);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(h->margin, 0);
    EXPECT_EQ(old->square->Width(), 140) << "min(160 - 10, 160 - 20)";
  }
  // The command does the same toggle, so the ring pickers return with their former width and
  // margin.
  paint::exec_command(0x9013);
  for (THSVControl* h : hosts) {
    ASSERT_NE(dynamic_cast<v_hsv_ctrl2*>(h->picker), nullptr);
    EXPECT_EQ(h->picker->Width(), 150);
    EXPECT_EQ(h->picker->Left(), 5);
  }
  delete hosts[0];
  EXPECT_EQ(mgr.picker_hosts.size(), 1);
}

}  // namespace
