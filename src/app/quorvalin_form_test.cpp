// The document window and the menu-bar window on the offscreen platform: the title, both bounds
// families, dropped files, wheel, pen proximity and keys for the current view, minimising, pasted
// image records and the recorder link.

#include "app/quorvalin_form.h"
#include "app/main_window_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/key_routing.h"
#include "app/menu_form.h"
#include "app/recorder_link.h"
#include "app/startup.h"
#include "app/window_test_support.h"
#include "commands/block_handlers.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "brush/engine/engine_services.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/memory_status.h"
#include "panels/panel_column.h"
#include "panels/vec_prs.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/foreign_windows.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"
#include "platform/gui/win_messages.h"
#include "platform/language.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "widgets/control_bases.h"
#include "test_support.h"

namespace paint {
namespace {

// Runs the document windows and the menu-bar window through their methods and window messages,
// then checks what is left behind: captions, bounds, tabs, pixels, message boxes and a log of
// strings. Idle work is run by hand, with IdleRefresh for one window or app.idle for a whole pass,
// so a test can look at the state before and after it. Layout files and other programs come in
// through hook_scope objects, which replace a hook until they go out of scope; whatever their
// lambdas capture has to live at least as long. The types and helpers between the tests supply
// input or write down calls.
struct pending_curve : c_cmd_scope {
  void OnNextCommand(int, c_cmd_scope*) override {}
};

// Answers window lookups from a list the test fills and writes sends down instead of delivering
// them.
class scripted_transport : public window_transport {
 public:
  std::vector<foreign_window> windows() override { return list; }
  // An entry is the target's id and the message number, so sending message 39683 to window 9 gives
  // "9 39683". The two parameters are dropped and cannot be checked through the log.
  LRESULT send(uint64_t id, UINT msg, WPARAM, LPARAM) override {
    log.push_back(std::to_string(id) + " " + std::to_string(msg));
    return 0;
  }
  // Copied out at each lookup, so a test can change it between two stroke ends and the next lookup
  // sees the new windows.
  std::vector<foreign_window> list;
  std::vector<std::string> log;
};

TEST_F(MainWindowTest, TheTitleNamesThePictureItsLayerAndWhatIsPending) {
  TQuorvalinForm* form = create_main_form(0);
  // A caption that differs from the expected one, so the check below proves that the refresh wrote
  // it. Without a view the title is the bare product name.
  form->SetCaption("x");
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "Quorvalin");

  Pic* pic = app.new_picture(800, 600, 72, "");
  ASSERT_NE(pic, nullptr);
  // The title follows the strip's own current view, so the captions expected below depend on the
  // new view having landed in this strip.
  ASSERT_EQ(form->pages->current_view, get_active_view()) << "the view went into the first window";
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "(名前はまだない。 1) w=800 h=600 72dpi  (レイヤー1) - Quorvalin");

  // Lives on the stack while the picture holds a pointer to it, which is why the command is taken
  // back before the test ends.
  pending_curve scope;
  pic->SetCurrentCommand(0x8CA3, &scope);
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(),
            "(名前はまだない。 1) w=800 h=600 72dpi  (レイヤー1) - Quorvalin  連続直線 Ctrl+クリック 描画");
  // Takes the hint out of the later titles as well as dropping the pointer to the local scope.
  pic->SetCurrentCommand(0, nullptr);

  CanvasView* canvas = get_active_view()->canvas_view();
  c_ui_mode silent(canvas);
  // The mode overrides the whole title and not just the hint part: picture, layer and product name
  // vanish too.
  canvas->ui_mode = &silent;
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "") << "a mode without a hint empties the title";
  // The mode is a local object, so the canvas must let go of it; the titles after this are built
  // from the picture again.
  canvas->ui_mode = nullptr;

  // The English title of a named picture shows its folder.
  g_language_english = 1;
  // Folder and file name are joined as they are, so the folder carries its own trailing slash:
  // "/pictures/" and "cat.psd" give "/pictures/cat.psd".
  pic->folder = "/pictures/";
  pic->file_name = "cat.psd";
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "/pictures/cat.psd w=800 h=600 72dpi  (レイヤー1) - Quorvalin");
  // The folder stays set, yet the picture counts as untitled again: the file name decides. This
  // title is the picture's part alone, without layer or product name.
  pic->file_name.clear();
  EXPECT_EQ(get_pic_title(pic, false), "(untitled 1) w=800 h=600 72dpi");
  EXPECT_EQ(get_pic_title(nullptr, true), "");
}

