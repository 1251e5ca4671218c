/*
 * Drives the application's dialog and tool-window commands with scripted answers and checks what
 * reaches the pictures, layers, files and window bounds. Hooks stand in for dialogs, message
 * boxes, the pointer and the keys, so a command runs straight through without waiting for a user.
 * One fixture fakes document views, and the other shows pictures in a real window and runs
 * commands by their ids. A test sets its answers first, then calls the command, then compares both
 * the outcome and the recorded requests. The hooks are scoped objects, so the order in which they
 * and the data they capture are declared matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "app/window_test_support.h"
#include "commands/command_dispatch.h"
#include "commands/preset_sizes.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/selection/alpha_channels.h"
#include "document/tiles/pool_scope.h"
#include "foundation/cx_image.h"
#include "panels/dialog_forms.h"
#include "panels/tool_form.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/input_state.h"
#include "test_support.h"
#include "view/doc_view.h"
#include "view/pic_view.h"

namespace paint {
namespace {

// A document view as the application reaches it through its hooks: its picture and a headless
// canvas view.
struct fake_view {
  // Borrowed: the view does not delete its picture, while the canvas goes with the view.
  Pic* pic = nullptr;
  std::unique_ptr<c_pic_view> canvas;
};

// The result is only an opaque handle. It points to a fake_view, so nothing may use it as a
// c_view; the view hooks below turn it back with fake() before reading it.
c_view* as_view(fake_view* f) { return reinterpret_cast<c_view*>(f); }
fake_view* fake(c_view* v) { return reinterpret_cast<fake_view*>(v); }

// Members are destroyed in reverse order of declaration, which this fixture relies on: the hooks
// are released first, then the views, then the application, and the tile pools last, after the
// pictures that draw on them.
class AppCommandsTest : public ::testing::Test {
 protected:
  // The next file dialog answers with this name in the scratch folder; "" cancels it.
  void answer_file(const std::string& name) { file_answers.push_back(name); }

  // Goes through the application, so the new picture is listed in app.pictures and gets a fake
  // view from the hook below. The 72 is the resolution, and the name is left empty.
  Pic* show(int w, int h) { return app.new_picture(w, h, 72, ""); }

  // The pixel bytes (blue, green, red, alpha) of a layer at (x, y).
  static std::vector<int> pixel(Layer* layer, int x, int y) {
    unsigned char p[4] = {};
    layer->GetPixel(x, y, p);
    return {p[0], p[1], p[2], p[3]};
  }

  // Returns the picture's own mask, not a copy, so writing to its rows changes the selection
  // directly.
  c_bitmap_shift<unsigned char>& mask(Pic* pic) {
    return *static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
  }
  // The rectangle must lie inside the picture, because the rows are written without clipping.
  void select(Pic* pic, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) mask(pic).row(j)[i] = 255;
    // Writing the mask bytes by hand does not mark the picture as having a selection, so the flag
    // is set here as well.
    pic->has_selection = 1;
  }
  // left, top, right, bottom of the selected bytes.
  static std::vector<int> bounds(Pic* pic) {
    // Right and bottom are exclusive: the single pixel (100, 100) gives {100, 100, 101, 101}.
    return {pic->SelectionLeft(), pic->SelectionTop(), pic->SelectionRight(), pic->SelectionBottom()};
  }

  // Declared before the application so that the pools exist before any picture is made and outlast
  // all of them.
  tile_pools_scope pools;
  c_paint_app app;
  qvtest::scratch_dir dir;
  // Holds pointers rather than the views themselves, so a handle already given to the application
  // stays valid when the vector grows.
  std::vector<std::unique_ptr<fake_view>> views;
  // Runs when the application opens a view for a picture. The view is stored before its handle is
  // returned, so the fixture owns it and views.back() is always the newest one.
  hook_scope<decltype(new_document_view)> make{new_document_view, [this](Pic* pic) {
                                                 auto v = std::make_unique<fake_view>();
                                                 v->pic = pic;
                                                 v->canvas = std::make_unique<c_pic_view>(nullptr, nullptr, pic);
                                                 v->canvas->Resize(100, 80);
                                                 views.push_back(std::move(v));
                                                 return as_view(views.back().get());
                                               }};
  // These two hooks answer the application's questions about a view from the fake_view behind the
  // handle. They work only for handles made by the hook above.
  hook_scope<decltype(view_picture)> picture{view_picture, [](c_view* v) -> CPicture* { return fake(v)->pic; }};
  hook_scope<decltype(view_canvas)> canvas{view_canvas, [](c_view* v) -> PicView* { return fake(v)->canvas.get(); }};
  hook_scope<decltype(set_view_cursor)> cursor{set_view_cursor, [](c_view*, int) {}};

  // Each request is copied before an answer is filled in, so the tests see what the application
  // asked for and not what was chosen.
  std::vector<file_dialog_request> file_requests;
  std::vector<std::string> file_answers;
  hook_scope<decltype(file_dialog_hook)> files{file_dialog_hook, [this](file_dialog_request& r) {
                                                 file_requests.push_back(r);
                                                 // With no answer queued the dialog counts as
                                                 // cancelled, so a test that expects no file dialog
                                                 // need not prepare one. An empty answer also
                                                 // cancels, but it is taken off the queue first.
                                                 if (file_answers.empty()) return false;
                                                 const std::string name = file_answers.front();
                                                 file_answers.erase(file_answers.begin());
                                                 if (name.empty()) return false;
                                                 // A name starting with a slash is used as it stands,
                                                 // which lets a test point outside the scratch
                                                 // folder's top level; any other name is placed in
                                                 // that folder.
                                                 r.chosen = name[0] == '/' ? AnsiString(name) : dir.file(name);
                                                 return true;
                                               }};
  // Message boxes are recorded and answered with OK at once, so a command that reports an error
  // returns and the test can count the reports.
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return static_cast<int>(IDOK);
                                             }};
};

// The dialogs answer as a user would: each entry asked gets the next answer.
struct dialog_script {
  // Each entry is the form's key, a space and the method asked for, such as "save_web_form
  // execute".
  std::vector<std::string> asked;
  // May be left empty: each dialog then returns 2, which the commands treat as a cancel. A test's
  // answer sets the form's fields itself and returns 1 for OK.
  std::function<int(c_gene_form&, const std::string&)> answer;
  // Declared last so that it is released first, while the two members its callback uses still
  // exist. The callback holds this object's address, so a script must stay where it was built.
  hook_scope<decltype(dialog_answer)> scope{dialog_answer, [this](c_gene_form& form, const char* entry) {
                                              asked.push_back(std::string(form.key) + " " + entry);
                                              return answer ? answer(form, entry) : 2;
                                            }};
};

// Follows the whole path: the size dialog, the file dialog, then the file on disk, which is read
// back to check that the 400 by 300 picture was written at 200 by 150.
TEST_F(AppCommandsTest, SaveForWebWritesTheChosenSizeUnderTheChosenName) {
  Pic* pic = show(400, 300);
  pic->folder = dir.path() + "/";
  pic->file_name = "a.psd";
  dialog_script dialogs;
  dialogs.answer = [&](c_gene_form& form, const std::string&) {
    auto& web = dynamic_cast<c_save_web_form&>(form);
    // The form must already hold the picture when it is asked, since the dialog has no other way
    // to know what it is sizing.
    EXPECT_EQ(web.pic, pic);
    web.width = 200;
    web.height = 150;
    return 1;
  };
  answer_file("a.jpg");
  ASSERT_TRUE(app.save_for_web(pic));
  ASSERT_EQ(file_requests.size(), 1u);
  EXPECT_TRUE(file_requests[0].save);
  // The name offered drops the picture's extension, "a.psd" becoming "a", so the chosen format can
  // supply its own.
  EXPECT_EQ(file_requests[0].file_name, "a");
  EXPECT_EQ(file_requests[0].filter, "jpgﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
  EXPECT_EQ(file_requests[0].default_ext, "jpg");
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"save_web_form execute"}));
  cx_image written;
  ASSERT_TRUE(written.load(dir.file("a.jpg")));
  EXPECT_EQ(written.width, 200);
  EXPECT_EQ(written.height, 150);
  // Nothing is remembered in the picture.
  EXPECT_EQ(pic->file_name, "a.psd");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AppCommandsTest, SaveForWebCancelledAtEitherDialogWritesNothing) {
  Pic* pic = show(40, 30);
  pic->file_name = "a.psd";
  {
    // The size dialog shows and is cancelled: no file dialog opens.
    std::vector<AnsiString> shown;
    // No dialog_script is alive in this block, so the form gets as far as its modal loop, where
    // this hook notes the caption and cancels. The later part replaces the whole dialog instead.
    hook_scope<decltype(modal_dialog_hook)> modal(modal_dialog_hook, [&](TCustomForm& f) {
      shown.push_back(f.Caption());
      return static_cast<int>(mrCancel);
    });
    EXPECT_FALSE(app.save_for_web(pic));
    EXPECT_EQ(shown, (std::vector<AnsiString>{"web用に保存"}));
    EXPECT_TRUE(file_requests.empty());
  }
  dialog_script dialogs;
  dialogs.answer = [](c_gene_form& form, const std::string&) {
    dynamic_cast<c_save_web_form&>(form).width = 20;
    dynamic_cast<c_save_web_form&>(form).height = 15;
    return 1;
  };
  // The size dialog is accepted this time, and the empty answer cancels the file dialog that
  // follows. The single recorded request proves that the second dialog was reached.
  answer_file("");
  EXPECT_FALSE(app.save_for_web(pic));
  EXPECT_EQ(file_requests.size(), 1u);
  EXPECT_FALSE(file_exists(dir.file("a.jpg")));
  EXPECT_TRUE(boxes.empty());
  // A null picture is refused with false.
  EXPECT_FALSE(app.save_for_web(nullptr));
}

TEST_F(AppCommandsTest, AFailedSaveForWebWriteTellsTheUserOnce) {
  Pic* pic = show(40, 30);
  dialog_script dialogs;
  dialogs.answer = [](c_gene_form& form, const std::string&) {
    dynamic_cast<c_save_web_form&>(form).width = 20;
    dynamic_cast<c_save_web_form&>(form).height = 15;
    return 1;
  };
  // The folder "missing" is not created, so the write itself fails after both dialogs were
  // accepted.
  answer_file(std::string(dir.path()) + "/missing/a.jpg");
  EXPECT_FALSE(app.save_for_web(pic));
  // Exactly one box: a second report of the same failure would break the test as surely as
  // silence.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("a.jpg"), std::string::npos) << boxes[0];
}

// Covers both signs for both dialogs. The contract dialog negates its amount before the shared
// helper sees it, so -80 there arrives as 80 and grows the selection by the capped 50, taking 100
// to 101 out to 50 to 151. An amount of 0 takes neither branch and leaves the selection alone.
TEST_F(AppCommandsTest, SelectionAmountsAreCappedAtFiftyEitherWay) {
  struct amount_case {
    bool expand;
    int amount;
    bool point;  // a one-pixel selection at (100, 100), else the square (50, 50)-(250, 250)
    std::vector<int> bounds;
  };
  const amount_case cases[] = {
      {true, 80, true, {50, 50, 151, 151}},      // grown by 50
      {true, -80, false, {100, 100, 200, 200}},  // shrunk by 50
      {false, 80, false, {100, 100, 200, 200}},
      {false, -80, true, {50, 50, 151, 151}},
      {true, 3, true, {97, 97, 104, 104}},
      {false, 0, true, {100, 100, 101, 101}},
  };
  dialog_script dialogs;
  int amount = 0;
  // Captures the amount by reference, so one answer serves every case as the loop changes the
  // value.
  dialogs.answer = [&](c_gene_form& form, const std::string&) {
    dynamic_cast<c_select_expand_form&>(form).amount = amount;
    return 1;
  };
  for (const amount_case& c : cases) {
    // A new picture for each case makes it the current one, which is the picture the commands act
    // on, and keeps earlier selections out of the result.
    Pic* pic = show(300, 300);
    if (c.point)
      select(pic, 100, 100, 1, 1);
    else
      select(pic, 50, 50, 200, 200);
    amount = c.amount;
    dialogs.asked.clear();
    if (c.expand)
      app.expand_selection_dialog();
    else
      app.contract_selection_dialog();
    EXPECT_EQ(bounds(pic), c.bounds) << c.expand << " " << c.amount;
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{c.expand ? "select_expand_dialog execute_expand"
                                                                 : "select_expand_dialog execute_shrink"}));
  }
  // Cancel changes nothing.
  Pic* pic = show(300, 300);
  select(pic, 100, 100, 1, 1);
  // The amount is filled in although the dialog is cancelled, which shows that the command goes by
  // the result and not by the field.
  dialogs.answer = [](c_gene_form& form, const std::string&) {
    dynamic_cast<c_select_expand_form&>(form).amount = 10;
    return 2;
  };
  // The undo count is compared as well, since an unchanged outline alone would not reveal an undo
  // step left behind by a cancelled dialog.
  const size_t records = pic->undo_stack.size();
  app.expand_selection_dialog();
  EXPECT_EQ(bounds(pic), (std::vector<int>{100, 100, 101, 101}));
  EXPECT_EQ(pic->undo_stack.size(), records);
}

TEST_F(AppCommandsTest, QuickNewBeforeASizeIsChosenMakesNothing) {
  // The preset size is a global that outlives this test, so its value is kept here for the last
  // line to put back.
  const c_preset_size kept = g_preset_size;
  g_preset_size = c_preset_size{};
  app.quick_new_canvas();
  // The zero width is reported by a message box and no picture is added, so the command needs no
  // size check of its own before calling new_picture.
  EXPECT_EQ(boxes, (std::vector<AnsiString>{"幅が0です"}));
  EXPECT_EQ(app.pictures.size(), 0);
  g_preset_size = {64, 48, 150};
  app.quick_new_canvas();
  ASSERT_EQ(app.pictures.size(), 1);
  EXPECT_EQ(app.pictures[0]->width, 64);
  EXPECT_EQ(app.pictures[0]->height, 48);
  g_preset_size = kept;
}

// Gives the two layers different pixels, names and opacities so that a swapped, shared or missing
// layer shows up in the copy.
TEST_F(AppCommandsTest, DuplicateIsAnUnsavedCopyBesideTheOriginalInANewView) {
  Pic* source = show(70, 50);
  source->folder = "/x/";
  source->file_name = "a.psd";
  Layer* bottom = source->GetLayer(0);
  Layer* top = source->NewLayer(1);
  top->name = "ink";
  top->opacity = 128;
  // Makes the bottom layer current. The copy finds its current layer by index, so index 0 must
  // carry over even though the top layer was added later.
  source->SetCurrentLayer(bottom);
  pictest::put_pixel(*bottom->image->image, 3, 4, 255, 0, 0, 128);
  // (69, 49) is the last pixel of a 70 by 50 picture, so the copy must reach the far corner.
  pictest::put_pixel(*top->image->image, 69, 49, 1, 2, 3, 255);
  const int views_before = static_cast<int>(views.size());
  Pic* copy = app.duplicate_picture(source, source->width, source->height);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->folder, "/x/");
  // The suffix goes between the base name and the extension: "a", then the suffix, then ".psd".
  EXPECT_EQ(copy->file_name, "aのコピー.psd");
  EXPECT_EQ(copy->width, 70);
  EXPECT_EQ(copy->height, 50);
  ASSERT_EQ(copy->GetLayerCount(), 2);
  EXPECT_EQ(copy->GetLayer(1)->name, "ink");
  EXPECT_EQ(copy->GetLayer(1)->opacity, 128);
  EXPECT_EQ(copy->GetCurrentLayer(), copy->GetLayer(0));
  EXPECT_EQ(pictest::layer_pixel(copy->GetLayer(0), 3, 4), (std::array<int, 4>{255, 0, 0, 128}));
  EXPECT_EQ(pictest::layer_pixel(copy->GetLayer(1), 69, 49), (std::array<int, 4>{1, 2, 3, 255}));
  // Zero alpha here shows that the bottom layer's pixel did not leak into the upper layer of the
  // copy.
  EXPECT_EQ(pictest::layer_pixel(copy->GetLayer(1), 3, 4)[3], 0);
  // The copy's pixels are its own.
  pictest::put_pixel(*bottom->image->image, 3, 4, 9, 9, 9, 9);
  EXPECT_EQ(pictest::layer_pixel(copy->GetLayer(0), 3, 4), (std::array<int, 4>{255, 0, 0, 128}));
  // Duplicating opens one more view, shows the copy in it and makes the copy the current picture.
  EXPECT_EQ(static_cast<int>(views.size()), views_before + 1);
  EXPECT_EQ(views.back()->pic, copy);
  EXPECT_EQ(get_current_pic(), copy);
  EXPECT_EQ(app.pictures.size(), 2);
  // The copy takes over the folder and a name, but nothing is written to disk until it is saved.
  EXPECT_FALSE(file_exists("/x/aのコピー.psd"));
  EXPECT_EQ(app.duplicate_picture(nullptr, 1, 1), nullptr);
}


TEST_F(AppCommandsTest, AToolWindowAtTheTopEdgeFoldsWhenLeftAndUnfoldsFromTheTopRow) {
  // The pointer starts outside all four windows, and the hooks read these variables by reference,
  // so each later assignment takes effect at the next update_auto_fold call.
  POINT pointer{500, 500};
  bool active = true;
  short left_button = 0;
  hook_scope<decltype(cursor_pos_hook)> at{cursor_pos_hook, [&] { return pointer; }};
  hook_scope<decltype(key_state_hook)> keys{key_state_hook, [&](int key) -> short {
                                               // Key 1 is the left mouse button. GetKeyState
                                               // reports a held key through the sign bit, so the
                                               // code under test takes a negative value as held and
                                               // zero as released.
                                               return key == 1 ? left_button : static_cast<short>(0);
                                             }};
  hook_scope<hook<bool()>> on{idle_hooks().app_active, [&] { return active; }};
  auto make_form = [](int left, int top, int width, int height) {
    auto form = std::make_unique<TToolForm>(nullptr);
    form->SetBorderStyle(bsSizeToolWin);
    form->SetBounds(left, top, width, height);
    form->SetVisible(true);
    return form;
  };
  auto wide = make_form(100, 0, 200, 300);
  auto narrow = make_form(400, -3, 120, 90);
  auto lower = make_form(600, 5, 200, 300);    // not at the top edge
  auto manual = make_form(0, 0, 90, 300);   // auto-fold off
  manual->auto_fold = 0;
  for (TToolForm* f : {wide.get(), narrow.get(), lower.get(), manual.get()}) app.tool_forms.push_back(f);
  auto box_of = [](TToolForm* f) { return std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height(), f->fold}; };
  // The strip shows 10 pixels of the client area under the tool window's frame (23 high), from
  // the screen's top edge.
  const int strip = 33;

  // Held button, or the application in the background: nothing folds.
  left_button = static_cast<short>(0x8000);
  app.update_auto_fold();
  left_button = 0;
  active = false;
  app.update_auto_fold();
  EXPECT_EQ(box_of(wide.get()), (std::vector<int>{100, 0, 200, 300, 0}));
  active = true;
  app.update_auto_fold();
  // The 200 wide window folds to 135, while the 120 wide one keeps its width. A folded window sits
  // at top 0 even when it started at -3.
  EXPECT_EQ(box_of(wide.get()), (std::vector<int>{100, 0, 135, strip, 1}));
  EXPECT_EQ(box_of(narrow.get()), (std::vector<int>{400, 0, 120, strip, 1}));
  EXPECT_EQ(wide->ClientHeight(), 10);
  EXPECT_EQ(box_of(lower.get()), (std::vector<int>{600, 5, 200, 300, 0}));
  EXPECT_EQ(box_of(manual.get()), (std::vector<int>{0, 0, 90, 300, 0}));
  // The size before folding is kept in fold_bounds, because unfolding has no other source for the
  // 200 by 300 it restores.
  EXPECT_EQ(wide->fold_bounds.width, 200);
  EXPECT_EQ(wide->fold_bounds.height, 300);
  EXPECT_EQ(wide->fold_bounds.top, 0);
  EXPECT_EQ(narrow->fold_bounds.top, -3);

  // Over the strip but below the top row: stays folded; on the top row: unfolds.
  pointer = {150, 2};
  app.update_auto_fold();
  EXPECT_EQ(box_of(wide.get()), (std::vector<int>{100, 0, 135, strip, 1}));
  pointer = {150, 0};
  app.update_auto_fold();
  EXPECT_EQ(box_of(wide.get()), (std::vector<int>{100, 0, 200, 300, 0}));
  // The narrow window starts at x 400, so a pointer at 150 leaves it folded: each window is judged
  // by its own bounds.
  EXPECT_EQ(box_of(narrow.get()), (std::vector<int>{400, 0, 120, strip, 1}));
  // The list holds plain pointers to forms owned by this test, and the application outlives the
  // test body, so the list is emptied before the forms go.
  app.tool_forms.clear();
}

// Each of the three windows fails a different condition: one is below the edge, one has auto-fold
// off and one is hidden. None of them may cause a pointer query, which is why the count stays 0
// after the first pass.
TEST_F(AppCommandsTest, ThePointerIsAskedForOnlyWhileAToolWindowCanFoldOrUnfold) {
  int asked = 0;
  hook_scope<decltype(cursor_pos_hook)> at{cursor_pos_hook, [&] {
                                             ++asked;
                                             return POINT{500, 500};
                                           }};
  hook_scope<hook<bool()>> on{idle_hooks().app_active, [] { return true; }};
  TToolForm below(nullptr), manual(nullptr), hidden(nullptr);
  below.SetBounds(100, 1, 200, 300);  // auto-fold on, one pixel below the edge
  manual.SetBounds(400, 0, 200, 300);
  manual.auto_fold = 0;
  hidden.SetBounds(700, 0, 200, 300);  // at the edge, but not shown
  below.SetVisible(true);
  manual.SetVisible(true);
  for (TToolForm* f : {&below, &manual, &hidden}) app.tool_forms.push_back(f);
  app.update_auto_fold();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(below.fold, 0);
  // At the edge it folds, and folded it waits for the pointer on the top row.
  below.SetBounds(100, 0, 200, 300);
  app.update_auto_fold();
  // One query serves the whole pass, however many windows need it. The pointer at (500, 500) is
  // outside the window, so it folds at once.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(below.fold, 1);
  // A folded window always needs the pointer, since only the pointer can unfold it, so the count
  // rises again although nothing changes.
  app.update_auto_fold();
  EXPECT_EQ(asked, 2);
  app.tool_forms.clear();
}

// The order of the list decides: the window without a page is passed over, and the first page
// found wins over the second. Without any page the option window itself is the host, and that may
// be null.
TEST_F(AppCommandsTest, TheToolOptionPanelGoesToTheFirstToolWindowWithAnOptionPage) {
  EXPECT_EQ(app.tool_option_host(), nullptr);
  TToolForm option_window(nullptr), plain(nullptr), first(nullptr), second(nullptr);
  app.tool_option_form = &option_window;
  EXPECT_EQ(app.tool_option_host(), &option_window);
  TForm page_a(nullptr), page_b(nullptr);
  first.tool_option_sheet = &page_a;
  second.tool_option_sheet = &page_b;
  for (TToolForm* f : {&plain, &first, &second}) app.tool_forms.push_back(f);
  EXPECT_EQ(app.tool_option_host(), &page_a);
  // Both the list and the option window pointer refer to locals of this test, so they are cleared
  // before those are destroyed.
  app.tool_forms.clear();
  app.tool_option_form = nullptr;
}

// Runs the filter dialog through its three endings: cancel, OK and an exception. Every ending must
// clear the active filter, and only OK may leave a changed layer and an undo step.
TEST_F(AppCommandsTest, ToneCurvesCommitOnOkAndPutTheLayerBackOtherwise) {
  Pic* pic = show(64, 64);
  Layer* layer = pic->GetCurrentLayer();
  pictest::put_pixel(*layer->image->image, 5, 6, 10, 20, 30, 255);
  // Clears the history so that CanUndo afterwards speaks only of what the filter commands
  // recorded.
  pic->ClearHistory();
  dialog_script dialogs;
  int result = 1;
  bool previewed = false;
  dialogs.answer = [&](c_gene_form& form, const std::string&) {
    Filter* filter = dynamic_cast<c_tone_curve_form&>(form).filter;
    EXPECT_EQ(app.active_filter, filter);
    // Inverts the curve: 10, 20 and 30 become 245, 235 and 225, while the alpha of 255 stays as it
    // is.
    for (int i = 0; i < 256; ++i) filter->master[i] = static_cast<unsigned char>(255 - i);
    filter->ResetTiles();
    int budget = 1000;
    bool done = true;
    // No idle loop runs here, so the preview pass is called by hand. The hook is set only while
    // the dialog is open, so this call belongs inside the answer.
    idle_hooks().filter_preview(budget, done);
    previewed = pictest::layer_pixel(layer, 5, 6) == std::array<int, 4>{245, 235, 225, 255};
    return result;
  };
  result = 2;
  app.tone_curve_filter();
  EXPECT_TRUE(previewed);
  // The preview had already changed the layer itself, so a cancel has to restore these pixels and
  // not merely skip the commit.
  EXPECT_EQ(pictest::layer_pixel(layer, 5, 6), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_FALSE(pic->CanUndo());
  EXPECT_EQ(app.active_filter, nullptr);
  result = 1;
  app.tone_curve_filter();
  EXPECT_EQ(pictest::layer_pixel(layer, 5, 6), (std::array<int, 4>{245, 235, 225, 255}));
  EXPECT_TRUE(pic->CanUndo());
  pic->Undo();
  EXPECT_EQ(pictest::layer_pixel(layer, 5, 6), (std::array<int, 4>{10, 20, 30, 255}));
  // A dialog that fails on the way leaves the layer as it was.
  dialogs.answer = [&](c_gene_form& form, const std::string&) -> int {
    // The lambda spells out its int return type because it only throws; a deduced void would not
    // fit the answer's signature.
    Filter* filter = dynamic_cast<c_tone_curve_form&>(form).filter;
    filter->master[10] = 0;
    filter->ResetTiles();
    int budget = 1000;
    bool done = true;
    idle_hooks().filter_preview(budget, done);
    throw std::runtime_error("conversion");
  };
  // While the exception unwinds, the active filter is cleared first, then the layer is reverted,
  // and then the error is passed on to the caller.
  EXPECT_THROW(app.hsv_filter(), std::runtime_error);
  EXPECT_EQ(pictest::layer_pixel(layer, 5, 6), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(app.active_filter, nullptr);
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"tone_curve_dialog execute_rgb", "tone_curve_dialog execute_rgb",
                                                     "tone_curve_dialog execute_hsv"}));
}


// The commands as the menus run them: through the application's command services, on pictures
// shown in a real document window.
class AppCommandsInWindowsTest : public ::testing::Test {
 protected:
  AppCommandsInWindowsTest() {
    app.recent_files = std::make_unique<TStringList>();
    create_main_form(0)->SetBounds(0, 0, 400, 300);
  }
  // Takes down the views and windows before the members are destroyed, while the application and
  // the hooks still exist.
  ~AppCommandsInWindowsTest() override { delete_views_and_windows(app); }

  Pic* show(int w, int h) { return app.new_picture(w, h, 72, ""); }
  void select(Pic* pic, int x, int y, int w, int h) {
    auto& mask = *static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) mask.row(j)[i] = 255;
    pic->has_selection = 1;
  }

  tile_pools_scope pools;
  c_paint_app app;
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return static_cast<int>(IDOK);
                                             }};
  // Cancels every file dialog, so no command in these tests can write a file.
  hook_scope<decltype(file_dialog_hook)> files{file_dialog_hook, [](file_dialog_request&) { return false; }};
};

TEST_F(AppCommandsInWindowsTest, NoEnabledMenuItemWaitsOnADialogThatOnlyCancels) {
  Pic* pic = show(64, 64);
  select(pic, 1, 1, 2, 2);
  // The order matters: the commands run in this order below, and the list of dialogs expected
  // there follows it one for one.
  const int waiting[] = {0x8201, 0x8206, 0x8211, 0x8402, 0x8403, 0x8610, 0x8611};
  // Every dialog is built: each command is enabled before anything answers.
  for (int id : waiting) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  EXPECT_TRUE(is_command_enabled(0x8207));
  {
    // No answer is set, so every dialog returns 2 and each command ends as cancelled. The picture
    // count below confirms that the new canvas command made nothing.
    dialog_script dialogs;
    for (int id : waiting) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
    // Each runs its dialog; every one cancels here.
    for (int id : waiting) exec_command(id);
    EXPECT_EQ(dialogs.asked,
              (std::vector<std::string>{"new_dialog execute", "save_web_form execute", "preference_dialog execute",
                                        "tone_curve_dialog execute_rgb", "tone_curve_dialog execute_hsv",
                                        "select_expand_dialog execute_expand", "select_expand_dialog execute_shrink"}));
  }
  EXPECT_EQ(app.pictures.size(), 1);
  // This command opens no dialog and acts at once, adding a second picture whose name carries the
  // copy suffix.
  exec_command(0x8207);
  ASSERT_EQ(app.pictures.size(), 2);
  EXPECT_NE(app.pictures[1]->file_name.find("のコピー"), std::string::npos);
}

// The command is disabled until a picture is shown. Running it on a fresh picture must then leave
// the undo stack at the same length and raise no message box.
TEST_F(AppCommandsInWindowsTest, ReplayingTheDrawingRecordNeedsAPicture) {
  EXPECT_FALSE(is_command_enabled(0x90EC));
  Pic* pic = show(64, 64);
  ASSERT_TRUE(is_command_enabled(0x90EC));
  const size_t records = pic->undo_stack.size();
  exec_command(0x90EC);
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace paint
