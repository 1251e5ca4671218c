// The layer list: the thumbnail and row sizes (a stored size outside 1..100 taken as the nearer
// end), the indent of nested layers and the clip strip, closed folders, rows kept for a smaller
// picture, the title's text and colours, and what presses and drags on the parts do to the
// picture, each inside its current-command id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/app_services.h"
#include "document/edits/pic_layer_ops.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"
#include "document/pic_view.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/key_state.h"
#include "platform/gui/forms.h"
#include "test_support.h"
#include "widgets/layer_ctrls.h"

using namespace paint;

namespace {

// Writes down the command the picture was running when each notification came.
struct command_spy : PicListener {
  explicit command_spy(Pic* p) : PicListener("spy"), pic(p) {}
  void OnLayerChanged(Layer*, int what) override { seen.push_back("changed " + std::to_string(what) + " " + cmd()); }
  void OnLayerMoved(Layer*) override { seen.push_back("moved " + cmd()); }
  std::string cmd() const { return std::to_string(pic->current_command); }
  Pic* pic;
  std::vector<std::string> seen;
};

struct LayerList : pictest::fixture {
  c_config_file layout{701};
  hook_scope<decltype(layout_config_hook)> layout_scope{layout_config_hook, [this] { return &layout; }};
  PicView view;
  hook_scope<decltype(get_current_pic_view)> view_scope{get_current_pic_view, [this] { return &view; }};
  TForm* form = nullptr;
  TLayerCtrls* list = nullptr;

  LayerList() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 260, 420);
    list = new TLayerCtrls(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 200, 400);
    form->Show();
  }
  // The list lets go of its picture before the fixture deletes the picture.
  void TearDown() override {
    form->Free();
    form = nullptr;
    g_key_state = c_key_state();
    pictest::fixture::TearDown();
  }

  void open(int w, int h, int layers) {
    make(w, h);
    view.pic = pic.get();
    for (int i = 0; i < layers; ++i) {
      std::string name = "L";
      name += std::to_string(i);
      add_layer(name.c_str());
    }
    if (layers > 0) pic->SetCurrentLayer(pic->GetLayer(0));
  }
  // A layer of the given kind appended at the top (3: a folder's end marker).
  Layer* add_kind(const char* name, int kind) {
    Layer* l = add_layer(name);
    l->kind = kind;
    return l;
  }
  TLayerCtrl* row_of(Layer* l) { return list->FindRow(l); }
  static TColor pixel(TLayerCtrl* row, int x, int y) {
    row->Repaint();
    return row->Canvas()->Pixels(x, y);
  }
  // A press of the part, in its own coordinates.
  static void press(sgui::TGraphicControl2* part, int x, int y, WPARAM keys = MK_LBUTTON) {
    TWinControl* parent = part->Parent();
    parent->Perform(WM_LBUTTONDOWN, keys, MAKELPARAM(part->Left() + x, part->Top() + y));
    parent->Perform(WM_LBUTTONUP, 0, MAKELPARAM(part->Left() + x, part->Top() + y));
  }
  uint8_t selection_at(int x, int y) { return pic->GetPaper()->selection->row(y)[x]; }
};

TEST_F(LayerList, ThumbnailAndRowSizesFollowThePictureAndTheStoredSize) {
  struct size_case {
    const char* stored;  // nullptr: no key
    int w, h;
    int thumb_w, thumb_h, row_h;
  };
  const size_case cases[] = {
      {nullptr, 400, 300, 40, 30, 34}, {nullptr, 300, 400, 30, 40, 44}, {"10", 400, 300, 10, 7, 20},
      // A hand-edited size is taken into 1..100.
      {"100000", 400, 300, 100, 75, 79}, {"-5", 400, 300, 1, 0, 20}, {"0", 300, 400, 0, 1, 20},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " " + std::to_string(c.w));
    layout.set_value("layer_thumbnail_size", c.stored ? c.stored : "40");
    open(c.w, c.h, 2);
    list->SetPic(pic.get());
    EXPECT_EQ(list->thumbnail_width, c.thumb_w);
    EXPECT_EQ(list->thumbnail_height, c.thumb_h);
    TLayerCtrl* top = row_of(pic->GetLayer(1));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->thumbnail->Width(), c.thumb_w + 2);
    EXPECT_EQ(top->thumbnail->Height(), c.thumb_h + 2);
    EXPECT_EQ(top->Height(), c.row_h);
    EXPECT_EQ(row_of(pic->GetLayer(0))->content_top, c.row_h);
    list->SetPic(nullptr);
  }
}

TEST_F(LayerList, TheKeyCarriesTheSettingsPrefix) {
  layout.set_value("layer_thumbnail_size", "40");
  layout.set_value("dock1.layer_thumbnail_size", "60");
  open(400, 300, 1);
  list->settings_prefix = "dock1";
  list->SetPic(pic.get());
  EXPECT_EQ(list->thumbnail_width, 60);
  EXPECT_EQ(list->thumbnail_height, 45);
}