TEST_F(MainWindowTest, TheIdlePassRefreshesEachWindowOnceAndClosingASecondWindowOnlyHidesIt) {
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  EXPECT_EQ(std::count(app.idle_handlers.begin(), app.idle_handlers.end(), &first->idle_handler), 1);
  // Making the window has registered its handler already. A second registration must not add
  // another entry, or one idle pass would refresh the window twice.
  first->RegisterIdle();
  EXPECT_EQ(std::count(app.idle_handlers.begin(), app.idle_handlers.end(), &first->idle_handler), 1);
  ASSERT_NE(app.new_picture(30, 20, 72, ""), nullptr);
  first->SetCaption("stale");
  bool done = true;
  app.idle(done);
  EXPECT_EQ(first->Caption(), "(名前はまだない。 1) w=30 h=20 72dpi  (レイヤー1) - Quorvalin");

  // Window 1 does not stand for the application, so closing it leaves window 0 visible and the
  // application running.
  second->Close();
  EXPECT_FALSE(second->Visible());
  EXPECT_FALSE(Application && Application->Terminated());
  EXPECT_TRUE(first->Visible());
}

TEST_F(MainWindowTest, TheCaptionIsSetOnlyWhenItChanges) {
  // Counts caption writes at SetText, the virtual method they pass through, and still performs
  // them.
  class counting_form : public TQuorvalinForm {
   public:
    using TQuorvalinForm::TQuorvalinForm;
    void SetText(const AnsiString& s) override {
      ++sets;
      TQuorvalinForm::SetText(s);
    }
    int sets = 0;
  };
  auto* form = create_object<counting_form>(nullptr);
  // Starts the count after construction, so a caption set while the window was being made is not
  // counted.
  form->sets = 0;
  form->IdleRefresh();
  form->IdleRefresh();
  EXPECT_EQ(form->sets, 0) << "the caption was the product name already";
  // With the flag cleared IdleRefresh leaves the window alone, so the caption set next has to
  // survive it.
  form->live = 0;
  form->SetCaption("parked");
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "parked") << "a parked window does not refresh";
  // Made without an owner and not through create_main_form, so the test has to free it itself.
  form->Free();
}

TEST_F(MainWindowTest, BoundsAreWrittenOnceAfterMovesAndKeptInBothFamilies) {
  c_config_file layout(701);
  TQuorvalinForm* form = nullptr;
  {
    // Supplies the layout file until the inner block ends; the checks after the block run without
    // one.
    hook_scope<decltype(layout_config_hook)> file{layout_config_hook, [&] { return &layout; }};
    form = create_main_form(0);
    // Settles anything creation left pending, so the flag checked below comes from the moves
    // alone.
    form->IdleRefresh();
    // The moves just raise bounds_changed; the file is written at the next refresh. Left goes to
    // 40 and then 70, and the single write stores 70.
    form->SetLeft(40);
    form->SetLeft(70);
    form->SetTop(30);
    EXPECT_EQ(form->bounds_changed, 1);
    form->IdleRefresh();
    EXPECT_EQ(layout.get_int("qvform[0].left", -1), 70);
    EXPECT_EQ(layout.get_int("qvform[0].top", -1), 30);
    EXPECT_EQ(form->bounds_changed, 0);
    // Without another move the next pass writes nothing.
    layout.set_int("qvform[0].left", 5);
    // The 5 put into the file shows whether anything is written: a needless save would turn it
    // back into 70.
    form->IdleRefresh();
    EXPECT_EQ(layout.get_int("qvform[0].left", -1), 5);

    // A second window reads its own keys when made.
    layout.set_int("qvform[1].left", 123);
    layout.set_int("qvform[1].top", 45);
    // The keys have to be in the file before this call, because the window reads its bounds while
    // it is being made.
    TQuorvalinForm* second = create_main_form(1);
    EXPECT_EQ(second->Left(), 123);
    EXPECT_EQ(second->Top(), 45);
    // Applying stored bounds moves the window, so the flag has to be clear again after loading, or
    // the next idle pass would write back what was just read.
    EXPECT_EQ(second->bounds_changed, 0);

    // "main_form[i].form_*" saved and loaded twice stay the same.
    c_config_file slot(701);
    second->SaveBounds(&slot);
    EXPECT_EQ(slot.get_int("main_form[1].form_left", -1), 123);
    EXPECT_EQ(slot.get_int("main_form[1].form_top", -1), 45);
    // The size is whatever the window was given, so it is read from the first save and used as the
    // reference for the rounds below.
    const int width = slot.get_int("main_form[1].form_width", -1), height = slot.get_int("main_form[1].form_height", -1);
    // Saving and loading must measure the window the same way. If one counted the frame and the
    // other did not, the size would drift with each round.
    for (int round = 0; round < 2; ++round) {
      second->LoadBounds(&slot);
      second->SaveBounds(&slot);
    }
    EXPECT_EQ(slot.get_int("main_form[1].form_left", -1), 123);
    EXPECT_EQ(slot.get_int("main_form[1].form_top", -1), 45);
    EXPECT_EQ(slot.get_int("main_form[1].form_width", -1), width);
    EXPECT_EQ(slot.get_int("main_form[1].form_height", -1), height);
    EXPECT_EQ(second->Width(), width);
  }
  // Without a layout file loading still clears the flag.
  form->SetLeft(90);
  EXPECT_EQ(form->bounds_changed, 1);
  // The hook is gone, so there is nothing to read: the position stays at 90, and the pending
  // change is dropped all the same.
  form->LoadAutoBounds();
  EXPECT_EQ(form->bounds_changed, 0);
  EXPECT_EQ(form->Left(), 90);
}

