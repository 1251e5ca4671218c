// The brush parameter controls: what the factory makes for each id, the values they show, their
// enabled states following other parameters, a user change written once, the curve reset by a
// right press, and the tip and texture pickers.

#include "widgets/brush_param_ctrls.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/app.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/hook.h"
#include "platform/language.h"
#include "widgets/param_controls.h"

namespace {

using paint::c_brush;

// Keeps the name of each broadcast in order of arrival and drops its data. The tests compare the
// whole list, so a notice sent twice fails as surely as a missing one.
class recording_app : public paint::c_paint_app {
 public:
  void Broadcast(const AnsiString& name, void*, int) override { notices.emplace_back(name.c_str()); }
  std::vector<std::string> notices;
};

// Counts the manager's notices by id.
class notice_spy : public paint::c_brush_ui {
 public:
  void on_brush_changed(c_brush*, int id) override { ids.push_back(id); }
  // The tests pair this count with ids.size(), which also catches a notice sent under some other
  // id.
  int count(int id) const {
    int n = 0;
    for (int i : ids) n += i == id;
    return n;
  }
  std::vector<int> ids;
};

// The manager and the application are declared before the form and the spy, and the destructor
// body frees the form itself. So the controls, which unregister from the manager as they go, are
// gone before any member is destroyed.
class BrushParamCtrls : public ::testing::Test {
 protected:
  BrushParamCtrls() {
    g_language_english = 1;
    // The order of these calls fixes the indices the picker tests rely on: a is 0, b in "soft" is
    // 1, c is 2 and the second b, in "/", is 3. The repeated name is deliberate, since a pick by
    // name has to choose between the two.
    mgr.add_tip_source("a", "/nonexistent/a.png", "/");
    mgr.add_tip_source("b", "/nonexistent/b.png", "soft");
    mgr.add_tip_source("c", "/nonexistent/c.png", "/");
    mgr.add_tip_source("b", "/nonexistent/b2.png", "/");
    mgr.add_texture("paper", "/nonexistent/paper.png", "/");
    mgr.add_texture("dots", "/nonexistent/dots.png", "screen");
    brush = new c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.current = brush;
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 400, 300);
    form->Show();
  }
  // Not every test adds the spy, so the removal has to accept a listener that was never
  // registered. Freeing the form must stay in this body: after it the members go, and the controls
  // still need the manager.
  ~BrushParamCtrls() override {
    mgr.remove_brush_ui(&spy);
    form->Free();
    mgr.current = nullptr;
  }
  // The control, parented to the form (which frees it).
  template <class T = TControl>
  T* make(int id) {
    // The cast gives null when the factory made another class. The control is parented before
    // that, so it is freed with the form even then.
    TControl* c = paint::new_brush_param_ctrl(id);
    c->SetParent(form);
    return dynamic_cast<T*>(c);
  }
  // Goes through the manager, so bound controls hear of the change. Tests that need a silent
  // change write the brush's slots directly instead.
  void set(int id, double v) { mgr.set_param(brush, id, v); }
  // Perform hands the message straight to the control, so its effects can be checked as soon as
  // the call returns. The point is in the control's own coordinates.
  static void press(TControl* c, int x, int y, UINT message = WM_LBUTTONDOWN) {
    c->Perform(message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
  }

  recording_app app;
  paint::c_brush_mgr mgr;
  c_brush* brush;
  TForm* form;
  notice_spy spy;
};

// Runs the factory over a table of ids. Each control is checked by its dynamic type, because the
// factory returns a plain TControl for most ids.
TEST_F(BrushParamCtrls, TheFactoryMakesTheControlOfEachId) {
  struct row {
    std::vector<int> ids;
    const char* kind;
    int width, height;  // 0: not checked
  };
  const row rows[] = {
      {{1, 3, 5, 24}, "slider2", 100, 20},
      {{2, 48, 50}, "slider", 0, 20},
      {{8}, "blend", 0, 0},
      {{10}, "prs", 0, 0},
      {{15}, "mix", 0, 0},
      {{22}, "type", 0, 0},
      {{25}, "rot", 0, 0},
      {{11, 12, 23, 30, 33, 34}, "box", 0, 0},
      {{21}, "effect", 0, 0},
      {{201, 202, 203, 204, 205}, "curve", 100, 100},
  };
  for (const row& r : rows) {
    for (int id : r.ids) {
      TControl* c = make(id);
      const std::string kind = r.kind;
      bool ok = false;
      // Each word of the table stands for one class. A word that matches no line leaves ok false,
      // so a slip in the table fails instead of passing unnoticed.
      if (kind == "slider2") ok = dynamic_cast<paint::TBrushSlider2*>(c) != nullptr;
      if (kind == "slider") ok = dynamic_cast<paint::TBrushSlider*>(c) != nullptr;
      if (kind == "blend") ok = dynamic_cast<paint::s_brush_blend_mode_list*>(c) != nullptr;
      if (kind == "prs") ok = dynamic_cast<paint::s_brush_prs_mode_list*>(c) != nullptr;
      if (kind == "mix") ok = dynamic_cast<paint::s_brush_mix_mode_list*>(c) != nullptr;
      if (kind == "type") ok = dynamic_cast<paint::s_brush_type_list*>(c) != nullptr;
      if (kind == "rot") ok = dynamic_cast<paint::s_brush_rot_mode_list*>(c) != nullptr;
      if (kind == "box") ok = dynamic_cast<paint::s_brush_check_box*>(c) != nullptr;
      if (kind == "effect") ok = dynamic_cast<paint::TBrushTextureEffectList*>(c) != nullptr;
      if (kind == "curve") ok = dynamic_cast<paint::TBrushSplineCtrl*>(c) != nullptr;
      EXPECT_TRUE(ok) << "id " << id << " is not a " << kind << " but a " << typeid(*c).name();
      if (r.width) {
        EXPECT_EQ(c->Width(), r.width) << "id " << id;
      }
      if (r.height) {
        EXPECT_EQ(c->Height(), r.height) << "id " << id;
      }
    }
  }
  EXPECT_EQ(make<paint::TBrushSplineCtrl>(202)->title, "prs curve opacity") << "the parameter's caption";
}

// Checks the stored value against the number the user reads. Opacity runs from 0 to 256 and is
// shown in percent, so 128 reads 50; parameter 50 reads 50 only at 512, and the angle 90 is shown
// as it is.
TEST_F(BrushParamCtrls, SlidersShowTheBrushValueInTheirDisplayScale) {
  set(2, 128);
  set(50, 512);
  set(27, 90);
  struct row {
    int id;
    const char* caption;
    const char* shown;
  };
  const row rows[] = {{2, "opacity", "50"}, {50, "mix a2", "50"}, {27, "random rot", "90"}};
  for (const row& r : rows) {
    auto* s = make<paint::TBrushSlider>(r.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->caption, r.caption);
    EXPECT_EQ(s->ValueText(s->value), r.shown) << "id " << r.id;
  }
  // The correction has whole steps: 7.9 is shown as 7.
  set(16, 7);
  auto* correct = make<paint::TBrushSlider>(16);
  correct->SetValue(7.9);
  EXPECT_EQ(correct->value, 7);
  // The size takes the maximum brush size (400 by default) as its range and display.
  brush->set_size(600, false);
  auto* size = make<paint::TBrushSlider2>(1);
  EXPECT_EQ(size->max, 400);
  EXPECT_EQ(size->value, 400);
  EXPECT_EQ(size->ValueText(size->value), "400");
}

// Parameter 28 and curve 201 apply only while bit 0 of the pressure mode is set. The test clears
// and sets that bit and checks that only the enabled state follows, not the value or the curve
// text.
TEST_F(BrushParamCtrls, EnabledStatesFollowThePressureBitsWithoutTouchingValues) {
  brush->set_prs_mode_text("ｻｲｽﾞ+濃度", false);
  set(28, 40);
  mgr.set_text_param(brush, 201, "0 0 2048 3000 4096 4096");
  auto* min_size = make<paint::TBrushSlider>(28);
  auto* curve = make<paint::TBrushSplineCtrl>(201);
  auto* never = make<paint::TBrushSlider2>(3);
  // The listener has to use param_id as it is when a notice arrives. With 28 set here, this slider
  // gets the same notices as min_size, so the difference in enabling comes from its class alone.
  never->param_id = 28;  // an exponential slider over the same parameter
  ASSERT_TRUE(min_size->Enabled());
  ASSERT_TRUE(curve->Enabled());

  brush->set_prs_mode_text("濃度", true);  // bit 0 cleared
  EXPECT_FALSE(min_size->Enabled());
  EXPECT_FALSE(curve->Enabled());
  EXPECT_TRUE(never->Enabled()) << "an exponential slider is never disabled";
  EXPECT_EQ(min_size->value, 40);
  EXPECT_EQ(curve->last_text, "0 0 2048 3000 4096 4096");

  // A notice for another id: the value stays, the enabled state is evaluated again.
  brush->prs_bits = 1;
  brush->slots[28].set(70);
  mgr.notify_brush_changed(brush, 2);
  EXPECT_TRUE(min_size->Enabled());
  EXPECT_EQ(min_size->value, 40);
  mgr.notify_brush_changed(brush, 28);
  EXPECT_EQ(min_size->value, 70);
}

// A user's change goes from the slider to the manager, which tells all listeners, the slider among
// them. If refreshing the slider counted as another user change, the parameter would be written
// again; the single notice shows that it is not.
TEST_F(BrushParamCtrls, AUserChangeIsWrittenOnceAndItsEchoWritesNothing) {
  auto* opacity = make<paint::TBrushSlider>(2);
  opacity->SetBounds(0, 0, 110, 20);
  // Added only after the slider exists, so the spy sees nothing but what the press causes.
  mgr.add_brush_ui(&spy);
  press(opacity, 55, 15);  // (55 - 5) / 100 of 0 .. 256
  EXPECT_EQ(spy.count(2), 1);
  EXPECT_EQ(spy.ids.size(), 1u);
  EXPECT_EQ(brush->slots[2].w1, 128);
  EXPECT_EQ(opacity->value, 128);

  // The size goes through the brush and shows the size circle while the knob is held.
  std::vector<std::pair<double, bool>> circles;
  // While scope lives, calls to the size circle function end in this lambda, which records the
  // size and the dragging flag instead of showing anything.
  hook_scope<decltype(paint::show_brush_size_circle)> scope(
      paint::show_brush_size_circle, [&circles](double size, bool dragging) { circles.emplace_back(size, dragging); });
  auto* size = make<paint::TBrushSlider2>(1);
  size->SetBounds(0, 30, 110, 20);
  // x = 105 is the right end of the track: (105 - 5) / 100 = 1. There the result is the maximum,
  // 400, whatever curve the exponential slider applies in between.
  press(size, 105, 15);
  press(size, 105, 15, WM_LBUTTONUP);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0], std::make_pair(400.0, true));
  EXPECT_EQ(circles[1], std::make_pair(400.0, false));
  EXPECT_EQ(brush->size, 400);
}

