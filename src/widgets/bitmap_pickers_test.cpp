// The tip and texture pickers: columns, folders, following the brush, picking by name, the red
// frame, the folder list's notice, and items whose source the manager no longer has.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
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
#include "widgets/bitmap_pickers.h"

namespace {

// Keeps the name of each notice in order instead of passing it on, so a test can check what was
// announced and nothing reacts to it.
class recording_app : public paint::c_paint_app {
 public:
  void Broadcast(const AnsiString& name, void*, int) override { notices.emplace_back(name.c_str()); }
  std::vector<std::string> notices;
};

// Sets up a brush manager with tips and textures, one current brush and a shown form for the
// pickers. The tests address sources by index, so the order of the add calls matters: tips a, b,
// c, d are 0 to 3 and textures paper, dots, grain are 0 to 2.
class Pickers : public ::testing::Test {
 protected:
  Pickers() {
    // No files behind them: the thumbnails are missing and the items draw only their frames.
    mgr.add_tip_source("a", "/nonexistent/a.png", "/");
    mgr.add_tip_source("b", "/nonexistent/b.png", "soft");
    mgr.add_tip_source("c", "/nonexistent/c.png", "/");
    mgr.add_tip_source("d", "/nonexistent/d.png", "soft");
    mgr.add_texture("paper", "/nonexistent/paper.png", "/");
    mgr.add_texture("dots", "/nonexistent/dots.png", "screen");
    mgr.add_texture("grain", "/nonexistent/grain.png", "/");
    brush = new paint::c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.current = brush;
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 300);
    form->Show();
  }
  ~Pickers() override {
    // The form goes first, taking its pickers with it, while mgr and app still exist; members are
    // destroyed only after this body.
    form->Free();
    mgr.current = nullptr;
  }
  template <class T>
  T* picker(int width) {
    // The form owns the picker, so the test never deletes it. Only the width varies, because that
    // decides the columns.
    auto* p = new T(form);
    p->SetParent(form);
    p->SetBounds(0, 0, width, 200);
    return p;
  }
  // The places of the shown items, in item order.
  static std::vector<std::pair<int, int>> places(const TBitmapGrid* grid) {
    std::vector<std::pair<int, int>> out;
    for (auto* item : grid->items)
      if (item->Visible()) out.emplace_back(item->Left(), item->Top());
    return out;
  }
  // Sends only the button-down straight to the control; a pick therefore has to happen on the
  // press, without a release.
  static void press(TControl* c) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }
  // The colour has red in its low byte, so pure red reads as 0x0000FF.
  static uint32_t pixel(TGraphicControl* c, int x, int y) { return ColorToRGB(c->Canvas()->Pixels(x, y)); }

  recording_app app;
  paint::c_brush_mgr mgr;
  paint::c_brush* brush;
  TForm* form;
};

TEST_F(Pickers, ColumnsFollowThePickersWidth) {
  using places_t = std::vector<std::pair<int, int>>;
  auto* wide = picker<TBrushBitmapCtrl2>(100);
  wide->SelectFolder("all");
  // 100 / 32 gives 3 columns, so the fourth tip wraps to (0, 32).
  EXPECT_EQ(places(wide->grid), (places_t{{0, 0}, {32, 0}, {64, 0}, {0, 32}})) << "3 columns, the manager's order";
  auto* narrow = picker<TBrushBitmapCtrl2>(20);
  narrow->SelectFolder("soft");
  // 20 / 32 gives 0 columns, yet the two "soft" tips still stand below each other in one.
  EXPECT_EQ(places(narrow->grid), (places_t{{0, 0}, {0, 32}})) << "at least one column";
  auto* textures = picker<TTextureCtrl2>(100);
  textures->SelectFolder("all");
  EXPECT_EQ(places(textures->grid), (places_t{{0, 0}, {48, 0}, {0, 48}})) << "2 columns of 48";

  auto* unset = picker<TBrushBitmapCtrl2>(100);
  EXPECT_TRUE(places(unset->grid).empty()) << "nothing until a folder is set";
}

