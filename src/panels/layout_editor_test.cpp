// The layout page: the desktop's miniatures of the document windows and their columns, selecting
// one and its editor, the group rows' checks on a live column, and how a check is drawn.

#include "panels/layout_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qv_pages.h"
#include "app/quorvalin_form.h"
#include "app/window_test_support.h"
#include "panels/panel_column.h"
#include "panels/parked_controls.h"
#include "panels/tool_form.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/language.h"

namespace paint {
namespace {

// The captions in Japanese while the object lives.
struct japanese_captions {
  // The initializer runs before the constructor body, so this holds the language from before the
  // switch, and the destructor can put that one back even if it was not English.
  unsigned char saved = g_language_english;
  japanese_captions() { g_language_english = 0; }
  ~japanese_captions() { g_language_english = saved; }
};

// A plain control with no parent, 10 wide and as high as asked, enough for a group to make, stack
// and release.
class fake_control : public sgui::TWinControl2 {
 public:
  explicit fake_control(int h) : sgui::TWinControl2(nullptr) { SetBounds(0, 0, 10, h); }
};

class LayoutEditor : public ::testing::Test {
 protected:
  LayoutEditor() {
    // With a factory registered for 4097 and 3841, CreateControls has something to make for the
    // entries of those ids. The destructor unregisters both by their first id.
    register_panel_control(4097, 4099, [](c_ctrl_info&) { return new fake_control(30); });
    register_panel_control(3841, 3845, [](c_ctrl_info&) { return new fake_control(40); });
  }
  ~LayoutEditor() override {
    // The page goes first, while its host and the windows its miniatures point at still exist. The
    // parked controls are purged last, after the windows are gone.
    page.reset();
    delete_views_and_windows(app);
    if (host) host->Free();
    unregister_panel_control(4097);
    unregister_panel_control(3841);
    purge_parked_controls();
  }
  TLayoutCtrl* make_page() {
    // The page has no owner, so the unique_ptr alone deletes it; the host is only its parent.
    page.reset(new TLayoutCtrl(nullptr));
    host = create_object<TForm>(nullptr);
    host->SetBorderStyle(bsNone);
    // Without a border the host's client area is the full 400 by 600. The page fills it, and the
    // expected places in the tests follow from this size: the desktop, for one, gets the upper 400
    // by 300.
    host->SetBounds(0, 0, 400, 600);
    host->Show();
    page->SetParent(host);
    page->SetBounds(0, 0, 400, 600);
    return page.get();
  }
  // Picks the children that are a T by their dynamic type and keeps the order of Controls, which
  // callers compare with the order of the columns.
  template <typename T>
  static std::vector<T*> children_of(TWinControl* parent) {
    std::vector<T*> out;
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* c = dynamic_cast<T*>(parent->Controls(i))) out.push_back(c);
    return out;
  }
  // The repaint comes first so that the canvas shows the present state. The static_cast is
  // unchecked: c must really be a TWinControl2. ColorToRGB turns system colours such as clBtnFace
  // into plain values, so both sides of a comparison need it.
  static uint32_t pixel(TWinControl* c, int x, int y) {
    c->Repaint();
    return ColorToRGB(static_cast<sgui::TWinControl2*>(c)->Canvas()->Pixels(x, y));
  }

