/*
 * Checks that the document views follow the application: which view is active, the tool number and
 * cursor of each canvas, and how the commands on a picture treat edge cases. The fixture replaces
 * the view hooks, so new_picture produces a fake_view whose address travels through the
 * application as a c_view pointer. The application hands that pointer back to the hooks, which
 * cast it again and read the picture or canvas, or record the cursor. The last test sets no such
 * hooks and works on real document views, which it deletes itself.
 */
#include "app/active_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "app/app_cursors.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/app_services.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "document/tiles/pool_scope.h"
#include "foundation/bitmap.h"
#include "foundation/config_globals.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "panels/tool_form.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/view_window.h"
#include "test_support.h"

namespace paint {
namespace {

// A document view as the application reaches it through its hooks: the picture, a headless
// canvas view, and the cursors it was given.
struct fake_view {
  // Refers to a picture the application owns; the view does not delete it.
  Pic* pic = nullptr;
  std::unique_ptr<c_pic_view> canvas;
  // Each cursor id given to this view, oldest first, so a test can tell a cursor set again from
  // one left alone.
  std::vector<int> cursors;
};

// Keeps the notices in order. A null picture is recorded too, which is how a test sees that no
// view is active.
struct listener : AppListener {
  void OnActivePicChanged(CPicture* pic) override { active.push_back(pic); }
  void OnToolChanged(int tool) override { tools.push_back(tool); }
  std::vector<CPicture*> active;
  std::vector<int> tools;
};

// Members are destroyed in reverse order: the hooks first, then the fake views, the tool data, the
// application with its pictures, and the tile pools last. The hooks also come after app so that
// they are set over those its constructor installs.
class ActiveViewTest : public ::testing::Test {
 protected:
  ActiveViewTest() {
    app.app_listeners.push_back(&heard);
    tools.set_tool(2);
  }
  // heard is destroyed before app, so it has to leave the listener list here, while both still
  // exist.
  ~ActiveViewTest() override { app.app_listeners.remove(&heard); }

  // The two types are unrelated, so the cast pointer may only be stored, compared or passed to the
  // hooks; reading a c_view member through it would read the bytes of a fake_view.
  static fake_view* fake(c_view* v) { return reinterpret_cast<fake_view*>(v); }
  static c_view* as_view(fake_view* f) { return reinterpret_cast<c_view*>(f); }

  // A new picture of w x h shown in a new view of client cw x ch.
  fake_view* show(int w = 64, int h = 64, int cw = 100, int ch = 80) {
    // The size is set first because the hook reads it while new_picture is still running.
    next_client_w = cw;
    next_client_h = ch;
    if (!app.new_picture(w, h, 72, "")) return nullptr;
    // The hook appended this picture's view last. The pointer stays valid when the vector grows,
    // since each view is held through its own unique_ptr.
    return views.back().get();
  }

