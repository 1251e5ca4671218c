// The start and layout pages as the page strip opens them, a start-page button making its
// picture through the quick-new command, and the brush rename dialogs reached through the
// application.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/active_view.h"
#include "app/app.h"
#include "app/qv_pages.h"
#include "app/quorvalin_form.h"
#include "app/window_test_support.h"
#include "brush/library/brush_set.h"
#include "brush/settings/brush.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "panels/brush_name_forms.h"
#include "panels/dialog_test_support.h"
#include "panels/layout_editor.h"
#include "panels/start_page.h"
#include "platform/text_list.h"

namespace paint {
namespace {

// Runs the page and dialog code against a bare application: init() is not called, so the fixture
// itself supplies the recent-files list, one main window, a data root and the tile pools.
class SpecialPages : public ::testing::Test {
 protected:
  SpecialPages() {
    app.recent_files = std::make_unique<TStringList>();
    form = create_main_form(0);
    form->SetBounds(0, 0, 700, 500);
  }
  // This body runs before the members are destroyed, so the views and windows go while the
  // application and tile pools still exist. The new-picture size is global and is put back for
  // later tests.
  ~SpecialPages() override {
    delete_views_and_windows(app);
    g_new_pic_width = width_;
    g_new_pic_height = height_;
  }
  // Null both when no tab has the id and when the tab's control is of another type, so callers
  // assert on the result before using it.
  template <typename T>
  T* page(int page_id) {
    const int i = form->pages->FindPage(page_id);
    return i < 0 ? nullptr : dynamic_cast<T*>(form->pages->tabs[static_cast<size_t>(i)]->control);
  }

  // Initialised before the constructor body, these hold the sizes from before the test. Members
  // are destroyed in reverse order, so the application goes before the pools and the data root.
  const int width_ = g_new_pic_width, height_ = g_new_pic_height;
  dialog_test::own_data_root root;
  tile_pools_scope pools;
  c_paint_app app;
  TQuorvalinForm* form = nullptr;
};

TEST_F(SpecialPages, TheStartPagesButtonMakesItsPictureAtItsResolution) {
  qvtest::write_file(root.dir.file("config/preset_sizes.txt"), "2480 x 3508 x 300\n");
  form->pages->OpenSpecialPage(start_page_id);
  auto* start = page<TStartCtrl>(start_page_id);
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->panel->buttons.size(), 2);
  TNewPicButton* b = start->panel->buttons[1];
  // One pixel past the right edge: a release there must make no picture.
  b->LeftUp(b->Width() + 1, 5, 0);
  EXPECT_TRUE(app.pictures.empty()) << "released outside";
  b->LeftUp(5, 5, 0);
  ASSERT_EQ(app.pictures.size(), 1);
  Pic* pic = static_cast<Pic*>(app.pictures[0]);
  EXPECT_EQ(pic->width, 2480);
  EXPECT_EQ(pic->height, 3508);
  // 300 * 65536 = 19660800.
  EXPECT_EQ(pic->h_res, 19660800) << "300 dpi in 16.16";
  EXPECT_EQ(form->pages->tabs.size(), 2u) << "the picture in a tab beside the start page";
}

TEST_F(SpecialPages, TheLayoutPageShowsTheWindowsOpenWhenItWasMade) {
  form->pages->OpenSpecialPage(layout_page_id);
  auto* layout = page<TLayoutCtrl>(layout_page_id);
  ASSERT_NE(layout, nullptr);
  ASSERT_FALSE(layout->desktop->miniatures.empty());
  auto* m = dynamic_cast<LQVForm*>(layout->desktop->miniatures[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->form, form);
  // Opening the page again must give the same control, not a second tab.
  form->pages->OpenSpecialPage(layout_page_id);
  EXPECT_EQ(page<TLayoutCtrl>(layout_page_id), layout) << "one layout tab";
}

TEST_F(SpecialPages, TheBrushRenameDialogsRunThroughTheApplicationsWrappers) {
  dialog_test::user person;
  // One handler answers both dialogs, so it fills in whichever form object exists at the time.
  person.act = [&](TCustomForm&) {
    if (app.brush_set_form->object) app.brush_set_form->object->name_edit->SetText("mine");
    if (app.custom_brush_form->object) app.custom_brush_form->object->name_edit->SetText("soft");
    return static_cast<int>(mrOk);
  };
  c_brush_set set(1);
  c_brush brush;
  EXPECT_EQ(edit_brush_set_name(&set), 1);
  EXPECT_EQ(set.name, "mine");
  EXPECT_EQ(edit_custom_brush_name(&brush, "x"), 1);
  EXPECT_EQ(brush.name, "soft");
  // A null set gives 2 and opens no dialog, which is why just two captions are recorded below.
  EXPECT_EQ(edit_brush_set_name(nullptr), 2);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"ブラシセット", "カスタムブラシ"}));
}

}  // namespace
}  // namespace paint
