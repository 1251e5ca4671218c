// The tool box on the offscreen platform, inside the started program (the hidden host form with
// its settings, command table and colour manager).

#include "app/tool_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/startup.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/quor_menu.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/menus.h"
#include "platform/gui/win_messages.h"
#include "test_support.h"
#include "tools/tool_data.h"
#include "widgets/color_sliders.h"

namespace paint {
namespace {

using qvtest::clear_config;

// The constructor clears the stored settings before the host form is made, so each test starts
// from defaults. The destructor drops the host first and clears afterwards, because shutting down
// writes the layout file again and would leave it to the next test.
class ToolBox : public ::testing::Test {
 protected:
  ToolBox() {
    clear_config();
    host = std::make_unique<TMainForm>(nullptr);
    box = get_tool_box();
  }
  ~ToolBox() override {
    host.reset();
    clear_config();
  }

  // The defaulted comparison is what lets EXPECT_EQ compare whole vectors of places.
  struct placed {
    int left, top;
    bool operator==(const placed&) const = default;
  };
  // Where each pair's first and second button stand, pair by pair.
  std::vector<placed> pair_places() const {
    // This order must match expected(): index 2n is the button at 0 across and 2n + 1 the one at
    // s, so lasso_btn and shape_btn share the first place along.
    const std::vector<TSpeedButton*> order = {box->lasso_btn,   box->shape_btn,      box->erase_btn,
                                              box->brush_btn,   box->select_erase_btn, box->select_brush_btn,
                                              box->bucket_btn,  box->magic_wand_btn, box->grad_btn,
                                              box->spuit_btn,   box->rotate_btn,     box->move_btn,
                                              box->hand_btn,    box->zoom_btn};
    std::vector<placed> out;
    for (TSpeedButton* b : order) out.push_back({b->Left(), b->Top()});
    return out;
  }
  // The places a layout gives: pairs along at `along`, across at 0 and s.
  static std::vector<placed> expected(const std::vector<int>& along, int s, bool vertical) {
    std::vector<placed> out;
    // With along {0, 27} and s 25, a vertical box gives (0,0), (25,0), (0,27), (25,27) as left and
    // top; a horizontal one swaps the coordinates: (0,0), (0,25), (27,0), (27,25).
    for (int a : along)
      for (int across : {0, s}) out.push_back(vertical ? placed{across, a} : placed{a, across});
    return out;
  }

  std::unique_ptr<TMainForm> host;
  // Not owned: the box goes with the host, so a test that restarts the host must fetch it again.
  TToolBoxForm* box = nullptr;
};

// The steps alternate between 27 and 25 for buttons of 25, so there is a 2 pixel gap after the
// first, third and fifth pairs, while the other pairs touch.
const std::vector<int> normal_along = {0, 27, 52, 79, 104, 131, 156};
// The same pattern for buttons of 18: steps of 20 and 18.
const std::vector<int> small_along = {0, 20, 38, 58, 76, 96, 114};

TEST_F(ToolBox, AFreshStartShowsTheVerticalNormalBoxAndItsLayoutsFollowTheSizeAndDirection) {
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Visible());
  EXPECT_EQ(box->FormStyle(), fsStayOnTop);
  EXPECT_EQ(box->size, 3);
  EXPECT_EQ(box->vert, 1);
  EXPECT_TRUE(box->IsColorStripVisible());
  EXPECT_FALSE(box->path_btn->Visible());
  EXPECT_FALSE(box->vector_btn->Visible());
  EXPECT_EQ(box->controls.size(), 15);

