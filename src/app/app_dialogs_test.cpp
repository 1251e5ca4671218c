// The application's commands with their real dialogs, answered by a stand-in user.

#include <gtest/gtest.h>

#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/active_view.h"
#include "app/app.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "app/window_test_support.h"
#include "commands/command_dispatch.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/pool_scope.h"
#include "foundation/bitmap.h"
#include "foundation/config_globals.h"
#include "panels/dialog_forms.h"
#include "panels/dialog_test_support.h"
#include "panels/new_canvas_forms.h"
#include "panels/one_value_forms.h"
#include "panels/tone_curve_form.h"
#include "platform/gui/application.h"
#include "platform/gui/win_messages.h"
#include "platform/text_list.h"
#include "widgets/channel_ctrls.h"
#include "widgets/layer_ctrls.h"
#include "widgets/spline_ctrl.h"

namespace paint {
namespace {

// Records the picture's running command at each layer or channel change.
struct command_watch : PicListener {
  // Listens for its whole lifetime and takes itself off the list at the end, so the picture must
  // outlive the watch.
  explicit command_watch(Pic* p) : PicListener("command_watch"), pic(p) { pic->AddListener(this); }
  ~command_watch() override { pic->RemoveListener(this); }
  void OnLayerChanged(Layer*, int) override { commands.push_back(pic->current_command); }
  void OnChannelRenamed(AlphaChannel*) override { commands.push_back(pic->current_command); }
  Pic* pic;
  std::vector<int> commands;
};

// Gives a test an application with its own data root and tile pools. Dialogs are answered by
// person: its act callback gets the form, fills in the controls and returns the modal result,
// while captions and boxes keep what was shown.
class AppDialogs : public ::testing::Test {
 protected:
  // Keeps the new-picture globals, because accepting the new-picture dialog overwrites them and
  // they would carry over into the next test.
  AppDialogs() : width_(g_new_pic_width), height_(g_new_pic_height), resolution_(g_new_pic_resolution) {
    app.recent_files = std::make_unique<TStringList>();
    create_main_form(0)->SetBounds(0, 0, 400, 300);
  }
  ~AppDialogs() override {
    // The views and windows go while the application and the tile pools still exist; the members
    // are destroyed after this body, app before pools and root last.
    delete_views_and_windows(app);
    g_new_pic_width = width_;
    g_new_pic_height = height_;
    g_new_pic_resolution = resolution_;
  }
  Pic* show(int w, int h) { return app.new_picture(w, h, 72, ""); }
  // Writes the mask and the flag directly, without a command. It only adds pixels, so a picture
  // that already has a selection keeps the old part too.
  void select(Pic* pic, int x, int y, int w, int h) {
    auto& mask = *static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) mask.row(j)[i] = 255;
    pic->has_selection = 1;
  }
  // Right and bottom lie one past the last selected pixel: a single pixel at (100, 100) gives
  // {100, 100, 101, 101}.
  static std::vector<int> bounds(Pic* pic) {
    return {pic->SelectionLeft(), pic->SelectionTop(), pic->SelectionRight(), pic->SelectionBottom()};
  }
  // The layer's pixels, every byte of every tile.
  static std::vector<unsigned char> bytes_of(Layer* layer) {
    std::vector<unsigned char> out;
    Pic* pic = layer->GetPic();
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        const tile4* t = layer->GetImageTile(c, r);
        // An allocated tile adds 16384 bytes and an absent one a single marker byte, so a layer
        // that gained or lost a tile compares unequal even if the tile is blank.
        if (t && t->data) out.insert(out.end(), t->data, t->data + 64 * 64 * 4);
        else out.push_back(0xEE);
      }
    return out;
  }

  // The order matters: the application is built after the data root and the pools, and destroyed
  // before them.
  dialog_test::own_data_root root;
  tile_pools_scope pools;
  c_paint_app app;
  dialog_test::user person;
 private:
  int width_, height_;
  double resolution_;
};