TEST_F(MainWindowTest, BoundsStoredOnAMonitorThatIsGoneComeBackOntoTheScreen) {
  ASSERT_EQ(Screen->MonitorCount(), 1);
  const TRect area = Screen->WorkAreaRect();
  // The expected positions below are worked out from this 800 x 800 area.
  ASSERT_EQ(area, TRect(0, 0, 800, 800)) << "the offscreen platform's one screen";
  auto bounds = [](TQuorvalinForm* f) { return std::array<int, 4>{f->Left(), f->Top(), f->Width(), f->Height()}; };
  c_config_file layout(701);
  hook_scope<decltype(layout_config_hook)> file{layout_config_hook, [&] { return &layout; }};
  // Window 0 was last on a monitor to the right, window 1 far up and left: both come back centred;
  // window 2 overlaps the screen's corner and moves in.
  const int stored[3][4] = {{2100, 300, 640, 480}, {-5000, -4000, 1000, 600}, {-600, -400, 640, 480}};
  for (int i = 0; i < 3; ++i) {
    const std::string key = "qvform[" + std::to_string(i) + "].";
    layout.set_int(key + "left", stored[i][0]);
    layout.set_int(key + "top", stored[i][1]);
    layout.set_int(key + "width", stored[i][2]);
    layout.set_int(key + "height", stored[i][3]);
  }
  TQuorvalinForm* zero = create_main_form(0);
  // Left 2100 lies wholly outside the area, so the window is centred at its stored size: (800 -
  // 640) / 2 = 80 and (800 - 480) / 2 = 160.
  EXPECT_EQ(bounds(zero), (std::array<int, 4>{80, 160, 640, 480}));
  TQuorvalinForm* one = create_main_form(1);
  // The width of 1000 is cut to 800 before centring, which leaves left at 0 and gives top (800 -
  // 600) / 2 = 100.
  EXPECT_EQ(bounds(one), (std::array<int, 4>{0, 100, 800, 600}))
      << "wider than the screen: as wide as its work area";
  TQuorvalinForm* two = create_main_form(2);
  // From -600 with width 640, and -400 with height 480, a corner of 40 x 80 pixels still shows. A
  // window that overlaps the screen is not centred but pushed in to the nearest edges, keeping its
  // size.
  EXPECT_EQ(bounds(two), (std::array<int, 4>{0, 0, 640, 480}));

  // The other family of bounds, loaded from a layout slot, is checked the same way.
  c_config_file slot(701);
  slot.set_int("main_form[2].form_left", 900);
  slot.set_int("main_form[2].form_top", 900);
  slot.set_int("main_form[2].form_width", 400);
  slot.set_int("main_form[2].form_height", 200);
  two->LoadBounds(&slot);
  // 900 is past the right and bottom edges, so this window is centred: (800 - 400) / 2 = 200 and
  // (800 - 200) / 2 = 300.
  EXPECT_EQ(bounds(two), (std::array<int, 4>{200, 300, 400, 200}));
  // Width 400 and height 200 are still in the slot. The right edge would be at 1100, so left goes
  // back to 800 - 400 = 400, and top rises from -50 to 0.
  slot.set_int("main_form[2].form_left", 700);
  slot.set_int("main_form[2].form_top", -50);
  two->LoadBounds(&slot);
  EXPECT_EQ(bounds(two), (std::array<int, 4>{400, 0, 400, 200})) << "moved in wholly";
}