  // Members are built in this order and destroyed in reverse, so the language is already Japanese
  // when the app and the page are made and changes back only after they are gone.
  japanese_captions japanese;
  c_paint_app app;
  TForm* host = nullptr;
  std::unique_ptr<TLayoutCtrl> page;
};

TEST_F(LayoutEditor, EachWindowIsASixthSizeMiniatureWithItsVisibleColumns) {
  TQuorvalinForm* form = create_main_form(0);
  form->SetBounds(600, 300, 1200, 900);
  TQVPages* pages = form->pages;
  ASSERT_EQ(pages->columns.size(), 4u);
  // Only the third column is hidden, so 0, 1 and 3 remain. The relayout must come before the page
  // is made, as the miniatures are compared with the columns' final places.
  for (int i = 0; i < 4; ++i) pages->columns[static_cast<size_t>(i)]->SetVisible(i != 2);
  pages->RelayoutColumns();
  make_page();
  ASSERT_FALSE(page->desktop->miniatures.empty());
  auto* m = dynamic_cast<LQVForm*>(page->desktop->miniatures[0]);
  ASSERT_NE(m, nullptr);
  // A sixth of 600, 300, 1200 and 900 is 100, 50, 200 and 150, so the right edge is 100 + 200 and
  // the bottom 50 + 150.
  EXPECT_EQ(m->BoundsRect(), TRect(100, 50, 300, 200));
  // One miniature per visible column, inside the window's, at a sixth of the column's place on
  // the screen measured from the window's corner.
  const std::vector<LQVPanel*> columns = children_of<LQVPanel>(m);
  ASSERT_EQ(columns.size(), 3u);
  // A column's place is relative to the pages and theirs to the client area, so the border and
  // title (dx, dy) are added to measure from the window's corner. Place and size are divided
  // separately, each cut to a whole number: a left of 100 and a width of 100 end at 16 + 16 = 32,
  // not at 200 / 6 = 33.
  const TPoint origin = form->ClientOrigin();
  const int dx = origin.x - form->Left(), dy = origin.y - form->Top();
  const std::vector<TQVPanel2*> shown = {pages->columns[0], pages->columns[1], pages->columns[3]};
  for (size_t i = 0; i < 3; ++i) {
    TQVPanel2* c = shown[i];
    EXPECT_EQ(columns[i]->column, c);
    EXPECT_EQ(columns[i]->BoundsRect(),
              TRect((pages->Left() + dx + c->Left()) / 6, (pages->Top() + dy + c->Top()) / 6,
                    (pages->Left() + dx + c->Left()) / 6 + c->Width() / 6,
                    (pages->Top() + dy + c->Top()) / 6 + c->Height() / 6));
  }
  // Arranged: the desktop the upper half, no editor yet.
  EXPECT_EQ(page->desktop->BoundsRect(), TRect(0, 0, 400, 300));
  EXPECT_EQ(page->editor, nullptr);
}

TEST_F(LayoutEditor, AShownToolWindowWithAColumnIsAMiniatureOfThatColumnAlone) {
  // Both windows get the same bounds and go into app.tool_forms; they differ only in being shown.
  // The form owns the column, so freeing the form frees it too.
  auto make_window = [this](bool shown) {
    auto* f = create_object<TToolForm>(nullptr);
    f->column = new TQVPanel(f);
    f->column->SetParent(f);
    f->SetBounds(600, 120, 240, 360);
    if (shown) f->Show();
    app.tool_forms.push_back(f);
    return f;
  };
  TToolForm* shown = make_window(true);
  make_window(false);
  ASSERT_TRUE(shown->Visible());
  make_page();
  std::vector<LQVPanel*> found;
  for (LQVCtrl* m : page->desktop->miniatures)
    if (auto* p = dynamic_cast<LQVPanel*>(m)) found.push_back(p);
  ASSERT_EQ(found.size(), 1u) << "the hidden window shows nothing";
  EXPECT_EQ(found[0]->column, shown->column);
  // The bounds are the window's, divided by 6: 600, 120, 240 and 360 give a corner at 100, 20 and
  // a size of 40 by 60.
  EXPECT_EQ(found[0]->BoundsRect(), TRect(100, 20, 140, 80));
  EXPECT_TRUE(found[0]->Alive());
  // The page is dropped before the windows it shows. The list is cleared after them so that the
  // fixture's destructor finds no freed pointers in it.
  page.reset();
  for (TToolForm* f : app.tool_forms) f->Free();
  app.tool_forms.clear();
}

TEST_F(LayoutEditor, SelectingAMiniatureFillsItAndShowsItsEditorBelowTheDesktop) {
  TQuorvalinForm* form = create_main_form(0);
  form->SetBounds(0, 0, 1200, 900);
  make_page();
  auto* m = dynamic_cast<LQVForm*>(page->desktop->miniatures[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pixel(m, 10, 10), ColorToRGB(clBtnFace));
  m->LeftDown(5, 5, 0);
  EXPECT_EQ(m->selected, 1);
  // The colour's lowest byte is red and its highest blue, so 0xFA9696 has 0xFA = 250 in blue and
  // 0x96 = 150 in the other two.
  EXPECT_EQ(pixel(m, 10, 10), 0xFA9696u) << "red 150, green 150, blue 250";
  ASSERT_NE(page->editor, nullptr);
  EXPECT_EQ(page->editor->BoundsRect(), TRect(0, 300, 400, 600));
  ASSERT_EQ(page->editor->rows.size(), 1u);
  auto* hide_tabs = dynamic_cast<TLayoutHideTabsCheck*>(page->editor->rows[0]);
  ASSERT_NE(hide_tabs, nullptr);
  EXPECT_EQ(hide_tabs->caption, "タブをTabキーで隠す");
  EXPECT_EQ(hide_tabs->content_left, 2);
  EXPECT_EQ(hide_tabs->content_top, 2);
  // The check shows the opposite of the field: 1 reads as unchecked, and the click that checks it
  // stores 0.
  form->pages->show_tabs_always = 1;
  EXPECT_FALSE(hide_tabs->IsChecked());
  hide_tabs->LeftDown(1, 1, 0);
  EXPECT_EQ(form->pages->show_tabs_always, 0);
  EXPECT_TRUE(hide_tabs->IsChecked());

  // Another miniature: the first loses its fill and its editor is hidden, kept for later.
  auto* column = children_of<LQVPanel>(m).empty() ? nullptr : children_of<LQVPanel>(m)[0];
  ASSERT_NE(column, nullptr);
  // Kept to tell the two editors apart. It stays valid after the next click because the page hides
  // an editor it leaves instead of freeing it.
  TCtrlLayoutCtrl* form_editor = page->editor;
  column->LeftDown(1, 1, 0);
  EXPECT_EQ(m->selected, 0);
  EXPECT_EQ(pixel(m, 10, 10), ColorToRGB(clBtnFace));
  EXPECT_FALSE(form_editor->Visible());
  EXPECT_NE(page->editor, form_editor);
  m->LeftDown(5, 5, 0);
  EXPECT_EQ(page->editor, form_editor) << "made once";
}

TEST_F(LayoutEditor, GroupRowsOfAColumnReleaseAndMakeItsControlsAndGreyTheirChecksWhileTheGroupIsHidden) {
  TQuorvalinForm* form = create_main_form(0);
  form->SetBounds(0, 0, 800, 600);
  TQVPanel* column = form->pages->columns[0];
  // Group 20 alone starts visible, so its row starts checked and its entry 4097 has a control to
  // release.
  for (c_ctrl_list* g : column->groups) g->visible = g->group_id == 20 ? 1 : 0;
  column->CreateControls();
  column->StackGroups();

  // No page is needed here: the miniature is made without owner or parent, and the editor it
  // creates is held by the test.
  LQVPanel mini(nullptr, nullptr, column);
  std::unique_ptr<TCtrlLayoutCtrl> editor(mini.CreateEditor());
  // One row for the column's own check, then one for each group, hidden groups included.
  ASSERT_EQ(editor->rows.size(), 1u + column->groups.size());
  auto* hide = dynamic_cast<TLayoutHidePanelCheck*>(editor->rows[0]);
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->caption, "Tabキーで隠す");
  column->show_always = 0;
  EXPECT_TRUE(hide->IsChecked());
  hide->LeftDown(1, 1, 0);
  EXPECT_EQ(column->show_always, 1);

  // Every group row: its check, then "折りたたみ" first among its control checks; rows stacked.
  int y = 2 + 16;
  // The first group row starts at 18, the margin of 2 plus the 16 of the hide check. A row with
  // three checks is 20 + 3 * 16 = 68 high, so the next one starts at 86.
  for (size_t i = 1; i < editor->rows.size(); ++i) {
    auto* row = dynamic_cast<TLayoutCtrlList*>(editor->rows[i]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->check->caption, row->group->caption);
    ASSERT_FALSE(row->infos.empty());
    EXPECT_EQ(row->infos[0]->caption, "折りたたみ");
    EXPECT_EQ(row->content_top, y);
    EXPECT_EQ(row->content_left, 2);
    EXPECT_EQ(row->Height(), 20 + 16 * static_cast<int>(row->infos.size()));
    // The last check ends at the row's bottom: in a row 68 high it covers 52 to 68, indented by 20
    // and 200 wide.
    EXPECT_EQ(row->infos.back()->BoundsRect(), TRect(20, row->Height() - 16, 220, row->Height()));
    y += row->Height();
  }

  // The row is found by its group's id, so the test does not depend on the order of the groups.
  TLayoutCtrlList* layer_row = nullptr;
  for (sgui::TWinControl2* r : editor->rows)
    if (auto* row = dynamic_cast<TLayoutCtrlList*>(r); row && row->group->group_id == 20) layer_row = row;
  ASSERT_NE(layer_row, nullptr);
  c_ctrl_info* list_entry = column->find_group(20)->find_entry(4097);
  ASSERT_NE(list_entry->control, nullptr);
  EXPECT_TRUE(layer_row->check->IsChecked());
  // The click hides the group and releases its controls at once, but the checks below turn grey
  // only at the next IdleUpdate, which the test calls itself.
  layer_row->check->LeftDown(1, 1, 0);
  EXPECT_EQ(column->find_group(20)->visible, 0);
  EXPECT_EQ(list_entry->control, nullptr) << "released";
  layer_row->IdleUpdate();
  for (TLayoutCtrlInfo* info : layer_row->infos) EXPECT_FALSE(info->enabled);
  // A greyed check ignores clicks.
  TLayoutCtrlInfo* list_check = nullptr;
  for (TLayoutCtrlInfo* info : layer_row->infos)
    if (info->entry == list_entry) list_check = info;
  ASSERT_NE(list_check, nullptr);
  list_check->LeftDown(1, 1, 0);
  // The entry keeps its own flag while its group is hidden, which is why its control returns when
  // the group is checked again.
  EXPECT_EQ(list_entry->visible, 1);
  // Checked again: the controls come back and the checks work.
  layer_row->check->LeftDown(1, 1, 0);
  EXPECT_NE(list_entry->control, nullptr);
  layer_row->IdleUpdate();
  EXPECT_TRUE(list_check->enabled);
  list_check->LeftDown(1, 1, 0);
  EXPECT_EQ(list_entry->visible, 0);
  EXPECT_EQ(list_entry->control, nullptr);
  EXPECT_FALSE(list_check->IsChecked());
  editor.reset();
}

TEST_F(LayoutEditor, AWindowClosedWhileThePageIsOpenLeavesItsMiniatureAndChecksInert) {
  create_main_form(0)->SetBounds(0, 0, 600, 400);
  TQuorvalinForm* second = create_main_form(1);
  second->SetBounds(600, 0, 600, 400);
  TQVPanel* column = second->pages->columns[0];
  // A visible group with its controls made gives the editor live entries to refer to before the
  // window closes.
  for (c_ctrl_list* g : column->groups) g->visible = g->group_id == 20 ? 1 : 0;
  column->CreateControls();
  make_page();
  LQVForm* second_mini = nullptr;
  LQVPanel* column_mini = nullptr;
  // The list is flat: the column miniatures stand in it beside those of the windows, although each
  // has its window's miniature as parent.
  for (LQVCtrl* m : page->desktop->miniatures) {
    if (auto* f = dynamic_cast<LQVForm*>(m); f && f->form == second) second_mini = f;
    if (auto* c = dynamic_cast<LQVPanel*>(m); c && c->column == column) column_mini = c;
  }
  ASSERT_NE(second_mini, nullptr);
  ASSERT_NE(column_mini, nullptr);
  // The column is selected before the window closes, so that an editor built on live data is on
  // show when that data goes.
  column_mini->LeftDown(1, 1, 0);
  ASSERT_NE(page->editor, nullptr);
  TCtrlLayoutCtrl* editor = page->editor;
  // From here on second and column point at freed objects. The test may use only the miniatures,
  // the editor and its rows.
  second->Free();
  // The editor's rows and checks must not reach the column that went with the window.
  for (sgui::TWinControl2* r : editor->rows) {
    r->Repaint();
    r->LeftDown(1, 1, 0);
    if (auto* row = dynamic_cast<TLayoutCtrlList*>(r)) {
      row->IdleUpdate();
      row->check->Repaint();
      row->check->LeftDown(1, 1, 0);
      for (TLayoutCtrlInfo* info : row->infos) {
        info->Repaint();
        info->LeftDown(1, 1, 0);
      }
    }
  }
  second_mini->LeftDown(1, 1, 0);
  // The column's miniature stays selected although its own column is gone as well; the refused
  // click changes neither selection nor editor.
  EXPECT_EQ(page->selected, column_mini) << "the closed window's miniature is not selected";
  EXPECT_EQ(page->editor, editor);
}

TEST(LayoutCheckDrawing, TicksAndDisabledChecksPixelForPixel) {
  // The four states with their expected colours. Ink depends on enabled alone, and so does the
  // inside; checked only decides whether the tick is drawn.
  struct look {
    bool checked, enabled;
    uint32_t ink, inside;
  } looks[] = {{true, true, 0x000000, 0xFFFFFF}, {true, false, 0x808080, ColorToRGB(clBtnFace)},
               {false, true, 0x000000, 0xFFFFFF}, {false, false, 0x808080, ColorToRGB(clBtnFace)}};
  // One character per pixel, 1 for ink. The map starts at (2, 2) in the box, so the 1 in row 1,
  // column 6 is the pixel (8, 3).
  const char* const tick[8] = {"00000000", "00000011", "00000111", "01001110",
                               "11111100", "01111000", "00110000", "00000000"};
  for (const look& l : looks) {
    TBitmap bitmap;
    bitmap.SetSize(40, 16);
    TCanvas* c = bitmap.Canvas();
    // The ground has three different bytes and is none of the check's colours, so a pixel left
    // untouched can be told from a drawn one.
    c->Brush->SetColor(0x563412);
    c->FillRect(TRect(0, 0, 40, 16));
    // With an empty caption no text can reach the pixels checked to the right of the box.
    draw_check_row(c, "", l.checked, l.enabled);
    auto at = [&](int x, int y) { return ColorToRGB(c->Pixels(x, y)); };
    // The outline's straight edges; nothing beyond the 12-pixel box.
    for (int i : {3, 6, 8}) {
      // Points 3, 6 and 8 lie well away from the corners, which are not checked.
      EXPECT_EQ(at(i, 0), l.ink) << i;
      EXPECT_EQ(at(i, 11), l.ink) << i;
      EXPECT_EQ(at(0, i), l.ink) << i;
      EXPECT_EQ(at(11, i), l.ink) << i;
    }
    // The box covers 0 to 11 both ways, so 12 is the first pixel beyond it and must still show the
    // ground.
    EXPECT_EQ(at(12, 5), 0x563412u);
    EXPECT_EQ(at(5, 12), 0x563412u);
    // The inside, with the tick's pixels in the ink when checked.
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const bool inked = l.checked && tick[row][col] == '1';
        EXPECT_EQ(at(2 + col, 2 + row), inked ? l.ink : l.inside)
            << l.checked << l.enabled << " at " << 2 + col << "," << 2 + row;
      }
    // The map covers 2 to 9. These two pixels lie in the ring between it and the outline, which
    // the tick never reaches.
    EXPECT_EQ(at(1, 1), l.inside);
    EXPECT_EQ(at(10, 10), l.inside);
  }
}

}  // namespace
}  // namespace paint