TEST_F(LayerList, NestingIndentsAndClippingShowsAStrip) {
  // Bottom to top: end of A, end of B, deep, B, A (open folders), then a clipped layer over a
  // plain one.
  open(400, 300, 0);
  add_kind("endA", 3);
  add_kind("endB", 3);
  Layer* deep = add_layer("deep");
  add_kind("B", 1);
  add_kind("A", 1);
  Layer* plain = add_layer("plain");
  Layer* clipped = add_layer("clipped");
  clipped->clipping = 1;
  list->SetPic(pic.get());

  TLayerCtrl* d = row_of(deep);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->content_left, 20);
  EXPECT_EQ(d->content_width, list->ClientWidth());
  EXPECT_EQ(d->Width(), 200);

  TLayerCtrl* c = row_of(clipped);
  TLayerCtrl* p = row_of(plain);
  EXPECT_EQ(c->visible_button->Left(), 7);
  EXPECT_EQ(p->visible_button->Left(), 1);
  EXPECT_EQ(pixel(c, 3, 3) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(pixel(c, 6, 16) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(pixel(p, 3, 3) & 0xFFFFFF, 0xFFFFFFu);
  // Folders show the folder button in place of the thumbnail.
  TLayerCtrl* folder = row_of(pic->GetLayer(3));
  EXPECT_TRUE(folder->folder_button->Visible());
  EXPECT_FALSE(folder->thumbnail->Visible());
  EXPECT_EQ(folder->title->Left(), 1 + 16 + 20);
  EXPECT_EQ(p->title->Left(), 1 + 16 + 42);
}

TEST_F(LayerList, AClosedFolderHidesItsLayersAndTheRowsMoveUp) {
  open(400, 300, 0);
  add_kind("end", 3);
  Layer* inner = add_layer("inner");
  Layer* folder = add_kind("folder", 2);
  Layer* top = add_layer("top");
  list->SetPic(pic.get());
  EXPECT_EQ(row_of(inner), nullptr);
  EXPECT_EQ(row_of(top)->content_top, 0);
  EXPECT_EQ(row_of(folder)->content_top, 34);
  int shown = 0;
  for (TLayerCtrl* r : list->rows) shown += r->Visible() ? 1 : 0;
  EXPECT_EQ(shown, 2);
  // Opening it through its button lists the inner layer under it.
  press(row_of(folder)->folder_button, 5, 5);
  EXPECT_EQ(folder->kind, 1);
  ASSERT_NE(row_of(inner), nullptr);
  EXPECT_EQ(row_of(inner)->content_top, 68);
  EXPECT_EQ(row_of(inner)->content_left, 10);
  press(row_of(folder)->folder_button, 5, 5);
  EXPECT_EQ(folder->kind, 2);
  EXPECT_EQ(row_of(inner), nullptr);
}

TEST_F(LayerList, ASmallerPictureLeavesTheSpareRowsHidden) {
  open(64, 64, 50);
  list->SetPic(pic.get());
  EXPECT_EQ(list->rows.size(), 50);
  auto other = std::make_unique<Pic>(&p.mgr, 64, 64);
  for (int i = 0; i < 30; ++i) other->layers->new_layer(i);
  list->SetPic(other.get());
  int hidden = 0;
  for (TLayerCtrl* r : list->rows) hidden += r->Visible() ? 0 : 1;
  EXPECT_EQ(list->rows.size(), 50);
  EXPECT_EQ(hidden, 20);
  list->SetPic(nullptr);
  EXPECT_EQ(other->GetListenerCount(), 0);
}

TEST_F(LayerList, TitleTextAndColours) {
  open(400, 300, 2);
  Layer* l = pic->GetLayer(1);
  l->name = "name";
  l->vector = 1;
  l->color_word = 2;
  l->mask = std::make_unique<LayerMask>(l);
  Layer* below = pic->GetLayer(0);
  list->SetPic(pic.get());
  EXPECT_EQ(row_of(l)->title->TitleText(), "v: 8: name [LM]");
  below->color_word = 1;
  EXPECT_EQ(row_of(below)->title->TitleText(), "1: L0");
  // A name of 16 MiB (a script's) is shown cut at 1,024 bytes; the marks round it stay.
  {
    qvtest::language_scope english(1);
    l->name = std::string(16u << 20, 'n');
    EXPECT_EQ(row_of(l)->title->TitleText(), "v: 8: " + std::string(1024, 'n') + "… (cut: 16776192 bytes) [LM]");
    l->name = "name";
  }

  pic->SetCurrentLayer(l);
  TLayerCtrl* r = row_of(l);
  const int right = r->title->Left() + r->title->Width() - 4, mid = r->Height() / 2;
  EXPECT_EQ(pixel(r, right, mid) & 0xFFFFFF, 0xBE8282u);
  EXPECT_EQ(pixel(row_of(below), right, mid) & 0xFFFFFF, 0xFFFFFFu);
  // The reference layer: a 2-pixel red frame round the title.
  pic->SetReferenceLayer(below);
  TLayerCtrl* b = row_of(below);
  EXPECT_EQ(pixel(b, b->title->Left(), b->title->Top() + 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixel(b, right + 2, mid) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixel(b, right, mid) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(LayerList, PressesOnTheTitle) {
  open(400, 300, 3);
  list->SetPic(pic.get());
  Layer* mid = pic->GetLayer(1);
  TLayerTitle* t = row_of(mid)->title;
  press(t, 10, 5);
  EXPECT_EQ(pic->GetCurrentLayer(), mid);
  t->Parent()->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(t->Left() + 10, t->Top() + 5));
  EXPECT_EQ(pic->GetReferenceLayer(), mid);
  t = row_of(mid)->title;
  t->Parent()->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(t->Left() + 10, t->Top() + 5));
  EXPECT_EQ(pic->GetReferenceLayer(), nullptr);
}

TEST_F(LayerList, VisibilityButtonTogglesUnderItsCommand) {
  open(400, 300, 2);
  list->SetPic(pic.get());
  command_spy spy(pic.get());
  pic->AddListener(&spy);
  Layer* l = pic->GetLayer(0);
  press(row_of(l)->visible_button, 8, 8);
  EXPECT_EQ(l->visible, 0);
  press(row_of(l)->visible_button, 8, 8);
  EXPECT_EQ(l->visible, 1);
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"changed 0 34096", "changed 0 34096"}));
  EXPECT_EQ(pic->current_command, 0);
  pic->RemoveListener(&spy);
}

