// The sliders: track mapping, fine dragging, typed values and their key routing, the exponential
// scale without a table, the fill-bar slider's text; controls bound to settings and to brush
// parameters.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/app.h"
#include "app/key_routing.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "foundation/config.h"
#include "foundation/key_state.h"
#include "platform/gui/forms.h"
#include "tools/tool_data.h"
#include "widgets/param_controls.h"
#include "widgets/slider.h"

namespace {

constexpr int vk_return = 0x0D;
constexpr int vk_escape = 0x1B;
constexpr int vk_period = 0xBE;
constexpr int key_0 = 0x30;

// Shows a real form with one windowed host for the windowless sliders to sit on, and feeds them
// messages directly. The global key state is reset at both ends so that Shift held in one test
// does not reach the next. Sliders belong to the host and the host to the form, so freeing the
// form frees them all.
class Sliders : public ::testing::Test {
 protected:
  Sliders() {
    g_key_state = c_key_state();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 200);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 300, 200);
    form->Show();
  }
  ~Sliders() override {
    form->Free();
    ReleaseCapture();
    paint::set_key_input_slider(nullptr);
    g_key_state = c_key_state();
  }

  // A 110-pixel slider over 0 .. 255 that counts its changes.
  TQVSlider* byte_slider() {
    auto* s = new TQVSlider(host);
    s->SetParent(host);
    s->SetBounds(10, 10, 110, 20);
    s->SetRange(0, 255);
    s->on_change = [this](TObject*) { ++changes; };
    return s;
  }
  // Perform hands the message straight to the control, so x is in the control's own pixels. The
  // fixed y of 5 plays no part in the slider handlers.
  static void press(TControl* c, int x) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5)); }
  static void drag(TControl* c, int x) { c->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 5)); }
  static void release(TControl* c, int x) { c->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, 5)); }
  static void type(TQVSlider* s, std::initializer_list<int> keys) {
    for (int k : keys) s->KeyInput(k);
  }

  TForm* form;
  sgui::TWinControl2* host;
  int changes = 0;
};

TEST_F(Sliders, TheTrackMapsFiveToWidthLessFive) {
  TQVSlider* s = byte_slider();
  // At width 110 the track is 100 pixels long: x 30 lies 25 along it, and 25 / 100 * 255 = 63.75.
  // x 0 and 200 lie outside and clamp to the ends.
  const std::pair<double, double> cases[] = {{5, 0}, {105, 255}, {55, 127.5}, {0, 0}, {200, 255}, {30, 63.75}};
  for (auto [x, v] : cases) EXPECT_DOUBLE_EQ(s->ValueAtX(x), v) << x;
  EXPECT_DOUBLE_EQ(s->XOfValue(127.5), 55);
  EXPECT_DOUBLE_EQ(s->XOfValue(255), 105);
  s->SetRange(3, 3.5);  // a range under one: the knob stays at the track's left end
  EXPECT_DOUBLE_EQ(s->XOfValue(3.2), 5);
}

TEST_F(Sliders, ShiftMovesAtAnEighthFromWhereItWasPressed) {
  TQVSlider* s = byte_slider();
  g_key_state.shift = true;
  press(s, 55);
  EXPECT_DOUBLE_EQ(s->value, 127.5);
  // The press set the anchor at 55, so x 95 acts as 55 + 40 / 8 = 60, which lies 55 along the
  // track: 55 * 2.55 = 140.25.
  drag(s, 95);
  EXPECT_DOUBLE_EQ(s->value, 140.25) << "the value of x 60";
  g_key_state.shift = false;
  // The same x without Shift maps in full: 90 * 2.55 = 229.5.
  drag(s, 95);
  EXPECT_DOUBLE_EQ(s->value, 229.5) << "direct tracking again";
  release(s, 95);
  EXPECT_EQ(paint::get_key_input_slider(), nullptr);
}