TEST_F(MainWindowTest, TheMenuBarWindowKeepsItsBoundsWithoutAnIndexAndItsCaption) {
  c_config_file layout(701);
  hook_scope<decltype(layout_config_hook)> file{layout_config_hook, [&] { return &layout; }};
  // The menu-bar window's keys carry no index, which keeps them apart from the "main_form[i]" keys
  // of the document windows.
  layout.set_int("main_form.form_left", 100);
  layout.set_int("main_form.form_top", 10);
  TMenuForm* menu = create_menu_form();
  EXPECT_EQ(MenuForm, menu);
  EXPECT_EQ(menu->Left(), 100);
  EXPECT_EQ(menu->Top(), 10);
  EXPECT_EQ(menu->bounds_changed, 0);
  menu->SetTop(60);
  EXPECT_EQ(layout.get_int("main_form.form_top", -1), 10) << "not before the idle pass";
  // Gives the refresh a caption to put right, so one call shows both the delayed write of the
  // bounds and the fixed title.
  menu->SetCaption("other");
  menu->IdleRefresh();
  EXPECT_EQ(layout.get_int("main_form.form_top", -1), 60);
  EXPECT_EQ(menu->Caption(), "Quorvalin");
  // A slot that puts it partly below the screen (800 high offscreen) moves it in.
  c_config_file slot(701);
  slot.set_int("main_form.form_top", 790);
  menu->LoadBoundsFrom(&slot);
  // The height is not fixed by the test, so the check is on the bottom edge, which must end
  // exactly at the screen's.
  EXPECT_EQ(menu->Top() + menu->Height(), 800);
  destroy_menu_form();
  EXPECT_EQ(MenuForm, nullptr);
}

// Drops the paths on the window as the window system does.
void drop_on(TCustomForm* form, const std::vector<AnsiString>& paths) {
  // sendEvent handles an event before it returns, so data on the stack outlives both events that
  // point to it.
  QMimeData data;
  QList<QUrl> urls;
  for (const AnsiString& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
  data.setUrls(urls);
  // Qt announces a drag with an enter event before the drop, and the helper keeps that order. Both
  // go to the client widget, not to the outer window.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->client_widget(), &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->client_widget(), &drop);
}

TEST_F(MainWindowTest, DroppedFilesOpenInOrderSkippingMissingOnesAndStoppingAtAFailingReader) {
  qvtest::scratch_dir dir;
  TQuorvalinForm* form = create_main_form(0);
  // Three files on disk, none of them open.
  for (const char* name : {"a.psd", "b.psd", "c.psd"}) {
    Pic* pic = app.new_picture(16, 16, 72, "");
    ASSERT_TRUE(app.save_file(pic, dir.file(name)));
    app.close_view(get_active_view());
  }
  ASSERT_EQ(app.pictures.size(), 0);
  ASSERT_EQ(app.views.size(), 0);
  // What the idle pass does with closed views: their tabs go with them.
  for (c_view* v : app.dead_views) idle_hooks().delete_view(v);
  // The views in this list have just been deleted; left here, the next idle pass would delete them
  // again.
  app.dead_views.clear();
  EXPECT_EQ(form->pages->CountViewTabs(), 0);

  // The missing file comes second, so that b and c opening after it shows that a skipped file does
  // not end the drop.
  drop_on(form, {dir.file("a.psd"), dir.file("missing.psd"), dir.file("b.psd"), dir.file("c.psd")});
  ASSERT_EQ(app.pictures.size(), 3);
  EXPECT_EQ(app.pictures[0]->file_name, "a.psd");
  EXPECT_EQ(app.pictures[1]->file_name, "b.psd");
  EXPECT_EQ(app.pictures[2]->file_name, "c.psd");
  EXPECT_EQ(form->pages->CountViewTabs(), 3);
  EXPECT_TRUE(boxes.empty()) << "a missing file is skipped silently";

  // An open file opens nothing new.
  drop_on(form, {dir.file("b.psd")});
  EXPECT_EQ(app.pictures.size(), 3);
  EXPECT_EQ(app.views.size(), 3);

  // A reader that fails ends the drop, and its error is shown.
  qvtest::write_file(dir.file("bad.psd"), "8BPS not a picture");
  // Walks over a copy, because close_view takes views out of app.views during the loop.
  for (c_view* v : std::vector<c_view*>(app.views.begin(), app.views.end())) app.close_view(v);
  drop_on(form, {dir.file("bad.psd"), dir.file("a.psd")});
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(app.pictures.size(), 0) << "nothing after the failing file was opened";
}

TEST_F(MainWindowTest, StartPicturesOpenInTheFirstWindowAndThoseThatFailAreReported) {
  qvtest::scratch_dir dir;
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  Pic* made = app.new_picture(16, 16, 72, "");
  ASSERT_TRUE(app.save_file(made, dir.file("good.psd")));
  app.close_view(get_active_view());
  for (c_view* v : app.dead_views) idle_hooks().delete_view(v);
  app.dead_views.clear();
  qvtest::write_file(dir.file("bad.psd"), "8BPS not a picture");
  // Makes the second window current, so the tab counts at the end show that start pictures go to
  // window 0 and not to the current window.
  set_current_main_form(second);

  // Start pictures follow other rules than a drop: a missing file is reported instead of skipped,
  // and a failing one does not stop those after it.
  open_start_pictures({dir.file("missing.psd"), dir.file("bad.psd"), dir.file("good.psd")});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], dir.quoted("missing.psd") + " を開けません: ファイルまたはフォルダがありません。");
  EXPECT_EQ(boxes[1], dir.quoted("bad.psd") +
                          " を開けません: ファイルが壊れているか、途中で切れているか、PSD ファイルではありません。");
  ASSERT_EQ(app.pictures.size(), 1) << "the pictures after a failing one still open";
  EXPECT_EQ(app.pictures[0]->file_name, "good.psd");
  EXPECT_EQ(first->pages->CountViewTabs(), 1);
  EXPECT_EQ(second->pages->CountViewTabs(), 0);
}