  // A row holds an action and the state expected after it. The rows run on one box and each toggle
  // builds on the row before, so their order matters; a null action checks the box as it started.
  struct step {
    const char* what;
    void (TToolBoxForm::*action)();
    int size;
    bool vertical;
    const std::vector<int>* along;
    // The lengths add up along the box: the last normal pair ends at 156 + 25 = 181 and the panel
    // at 183; the strip starts at 185, is 40 long, and 3 more pixels give 228. Small: 114 + 18 + 2
    // = 134, then 136 + 28 + 3 = 167.
    int s, length, client_w, client_h, strip_left, strip_top, strip_side;
  };
  const step steps[] = {
      {"fresh start", nullptr, 3, true, &normal_along, 25, 183, 52, 228, 6, 185, 40},
      {"small", &TToolBoxForm::ToggleIconSize, 1, true, &small_along, 18, 134, 38, 167, 6, 136, 28},
      {"normal again", &TToolBoxForm::ToggleIconSize, 3, true, &normal_along, 25, 183, 52, 228, 6, 185, 40},
      {"horizontal", &TToolBoxForm::ToggleVertical, 3, false, &normal_along, 25, 183, 228, 52, 185, 6, 40},
      {"horizontal small", &TToolBoxForm::ToggleIconSize, 1, false, &small_along, 18, 134, 167, 38, 136, 6, 28},
      {"vertical small", &TToolBoxForm::ToggleVertical, 1, true, &small_along, 18, 134, 38, 167, 6, 136, 28},
  };
  for (const step& st : steps) {
    SCOPED_TRACE(st.what);
    if (st.action) (box->*st.action)();
    EXPECT_EQ(box->size, st.size);
    EXPECT_EQ(box->vert, st.vertical ? 1 : 0);
    EXPECT_EQ(pair_places(), expected(*st.along, st.s, st.vertical));
    EXPECT_EQ(box->zoom_btn->Width(), st.s);
    EXPECT_EQ(box->zoom_btn->Height(), st.s);
    // The length is taken along the box, so it is the panel's height when vertical and its width
    // when horizontal.
    EXPECT_EQ(st.vertical ? box->Panel1->Height() : box->Panel1->Width(), st.length);
    EXPECT_EQ(box->ClientWidth(), st.client_w);
    EXPECT_EQ(box->ClientHeight(), st.client_h);
    EXPECT_EQ(box->color_strip->Left(), st.strip_left);
    EXPECT_EQ(box->color_strip->Top(), st.strip_top);
    EXPECT_EQ(box->color_strip->Width(), st.strip_side);
    EXPECT_EQ(box->color_strip->Height(), st.strip_side);
  }
}

TEST_F(ToolBox, TheStripToggledTwiceRestoresTheSizeAndAltPressOnThePanelTogglesIt) {
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    // The box starts vertical, so only the second pass turns it. The sizes below are read after
    // the turn, since turning changes them.
    if (box->vert != (vertical ? 1 : 0)) box->ToggleVertical();
    const int w = box->Width(), h = box->Height();
    box->ToggleColorStrip();
    EXPECT_FALSE(box->IsColorStripVisible());
    // Hiding the strip shortens the box by 46 along its length only; the size across must stay.
    EXPECT_EQ(vertical ? box->Height() : box->Width(), (vertical ? h : w) - 46);
    EXPECT_EQ(vertical ? box->Width() : box->Height(), vertical ? w : h);
    box->ToggleColorStrip();
    EXPECT_TRUE(box->IsColorStripVisible());
    EXPECT_EQ(box->Width(), w);
    EXPECT_EQ(box->Height(), h);
  }

  // A press with Alt held, on the panel or on the form, toggles the strip; a plain press does not.
  ASSERT_TRUE(box->Panel1->OnMouseDown);
  // The handlers are called directly, so the shift state passed here is all they learn about Alt.
  box->Panel1->OnMouseDown(box->Panel1, mbLeft, ssLeft, 3, 3);
  EXPECT_TRUE(box->IsColorStripVisible());
  box->Panel1->OnMouseDown(box->Panel1, mbLeft, ssLeft | ssAlt, 3, 3);
  EXPECT_FALSE(box->IsColorStripVisible());
  ASSERT_TRUE(box->OnMouseDown);
  // A right press with Alt shows the strip again, so the mouse button makes no difference.
  box->OnMouseDown(box, mbRight, ssAlt, 3, 3);
  EXPECT_TRUE(box->IsColorStripVisible());

  // The Window menu's tool box submenu ticks its colour item by the strip.
  TForm form(nullptr);
  TQuorMenu menu;
  TMenuItem* root = menu.Build(&form, false)->Items();
  TMenuItem* colour = nullptr;
  // The item sits three levels down, and is found by its command id rather than by caption or
  // position. The outer loops stop once it is found.
  for (int i = 0; i < root->Count() && !colour; ++i)
    for (int j = 0; j < root->Items(i)->Count() && !colour; ++j) {
      TMenuItem* sub = root->Items(i)->Items(j);
      for (int k = 0; k < sub->Count(); ++k)
        if (sub->Items(k)->Tag == cmd_window_toolbox_colour) colour = sub->Items(k);
    }
  ASSERT_NE(colour, nullptr);
  // Clicking the parent stands for opening the submenu, which is when the tick is brought up to
  // date; hence the second click after the command has run.
  colour->Parent()->Click();
  EXPECT_TRUE(colour->Checked());
  exec_command(cmd_window_toolbox_colour);
  EXPECT_FALSE(box->IsColorStripVisible());
  colour->Parent()->Click();
  EXPECT_FALSE(colour->Checked());
}