TEST_F(Sliders, ChangedRunsOnlyOnRealChangesAndOnceMoreAtTheRelease) {
  TQVSlider* s = byte_slider();
  s->steps = 1;
  press(s, 55);  // 127.5 cut to 127
  EXPECT_EQ(s->value, 127);
  EXPECT_EQ(changes, 1);
  // 127.5 is cut to 127 again, so SetValue leaves the value as it was and Changed is not called.
  drag(s, 55);
  EXPECT_EQ(changes, 1) << "the same place";
  s->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(55, 9));
  EXPECT_EQ(changes, 1);
  drag(s, 6);  // 2.55, cut to 2
  EXPECT_EQ(s->value, 2);
  EXPECT_EQ(changes, 2);
  // LeftUp calls the handler itself, whatever the value did.
  release(s, 6);
  EXPECT_EQ(changes, 3) << "on change at the release";
  EXPECT_EQ(s->mode, 0);
}

TEST_F(Sliders, TypedValuesAreInDisplayUnits) {
  struct row {
    const char* name;
    bool whole;            // SetIntRange (steps 1, display max 255) instead of display max 100
    std::vector<int> keys;  // after a right click
    // begin_typing copies the value into typed_value, so a row without a readable number still
    // finds the starting 200 there.
    double preview;        // typed value after the keys, before Enter (-1: none shown)
    double committed;
  };
  // Display max 100 turns a typed 50 into 255 * 50 / 100 = 127.5. With two points the preview
  // stops at 1.2, or 3.06 in value units, since the longer texts are no numbers; Enter then
  // refuses the whole text. The whole-number rows preview 2.7 and 1.5 uncut because only SetValue
  // applies the steps.
  const row rows[] = {
      {"50 of 100", false, {0x35, key_0}, 127.5, 127.5},
      {"keypad digits", false, {0x65, 0x60}, 127.5, 127.5},
      {"2.7 whole", true, {0x32, vk_period, 0x37}, 2.7, 2},
      {"keypad point", true, {0x31, 0x6E, 0x35}, 1.5, 1},
      {"a point alone", false, {vk_period}, -1, 200},
      {"two points", false, {0x31, vk_period, 0x32, vk_period, 0x33}, 1.2 * 2.55, 200},
      {"letters add nothing", false, {0x41, 0x42}, -1, 200},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    TQVSlider* s = byte_slider();
    if (r.whole) s->SetIntRange(0, 255);
    s->SetValue(200);
    changes = 0;
    s->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 5));
    EXPECT_EQ(s->mode, 2);
    EXPECT_EQ(paint::get_key_input_slider(), s);
    for (int k : r.keys) s->KeyInput(k);
    EXPECT_DOUBLE_EQ(s->typed_value, r.preview < 0 ? 200 : r.preview) << "preview";
    s->KeyInput(vk_return);
    EXPECT_DOUBLE_EQ(s->value, r.committed);
    EXPECT_EQ(s->mode, 0);
    EXPECT_EQ(paint::get_key_input_slider(), nullptr);
    EXPECT_EQ(changes, r.committed != 200 ? 1 : 0) << "a commit of a number only";
    s->Free();
  }
}

TEST_F(Sliders, EscKeepsTheValueAndAReleaseCommits) {
  TQVSlider* s = byte_slider();
  s->SetValue(10);
  s->KeyInput(0x35);  // a key starts typing by itself
  EXPECT_EQ(s->mode, 2);
  EXPECT_EQ(paint::get_key_input_slider(), s);
  s->KeyInput(vk_escape);
  EXPECT_DOUBLE_EQ(s->value, 10);
  EXPECT_EQ(paint::get_key_input_slider(), nullptr);
  EXPECT_EQ(changes, 0);
  s->KeyInput(0x10);  // Shift alone does not start typing
  EXPECT_EQ(s->mode, 0);

  s->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 5));
  s->KeyInput(0x32);
  s->KeyInput(key_0);
  release(s, 90);  // the release commits what was typed; the pointer's place does not count
  // 20 / 100 * 255 = 51; a drag to x 90 would have given 216.75.
  EXPECT_DOUBLE_EQ(s->value, 51);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(paint::get_key_input_slider(), nullptr);
}