// Only the press is sent, with no release, so the curve has to be stored by the press itself. The
// count of one notice also shows that the reset is not written a second time when it comes back
// through the listener.
TEST_F(BrushParamCtrls, ARightPressStoresTheIdentityCurveAtOnce) {
  brush->slots[41].set(1);  // the supplement curve applies
  mgr.set_text_param(brush, 203, "0 0 1024 3072 4096 4096");
  auto* curve = make<paint::TBrushSplineCtrl>(203);
  mgr.add_brush_ui(&spy);
  press(curve, 50, 50, WM_RBUTTONDOWN);
  EXPECT_EQ(brush->get_text_param(203), "");
  EXPECT_EQ(spy.count(203), 1);
  EXPECT_EQ(spy.ids.size(), 1u);
  // Another brush made current shows its own curve.
  auto* other = new c_brush;
  mgr.tool_brushes.push_back(other);
  // Set on the brush itself while it is not yet current, so the editor can learn of this curve
  // only through the change of the current brush.
  other->set_text_param(203, "0 0 2048 1024 4096 4096");
  mgr.select_brush(other, true);
  EXPECT_EQ(curve->last_text, "0 0 2048 1024 4096 4096");
}

// The constructor already reads the brush, so unreadable text reaches the editor before the caller
// has a pointer to it. It must neither throw nor record the text as shown, and a valid text must
// still be accepted afterwards.
TEST_F(BrushParamCtrls, ADamagedCurveTextLeavesTheCurveShown) {
  brush->curves[0] = "1024 x";  // as a damaged brush file may leave it
  paint::TBrushSplineCtrl* curve = nullptr;
  ASSERT_NO_THROW(curve = make<paint::TBrushSplineCtrl>(201));
  EXPECT_EQ(curve->last_text, "");
  // Curve text holds x and y in pairs: the identity has two points, and the six numbers set below
  // give three.
  ASSERT_EQ(curve->curve->spline->points().size(), 2) << "the identity it was made with";
  mgr.set_text_param(brush, 201, "0 0 2048 1024 4096 4096");
  EXPECT_EQ(curve->curve->spline->points().size(), 3);
}