TEST_F(MainWindowTest, TabsAreFoundByViewAndByPictureAndADropOnTheMenuBarOpensInTheCurrentWindow) {
  qvtest::scratch_dir dir;
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  Pic* a = app.new_picture(16, 16, 72, "");
  c_view* view_a = get_active_view();
  // New views go into the window that is current when they are shown, so b lands in the second
  // window and a stays in the first.
  set_current_main_form(second);
  Pic* b = app.new_picture(16, 16, 72, "");
  c_view* view_b = get_active_view();
  ASSERT_NE(first->FindTab(view_a), nullptr);
  EXPECT_EQ(first->FindTab(view_a)->view, view_a);
  EXPECT_EQ(first->FindTab(view_b), nullptr);
  EXPECT_EQ(second->FindTabOfPic(b), second->FindTab(view_b));
  EXPECT_EQ(second->FindTabOfPic(a), nullptr);
  EXPECT_EQ(first->FindTab(nullptr), nullptr);

  ASSERT_TRUE(app.save_file(a, dir.file("a.psd")));
  // Closes the picture after saving it, since dropping a file that is still open would create no
  // new view. Two views are then expected: b's and the new one.
  app.close_view(view_a);
  TMenuForm* bar = create_menu_form();
  drop_on(bar, {dir.file("a.psd")});
  ASSERT_EQ(app.views.size(), 2);
  EXPECT_EQ(second->FindTab(app.views.back()), second->pages->active_tab) << "the current window took it";
  EXPECT_EQ(second->pages->current_view, app.views.back());
}

// Writes down the keys the key router hands a slider that takes typed keys, as "route <key> <shift>".
hook_scope<decltype(s_slider_key_down)> log_routed_keys(std::vector<std::string>& log) {
  // The lambda holds the log by reference, so the log must outlive the returned scope. The caller
  // has to keep that scope in a variable, or the hook is taken out again at once.
  return {s_slider_key_down, [&log](s_slider*, int key, int shift) {
            log.push_back("route " + std::to_string(key) + " " + std::to_string(shift));
          }};
}