TEST_F(Sliders, TheDisplayScaleIsCutNotRounded) {
  TQVSlider* s = byte_slider();
  EXPECT_EQ(s->ValueText(127.5), "50");
  EXPECT_EQ(s->ValueText(255), "100");
  EXPECT_EQ(s->ValueText(100), "39.2");  // 39.215...
  s->display_factor = 1;
  s->unit_suffix = "%";
  EXPECT_EQ(s->ValueText(100), "39%");
  // With display max equal to max the value is shown unscaled: trunc(12.37 * 10) / 10 = 12.3.
  s->display_max = 255;
  s->display_factor = 10;
  s->unit_suffix = "";
  EXPECT_EQ(s->ValueText(12.37), "12.3");
}

// The right click registers the slider as key target; no release, Enter or Esc follows, so it is
// left to the destructor to take it out again. The two families have separate targets, so both are
// tried.
TEST_F(Sliders, AFreedSliderIsNoLongerTheKeyTarget) {
  TQVSlider* s = byte_slider();
  s->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 5));
  ASSERT_EQ(paint::get_key_input_slider(), s);
  s->Free();
  EXPECT_EQ(paint::get_key_input_slider(), nullptr);
  auto* f = new paint::s_slider(host);
  f->SetParent(host);
  f->SetBounds(0, 0, 100, 16);
  f->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 5));
  ASSERT_EQ(paint::get_key_input_s_slider(), f);
  f->Free();
  EXPECT_EQ(paint::get_key_input_s_slider(), nullptr);
}

TEST_F(Sliders, TypedDigitsReachTheSliderThroughTheKeyRouting) {
  paint::c_paint_app app;
  paint::c_tool_data tools;
  app.create_key_tables();
  TQVSlider* s = byte_slider();
  s->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 5));
  // Keys enter through route_key_down instead of KeyInput, so the digits and Enter must find the
  // slider through the registered target.
  for (int k : {0x35, key_0, vk_return}) paint::route_key_down(k, 0);
  EXPECT_DOUBLE_EQ(s->value, 127.5);
  EXPECT_EQ(changes, 1);

  auto* f = new paint::s_slider(host);
  f->SetParent(host);
  f->SetBounds(0, 0, 100, 16);
  f->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 5));
  // The first slider's commit has cleared its target, so these keys go to the fill bar. Its
  // default display max equals its max of 200, which makes a typed 12 the value 12.
  for (int k : {0x31, 0x32, vk_return}) paint::route_key_down(k, 0);
  EXPECT_DOUBLE_EQ(f->value, 12);
}

// --- the exponential slider --------------------------------------------------------------------

TEST_F(Sliders, AnExponentialSliderWithoutATableAnswersItsValueAndTheLeftEnd) {
  auto* s = new TQVSlider2(host);
  s->SetParent(host);
  s->SetRange(0, 100);
  s->SetValue(40);
  // Never resized wider than 10 pixels: no table.
  EXPECT_EQ(s->table_count, 0);
  EXPECT_DOUBLE_EQ(s->ValueAtX(60), 40);
  EXPECT_DOUBLE_EQ(s->XOfValue(70), 5);
  press(s, 60);
  EXPECT_DOUBLE_EQ(s->value, 40);
  release(s, 60);

  // Width 10 leaves (10 - 10) * 8 = 0 entries, and Resized returns before it allocates.
  s->SetBounds(0, 0, 10, 20);
  EXPECT_EQ(s->table_count, 0);
  EXPECT_DOUBLE_EQ(s->ValueAtX(8), 40);

  s->SetBounds(0, 0, 12, 20);  // 2 track pixels: 16 entries, base^(i x 100 / 16) - 1
  ASSERT_EQ(s->table_count, 16);
  EXPECT_DOUBLE_EQ(s->table[0], 0);
  EXPECT_NEAR(s->table_max, 38.5253, 0.0001);  // entry 15: 1.04^93.75 - 1
}