TEST_F(AppDialogs, FileNewMakesThePickedSizeAndAMalformedHeightMakesNoPicture) {
  ASSERT_TRUE(is_command_enabled(0x8201));
  // Runs when the command opens its dialog, so the form's object is looked up inside the callback
  // and not before the command.
  person.act = [&](TCustomForm&) {
    TNewFormObject* o = app.new_form->object;
    o->name_edit->SetText("plan");
    dialog_test::pick(o->preset_combo, 0);
    return static_cast<int>(mrOk);
  };
  exec_command(0x8201);
  ASSERT_EQ(app.pictures.size(), 1);
  EXPECT_EQ(app.pictures[0]->width, 640);
  EXPECT_EQ(app.pictures[0]->height, 480);
  EXPECT_EQ(app.pictures[0]->file_name, "plan");

  person.act = [&](TCustomForm&) {
    // The last character is the letter O and not a zero, so the text is no number.
    app.new_form->object->height_combo->SetText("48O");
    return static_cast<int>(mrOk);
  };
  exec_command(0x8201);
  EXPECT_EQ(app.pictures.size(), 1) << "no picture";
  EXPECT_EQ(person.boxes, (std::vector<AnsiString>{"Unknown Error"}));
  EXPECT_EQ(g_new_pic_width, 640) << "stored before the malformed height";
  // This is still the height from the first dialog.
  EXPECT_EQ(g_new_pic_height, 480);
}

// An amount beyond 50 acts as 50 in both directions, and a negative amount swaps growing and
// shrinking. With 80 contracted, the square's edges go from 50 to 100 and from 250 to 200; the
// single pixel grown by 50 runs from 50 up to 151, as its right edge starts at 101.
TEST_F(AppDialogs, ExpandingByEightyGrowsTheSelectionByFifty) {
  struct amount_case {
    int command;
    const char* typed;
    bool point;  // a one-pixel selection at (100, 100), else the square (50, 50)-(250, 250)
    std::vector<int> bounds;
  } cases[] = {
      {0x8610, "80", true, {50, 50, 151, 151}},      // grown by 50
      {0x8610, "-80", false, {100, 100, 200, 200}},  // shrunk by 50
      {0x8611, "-80", true, {50, 50, 151, 151}},
      {0x8611, "80", false, {100, 100, 200, 200}},
  };
  for (const amount_case& c : cases) {
    // A new picture for each case, since select would add to the selection the last case left.
    Pic* pic = show(300, 300);
    if (c.point)
      select(pic, 100, 100, 1, 1);
    else
      select(pic, 50, 50, 200, 200);
    ASSERT_TRUE(is_command_enabled(c.command)) << std::hex << c.command;
    person.act = [&](TCustomForm&) {
      app.select_expand_form->object->amount_edit->SetText(c.typed);
      return static_cast<int>(mrOk);
    };
    exec_command(c.command);
    EXPECT_EQ(bounds(pic), c.bounds) << std::hex << c.command << " " << c.typed;
  }
  // The amount is limited silently, with no message box.
  EXPECT_TRUE(person.boxes.empty());
}