TEST_F(MainWindowTest, WheelProximityAndKeysReachTheCurrentView) {
  TQuorvalinForm* form = create_main_form(0);
  // Without a view: nothing happens, proximity is still passed on.
  form->Perform(WT_PROXIMITY, 0, 1);
  EXPECT_EQ(form->Perform(0x9001, 0, 0), 0);
  form->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);

  ASSERT_NE(app.new_picture(64, 64, 72, ""), nullptr);
  spy_view* spy = spy_on_active_view();
  ASSERT_NE(spy, nullptr);
  EXPECT_EQ(form->Perform(WM_ERASEBKGND, 0, 0), 1) << "the view covers the window: no erasing";

  // A wheel turn over a child that does not take it comes up to the window.
  auto* child = new TCustomControl(form);
  child->SetParent(form);
  child->SetBounds(0, 0, 20, 20);
  // WM_MOUSEWHEEL carries screen coordinates. Adding the window's client origin to (30, 40) means
  // the view must be given exactly 30 and 40.
  const TPoint origin = form->ClientOrigin();
  const LPARAM at = MAKELPARAM(origin.x + 30, origin.y + 40);
  // The turn sits in the high word of wParam as a signed 16-bit value. The cast to WORD makes -240
  // into 0xFF10, which reads back as -240.
  child->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-240)) << 16, at);
  EXPECT_EQ(log, std::vector<std::string>{"wheel 30 40 -240"});

  form->Perform(WT_PROXIMITY, 0, MAKELPARAM(1, 0));
  EXPECT_EQ(spy->pen_near, 1);
  // This lParam is 0x10000, not zero although its low word is. Testing the whole value would leave
  // the pen marked as near.
  form->Perform(WT_PROXIMITY, 0, MAKELPARAM(0, 1));
  EXPECT_EQ(spy->pen_near, 0);
  EXPECT_EQ(form->Perform(WT_PACKET, 0, 0), 1);
  // Asks for arrow and Tab keys as ordinary input, so that dialog-style navigation does not use
  // them to move the focus.
  EXPECT_EQ(form->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);

  // Keys: the key router first (here a slider taking typed keys), then the view.
  log.clear();
  // The log's address is used as the slider pointer because the recording hook ignores it; it just
  // has to be non-null. It is set back to null after the keys, so the router does not keep the
  // address of the log.
  s_slider* slider = reinterpret_cast<s_slider*>(&log);
  const auto typed = log_routed_keys(log);
  set_key_input_s_slider(slider);
  WORD key = 'A';
  form->FormKeyDown(key, 5);
  form->FormKeyUp(key, 5);
  set_key_input_s_slider(nullptr);
  // The slider does not use the key up: 'A' (65) reaches it first and then the view. The hook
  // covers key presses alone, so the release shows up just at the view.
  EXPECT_EQ(log, (std::vector<std::string>{"route 65 5", "view down 65", "view up 65"}));
}

TEST_F(MainWindowTest, TheMainMenuGoesIntoTheDocumentWindowsOrTheMenuBarWindow) {
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  ASSERT_NE(first->menu, nullptr);
  ASSERT_NE(second->menu, nullptr);
  EXPECT_EQ(first->Menu(), first->MainMenu1);
  // Counts top-level items. The full count is kept as a number because it is compared again with
  // the menu-bar window's menu below.
  const int full = first->MainMenu1->Items()->Count(), reduced = second->MainMenu1->Items()->Count();
  EXPECT_GT(full, 0);
  EXPECT_EQ(full - reduced, 4) << "windows after the first leave out Window, Script, Brush and the alpha menu";

  g_doc_window_menu = false;
  TQuorvalinForm* plain = create_main_form(2);
  EXPECT_EQ(plain->menu, nullptr);
  // The menu object exists even when the window carries no menu; it is left empty and has no
  // builder.
  EXPECT_EQ(plain->MainMenu1->Items()->Count(), 0);
  TMenuForm* bar = create_menu_form();
  ASSERT_NE(bar->menu, nullptr);
  EXPECT_EQ(bar->MainMenu1->Items()->Count(), full);
}

TEST_F(MainWindowTest, MinimisingTheFirstWindowMinimisesTheApplicationWhenItCarriesTheMenu) {
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  second->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(second->WindowState(), wsMinimized);
  EXPECT_EQ(first->WindowState(), wsNormal) << "a second window minimises only itself";
  // Back to normal, so that finding this window minimised below can be put down to window 0.
  second->SetWindowState(wsNormal);

  // Takes the other way to minimise, setting the state directly instead of sending the system
  // command; both have to reach the whole application.
  first->SetWindowState(wsMinimized);
  EXPECT_EQ(first->WindowState(), wsMinimized);
  EXPECT_EQ(second->WindowState(), wsMinimized) << "window 0 with the menu stands for the application";
  first->SetWindowState(wsNormal);
  second->SetWindowState(wsNormal);

  // Without the menu in window 0 it is a plain window; the menu-bar window always minimises all.
  first->canvas_in_main = 0;
  first->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(first->WindowState(), wsMinimized);
  EXPECT_EQ(second->WindowState(), wsNormal);
  first->SetWindowState(wsNormal);

  TMenuForm* menu = create_menu_form();
  menu->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(first->WindowState(), wsMinimized);
  EXPECT_EQ(second->WindowState(), wsMinimized);
  EXPECT_EQ(menu->WindowState(), wsMinimized);
  // Brings the application back from the minimised state so it does not carry over into later
  // tests; there may be no Application object.
  if (Application) Application->Restore();
}

