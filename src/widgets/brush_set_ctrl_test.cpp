// The brush set controls: the panel's geometry, selecting, storing, clearing and moving slots
// with the notices they send, and reordering sets by dragging a row.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "brush/settings/brush.h"
#include "panels/brush_name_forms.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/buttons.h"

namespace {

using paint::c_brush_set;

// The application with its notices written down.
class recording_app : public paint::c_paint_app {
 public:
  // Records the name and the data pointer in sending order and drops the third argument. The base
  // class is not called, so a notice goes no further than this list.
  void Broadcast(const AnsiString& name, void* data, int) override { notices.emplace_back(name.c_str(), data); }
  std::vector<std::pair<std::string, void*>> notices;
};

// Each test runs the real panel in a shown form against its own manager, with plain buttons in the
// four places the slot list drives. Nothing is sent while the fixture is set up, so the tests
// count notices from zero.
class BrushSets : public ::testing::Test {
 protected:
  BrushSets() {
    mgr.load();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 300);
    form->Show();
    panel = new paint::TBrushSetPanel(form);
    panel->SetParent(form);
    panel->SetLayoutWidth(200);
    // The buttons start enabled, so a test that finds one disabled knows that the slot list turned
    // it off.
    for (TQVButton** b : {&store, &remove, &up, &down}) {
      *b = new TQVButton(form);
      (*b)->SetParent(form);
      (*b)->SetEnabled(true);
    }
    slots()->store_button = store;
    slots()->delete_button = remove;
    slots()->up_button = up;
    slots()->down_button = down;
    // Every slot of the first set named, with its number as its size.
    for (int i = 0; i < c_brush_set::slot_count; ++i) {
      // The size is one more than the index: slot 4 is "slot4" with size 5. A size found in the
      // current brush thus tells which slot was loaded.
      first()->slots[static_cast<size_t>(i)]->name = ("slot" + std::to_string(i)).c_str();
      first()->slots[static_cast<size_t>(i)]->size = i + 1;
    }
    slots()->ShowSet(first());
  }
  // Freeing the form takes the panel and the buttons with it. This body runs before the members
  // are destroyed, so the rows go while the manager that owns their sets and brushes still exists.
  ~BrushSets() override { form->Free(); }

  TBrushSet* slots() { return panel->slot_list; }
  c_brush_set* first() { return mgr.user_sets[0]; }
  TBrushSetItem* row(int i) { return slots()->rows[static_cast<size_t>(i)]; }

  recording_app app;
  paint::c_brush_mgr mgr;
  TForm* form;
  paint::TBrushSetPanel* panel;
  TQVButton *store, *remove, *up, *down;
};

TEST_F(BrushSets, ThePanelHasTwoListsOfSeventeenPixelRows) {
  EXPECT_EQ(panel->Width(), 200);
  // Ten rows of 17 and 2 pixels more: 10 x 17 + 2 = 172.
  EXPECT_EQ(panel->Height(), 172);
  // Each list sits in a half of the panel, 100 wide, with 2 pixels free on either side: 2 + 96 +
  // 2, then the same again from 100, which puts the slot list at 102.
  EXPECT_EQ(panel->set_list->Left(), 2);
  EXPECT_EQ(panel->set_list->Width(), 96);
  EXPECT_EQ(slots()->Left(), 102);
  EXPECT_EQ(slots()->Width(), 96);
  ASSERT_EQ(slots()->rows.size(), 10);
  ASSERT_EQ(panel->set_list->rows.size(), 10);
  EXPECT_EQ(row(9)->Top(), 1 + 9 * 17);
  EXPECT_EQ(row(9)->Height(), 17);
  EXPECT_EQ(row(9)->Width(), 94);
  EXPECT_EQ(row(9)->brush, first()->slots[9]) << "the tenth slot in the last row";
}