TEST_F(AppDialogs, AnEmptyLayerNameIsOneUndoStepUnderTheRenameCommand) {
  Pic* pic = show(64, 64);
  Layer* layer = pic->GetCurrentLayer();
  layer->name = "ink";
  // Starts from an empty history, so that the CanUndo checks below see the rename alone.
  pic->ClearHistory();
  command_watch watch(pic);
  std::string shown;
  person.act = [&](TCustomForm&) {
    shown = app.layer_option_form->object->name_edit->Text();
    app.layer_option_form->object->name_edit->SetText("");
    return static_cast<int>(mrOk);
  };
  // The result is 1 after OK and 2 after Cancel; a null layer gives 2 as well, without opening the
  // dialog.
  EXPECT_EQ(edit_layer_options(layer), 1);
  EXPECT_EQ(shown, "ink");
  EXPECT_EQ(layer->name, "");
  // One entry means one change notice, and its value shows that the command was still set when the
  // notice went out. The next check shows that it is cleared afterwards.
  EXPECT_EQ(watch.commands, (std::vector<int>{0x8536}));
  EXPECT_EQ(pic->current_command, 0);
  ASSERT_TRUE(pic->CanUndo());
  pic->Undo();
  EXPECT_EQ(layer->name, "ink");
  EXPECT_FALSE(pic->CanUndo()) << "one step";

  // Cancel renames nothing; no layer shows nothing.
  person.act = [&](TCustomForm&) {
    app.layer_option_form->object->name_edit->SetText("line");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(edit_layer_options(layer), 2);
  EXPECT_EQ(edit_layer_options(nullptr), 2);
  EXPECT_EQ(layer->name, "ink");
  // Two dialogs so far, the accepted one and the cancelled one; the null layer added no caption.
  EXPECT_EQ(person.captions.size(), 2u);

  // A channel is renamed under its own command.
  AlphaChannel* channel = pic->NewChannel();
  channel->name = "a";
  person.act = [&](TCustomForm&) {
    app.channel_option_form->object->name_edit->SetText("edges");
    return static_cast<int>(mrOk);
  };
  // Drops whatever the undo and the new channel recorded, so the list holds the channel's rename
  // alone.
  watch.commands.clear();
  EXPECT_EQ(edit_channel_name(pic, channel), 1);
  EXPECT_EQ(channel->name, "edges");
  EXPECT_EQ(watch.commands, (std::vector<int>{0x8618}));
  EXPECT_EQ(edit_channel_name(pic, nullptr), 2);
  EXPECT_EQ(person.captions.size(), 3u);
}

TEST_F(AppDialogs, ADoubleClickOnALayerOrChannelTitleRenamesThroughItsDialog) {
  Pic* pic = show(64, 64);
  Layer* layer = pic->GetCurrentLayer();
  AlphaChannel* channel = pic->NewChannel();
  channel->name = "mask";
  TForm* form = new TForm(nullptr);
  form->SetBounds(0, 0, 260, 420);
  TLayerCtrls* layers = new TLayerCtrls(form);
  layers->SetParent(form);
  layers->SetBounds(0, 0, 200, 300);
  layers->SetPic(pic);
  TChannelCtrls* channels = new TChannelCtrls(form);
  channels->SetParent(form);
  channels->SetBounds(0, 300, 200, 100);
  channels->SetPic(pic);
  form->Show();
  // One callback answers both dialogs and tells them apart by caption. The two texts differ, so a
  // title wired to the wrong dialog would show up in the names below.
  person.act = [&](TCustomForm& f) {
    if (f.Caption() == "レイヤーオプション") app.layer_option_form->object->name_edit->SetText("ink");
    else app.channel_option_form->object->name_edit->SetText("edges");
    return static_cast<int>(mrOk);
  };
  // A double click in the middle of each title, as the platform delivers it to the row.
  for (sgui::TGraphicControl2* title : std::initializer_list<sgui::TGraphicControl2*>{
           layers->FindRow(layer)->title, channels->rows[0]->title}) {
    // The messages go to the title's parent, so the point is in the parent's coordinates: the
    // title's offset plus half its size.
    const LPARAM at = MAKELPARAM(title->Left() + title->Width() / 2, title->Top() + title->Height() / 2);
    // Windows sends a double click as down, up, double click, up, with the double click in place
    // of the second down.
    title->Parent()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    title->Parent()->Perform(WM_LBUTTONUP, 0, at);
    title->Parent()->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    title->Parent()->Perform(WM_LBUTTONUP, 0, at);
  }
  // The two lists were given the picture, so the form goes before the fixture's destructor takes
  // the picture away.
  form->Free();
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"レイヤーオプション", "ChannelOptionForm"}));
  EXPECT_EQ(layer->name, "ink");
  EXPECT_EQ(channel->name, "edges");
}