// Builds a record with a zeroed header of 272 bytes, the two sizes and the pixels. The sizes are
// written as given and not compared with the number of pixels, so a test can build a record that
// contradicts itself.
std::vector<unsigned char> image_record(int width, int height, const std::vector<uint32_t>& bgra) {
  std::vector<unsigned char> record(272 + bgra.size() * 4, 0);
  std::memcpy(record.data() + 4, &width, 4);
  std::memcpy(record.data() + 8, &height, 4);
  // On a little-endian machine the value 0xAARRGGBB is stored as blue, green, red, alpha, the
  // order the record uses.
  for (size_t i = 0; i < bgra.size(); ++i) std::memcpy(record.data() + 272 + i * 4, &bgra[i], 4);
  return record;
}

// Returns the four channels as red, green, blue, alpha in an array, so one comparison checks them
// together.
std::array<int, 4> pixel(Layer* layer, int x, int y) {
  unsigned char rgba[4];
  layer->GetPixel(x, y, rgba);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

TEST_F(MainWindowTest, AnImageRecordLandsInTheCurrentLayerAsOneUndoStep) {
  TQuorvalinForm* form = create_main_form(0);
  Pic* pic = app.new_picture(100, 80, 72, "");
  ASSERT_NE(pic, nullptr);
  Layer* layer = pic->GetCurrentLayer();
  const std::array<int, 4> clear = pixel(layer, 0, 0);
  ASSERT_EQ(clear[3], 0);
  // Marks the blank picture as saved, so a later unsaved state comes from the paste, and undoing
  // must lead back to this saved point.
  pic->MarkSaved();
  // Pixels in memory order blue, green, red, alpha.
  std::vector<unsigned char> record = image_record(3, 2, {0xFF0000FF, 0x80FF0000, 0x4000FF00, 0xFF101010, 0, 0xFF204060});
  receive_copy_data(form, nullptr, 0, record.data(), static_cast<DWORD>(record.size()));
  EXPECT_EQ(pixel(layer, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
  // Traced from 0x80FF0000: the bytes are 0, 0, 255, 128, so blue and green are 0, red is 255 and
  // alpha is 128. The alpha is stored as it came.
  EXPECT_EQ(pixel(layer, 1, 0), (std::array<int, 4>{255, 0, 0, 128}));
  EXPECT_EQ(pixel(layer, 2, 0), (std::array<int, 4>{0, 255, 0, 64}));
  EXPECT_EQ(pixel(layer, 0, 1), (std::array<int, 4>{16, 16, 16, 255}));
  EXPECT_EQ(pixel(layer, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(layer, 2, 1), (std::array<int, 4>{0x20, 0x40, 0x60, 255}));
  // Column 3 is the first one outside the record's width of 3 and must stay untouched.
  EXPECT_EQ(pixel(layer, 3, 0), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(pic->IsSaved()) << "the pasted pixels are an edit";
  ASSERT_TRUE(pic->CanUndo());
  pic->Undo();
  EXPECT_EQ(pixel(layer, 0, 0), clear);
  EXPECT_EQ(pixel(layer, 2, 1), clear);
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_FALSE(pic->CanUndo()) << "one step";
  pic->Redo();
  EXPECT_EQ(pixel(layer, 2, 1), (std::array<int, 4>{0x20, 0x40, 0x60, 255}));
  // Empties the undo list again, so that CanUndo would show a step left by one of the refused
  // records below.
  pic->Undo();

  // An empty record and one the reader refuses change nothing.
  std::vector<unsigned char> empty = image_record(0, 2, {});
  receive_copy_data(form, nullptr, 0, empty.data(), static_cast<DWORD>(empty.size()));
  // Claims 3 x 2 pixels, which needs 272 + 24 = 296 bytes, but holds three pixels and so 284.
  // Reading it by its stated size would run past the end.
  std::vector<unsigned char> short_record = image_record(3, 2, {1, 2, 3});
  receive_copy_data(form, nullptr, 0, short_record.data(), static_cast<DWORD>(short_record.size()));
  EXPECT_FALSE(pic->CanUndo());
  EXPECT_EQ(pixel(layer, 0, 0), clear);
  EXPECT_TRUE(pic->IsSaved());
}

TEST_F(MainWindowTest, TheRecorderIsToldOfStrokeEndsOnlyWhileLinked) {
  scripted_transport transport;
  hook_scope<decltype(window_transport_hook)> other_programs{window_transport_hook, [&] { return &transport; }};
  // The link's state is global, so whatever an earlier test left there is cleared first.
  reset_recorder_link();
  TQuorvalinForm* form = create_main_form(0);
  // A recorder is present from the start, so the empty log below is due to the link being off and
  // not to a failed lookup.
  transport.list = {{5, "QuorvalinRecorder"}};
  stroke_ended();
  EXPECT_TRUE(transport.log.empty()) << "the link is off";

  transport.list.clear();
  form->Perform(recorder_link_on_message, 0, 0);
  EXPECT_TRUE(recorder_link_active());
  stroke_ended();
  EXPECT_TRUE(transport.log.empty()) << "no recorder yet";
  // A recorder that starts later is found at the next stroke end; the last of two matches wins.
  transport.list = {{7, "QuorvalinRecorder"}, {8, "QuorvalinRecorder2"}, {9, "QuorvalinRecorder"}};
  stroke_ended();
  // The name has to match exactly, which rules out window 8; of windows 7 and 9 the later one in
  // the list is taken.
  EXPECT_EQ(transport.log, std::vector<std::string>{"9 39683"});
  // Once found it stays, even when a lookup finds nothing.
  transport.list.clear();
  stroke_ended();
  // The second message shows that the window found earlier is kept although the list is now empty.
  EXPECT_EQ(transport.log.size(), 2u);
  form->Perform(recorder_link_off_message, 0, 0);
  stroke_ended();
  EXPECT_EQ(transport.log.size(), 2u) << "nothing after the link is off";
}

TEST_F(MainWindowTest, AViewOutlivesTheWindowThatHeldIt) {
  create_main_form(0);
  ASSERT_NE(app.new_picture(64, 64, 72, ""), nullptr);
  destroy_main_windows();
  c_view* v = get_active_view();
  // The strip gives the control back before the window goes; otherwise the view would be left with
  // a parent that no longer exists.
  EXPECT_EQ(v->control->Parent(), nullptr);
  // destroy_main_windows has taken out the hook that deletes views, so the test does it by hand.
  // The application must forget the view in both places before the delete, or it would keep a
  // dangling pointer.
  app.set_active_view(nullptr);
  app.views.remove(v);
  delete v;
}

TEST_F(MainWindowTest, KeysTypedOnTheFocusedCanvasGoThroughTheWindowsKeyRouting) {
  TQuorvalinForm* form = create_main_form(0);
  ASSERT_NE(app.new_picture(64, 64, 72, ""), nullptr);
  spy_view* spy = spy_on_active_view();
  ASSERT_NE(spy, nullptr);
  TControl* canvas = get_active_view()->control;
  // The keys reach the window's handlers through the control's parent form, so this has to hold
  // before they are sent.
  ASSERT_EQ(canvas->GetParentForm(), form);
  // The canvas took the focus with the press that painted; the key arrives at it.
  canvas->Perform(WM_KEYDOWN, 'S', 1);
  canvas->Perform(WM_KEYUP, 'S', 1);
  // No slider is set to take typed keys here, so the log has no "route" entry; 83 is 'S'.
  EXPECT_EQ(log, (std::vector<std::string>{"view down 83", "view up 83"}));
}

// Window > vector prs opens the pressure editor's window with the keys; W, pressed at once with the
// pointer on a stroke, must reach the view as it does from the document window.
TEST_F(MainWindowTest, KeysPressedInTheNewPressureWindowReachTheCurrentView) {
  create_main_form(0);
  ASSERT_NE(app.new_picture(64, 64, 72, ""), nullptr);
  ASSERT_NE(spy_on_active_view(), nullptr);
  exec_command(cmd_window_vector_pressure);
  ASSERT_NE(VecPrsForm, nullptr);
  ASSERT_TRUE(VecPrsForm->Visible());
  const auto typed = log_routed_keys(log);
  set_key_input_s_slider(reinterpret_cast<s_slider*>(&log));
  // No control of the window has the focus: the window itself takes the key.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
  QCoreApplication::sendEvent(VecPrsForm->window_widget(), &down);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, "w");
  QCoreApplication::sendEvent(VecPrsForm->window_widget(), &up);
  set_key_input_s_slider(nullptr);
  // Hides the window that the command opened, so it does not stay on screen after this test.
  VecPrsForm->Hide();
  // The same order as in the document window: 'W' (87) goes to the slider and then to the view,
  // and the release to the view.
  EXPECT_EQ(log, (std::vector<std::string>{"route 87 0", "view down 87", "view up 87"}));
}

}  // namespace
}  // namespace paint