TEST_F(Sliders, TheExponentialScaleRunsFromMinToMax) {
  auto* s = new TQVSlider2(host);
  s->SetParent(host);
  s->SetRange(0, 100);
  s->SetBounds(0, 0, 110, 20);  // 800 entries
  ASSERT_EQ(s->table_count, 800);
  EXPECT_DOUBLE_EQ(s->ValueAtX(5), 0);
  // x 105 computes index 800, which is clamped to the last entry, 799.
  EXPECT_DOUBLE_EQ(s->ValueAtX(105), 100) << "the last entry";
  EXPECT_DOUBLE_EQ(s->ValueAtX(500), 100);
  // Halfway along the track: entry 400 = 1.04^50 - 1 = 6.1067 of 1.04^99.875 - 1 = 49.2579.
  EXPECT_NEAR(s->ValueAtX(55), 12.3974, 0.0001);
  EXPECT_DOUBLE_EQ(s->XOfValue(0), 5);
  // The match is entry 799, and 799 / 8 + 5 = 104.875: the knob ends an eighth of a pixel short of
  // 105.
  EXPECT_DOUBLE_EQ(s->XOfValue(100), 104.875);
}

// --- the fill-bar slider -----------------------------------------------------------------------

TEST(SSliderText, WholeOrOneDecimalCutNotRounded) {
  // 12.0 loses its decimal, 12.99 must not round up to 13, and -0.5 checks the sign that its zero
  // whole part cannot carry.
  const struct {
    double x;
    bool one_decimal;
    const char* text;
  } rows[] = {{12.0, true, "12"}, {12.37, true, "12.3"}, {12.99, true, "12.9"}, {0.5, true, "0.5"},
              {12.99, false, "12"}, {200, true, "200"}, {-0.5, true, "-0.5"}, {-12.3, true, "-12.3"}};
  for (const auto& r : rows) EXPECT_EQ(paint::s_slider_text(r.x, r.one_decimal), r.text) << r.x;
}

TEST_F(Sliders, AFillBarSliderTracksTheWidthAndShiftScalesTheMove) {
  auto* f = new paint::s_slider(host);
  f->SetParent(host);
  f->SetBounds(0, 0, 200, 16);
  // Width and range are both 200, so each pixel is one unit and values can be read as x.
  f->min = 0;
  f->max = 200;
  press(f, 50);
  EXPECT_DOUBLE_EQ(f->value, 50);
  EXPECT_EQ(paint::get_key_input_s_slider(), f);
  g_key_state.shift = true;
  drag(f, 90);  // re-anchored at 90
  EXPECT_DOUBLE_EQ(f->value, 90);
  drag(f, 170);  // 90 + 80 / 8
  EXPECT_DOUBLE_EQ(f->value, 100);
  // The release position counts here, unlike in TQVSlider, and is still scaled from the anchor: 90
  // + 20 = 110.
  release(f, 250);  // 90 + 160 / 8
  EXPECT_DOUBLE_EQ(f->value, 110);
  EXPECT_EQ(paint::get_key_input_s_slider(), nullptr);
  f->set_value(500);
  EXPECT_DOUBLE_EQ(f->value, 200);
}

// --- setting-bound controls --------------------------------------------------------------------