// Adds a layer with known pixels, an empty undo history and a byte copy of the layer to compare
// with.
class AppToneCurves : public AppDialogs {
 protected:
  AppToneCurves() {
    pic = show(128, 64);
    layer = pic->GetCurrentLayer();
    // The first value follows x and the fourth is twice x, at most 127 * 2 = 254, so both fit a
    // byte. The other two are constant, which gives the curve tests a fixed 128 to look for.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x)
        pictest::put_pixel(*layer->image->image, x, y, static_cast<unsigned char>(x), 128, 200, static_cast<unsigned char>(x * 2));
    pic->ClearHistory();
    original = bytes_of(layer);
  }
  // The RGB curve's middle pulled down (the editor plots 200 x 200 from (10, 10)).
  void darken() {
    // The drag starts at the plot's centre, 110 - 10 = 100 of 200, and ends 160 - 10 = 150 down, a
    // quarter of the height above the bottom. An input of 128 therefore comes out as 64. The form
    // exists once the dialog is open, so call this from act.
    TSplineCtrl* editor = app.tone_curve_form->object->spline;
    editor->LeftDown(110, 110, MK_LBUTTON);
    editor->LeftDrag(110, 160, MK_LBUTTON);
    editor->LeftUp(110, 160, 0);
  }
  Pic* pic = nullptr;
  Layer* layer = nullptr;
  std::vector<unsigned char> original;
};

TEST_F(AppToneCurves, OkUntouchedChangesNoPixelAndCancelPutsTheLayerBackByteForByte) {
  ASSERT_TRUE(is_command_enabled(0x8402));
  ASSERT_TRUE(is_command_enabled(0x8403));
  person.act = [](TCustomForm&) { return static_cast<int>(mrOk); };
  exec_command(0x8402);
  EXPECT_EQ(bytes_of(layer), original);

  // A previewed edit, then Cancel.
  person.act = [&](TCustomForm&) {
    darken();
    // The preview step is called by hand, because this callback answers the dialog without running
    // a modal loop and no idle pass would compute it.
    int budget = 1000;
    bool done = true;
    idle_hooks().filter_preview(budget, done);
    EXPECT_NE(bytes_of(layer), original) << "the preview shows the edit";
    return static_cast<int>(mrCancel);
  };
  // Counted after the untouched OK, so the checks below do not depend on whether that one left a
  // step.
  const int undo_steps = pic->undo_stack.size();
  exec_command(0x8402);
  EXPECT_EQ(bytes_of(layer), original);
  EXPECT_EQ(pic->undo_stack.size(), undo_steps);

  // The same edit, then OK: one undo step that brings the original back.
  person.act = [&](TCustomForm&) {
    // No preview step runs before this OK, so accepting has to compute the layer by itself.
    darken();
    return static_cast<int>(mrOk);
  };
  exec_command(0x8402);
  // With tiles 64 pixels wide, x = 100 lies in the second tile, so the check reaches past the
  // first one.
  EXPECT_EQ(pictest::layer_pixel(layer, 100, 10)[1], 64) << "green 128 through the darkened curve";
  EXPECT_EQ(pic->undo_stack.size(), undo_steps + 1);
  pic->Undo();
  EXPECT_EQ(bytes_of(layer), original);
  EXPECT_TRUE(person.boxes.empty());
}

TEST_F(AppToneCurves, ThePreviewAdvancesWhileTheDialogsLoopRuns) {
  // The handler below captures this test, so the old one is put back before the test ends.
  TIdleEvent kept = Application->OnIdle;
  Application->OnIdle = [this](TObject*, bool& done) { app.idle(done); };
  bool previewed = false;
  person.act = [&](TCustomForm& f) {
    darken();
    // Nothing but the modal loop's idle passes compute the preview.
    QTimer poll;
    int polls = 0;
    // Looks at the pixel at each tick and cancels once the preview has arrived. After 300
    // fruitless ticks of 10 ms, about three seconds, it cancels too, so a preview that never comes
    // fails the test and does not hang it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      previewed = pictest::layer_pixel(layer, 100, 10)[1] == 64;
      if (previewed || ++polls > 300) f.SetModalResult(mrCancel);
    });
    poll.start(10);
    // Runs the form's real loop, whose idle passes go through the handler set above, until the
    // timer sets the modal result.
    return run_modal_loop(f);
  };
  exec_command(0x8402);
  Application->OnIdle = kept;
  EXPECT_TRUE(previewed);
  // Cancel also undoes a preview that was computed by the idle passes.
  EXPECT_EQ(bytes_of(layer), original);
}

}  // namespace
}  // namespace paint
