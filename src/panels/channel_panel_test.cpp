// The channel panel in a bare parent: its button bar, the buttons following their commands on an
// idle pass, the rows following the picture's channel events, and binding through the
// application's notice of the active picture.

#include "panels/channel_panel.h"

#include <gtest/gtest.h>

#include "brush/library/brush_links.h"
#include "commands/command_test_fixture.h"
#include "document/layer.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "widgets/channel_ctrls.h"

using namespace paint;

namespace {

struct ChannelPanel : cmdtest::fixture {
  std::vector<AppListener*> app_listeners;
  hook_scope<decltype(add_app_listener)> add_scope{add_app_listener,
                                                   [this](AppListener* l) { app_listeners.push_back(l); }};
  hook_scope<decltype(remove_app_listener)> remove_scope{remove_app_listener, [this](AppListener* l) {
                                                           std::erase(app_listeners, l);
                                                         }};
  TForm* form = nullptr;
  std::unique_ptr<TChannelCtrl1Object> panel;

  ChannelPanel() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 183, 393);
    panel = std::make_unique<TChannelCtrl1Object>();
    panel->main_panel->SetParent(form);
    form->Show();
  }
  void TearDown() override {
    panel.reset();
    form->Free();
    cmdtest::fixture::TearDown();
  }
  // The channel names the visible rows show, top row first.
  std::vector<std::string> row_names() {
    std::vector<std::string> names;
    for (TChannelCtrl* r : panel->channels->rows)
      if (r->Visible() && r->channel) names.push_back(r->channel->name.c_str());
    return names;
  }
  void idle() {
    int budget = 100;
    unsigned char done = 1;
    panel->IdleUpdate(&budget, &done);
  }
};

TEST_F(ChannelPanel, ButtonBarAndItsCommands) {
  struct row {
    TSpeedButton* button;
    int left;
    const char* caption;
    int command;
  } rows[] = {
      {panel->select_button, 8, "S", 0x8614},     {panel->add_select_button, 32, "S+", 0x8620},
      {panel->channel_button, 64, "α", 0x8615},   {panel->add_channel_button, 88, "α+", 0x8621},
      {panel->new_button, 124, "", 0x8616},       {panel->delete_button, 148, "", 0x8617},
  };
  EXPECT_EQ(panel->button_bar->Height(), 25);
  EXPECT_EQ(panel->button_bar->Top(), panel->main_panel->ClientHeight() - 25);
  for (int i = 0; i < 6; ++i) {
    const row& r = rows[i];
    SCOPED_TRACE(r.left);
    EXPECT_EQ(r.button->Left(), r.left);
    EXPECT_EQ(r.button->Width(), 25);
    EXPECT_EQ(r.button->Height(), 25);
    EXPECT_EQ(r.button->Caption(), AnsiString(r.caption));
    EXPECT_EQ(panel->buttons[i].button, r.button);
    EXPECT_EQ(panel->buttons[i].command, r.command);
  }
  // The glyph buttons have a drawn face.
  EXPECT_EQ(panel->new_button->Glyph()->Width(), 16);
  EXPECT_EQ(panel->delete_button->Glyph()->Width(), 16);
}

TEST_F(ChannelPanel, NoPictureDisablesEveryButtonOnTheNextIdlePass) {
  // Before the idle pass the two channel-from-selection buttons are enabled.
  EXPECT_TRUE(panel->channel_button->Enabled());
  EXPECT_TRUE(panel->add_channel_button->Enabled());
  idle();
  for (const auto& b : panel->buttons) EXPECT_FALSE(b.button->Enabled()) << b.command;

  // With a picture, a new channel can be made again.
  open_pic();
  add_layer("L0");
  idle();
  EXPECT_TRUE(panel->new_button->Enabled());
}

TEST_F(ChannelPanel, FollowsTheActivePictureAndItsChannelEvents) {
  ASSERT_EQ(app_listeners.size(), 1u);
  open_pic();
  add_layer("L0");
  AlphaChannel* a = pic->NewChannel();
  a->name = "A";
  app_listeners[0]->OnActivePicChanged(pic.get());
  EXPECT_EQ(panel->pic, pic.get());
  EXPECT_EQ(row_names(), (std::vector<std::string>{"A"}));

  // A rename shows at once, without an idle pass.
  pic->RenameChannel(a, "Mask");
  EXPECT_EQ(row_names(), (std::vector<std::string>{"Mask"}));

  // Two adds before any idle pass: the rows are the picture's channels, the last on top.
  AlphaChannel* b = pic->NewChannel();
  b->name = "B";
  AlphaChannel* c = pic->NewChannel();
  c->name = "C";
  pic->RenameChannel(c, "C");
  EXPECT_EQ(row_names(), (std::vector<std::string>{"C", "B", "Mask"}));
  pic->DeleteChannel(b);
  EXPECT_EQ(row_names(), (std::vector<std::string>{"C", "Mask"}));

  // The picture going away unbinds the panel and empties the list.
  app_listeners[0]->OnActivePicChanged(nullptr);
  EXPECT_EQ(panel->pic, nullptr);
  EXPECT_TRUE(row_names().empty());
  pic->RenameChannel(a, "Late");  // no longer heard
  EXPECT_TRUE(row_names().empty());
}

TEST_F(ChannelPanel, DestructionLeavesNoListenerBehind) {
  open_pic();
  app_listeners[0]->OnActivePicChanged(pic.get());
  panel.reset();
  EXPECT_TRUE(app_listeners.empty());
  // A channel event after the panel went must reach nothing of it (AddressSanitizer watches).
  AlphaChannel* a = pic->NewChannel();
  pic->RenameChannel(a, "After");
}

}  // namespace