TEST_F(ToolBox, SettingsApplyAsTheLayoutFileSays) {
  struct row {
    const char* what;
    // The state the box is brought to before the load; the settings to load are vert and size.
    bool start_small, start_vertical;
    int vert, size;
    // Kept apart from size because a stored size is not simply taken: a vertical small box stays
    // small for 3 and 7, while a horizontal small box told 3 becomes normal.
    int expect_size;
    bool expect_vertical;
  };
  const row rows[] = {
      {"a vertical small box told size 3 stays small", true, true, 1, 3, 1, true},
      {"a vertical normal box told size 1 goes small", false, true, 1, 1, 1, true},
      {"a vertical small box told size 7 stays small", true, true, 1, 7, 1, true},
      {"a horizontal box told size 3 is normal", true, false, 0, 3, 3, false},
      {"a horizontal box told size 1 is small", false, false, 0, 1, 1, false},
      {"a vertical box told horizontal lays out across", false, true, 0, 3, 3, false},
      {"a horizontal box told vertical lays out down", false, false, 1, 3, 3, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The box carries over from the row before, so it is toggled only where it differs from the
    // wanted start.
    if ((box->size == 1) != r.start_small) box->ToggleIconSize();
    if ((box->vert == 1) != r.start_vertical) box->ToggleVertical();
    c_config_file file(0);
    file.set_int("tool_box_form.vert", r.vert);
    file.set_int("tool_box_form.size", r.size);
    box->LoadSettings(&file);
    EXPECT_EQ(box->size, r.expect_size);
    EXPECT_EQ(box->vert, r.expect_vertical ? 1 : 0);
    // Only size 1 means the small layout here.
    const int s = r.expect_size == 1 ? 18 : 25;
    const std::vector<int>& along = r.expect_size == 1 ? small_along : normal_along;
    EXPECT_EQ(pair_places(), expected(along, s, r.expect_vertical));
  }

  // What SaveSettings writes is what LoadSettings takes back, the strip included.
  box->ToggleColorStrip();
  // The position differs from the 0 set before loading, so finding 40 again proves that it came
  // from the file.
  box->SetLeft(40);
  box->SetTop(30);
  c_config_file saved(0);
  box->SaveSettings(&saved);
  // The default of -1 tells a missing key from a stored 0, which matters for the hidden strip
  // below.
  EXPECT_EQ(saved.get_int("tool_box_form.form_left", -1), 40);
  EXPECT_EQ(saved.get_int("tool_box_form.form_top", -1), 30);
  EXPECT_EQ(saved.get_int("tbcol_visible", -1), 0);
  EXPECT_EQ(saved.get_int("tool_box_form.size", -1), box->size);
  EXPECT_EQ(saved.get_int("tool_box_form.vert", -1), box->vert);
  // Measured with the strip hidden. It is then shown again, so the load has to hide it and bring
  // back this smaller size.
  const int w = box->Width(), h = box->Height();
  box->ToggleColorStrip();
  box->SetLeft(0);
  box->LoadSettings(&saved);
  EXPECT_FALSE(box->IsColorStripVisible());
  EXPECT_EQ(box->Left(), 40);
  EXPECT_EQ(box->Width(), w);
  EXPECT_EQ(box->Height(), h);
  // Partly off the screen's bottom right corner (800 x 800 offscreen): moved in, wholly shown.
  saved.set_int("tool_box_form.form_left", 790);
  saved.set_int("tool_box_form.form_top", 700);
  box->LoadSettings(&saved);
  EXPECT_EQ(box->BoundsRect().Right, 800);
  EXPECT_EQ(box->BoundsRect().Bottom, 800);
  // The width is unchanged, so the box was moved in and not cut down.
  EXPECT_EQ(box->Width(), w);
}

TEST_F(ToolBox, ButtonsFollowTheToolAndRunTheirCommandsWithTheirNamesAsHints) {
  // The start tool (brush) is down.
  EXPECT_TRUE(box->brush_btn->Down());
  box->SelectToolButton(9);
  EXPECT_TRUE(box->zoom_btn->Down());
  EXPECT_FALSE(box->brush_btn->Down());
  // None of these tool numbers presses another button, so the last one stays down.
  for (int tool : {14, 18, 0, 29}) {
    box->SelectToolButton(tool);
    EXPECT_TRUE(box->zoom_btn->Down()) << tool;
  }
  // Selecting a tool through the application presses its button; a button's click selects it.
  get_app()->select_tool(13);
  EXPECT_TRUE(box->lasso_btn->Down());
  EXPECT_FALSE(box->zoom_btn->Down());
  // Checked first, so that a missing handler ends the test instead of being called.
  ASSERT_TRUE(box->move_btn->OnClick);
  box->move_btn->OnClick(box->move_btn);
  EXPECT_EQ(get_tool_data()->tool, 4);
  EXPECT_TRUE(box->move_btn->Down());

  EXPECT_EQ(box->brush_btn->Tag, cmd_tool_brush);
  EXPECT_EQ(box->brush_btn->Hint, "ブラシツール(B)");
  EXPECT_EQ(box->grad_btn->Hint, "グラデーションツール");
  EXPECT_TRUE(box->brush_btn->ShowHint);
  // The buttons share a group, in which pressing one releases the other, as zoom and brush did
  // above.
  EXPECT_EQ(box->brush_btn->GroupIndex, 1);
}

// Lets the test say whether the left button is held on the canvas.
class left_button_services : public c_command_services {
 public:
  bool is_active_view_left_down() override { return left_down; }
  bool left_down = false;
};

TEST_F(ToolBox, ButtonsKeepTheirStateWhileTheLeftButtonIsHeldOnTheCanvas) {
  left_button_services services;
  // The services are declared before the scope, so they outlive the hook that returns their
  // address.
  hook_scope<decltype(command_services_hook)> scope(command_services_hook, [&services] { return &services; });
  // Disabled by hand as a marker: a refresh that did its work would enable it again.
  box->zoom_btn->SetEnabled(false);
  services.left_down = true;
  idle_hooks().refresh_tool_box();
  EXPECT_FALSE(box->zoom_btn->Enabled()) << "a stroke leaves the buttons alone";
  EXPECT_TRUE(box->brush_btn->Enabled()) << "though the commands are disabled during it";
  // Had the refresh copied the command's state during the stroke, brush_btn would now be disabled.
  EXPECT_FALSE(is_command_enabled(cmd_tool_brush));
  services.left_down = false;
  idle_hooks().refresh_tool_box();
  EXPECT_TRUE(box->zoom_btn->Enabled());
  EXPECT_TRUE(box->brush_btn->Enabled());
}

TEST_F(ToolBox, KeysGoToTheApplicationAndTheWindowWantsArrowsAndTab) {
  TMessage msg{};
  msg.Msg = WM_GETDLGCODE;
  box->WndProc(msg);
  // The two low bits are DLGC_WANTARROWS (1) and DLGC_WANTTAB (2); without them dialog handling
  // would take those keys for moving the focus.
  EXPECT_EQ(msg.Result & 3, 3);
  // M selects the rectangle selection as it does from any window.
  WORD key = 'M';
  box->OnKeyDown(box, key, 0);
  box->OnKeyUp(box, key, 0);
  EXPECT_EQ(get_tool_data()->tool, 15);
  EXPECT_TRUE(box->shape_btn->Down());
}

TEST_F(ToolBox, WidthCommandsAndShutdownKeepTheBox) {
  const int w = box->Width();
  EXPECT_TRUE(is_command_enabled(cmd_toolbox_wider));
  EXPECT_TRUE(is_command_enabled(cmd_toolbox_narrower));
  exec_command(cmd_toolbox_wider);
  exec_command(cmd_toolbox_wider);
  // One pixel for each command: w + 1 + 1.
  EXPECT_EQ(box->Width(), w + 2);
  exec_command(cmd_toolbox_narrower);
  EXPECT_EQ(box->Width(), w + 1);
  box->ToggleIconSize();
  box->SetLeft(123);
  // Read again because the icon size changed the width.
  const int width = box->Width();
  // Shutdown writes the layout file and frees the box, so the old pointer must not be used until
  // it is fetched again.
  host.reset();
  EXPECT_EQ(get_tool_box(), nullptr);
  c_config_file layout(0);
  // Read into a separate object, so the values checked come from the disk.
  layout.load(qvtest::data_root() + "/config/layout.cfg");
  EXPECT_EQ(layout.get_int("tool_box_form.form_left", -1), 123);
  EXPECT_EQ(layout.get_int("tool_box_form.form_width", -1), width);
  EXPECT_EQ(layout.get_int("tool_box_form.size", -1), 1);
  EXPECT_EQ(layout.get_int("tool_box_form.vert", -1), 1);
  EXPECT_EQ(layout.get_int("tbcol_visible", -1), 1);
  // The next start comes back small, where it was.
  host = std::make_unique<TMainForm>(nullptr);
  box = get_tool_box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, 1);
  EXPECT_EQ(box->Left(), 123);
  // The small size must also reach the button places, not just the stored number.
  EXPECT_EQ(pair_places(), expected(small_along, 18, true));
}

}  // namespace
}  // namespace paint