TEST_F(LayerList, ThumbnailWithCtrlSelectsTheLayersAlpha) {
  open(128, 128, 1);
  Layer* l = pic->GetLayer(0);
  pictest::put_pixel(*l->image->image, 2, 2, 0, 0, 0, 255);
  list->SetPic(pic.get());
  TLayerThumbnail* thumb = row_of(l)->thumbnail;

  pic->SelectAll();
  press(thumb, 4, 4);
  EXPECT_EQ(selection_at(100, 100), 255) << "a plain press does nothing";
  g_key_state.ctrl = true;
  press(thumb, 4, 4);
  EXPECT_EQ(selection_at(2, 2), 255);
  EXPECT_EQ(selection_at(100, 100), 0) << "Ctrl replaces the selection";
  pic->SelectAll();
  g_key_state.shift = true;
  press(thumb, 4, 4);
  EXPECT_EQ(selection_at(100, 100), 255) << "Ctrl+Shift adds to it";
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(LayerList, DroppingATitleMovesTheLayerAboveOrBelow) {
  struct drop_case {
    int from, onto;  // layer indexes, bottom 0
    bool lower_half;
    const char* order;  // names bottom to top afterwards
    bool moved;
  };
  const drop_case cases[] = {
      {3, 0, true, "L3 L0 L1 L2", true},    // onto the lower half: just below
      {3, 0, false, "L0 L3 L1 L2", true},   // the upper half: just above
      {0, 3, true, "L1 L2 L0 L3", true},
      {0, 3, false, "L1 L2 L3 L0", true},
      {2, 2, true, "L0 L1 L2 L3", false},   // its own row: nothing
  };
  for (const drop_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.onto) + (c.lower_half ? " lower" : " upper"));
    open(400, 300, 4);
    list->SetPic(pic.get());
    command_spy spy(pic.get());
    pic->AddListener(&spy);
    TLayerTitle* source = row_of(pic->GetLayer(c.from))->title;
    TLayerTitle* target = row_of(pic->GetLayer(c.onto))->title;
    // The pointer in the source row's coordinates over the target title's upper or lower part.
    TWinControl* row = source->Parent();
    const int x = source->Left() + 20;
    const int y = target->Parent()->Top() - row->Top() + target->Top() + (c.lower_half ? target->Height() - 4 : 3);
    row->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, source->Top() + 5));
    for (int step = 1; step <= 4; ++step) {
      const int sy = source->Top() + 5 + (y - source->Top() - 5) * step / 4;
      row->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, sy));
    }
    if (c.from != c.onto) {
      EXPECT_EQ(target->insertion_bar, c.lower_half ? 1 : -1);
      EXPECT_TRUE(source->drag_source);
    }
    row->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    std::string order;
    for (int i = 0; i < pic->GetLayerCount(); ++i) {
      if (i) order += ' ';
      order += pic->GetLayer(i)->name;
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(spy.seen, c.moved ? std::vector<std::string>{"moved 34097"} : std::vector<std::string>{});
    EXPECT_EQ(target->insertion_bar, 0);
    EXPECT_FALSE(source->drag_source);
    pic->RemoveListener(&spy);
    list->SetPic(nullptr);
  }
}

TEST_F(LayerList, FollowsTheLayerListOfItsPicture) {
  open(400, 300, 1);
  list->SetPic(pic.get());
  PicLayerOps* ops = Pic::GetLayerOps(pic.get());
  Layer* copy = ops->DuplicateLayer(pic->GetLayer(0));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(row_of(copy), nullptr);
  EXPECT_EQ(row_of(copy)->content_top, 0);
  ops->DeleteLayer(copy);
  EXPECT_EQ(row_of(copy), nullptr);
  // The idle update binds the active picture when none is bound.
  list->SetPic(nullptr);
  list->IdleUpdate();
  EXPECT_EQ(list->picture, pic.get());
}

}  // namespace