TEST_F(BrushParamCtrls, PickersPlaceTheirListsByWidth) {
  struct row {
    int width;
    int dir[4], file[4];
  };
  // For width 200, a = 196 x 4 / 10 = 78 with the fraction dropped, so the folder list is 74 wide
  // and the file list starts at 80 with width 200 - 78 - 6 = 116. For 104, a is exactly 40.
  const row rows[] = {{200, {2, 1, 74, 18}, {80, 1, 116, 18}}, {104, {2, 1, 36, 18}, {42, 1, 58, 18}}};
  auto bounds = [](TControl* c) { return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}; };
  for (const row& r : rows) {
    auto* tips = new paint::TBrushBitmapSelect(form);
    auto* textures = new paint::TTextureBitmapSelect(form);
    // The two pickers share only their base class, so the casts give the list one element type.
    for (sgui::TWinControl2* p : {static_cast<sgui::TWinControl2*>(tips), static_cast<sgui::TWinControl2*>(textures)}) {
      p->SetParent(form);
      p->SetLayoutWidth(r.width);
      EXPECT_EQ(p->Width(), r.width);
      EXPECT_EQ(p->Height(), 20);
    }
    const std::vector<int> dir(r.dir, r.dir + 4), file(r.file, r.file + 4);
    EXPECT_EQ(bounds(tips->dir_list), dir) << r.width;
    EXPECT_EQ(bounds(tips->file_list), file) << r.width;
    EXPECT_EQ(bounds(textures->dir_list), dir) << r.width;
    EXPECT_EQ(bounds(textures->file_list), file) << r.width;
  }
}