TEST_F(Pickers, ABrushChangeMovesTheTextureGridButNotItsList) {
  auto* p = picker<TTextureCtrl2>(100);
  p->SelectFolder("/");
  EXPECT_EQ(p->folder_list->text, "/");
  // Texture 1 is "dots", the only one in "screen", so the grid ends with a single item at (0, 0).
  brush->set_texture(mgr.textures[1], true);
  EXPECT_EQ(p->grid->folder, "screen");
  EXPECT_EQ(p->folder_list->text, "/") << "the list keeps its name";
  EXPECT_EQ(places(p->grid), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(Pickers, ATipIsPickedByNameFromTheTopFolderAndFramedRed) {
  // This becomes tip 4 and shares its name with tip 1, which lies in "soft".
  mgr.add_tip_source("b", "/nonexistent/b2.png", "/");  // the same name in the top folder
  auto* p = picker<TBrushBitmapCtrl2>(200);
  p->SelectFolder("all");
  sgui::TGraphicControl2* soft_b = p->grid->items[1];
  sgui::TGraphicControl2* top_b = p->grid->items[4];
  for (sgui::TGraphicControl2* item : {soft_b, top_b}) {
    // Cleared before each press, so the second press cannot pass on the result of the first.
    brush->tip = nullptr;
    press(item);
    EXPECT_EQ(brush->tip, mgr.tip_sources[4]) << "whichever is pressed";
  }
  p->grid->Repaint();
  EXPECT_EQ(pixel(top_b, 0, 0), 0x0000FFu) << "red";
  // (31, 31) is the last pixel of a 32 x 32 item, so the frame must reach the far corner too.
  EXPECT_EQ(pixel(top_b, 31, 31), 0x0000FFu);
  // The "soft" item has the picked tip's name but stays unframed: the frame goes by the source,
  // not by the name.
  EXPECT_NE(pixel(soft_b, 0, 0), 0x0000FFu);

  auto* textures = picker<TTextureCtrl2>(200);
  textures->SelectFolder("/");
  press(textures->grid->items[2]);
  EXPECT_EQ(brush->texture, mgr.textures[2]);
}

TEST_F(Pickers, PickingAFolderChangesTheApplicationsFolderAndTellsTheWindows) {
  auto* tips = picker<TBrushBitmapCtrl2>(100);
  ASSERT_EQ(tips->folder_list->items.size(), 2);
  EXPECT_EQ(tips->folder_list->items[1]->Caption(), "soft");
  // Answers the popup menu with the second folder, so no real menu has to be operated.
  hook_scope choose(popup_menu_hook, [&](TPopupMenu&, int, int) { return tips->folder_list->items[1]; });
  tips->folder_list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  tips->folder_list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // Lets anything the click has queued run before the results are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(app.bitmap_folder, "soft");
  EXPECT_EQ(app.notices, std::vector<std::string>{"bitmap_folder_changed"});
  // The recorder does not forward the notice, so nobody calls SelectFolder and the grid stays
  // empty.
  EXPECT_TRUE(places(tips->grid).empty()) << "the grid waits for the answer to the notice";
}

TEST_F(Pickers, AnItemPastTheManagersShrunkListDrawsNothingAndIgnoresPresses) {
  auto* p = picker<TBrushBitmapCtrl2>(200);
  p->SelectFolder("all");
  auto* t = picker<TTextureCtrl2>(200);
  t->SelectFolder("all");
  // The items are fetched before the lists shrink, because their indexes, 3 and 2, are the ones
  // about to fall off the end.
  sgui::TGraphicControl2* last_tip = p->grid->items[3];
  sgui::TGraphicControl2* last_texture = t->grid->items[2];
  delete mgr.tip_sources[3];
  mgr.tip_sources.remove(mgr.tip_sources[3]);
  delete mgr.textures[2];
  mgr.textures.remove(mgr.textures[2]);

  // Known starting values: a press that still picked something would change one of them.
  brush->tip = mgr.tip_sources[0];
  brush->texture = nullptr;
  press(last_tip);
  press(last_texture);
  EXPECT_EQ(brush->tip, mgr.tip_sources[0]);
  EXPECT_EQ(brush->texture, nullptr);
  // No check follows directly; the repaint only has to get through with the source gone.
  last_tip->RepaintNow();
  last_texture->RepaintNow();
  p->grid->Relayout();
  t->grid->Relayout();
  EXPECT_FALSE(last_tip->Visible());
  EXPECT_FALSE(last_texture->Visible());
  // Four tips less the removed one.
  EXPECT_EQ(places(p->grid).size(), 3);
}

}  // namespace
