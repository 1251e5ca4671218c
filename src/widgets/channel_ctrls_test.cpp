// The channel list: rows in reverse channel order, hidden spare rows, the current channel's
// colour and its repaint, the selection button's command, and rows that still hold a channel the
// picture has let go of (drawn as nothing, pressed and clicked to no effect).

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "commands/command_test_fixture.h"
#include "commands/layer_commands.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "widgets/channel_ctrls.h"

using namespace paint;

namespace {

struct ChannelList : cmdtest::fixture {
  TForm* form = nullptr;
  TChannelCtrls* list = nullptr;
  AlphaChannel* a = nullptr;
  AlphaChannel* b = nullptr;
  AlphaChannel* c = nullptr;

  ChannelList() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 220, 200);
    list = new TChannelCtrls(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 200, 180);
    form->Show();
    open_pic();
    add_layer("L0");
    a = pic->NewChannel();
    b = pic->NewChannel();
    c = pic->NewChannel();
    a->name = "A";
    b->name = "B";
    c->name = "C";
  }
  void TearDown() override {
    form->Free();
    g_clicked_channel = nullptr;
    cmdtest::fixture::TearDown();
  }
  TChannelCtrl* row(int i) { return list->rows[static_cast<size_t>(i)]; }
  TColor title_pixel(TChannelCtrl* r) { return r->Canvas()->Pixels(r->Width() - 6, 10) & 0xFFFFFF; }
  uint8_t selection_at(int x, int y) { return pic->GetPaper()->selection->row(y)[x]; }
};

TEST_F(ChannelList, RowsShowTheLastChannelOnTop) {
  list->SetPic(pic.get());
  ASSERT_EQ(list->rows.size(), 3);
  EXPECT_EQ(row(0)->channel, c);
  EXPECT_EQ(row(1)->channel, b);
  EXPECT_EQ(row(2)->channel, a);
  EXPECT_EQ(row(1)->BoundsRect(), Bounds(0, 20, list->ClientWidth(), 20));
  EXPECT_EQ(row(1)->select_button->BoundsRect(), Bounds(1, 1, 18, 18));
  EXPECT_EQ(row(1)->title->BoundsRect(), Bounds(19, 1, list->ClientWidth() - 19, 18));
  // A picture without channels hides every row.
  auto other = std::make_unique<Pic>(&p.mgr, 32, 32);
  list->SetPic(other.get());
  for (TChannelCtrl* r : list->rows) EXPECT_FALSE(r->Visible());
  list->SetPic(nullptr);
}

TEST_F(ChannelList, TheCurrentChannelsRowIsColouredAndRepaintedWithTheOldOne) {
  pic->SetCurrentChannel(b);
  list->SetPic(pic.get());
  for (int i = 0; i < 3; ++i) row(i)->Repaint();
  EXPECT_EQ(title_pixel(row(1)), 0xBE8282u);
  EXPECT_EQ(title_pixel(row(0)), 0xFFFFFFu);
  pic->SetCurrentChannel(c);
  list->RepaintChannels(c, b);
  QCoreApplication::processEvents();
  EXPECT_EQ(title_pixel(row(0)), 0xBE8282u);
  EXPECT_EQ(title_pixel(row(1)), 0xFFFFFFu);
}

TEST_F(ChannelList, TheButtonLoadsTheRowsChannelAsTheSelection) {
  list->SetPic(pic.get());
  pic->SelectAll();
  ASSERT_EQ(selection_at(10, 10), 255);
  row(1)->select_button->Click();
  EXPECT_EQ(g_clicked_channel, b);
  // The channel is empty: the selection loaded from it is empty too.
  EXPECT_EQ(selection_at(10, 10), 0);
}

TEST_F(ChannelList, ARowHoldingARemovedChannelDoesNothing) {
  list->SetPic(pic.get());
  pic->SetCurrentChannel(a);
  TChannelCtrl* shows_b = row(1);
  shows_b->Repaint();
  pic->DeleteChannel(b);  // the record in the undo stack keeps it
  ASSERT_EQ(pic->channels.index_of(b), -1);
  ASSERT_EQ(shows_b->channel, b);

  pic->SelectAll();
  shows_b->select_button->Click();
  EXPECT_EQ(g_clicked_channel, nullptr);
  EXPECT_EQ(selection_at(10, 10), 255);
  shows_b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
  shows_b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
  EXPECT_EQ(pic->current_channel, a);
  shows_b->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 10));
  EXPECT_EQ(pic->current_channel, a);

  // Its title draws nothing over what is there.
  TCanvas* canvas = shows_b->Canvas();
  canvas->Brush->SetColor(static_cast<TColor>(0x123456));
  canvas->FillRect(TRect(0, 0, shows_b->Width(), shows_b->Height()));
  shows_b->title->Draw();
  EXPECT_EQ(title_pixel(shows_b), 0x123456u);

  // Reloading hides the spare row.
  list->Reload();
  EXPECT_EQ(row(0)->channel, c);
  EXPECT_EQ(row(1)->channel, a);
  EXPECT_FALSE(row(2)->Visible());
}

}  // namespace