  tile_pools_scope pools;
  c_paint_app app;
  c_tool_data tools;
  listener heard;
  std::vector<std::unique_ptr<fake_view>> views;
  int next_client_w = 100, next_client_h = 80;
  hook_scope<decltype(new_document_view)> make{new_document_view, [this](Pic* pic) {
                                                 auto v = std::make_unique<fake_view>();
                                                 v->pic = pic;
                                                 v->canvas = std::make_unique<c_pic_view>(nullptr, nullptr, pic);
                                                 v->canvas->Resize(next_client_w, next_client_h);
                                                 views.push_back(std::move(v));
                                                 return as_view(views.back().get());
                                               }};
  hook_scope<decltype(view_picture)> picture{view_picture, [](c_view* v) -> CPicture* { return fake(v)->pic; }};
  hook_scope<decltype(view_canvas)> canvas{view_canvas, [](c_view* v) -> PicView* { return fake(v)->canvas.get(); }};
  hook_scope<decltype(set_view_cursor)> cursor{set_view_cursor, [](c_view* v, int id) { fake(v)->cursors.push_back(id); }};
};

TEST_F(ActiveViewTest, ShowingAPictureAddsAnActiveViewWithTheToolsCursor) {
  fake_view* a = show();
  ASSERT_EQ(app.views.size(), 1);
  EXPECT_EQ(get_active_view(), as_view(a));
  EXPECT_EQ(a->cursors, std::vector<int>{4});  // the brush's cursor
  EXPECT_EQ(a->canvas->tool_number, 2);
  // Comparing the whole list also proves that the activation was told just once.
  EXPECT_EQ(heard.active, std::vector<CPicture*>{a->pic});
  EXPECT_EQ(count_views_of(a->pic), 1);
  EXPECT_EQ(count_views_of(nullptr), 0);
}

TEST_F(ActiveViewTest, OpeningAnOpenFileAddsNoView) {
  fake_view* a = show();
  qvtest::scratch_dir dir;
  ASSERT_TRUE(app.save_file(a->pic, dir.file("page.psd")));
  Pic* opened = app.open_file(dir.file("page.psd"));
  ASSERT_NE(opened, nullptr);
  // Saving a->pic to the path does not make it the open picture of that file: the first open_file
  // still adds a view, and only the second call finds the file open.
  EXPECT_EQ(app.views.size(), 2);
  EXPECT_EQ(get_active_view(), as_view(views.back().get()));
  EXPECT_EQ(app.open_file(dir.file("page.psd")), opened);
  EXPECT_EQ(app.views.size(), 2);
  // This counts the views the hook made, so a view made and then dropped would show up here as
  // well.
  EXPECT_EQ(views.size(), 2u);
}

TEST_F(ActiveViewTest, ActivatingMovesTheViewLastAndHandsOverTheToolNumber) {
  fake_view* a = show();
  fake_view* b = show();
  // Showing b made it the active view, which set the tool number of a back to 0.
  EXPECT_EQ(a->canvas->tool_number, 0);
  EXPECT_EQ(b->canvas->tool_number, 2);
  app.set_active_view(as_view(a));
  ASSERT_EQ(app.views.size(), 2);
  // The list was a, b. Activation takes a out of index 0 and appends it, which leaves b, a.
  EXPECT_EQ(app.views[0], as_view(b));
  EXPECT_EQ(app.views[1], as_view(a));
  EXPECT_EQ(a->canvas->tool_number, 2);
  EXPECT_EQ(b->canvas->tool_number, 0);

  // Again: the listeners hear it, nothing else moves.
  heard.active.clear();
  // 7 is a marker: if activating the same view handed out the tool number again, it would become
  // 2.
  a->canvas->tool_number = 7;
  app.set_active_view(as_view(a));
  EXPECT_EQ(heard.active, std::vector<CPicture*>{a->pic});
  EXPECT_EQ(app.views[1], as_view(a));
  EXPECT_EQ(a->canvas->tool_number, 7);
  EXPECT_EQ(b->canvas->tool_number, 0);

  app.set_active_view(nullptr);
  EXPECT_EQ(get_active_view(), nullptr);
  EXPECT_EQ(heard.active.back(), nullptr);
  EXPECT_EQ(a->canvas->tool_number, 0);
}

TEST_F(ActiveViewTest, AHiddenLayerShowsTheNoEntryCursorOnEveryViewUnlessSetting30004) {
  fake_view* a = show();
  fake_view* b = show();
  a->pic->GetCurrentLayer()->visible = 0;
  b->pic->GetCurrentLayer()->visible = 0;
  a->cursors.clear();
  b->cursors.clear();
  app.set_cursor(4);
  EXPECT_EQ(a->cursors, std::vector<int>{-18});
  EXPECT_EQ(b->cursors, std::vector<int>{-18});
  // The application remembers the cursor it was asked for, not the no-entry cursor the views
  // received in its place.
  EXPECT_EQ(app.cursor_id, 4);

  g_setting_30004 = true;
  app.set_cursor(4);
  // The setting is global and outlives the test, so it is put back before anything is checked.
  g_setting_30004 = false;
  EXPECT_EQ(a->cursors.back(), 4);

  tools.set_tool(1);  // the hand paints nothing
  app.set_cursor(3);
  EXPECT_EQ(a->cursors.back(), 3);
  // Only a has a hidden layer now, so one call gives the two views different cursors: each is
  // judged by its own picture.
  b->pic->GetCurrentLayer()->visible = 1;
  tools.set_tool(8);  // the bucket does
  app.set_cursor(12);
  EXPECT_EQ(a->cursors.back(), -18);
  EXPECT_EQ(b->cursors.back(), 12);
}

TEST_F(ActiveViewTest, RefreshingTheToolCursorLeavesTheViewsAloneWhenItsKindStays) {
  fake_view* a = show();
  // Brings the cursor in step with tool 2 first, so that the refresh below has nothing to change.
  update_tool_cursor();
  const size_t given = a->cursors.size();
  refresh_tool_cursor();
  EXPECT_EQ(a->cursors.size(), given);
  // set_tool changes the tool data without touching the views, so the one new cursor must come
  // from the refresh.
  tools.set_tool(11);
  refresh_tool_cursor();
  ASSERT_EQ(a->cursors.size(), given + 1);
  EXPECT_EQ(a->cursors.back(), 11);
}

TEST_F(ActiveViewTest, SelectingAToolWhileAnotherIsHeldGivesTheSelectedToolsCursor) {
  fake_view* a = show();
  tools.temp_tool = 9;  // zoom held by keys
  app.select_tool(3);
  EXPECT_EQ(tools.tool, 3);
  EXPECT_EQ(app.cursor_id, 5);  // the eraser's, not the zoom's 1
  EXPECT_EQ(a->cursors.back(), 5);
  EXPECT_EQ(a->canvas->tool_number, 3);
  EXPECT_EQ(heard.tools, std::vector<int>{3});
}

// The option panels of the application's tool services fill the tool-option page one at a time,
// without bevels; the tool data takes its panels with it, out of the page first.
TEST_F(ActiveViewTest, SelectingAToolPutsItsOptionPanelIntoTheOptionPage) {
  tools.create_option_objects();
  TToolForm option_window(nullptr);
  // The window is a local of this test while app belongs to the fixture, so the pointer is cleared
  // again at the end, before the window goes.
  app.tool_option_form = &option_window;
  TWinControl* brush = tools.brush_object->GetPanel();
  TWinControl* lasso = tools.lasso_object->GetPanel();
  ASSERT_NE(brush, nullptr) << "the application makes real option panels";
  app.select_tool(3);
  EXPECT_EQ(brush->Parent(), &option_window);
  EXPECT_EQ(brush->Align(), alClient);
  EXPECT_EQ(static_cast<TPanel*>(brush)->BevelOuter, bvNone);
  app.select_tool(13);
  EXPECT_EQ(lasso->Parent(), &option_window);
  EXPECT_EQ(brush->Parent(), nullptr);
  EXPECT_EQ(option_window.ControlCount(), 1);
  app.select_tool(1);
  EXPECT_EQ(option_window.ControlCount(), 1);
  EXPECT_EQ(option_window.Controls(0), tools.host_panel->GetPanel());
  // Puts the lasso panel back into the page, so that the reset below destroys the object while its
  // panel is on show.
  app.select_tool(13);
  tools.lasso_object.reset();
  EXPECT_EQ(option_window.ControlCount(), 0);
  app.tool_option_form = nullptr;
}

TEST_F(ActiveViewTest, TheCompanionViewTakesTheOppositeMirrorAndTheZoomOfTheSmallerRatio) {
  fake_view* a = show(2000, 2000, 800, 600);
  fake_view* b = show(2000, 2000, 400, 200);
  a->canvas->SetView(500, 300, 2, 0);
  a->canvas->h_mirror = 0;
  sync_mirror_view(a->canvas.get(), b->canvas.get());
  // The client ratios are 400 / 800 = 1/2 and 200 / 600 = 1/3. The smaller one scales the zoom: 2
  // * 1/3 = 2/3.
  EXPECT_DOUBLE_EQ(b->canvas->zoom, 2.0 / 3.0);
  EXPECT_EQ(b->canvas->h_mirror, 1);
  EXPECT_DOUBLE_EQ(b->canvas->center_x, 500);
  EXPECT_DOUBLE_EQ(b->canvas->center_y, 300);

  // Linked, it follows every change of the first view while it belongs to a view.
  a->canvas->linked_view = b->canvas.get();
  // Assigning the mirror tells nobody; the SetView call after it reports the change and carries
  // both over. The zoom becomes 4 * 1/3 = 4/3 and the mirror the opposite of 1.
  a->canvas->h_mirror = 1;
  a->canvas->SetView(600, 300, 4, 0);
  EXPECT_DOUBLE_EQ(b->canvas->zoom, 4.0 / 3.0);
  EXPECT_EQ(b->canvas->h_mirror, 0);
  EXPECT_DOUBLE_EQ(b->canvas->center_x, 600);

  // This canvas belongs to none of the application's views, so view_changed drops the link instead
  // of following it.
  c_pic_view stray(nullptr, nullptr, a->pic);
  a->canvas->linked_view = &stray;
  a->canvas->ViewChanged();
  EXPECT_EQ(a->canvas->linked_view, nullptr);

  // A source without a client only flips the mirror.
  c_pic_view empty(nullptr, nullptr, a->pic);
  sync_mirror_view(&empty, b->canvas.get());
  EXPECT_EQ(b->canvas->h_mirror, 1);
  EXPECT_DOUBLE_EQ(b->canvas->zoom, 4.0 / 3.0);
}

TEST_F(ActiveViewTest, TrimmingCropsToTheSelectionAndLeavesFullOrEmptySelectionsAlone) {
  fake_view* a = show(128, 96);
  Pic* pic = a->pic;
  const int steps = pic->undo_stack.size();
  app.trim_canvas_to_selection(pic);  // no selection
  pic->SelectAll();
  // Counted after SelectAll, so that a step made by the selection itself is not taken for one made
  // by the trim.
  const int with_selection = pic->undo_stack.size();
  app.trim_canvas_to_selection(pic);
  EXPECT_EQ(pic->width, 128);
  EXPECT_EQ(pic->undo_stack.size(), with_selection);

  auto* mask = static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
  c_bitmap<unsigned char> part(static_cast<unsigned>(mask->width), mask->height);
  part.fill_rect(0, 0, mask->width, mask->height, 0);
  pic->SetSelection(part);
  // Set by hand, so that the trim has to learn from the mask's pixels, not from this flag, that
  // nothing is selected.
  pic->has_selection = 1;
  app.trim_canvas_to_selection(pic);  // empty: nothing, and no message
  EXPECT_EQ(pic->width, 128);
  EXPECT_EQ(pic->height, 96);

  // A rectangle at 10, 5 that is 30 wide and 20 high, which is the size the canvas must have after
  // the trim.
  part.fill_rect(10, 5, 30, 20, 255);
  pic->SetSelection(part);
  app.trim_canvas_to_selection(pic);
  EXPECT_EQ(pic->width, 30);
  EXPECT_EQ(pic->height, 20);
  EXPECT_GT(pic->undo_stack.size(), steps);
}

TEST_F(ActiveViewTest, FillDoesNothingOnAHiddenLayerOrAnotherPicture) {
  fake_view* a = show();
  fake_view* b = show();
  const int steps = b->pic->undo_stack.size();
  // b was shown last and is the active view's picture, so only its hidden layer can stop the first
  // fill. The second is stopped although the layer of a is visible.
  b->pic->GetCurrentLayer()->visible = 0;
  app.fill_selection(b->pic);
  app.fill_selection(a->pic);  // not the active view's picture
  app.fill_selection(nullptr);
  EXPECT_EQ(b->pic->undo_stack.size(), steps);
  EXPECT_EQ(a->pic->undo_stack.size(), 1);
}

TEST_F(ActiveViewTest, TurningShowSelectionOffRedrawsEveryViewAndOnRedrawsNone) {
  show();
  show();
  int blits = 0;
  hook_scope<decltype(view_window_blit)> count{view_window_blit,
                                               [&](c_pic_view*, const c_dib24*, int, int, int, int, HDC) { ++blits; }};
  set_show_selection(true);
  EXPECT_TRUE(g_show_selection);
  EXPECT_EQ(blits, 0);
  std::vector<c_pic_view*> redrawn;
  // One view may blit several times in a row, so a repeat of the last view is not added; two
  // entries then mean two views.
  hook_scope<decltype(view_window_blit)> who{view_window_blit, [&](c_pic_view* v, const c_dib24*, int, int, int, int, HDC) {
                                               if (redrawn.empty() || redrawn.back() != v) redrawn.push_back(v);
                                             }};
  set_show_selection(false);
  EXPECT_FALSE(g_show_selection);
  EXPECT_EQ(redrawn.size(), 2u);
  // The switch is global, so it is put back to on for the tests that follow.
  g_show_selection = true;
}

TEST_F(ActiveViewTest, TheLayerMenuMakesTheChosenLayerCurrentOnlyWhileItIsInItsPicture) {
  fake_view* a = show();
  Pic* pic = a->pic;
  Layer* second = pic->NewLayer(1);
  Layer* third = pic->NewLayer(2);
  // Starts from the bottom layer, so that choosing the second is a visible change.
  pic->SetCurrentLayer(pic->GetLayer(0));
  ptrvector<Layer> listed;
  for (Layer* l : {pic->GetLayer(0), second, third}) listed.push_back(l);

  int pick = 1;
  std::vector<AnsiString> captions;
  hook_scope<decltype(popup_menu_hook)> popup{popup_menu_hook, [&](TPopupMenu& menu, int, int) {
                                                captions.clear();
                                                for (int i = 0; i < menu.Items()->Count(); ++i)
                                                  captions.push_back(menu.Items()->Items(i)->Caption());
                                                return menu.Items()->Items(pick);
                                              }};
  app.ShowLayerPopup(listed, 10, 10);
  // The click arrives with the messages after the menu has closed; until they are processed the
  // current layer stays as it was.
  Application->ProcessMessages();
  EXPECT_EQ(captions, (std::vector<AnsiString>{pic->GetLayer(0)->name, second->name, third->name}));
  EXPECT_EQ(pic->GetCurrentLayer(), second);

  // The third layer leaves the picture, and with its history is gone for good, between the
  // menu's opening and the click.
  pick = 2;
  app.ShowLayerPopup(listed, 10, 10);
  pic->GetLayerOps(pic)->DeleteLayer(third);
  // The undo step of the deletion could still hold the layer; clearing the history removes that
  // last hold. The menu then lists a layer that no longer exists, and the click must leave the
  // current one in place.
  pic->ClearHistory();
  Application->ProcessMessages();
  EXPECT_EQ(pic->GetCurrentLayer(), second);
}

TEST(DocumentViews, APictureShownGetsADocumentViewWithItsCursor) {
  tile_pools_scope pools;
  c_paint_app app;
  c_tool_data tools;
  tools.set_tool(3);
  Pic* first = app.new_picture(64, 64, 72, "");
  Pic* second = app.new_picture(32, 32, 72, "");
  ASSERT_EQ(app.views.size(), 2);
  EXPECT_EQ(c_view::get_pic(app.views[0]), first);
  EXPECT_EQ(c_view::get_pic(app.views[1]), second);
  EXPECT_EQ(get_active_view(), app.views[1]);
  EXPECT_EQ(get_current_pic(), second);
  EXPECT_EQ(app.views[1]->control->Cursor(), 5);  // the eraser's
  EXPECT_EQ(c_view::get_view(app.views[1])->tool_number, 3);
  EXPECT_EQ(c_view::get_view(app.views[0])->tool_number, 0);
  second->GetCurrentLayer()->visible = 0;
  app.set_cursor(5);
  EXPECT_EQ(app.views[1]->control->Cursor(), -18);
  EXPECT_EQ(app.views[0]->control->Cursor(), 5);
  // Deactivating resets the old view's canvas, so it has to happen while that view still exists.
  app.set_active_view(nullptr);
  for (c_view* v : app.views) delete v;
  app.views.clear();
}

}  // namespace
}  // namespace paint