TEST_F(BrushSets, MovingASlotReordersOnlyTheShownSlotsAndAlwaysTellsTheWindows) {
  // The copy holds pointers, so the checks below compare which brush sits in which slot and not
  // what the brushes contain.
  std::vector<paint::c_custom_brush*> before(first()->slots.begin(), first()->slots.end());
  slots()->SelectSlot(row(0));
  // The first row has nowhere to go: the order must stay as it was, while the notice is still
  // sent.
  slots()->MoveUp();
  EXPECT_EQ(std::vector<paint::c_custom_brush*>(first()->slots.begin(), first()->slots.end()), before);
  ASSERT_EQ(app.notices.size(), 1) << "nothing moved, but the notice goes out";
  EXPECT_EQ(app.notices[0], std::make_pair(std::string("brush_set changed"), static_cast<void*>(first())));
  EXPECT_FALSE(up->Enabled());
  EXPECT_TRUE(down->Enabled());

  // From the last row but one to the last: slots 8 and 9 trade brushes, and the selected row
  // becomes 9 because the selection follows the brush.
  slots()->SelectSlot(row(8));
  slots()->MoveDown();
  EXPECT_EQ(slots()->selected, row(9)) << "the selection goes with the brush";
  EXPECT_EQ(first()->slots[8], before[9]);
  EXPECT_EQ(first()->slots[9], before[8]);
  // The slots past the ten rows have no row to take a brush from, so writing the order back must
  // leave them alone.
  for (int i = 10; i < 30; ++i) EXPECT_EQ(first()->slots[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
  EXPECT_TRUE(up->Enabled());
  EXPECT_FALSE(down->Enabled()) << "the last row";
  slots()->MoveDown();
  EXPECT_EQ(first()->slots[9], before[8]) << "past the last row nothing moves";
  // One notice for each of the three moves, the two that changed nothing included; selecting a row
  // adds none.
  EXPECT_EQ(app.notices.size(), 3);
}

TEST_F(BrushSets, AnEmptySlotLeavesTheBrushAndANamedOneLoadsIt) {
  paint::c_brush* current = mgr.current;
  current->size = 77;
  current->name = "mine";
  // An empty name alone makes the slot count as empty. Its size is still 4, so a current size of
  // 77 after the selection proves that nothing was loaded.
  first()->slots[3]->name = "";
  slots()->SelectSlot(row(3));
  EXPECT_EQ(current->size, 77);
  // The caption names what the button will do: 登録 (register) for an empty slot, 更新 (update) for a
  // named one. Deleting is offered for a named slot only.
  EXPECT_EQ(store->Caption(), "登録");
  EXPECT_TRUE(store->Enabled());
  EXPECT_FALSE(remove->Enabled());

  slots()->SelectSlot(row(4));
  EXPECT_EQ(current->size, 5);
  EXPECT_EQ(current->name, "slot4");
  EXPECT_EQ(store->Caption(), "更新");
  EXPECT_TRUE(remove->Enabled());
  EXPECT_TRUE(app.notices.empty()) << "selecting tells nobody";
}

TEST_F(BrushSets, ClearingKeepsTheSettingsAndACancelledNameStoresNothing) {
  slots()->SelectSlot(row(2));
  slots()->ClearSlot();
  EXPECT_EQ(first()->slots[2]->name, "");
  // Clearing removes the name and nothing else; 3 is the size the fixture gave to slot 2.
  EXPECT_EQ(first()->slots[2]->size, 3) << "the settings stay";
  EXPECT_EQ(store->Caption(), "登録");
  EXPECT_FALSE(remove->Enabled());
  ASSERT_EQ(app.notices.size(), 1);

  // Storing into the empty slot asks for a name, offering the current brush's; the dialog is
  // cancelled.
  std::vector<AnsiString> asked;
  // The hook captures this by reference, so changing it later turns the same hook from a
  // cancelling user into one who types a name and accepts.
  int answer = mrCancel;
  // Plays the user of the modal dialog: it notes the caption and the name offered, types a new
  // name only when it is going to accept, and returns the dialog's result.
  hook_scope<decltype(modal_dialog_hook)> person{modal_dialog_hook, [&](TCustomForm& f) {
                                                   asked.push_back(f.Caption());
                                                   TEdit* edit = app.custom_brush_form->object->name_edit;
                                                   asked.push_back(edit->Text());
                                                   if (answer == mrOk) edit->SetText("ink");
                                                   return answer;
                                                 }};
  // Set after the selection above, and unlike the slot in both size and name, so a store that
  // ignored the cancel would show in either check.
  mgr.current->size = 99;
  mgr.current->name = "pen";
  slots()->StoreOrUpdate();
  // Comparing the whole list also shows that the dialog came up just once.
  EXPECT_EQ(asked, (std::vector<AnsiString>{"カスタムブラシ", "pen"}));
  EXPECT_EQ(first()->slots[2]->size, 3);
  EXPECT_EQ(first()->slots[2]->name, "");
  // One notice from clearing and one from the cancelled store.
  EXPECT_EQ(app.notices.size(), 2) << "sent although nothing was stored";
  // OK with a name typed stores the brush under that name.
  answer = mrOk;
  slots()->StoreOrUpdate();
  EXPECT_EQ(first()->slots[2]->size, 99);
  EXPECT_EQ(first()->slots[2]->name, "ink");
  EXPECT_EQ(app.notices.size(), 3);
  slots()->ClearSlot();
  EXPECT_EQ(app.notices.size(), 4);

  // A named slot is updated in place, without a notice.
  slots()->SelectSlot(row(5));
  // Must follow the selection, which loads the named slot into the current brush: set earlier, 42
  // would be overwritten by the slot's own size of 6.
  mgr.current->size = 42;
  slots()->StoreOrUpdate();
  EXPECT_EQ(first()->slots[5]->size, 42);
  EXPECT_EQ(app.notices.size(), 4) << "no new notice";
}

TEST_F(BrushSets, ASetRowDroppedOnAnotherGoesBeforeOrAfterIt) {
  TBrushSetList* list = panel->set_list;
  std::vector<c_brush_set*> sets(mgr.user_sets.begin(), mgr.user_sets.end());
  // Rows have no window of their own, so the messages go to the list in its coordinates. The press
  // lands 8 pixels into the row, below the 1 pixel border: y = 9 for row 0. The release comes at
  // the point of the last move.
  auto drag = [&](int from_row, int to_y) {
    const int y0 = 1 + from_row * 17 + 8;
    list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y0));
    list->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, to_y));
    list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(20, to_y));
  };
  // y = 38 is 3 pixels into the third row, which spans 35 to 51, so the dragged set goes before
  // that row's set: 0 1 2 becomes 1 0 2.
  drag(0, 1 + 2 * 17 + 3);  // upper half of the third row
  std::vector<c_brush_set*> expected = {sets[1], sets[0], sets[2]};
  EXPECT_EQ(std::vector<c_brush_set*>(mgr.user_sets.begin(), mgr.user_sets.begin() + 3), expected);
  EXPECT_EQ(list->rows[1]->set, sets[0]) << "the rows follow the manager";

  // y = 47 is 12 pixels into the same row, so the set goes after it. Row 0 now holds sets[1], and
  // 1 0 2 becomes 0 2 1.
  drag(0, 1 + 2 * 17 + 12);  // lower half of the third row: sets[1] after sets[2]
  expected = {sets[0], sets[2], sets[1]};
  EXPECT_EQ(std::vector<c_brush_set*>(mgr.user_sets.begin(), mgr.user_sets.begin() + 3), expected);

  // Pressed at y = 26 and dropped at y = 20, both within row 1, so the order must not change.
  drag(1, 1 + 17 + 2);  // its own row
  EXPECT_EQ(std::vector<c_brush_set*>(mgr.user_sets.begin(), mgr.user_sets.begin() + 3), expected);
}

}  // namespace