TEST_F(BrushParamCtrls, TheTipPickerListsFoldersAndPicksByName) {
  // Set before the picker is made: the folder and the name it first shows must come from the
  // brush, not from a pick.
  brush->set_bitmap("c", "/", false);
  auto* picker = new paint::TBrushBitmapSelect(form);
  picker->SetParent(form);
  EXPECT_EQ(picker->dir_list->text, "/") << "the folder of the brush's tip";
  EXPECT_EQ(picker->file_list->text, "c");
  std::vector<std::string> names;
  for (TMenuItem* i : picker->file_list->items) names.push_back(i->Caption().c_str());
  // Only the tips in "/" are listed, in the manager's order: indices 0, 2 and 3. The b shown here
  // is therefore the later of the two.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
  std::vector<std::string> folders;
  for (TMenuItem* i : picker->dir_list->items) folders.push_back(i->Caption().c_str());
  EXPECT_EQ(folders, (std::vector<std::string>{"all", "/", "soft"}));

  // "all": every tip in the manager's order, told once to the application.
  picker->dir_list->items[0]->Click();
  EXPECT_EQ(app.notices, (std::vector<std::string>{"bitmap_folder_changed"}));
  EXPECT_EQ(app.bitmap_folder, "all");
  std::vector<int> values;
  names.clear();
  for (TMenuItem* i : picker->file_list->items) {
    names.push_back(i->Caption().c_str());
    // The tag holds the index in the manager's tip list. With "all" it equals the position in the
    // menu, while within a single folder the two differ.
    values.push_back(i->Tag);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "b"}));
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3}));

  // The name "b" of two folders picks the first source with it.
  picker->file_list->items[3]->Click();
  EXPECT_EQ(brush->tip, mgr.tip_sources[1]);
  EXPECT_EQ(picker->file_list->text, "b");
  // Source 1 lies in "soft", so the folder list leaves "all" although the user picked only a file.
  EXPECT_EQ(picker->dir_list->text, "soft") << "the folder follows the brush's new tip";
}