TEST_F(Sliders, ASliderBoundToAnIntSettingIsWholeAndWritesEveryChange) {
  paint::c_config config;
  config.register_params();
  // Stored before binding, so the 150 found on the slider must come from the setting.
  config.set_number(30305, 150);
  TQVSlider* s = byte_slider();
  bind_slider_param(s, 30305);
  EXPECT_EQ(s->Tag, 30305);
  EXPECT_EQ(s->steps, 1);
  EXPECT_EQ(s->min, 120);
  EXPECT_EQ(s->max, 360);
  EXPECT_EQ(s->display_max, 360);
  EXPECT_EQ(s->value, 150);
  EXPECT_EQ(changes, 0) << "binding notifies nobody";
  press(s, 55);  // 120 + 50 x 240 / 100
  EXPECT_EQ(s->value, 240);
  // The press went through Changed, which writes the setting named by Tag.
  EXPECT_EQ(*config.find_i_param(30305)->var, 240);
  drag(s, 56);  // 242.4, cut to 242
  EXPECT_EQ(*config.find_i_param(30305)->var, 242);
  release(s, 56);

  TQVSlider* d = byte_slider();
  bind_slider_param(d, 20003);  // a double setting: 1 .. 2400, 72
  EXPECT_EQ(d->steps, 0);
  EXPECT_EQ(d->min, 1);
  EXPECT_EQ(d->max, 2400);
  EXPECT_EQ(d->value, 72);
}

TEST_F(Sliders, AnUnknownIdChangesOnlyTheTag) {
  paint::c_config config;
  config.register_params();
  TQVSlider* s = byte_slider();
  // Set beforehand, so that a binding that overwrote the value or the caption would show.
  s->SetValue(30);
  s->caption = "keep";
  bind_slider_param(s, 12345);
  EXPECT_EQ(s->Tag, 12345);
  EXPECT_EQ(s->value, 30);
  EXPECT_EQ(s->max, 255);
  EXPECT_EQ(s->steps, 0);
  EXPECT_EQ(s->caption, "keep");
  bind_slider_param(nullptr, 30305);  // nothing
}

TEST_F(Sliders, CheckBoxAndMenuListTakeTheirSettings) {
  paint::c_config config;
  config.register_params();
  // The setting is the opposite of the box's state below, so the binding has to change the box.
  config.set_bool(30403, false);
  AnsiString mode;
  config.add_s_param(777, "mode", "a", &mode);
  // The parameter was registered with a pointer to mode, so this assignment changes the setting
  // itself, and the list must pick b, value 2.
  mode = "b";
  auto* box = new TQVCheckBox(host);
  box->SetParent(host);
  box->SetChecked(true);
  bind_check_box_param(box, 30403);
  EXPECT_EQ(box->Tag, 30403);
  EXPECT_FALSE(box->checked);
  auto* list = new TMenuList(host);
  list->SetParent(host);
  list->AddItem("a", 1);
  list->AddItem("b", 2);
  bind_menu_list_param(list, 777);
  EXPECT_EQ(list->Tag, 777);
  EXPECT_EQ(list->value, 2);
  bind_check_box_param(nullptr, 30403);
  bind_menu_list_param(nullptr, 777);
}

// --- brush-bound controls ----------------------------------------------------------------------

class BrushControls : public Sliders {
 protected:
  BrushControls() { mgr.load(); }
  // Destroyed before the base destructor frees the form, so the bound controls are freed when the
  // manager is already gone.
  paint::c_brush_mgr mgr;
  paint::c_brush* brush() { return mgr.current; }
};

TEST_F(BrushControls, ASizeSliderShowsTheCircleOnlyWhileDragged) {
  std::vector<std::pair<double, bool>> circle;
  // Takes the place of the hook and records its calls, so the test can check each size together
  // with the dragging flag.
  hook_scope<decltype(paint::show_brush_size_circle)> spy(
      paint::show_brush_size_circle, [&](double size, bool dragging) { circle.emplace_back(size, dragging); });
  auto* s = new paint::s_brush_slider(host);
  s->SetParent(host);
  s->SetBounds(0, 0, 200, 16);
  s->bind_param(1);  // 0.5 .. 400
  EXPECT_EQ(s->min, 0.5);
  EXPECT_EQ(s->max, 400);
  press(s, 100);  // 0.5 + 100 / 200 x 399.5
  drag(s, 50);
  release(s, 50);
  // 0.5 + 100 / 200 * 399.5 = 200.25 and 0.5 + 50 / 200 * 399.5 = 100.375. The third call is the
  // final move of LeftUp, made with dragging already false.
  const std::vector<std::pair<double, bool>> expected = {
      {200.25, true}, {100.375, true}, {100.375, false}};
  EXPECT_EQ(circle, expected);
  EXPECT_EQ(brush()->size, 100.375);
  EXPECT_EQ(s->value, 100.375) << "read back from the brush's notice";
}

