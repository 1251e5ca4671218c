// The window manager on the offscreen platform: keyed windows, where new views go, the windows
// of the next start remembered at quit, the next tab and the tab bar switch.

#include "app/ui_mgr.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/menu_form.h"
#include "app/window_test_support.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "platform/gui/dialogs/message_box.h"
#include "view/doc_view.h"
#include "test_support.h"

namespace paint {
namespace {

// Gives each test its own application and layout. The two hooks hand that layout to the code under
// test and answer message boxes with No, so no test waits for a user.
class UiMgrTest : public ::testing::Test {
 protected:
  // menu_setting is initialised before this body runs, so it holds the value from before the test.
  UiMgrTest() { g_doc_window_menu = true; }
  // This body runs before the members are destroyed, so the manager, views and windows go while
  // the application, the layout and both hooks still exist.
  ~UiMgrTest() override {
    app.set_active_view(nullptr);
    delete_ui_mgr();
    delete_views_and_windows(app);
    // The key is global, so a value left over from one test would send the next test's first view
    // to that window.
    pending_form_key = -1;
    g_doc_window_menu = menu_setting;
  }

  const bool menu_setting = g_doc_window_menu;
  tile_pools_scope pools;
  c_paint_app app;
  c_config_file layout{701};
  // Declared after layout, so this scope ends before the layout its hook points to is destroyed.
  hook_scope<decltype(layout_config_hook)> file{layout_config_hook, [this] { return &layout; }};
  hook_scope<decltype(message_box_hook)> box{message_box_hook,
                                             [](const AnsiString&, const AnsiString&, UINT) { return IDNO; }};
};

TEST_F(UiMgrTest, ViewsGoToTheCurrentOrThePendingWindowAndTakeRunningNumbers) {
  create_ui_mgr();
  c_ui_mgr* mgr = get_ui_mgr();
  ASSERT_NE(mgr, nullptr);
  ASSERT_EQ(main_form_count(), 1) << "an empty layout opens window 0 only";
  TQuorvalinForm* first = current_main_form();
  EXPECT_EQ(first->window_key, 0);
  EXPECT_EQ(mgr->free_key(), 1);

  Pic* pic = app.new_picture(64, 48, 72, "");
  ASSERT_NE(pic, nullptr);
  c_view* v0 = get_active_view();
  EXPECT_EQ(v0->number, 0);
  EXPECT_EQ(mgr->find_main_form_of_view(v0), first);

  // A pending key names a window that does not exist yet: it is made with exactly that key.
  pending_form_key = 5;
  // The same picture shown again gets a second view with the next number, 1; the first view is not
  // reused.
  app.show_picture(pic);
  c_view* v1 = get_active_view();
  EXPECT_EQ(v1->number, 1);
  // One view uses the key up, so later views go to the current window again.
  EXPECT_EQ(pending_form_key, -1);
  TQuorvalinForm* fifth = mgr->find_main_form(5);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(mgr->find_main_form_of_view(v1), fifth);
  EXPECT_EQ(current_main_form(), fifth);
  // Keys 0 and 5 are taken. The lowest gap counts, not the highest key plus one, which would be 6.
  EXPECT_EQ(mgr->free_key(), 1);

  // A new window takes the lowest free key and the next view.
  TQuorvalinForm* second = new_main_form();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->window_key, 1);
  EXPECT_EQ(mgr->free_key(), 2);
  app.show_picture(pic);
  EXPECT_EQ(mgr->find_main_form_of_view(get_active_view()), second);
  EXPECT_EQ(mgr->find_main_form(3), nullptr);
}

TEST_F(UiMgrTest, QuitRemembersWindowsOneAndTwoHoldingAPageAndTheNextStartMakesThem) {
  layout.set_int("main_form[2].start", -1);  // no start page of its own in window 2
  create_ui_mgr();
  c_ui_mgr* mgr = get_ui_mgr();
  // Key -1 asks for a free key: window 0 exists, so these two become 1 and 2.
  TQuorvalinForm* one = mgr->create_main_form(-1);
  TQuorvalinForm* two = mgr->create_main_form(-1);
  ASSERT_EQ(one->window_key, 1);
  ASSERT_EQ(two->window_key, 2);
  one->pages->OpenSpecialPage(36224);
  app.new_picture(32, 32, 72, "");  // into window 2, the current one: pictures only
  // Starts at 1, so the 0 expected after close_all must have been written by it: a window holding
  // only pictures is not remembered.
  layout.set_int("main_form[2].visible", 1);

  mgr->close_all();
  EXPECT_EQ(layout.get_int("main_form[1].visible", -1), 1);
  EXPECT_EQ(layout.get_int("main_form[2].visible", -1), 0);
  EXPECT_EQ(main_form_count(), 1) << "window 0 stays while it carries the menu";
  // The two closed windows are only hidden at first; it takes the purge below to empty that list.
  EXPECT_EQ(hidden_main_form_count(), 2);
  mgr->purge();
  EXPECT_EQ(hidden_main_form_count(), 0);

  // Plays a restart: the manager and the windows go, while the layout stays and carries what was
  // remembered to the next manager.
  delete_ui_mgr();
  destroy_main_windows();
  create_ui_mgr();
  // Window 1 comes back because of its stored 1, and window 2 stays away because of its 0.
  ASSERT_EQ(main_form_count(), 2);
  EXPECT_EQ(main_form_at(0)->window_key, 0);
  EXPECT_EQ(main_form_at(1)->window_key, 1);
}

TEST_F(UiMgrTest, NextTabWrapsAndTheTabBarSwitchIsStored) {
  next_tab();
  toggle_tab_bar();  // without a manager: nothing
  layout.set_int("main_form[0].start", -1);  // views only, no start page
  create_ui_mgr();
  TQuorvalinForm* form = current_main_form();
  Pic* pic = app.new_picture(32, 32, 72, "");
  c_view* a = get_active_view();
  app.show_picture(pic);
  c_view* b = get_active_view();
  ASSERT_NE(a, b);
  // View b was shown last and is the current tab, so this step has to wrap, while the next one is
  // a plain step forward.
  next_tab();
  EXPECT_EQ(form->pages->current_view, a) << "from the last tab to the first";
  next_tab();
  EXPECT_EQ(form->pages->current_view, b);

  EXPECT_TRUE(is_tab_bar_visible(form));
  toggle_tab_bar();
  EXPECT_FALSE(is_tab_bar_visible(form));
  EXPECT_EQ(layout.get_int("main_form[0].form_width", -1), form->Width()) << "the window's layout was stored";
  EXPECT_TRUE(has_main_form());
  EXPECT_EQ(get_main_form_view(form), b);
  EXPECT_EQ(get_main_form_view(nullptr), nullptr);
  set_main_form_caption("script");
  EXPECT_EQ(form->Caption(), "script");
}

TEST_F(UiMgrTest, MakingAWindowCurrentTellsItsViewAndTheLayoutGoesBothWays) {
  layout.set_int("main_form[0].start", -1);
  layout.set_int("main_form[1].start", -1);
  create_ui_mgr();
  c_ui_mgr* mgr = get_ui_mgr();
  TQuorvalinForm* first = current_main_form();
  Pic* pic = app.new_picture(32, 32, 72, "");
  c_view* in_first = get_active_view();
  // The new window becomes the current one, so the next view of the same picture lands there and
  // not beside the first.
  TQuorvalinForm* second = new_main_form();
  app.show_picture(pic);
  c_view* in_second = get_active_view();
  ASSERT_NE(in_first, in_second);

  mgr->set_current_main_form(first);
  EXPECT_EQ(current_main_form(), first);
  EXPECT_EQ(get_active_view(), in_first);
  // Both windows hold a tab of this picture, so the order of the search decides which one is
  // found.
  EXPECT_EQ(mgr->find_tab_of_pic(pic)->view, in_first) << "the first window's tab comes first";

  // Two different numbers tell the directions apart: 110 goes from the window to the layout, then
  // 100 from the layout to the window.
  second->SetLeft(110);
  mgr->save_layout(&layout);
  EXPECT_EQ(layout.get_int("main_form[1].form_left", -1), 110);
  layout.set_int("main_form[1].form_left", 100);
  mgr->load_layout(&layout);
  EXPECT_EQ(second->Left(), 100);
}

TEST_F(UiMgrTest, ClosingASecondWindowClosesItsViewsAndRetiresIt) {
  layout.set_int("main_form[0].start", -1);
  layout.set_int("main_form[1].start", -1);
  create_ui_mgr();
  TQuorvalinForm* first = current_main_form();
  Pic* pic = app.new_picture(32, 32, 72, "");
  TQuorvalinForm* second = new_main_form();
  app.show_picture(pic);
  c_view* in_second = get_active_view();
  ASSERT_EQ(app.views.size(), 2);

  second->Close();
  EXPECT_EQ(main_form_count(), 1);
  EXPECT_EQ(main_form_at(0), first);
  EXPECT_EQ(hidden_main_form_count(), 1);
  EXPECT_EQ(app.views.size(), 1) << "the closed window's view went to the waiting list";
  // No idle pass runs in this test, so the view stays on this list until the fixture's teardown
  // deletes it.
  EXPECT_EQ(app.dead_views.size(), 1);
  EXPECT_EQ(app.dead_views[0], in_second);
  get_ui_mgr()->purge();
  EXPECT_EQ(hidden_main_form_count(), 0);
}

TEST_F(UiMgrTest, WithTheMenuInItsOwnWindowTheFirstPictureMakesWindowZero) {
  // Replaces the constructor's setting before the manager is made; the destructor still restores
  // the saved value.
  g_doc_window_menu = false;
  create_ui_mgr();
  EXPECT_EQ(main_form_count(), 0) << "an empty layout file: no document window yet";
  EXPECT_FALSE(has_main_form());
  app.new_picture(32, 32, 72, "");
  ASSERT_EQ(main_form_count(), 1);
  EXPECT_EQ(main_form_at(0)->window_key, 0);
  EXPECT_EQ(get_ui_mgr()->find_main_form_of_view(get_active_view()), main_form_at(0));
  EXPECT_TRUE(main_form_has_page(36224)) << "its strip reads the start key with default 0";
  delete_ui_mgr();
  destroy_main_windows();

  // With this key stored, the window is there as soon as the manager is made, before any picture
  // opens.
  layout.set_int("main_form[0].start", 0);
  create_ui_mgr();
  EXPECT_EQ(main_form_count(), 1) << "the last run left a start page in window 0";

  // The menu-bar window's close query asks about the modified pictures; Cancel keeps it open.
  Pic* pic = app.new_picture(16, 16, 72, "");
  // Makes the picture count as modified, so the close query has something to ask about.
  pic->sentinel_serial = -1;
  int asked = 0;
  // Declared after asked, which it captures by reference, and takes the place of the fixture's No
  // answer.
  hook_scope<decltype(message_box_hook)> cancel{message_box_hook, [&](const AnsiString&, const AnsiString&, UINT) {
                                                  ++asked;
                                                  return IDCANCEL;
                                                }};
  ASSERT_NE(MenuForm, nullptr);
  // Starts true, so only the query itself can turn it false.
  bool can_close = true;
  MenuForm->FormCloseQuery(can_close);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(can_close);
}

TEST_F(UiMgrTest, WithoutATabBarEachPictureGetsAWindowOfItsOwn) {
  layout.set_int("main_form[0].start", -1);  // views only, no start page
  layout.set_int("main_form[1].start", -1);
  // Only window 0 loses its tab bar; window 1 keeps its default, which the third picture below
  // relies on.
  layout.set_int("main_form[0].tab_visible", 0);
  create_ui_mgr();
  c_ui_mgr* mgr = get_ui_mgr();
  TQuorvalinForm* first = current_main_form();
  ASSERT_FALSE(is_tab_bar_visible(first));
  Pic* a = app.new_picture(32, 32, 72, "");
  c_view* va = get_active_view();
  EXPECT_EQ(mgr->find_main_form_of_view(va), first) << "an empty window takes the first picture";
  app.new_picture(32, 32, 72, "");
  c_view* vb = get_active_view();
  // Window 0 already holds a picture and has no tab bar to reach a second one, so window 1 is
  // made.
  ASSERT_EQ(main_form_count(), 2);
  TQuorvalinForm* second = mgr->find_main_form_of_view(vb);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->window_key, 1);
  EXPECT_EQ(current_main_form(), second);
  // The first picture is still shown in its own window, as that window's only tab.
  EXPECT_EQ(get_main_form_view(first), va);
  ASSERT_EQ(first->pages->tabs.size(), 1u);
  EXPECT_EQ(c_view::get_pic(first->pages->tabs[0]->view), a);
  ASSERT_EQ(second->pages->tabs.size(), 1u);

  // Window 1 shows its tab bar (its own default): a third picture joins it as a tab.
  ASSERT_TRUE(is_tab_bar_visible(second));
  app.new_picture(32, 32, 72, "");
  EXPECT_EQ(main_form_count(), 2);
  EXPECT_EQ(second->pages->tabs.size(), 2u);

  // In note-book mode the pages share one window.
  mgr->set_current_main_form(first);
  // Window 0, without a tab bar and already holding a picture, is the case that made a new window
  // above; with the mode on, the view joins it as a second tab.
  app.note_book_mode = true;
  app.show_picture(a);
  app.note_book_mode = false;
  EXPECT_EQ(main_form_count(), 2);
  EXPECT_EQ(first->pages->tabs.size(), 2u);
}

}  // namespace
}  // namespace paint