// Parameters 6, 21 and 30 apply only to a brush with a texture. Their controls must grey out and
// come back when the texture is changed through the picker, without being touched themselves.
TEST_F(BrushParamCtrls, NoTextureDisablesTheTextureControls) {
  brush->set_texture(mgr.textures[1], false);
  // The picker takes its folder from the application, so this has to be set before the picker is
  // made.
  app.texture_folder = "screen";
  auto* strength = make(6);
  auto* effect = make(21);
  auto* invert = make(30);
  auto* picker = new paint::TTextureBitmapSelect(form);
  picker->SetParent(form);
  EXPECT_EQ(picker->dir_list->text, "screen");
  EXPECT_EQ(picker->file_list->text, "dots");
  for (TControl* c : {strength, effect, invert}) EXPECT_TRUE(c->Enabled());
  ASSERT_EQ(picker->file_list->items[0]->Tag, -1);
  EXPECT_EQ(picker->file_list->items[0]->Caption(), "none");
  picker->file_list->items[0]->Click();
  EXPECT_EQ(brush->texture, nullptr);
  for (TControl* c : {strength, effect, invert}) EXPECT_FALSE(c->Enabled());
  EXPECT_EQ(picker->file_list->text, "none");

  // "all" lists "none" and then every texture.
  app.notices.clear();
  picker->dir_list->items[0]->Click();
  EXPECT_EQ(app.notices, (std::vector<std::string>{"texture_folder_changed"}));
  EXPECT_EQ(picker->file_list->items.size(), 3) << "none, paper, dots";
  // "none" takes position 0, so item 1 is texture 0, "paper".
  picker->file_list->items[1]->Click();
  EXPECT_EQ(brush->texture, mgr.textures[0]);
  for (TControl* c : {strength, effect, invert}) EXPECT_TRUE(c->Enabled());
}

TEST_F(BrushParamCtrls, TheTextureEffectListShowsAndWritesParameter21) {
  set(21, 0);
  auto* list = make<paint::TBrushTextureEffectList>(21);
  EXPECT_EQ(list->text, "brush opacity") << "even the value 0 is shown at first";
  EXPECT_EQ(list->Hint, "texture effect");
  // The position in this list equals the stored value, so the third item writes 2. The change to 1
  // afterwards comes from outside and must reach the text as well.
  list->items[2]->Click();
  EXPECT_EQ(brush->slots[21].w1, 2);
  set(21, 1);
  EXPECT_EQ(list->text, "layer opacity");
}

}  // namespace