TEST_F(BrushControls, OtherParametersGoThroughTheManager) {
  auto* s = new paint::s_brush_slider(host);
  s->SetParent(host);
  s->SetBounds(0, 0, 256, 16);
  // 256 pixels for 256 units, so x 64 is the value 64; the display scale plays no part in what is
  // stored.
  s->bind_param(2);  // opacity 0 .. 256, shown as 0 .. 100
  press(s, 64);
  release(s, 64);
  EXPECT_EQ(mgr.get_param(brush(), 2), 64);
  EXPECT_EQ(s->value, 64);
}

TEST_F(BrushControls, AnAntialiasBoxWritesTheBrushFlagNotTheParameterSlot) {
  brush()->set_aa(true, false);
  // A marker: a write to the slot would replace the 7.
  brush()->slots[11].set(7);
  auto* box = new paint::s_brush_check_box(host);
  box->SetParent(host);
  box->SetBounds(0, 0, 60, 14);
  box->bind_param(11);
  EXPECT_TRUE(box->checked) << "read from the brush at binding";
  press(box, 2);
  release(box, 2);
  EXPECT_FALSE(box->checked);
  EXPECT_EQ(brush()->aa, 0);
  EXPECT_EQ(brush()->slots[11].d, 7) << "the manager's setter would have written the slot";

  auto* other = new paint::s_brush_check_box(host);
  other->SetParent(host);
  other->SetBounds(0, 20, 60, 14);
  other->bind_param(36);  // a parameter in its slot, 0 or 1
  // The loaded brush decides the start, so the check is for the opposite of whatever was there.
  const bool before = other->checked;
  press(other, 2);
  release(other, 2);
  EXPECT_EQ(mgr.get_param(brush(), 36), before ? 0 : 1);
}

TEST_F(BrushControls, ABrushChangeRefreshesEveryBoundControlAndItsEnabledState) {
  auto* opacity = new paint::s_brush_slider(host);
  opacity->SetParent(host);
  opacity->bind_param(2);
  auto* rot = new paint::s_brush_slider(host);
  rot->SetParent(host);
  rot->bind_param(31);  // applies only with a rotation mode
  auto* box = new paint::s_brush_check_box(host);
  box->SetParent(host);
  box->bind_param(16);

  // Written straight into the slots; the call of notify_brush_changed below is what brings the
  // values to the controls.
  brush()->slots[2].set(33);
  brush()->slots[31].set(90);
  brush()->slots[16].set(1);
  brush()->slots[25].set(0);
  // 999 is the id of none of these controls, yet all three reload; with slot 25 at 0 the rotation
  // slider is also disabled.
  mgr.notify_brush_changed(brush(), 999);
  EXPECT_EQ(opacity->value, 33);
  EXPECT_EQ(rot->value, 90);
  EXPECT_TRUE(box->checked);
  EXPECT_FALSE(rot->Enabled());
  EXPECT_TRUE(opacity->Enabled());

  brush()->slots[2].set(12);
  brush()->slots[25].set(1);
  mgr.notify_brush_changed(brush(), 31);  // not the opacity's: only the enabled states follow
  // Slot 2 holds 12 by now; the 33 shows that the slider did not reload.
  EXPECT_EQ(opacity->value, 33);
  EXPECT_TRUE(rot->Enabled());

  // A new current brush is a change of everything.
  paint::c_brush* eraser = mgr.tool_brushes[1];
  // Set before the selection, so it is select_brush that has to carry the 50 to the slider.
  eraser->slots[2].set(50);
  mgr.select_brush(eraser, true);
  EXPECT_EQ(opacity->value, 50);
}

}  // namespace
