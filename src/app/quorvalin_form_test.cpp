// The document window and the menu-bar window on the offscreen platform: the title, both bounds
// families, dropped files, wheel, pen proximity and keys for the current view, minimising, pasted
// image records and the recorder link.

#include "app/quorvalin_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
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

// A canvas view that writes down what the windows hand it.
class spy_view : public CanvasView {
 public:
  spy_view(TControl* control, TCanvas* canvas, Pic* pic, std::vector<std::string>& log)
      : CanvasView(control, canvas, pic), log_(log) {}
  void Wheel(int x, int y, int delta) override {
    log_.push_back("wheel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(delta));
  }
  void KeyDown(int key) override { log_.push_back("view down " + std::to_string(key)); }
  void KeyUp(int key) override { log_.push_back("view up " + std::to_string(key)); }

 private:
  std::vector<std::string>& log_;
};

struct pending_curve : c_cmd_scope {
  void OnNextCommand(int, c_cmd_scope*) override {}
};

class scripted_transport : public window_transport {
 public:
  std::vector<foreign_window> windows() override { return list; }
  LRESULT send(uint64_t id, UINT msg, WPARAM, LPARAM) override {
    log.push_back(std::to_string(id) + " " + std::to_string(msg));
    return 0;
  }
  std::vector<foreign_window> list;
  std::vector<std::string> log;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    g_doc_window_menu = true;
    g_language_english = 0;
  }
  ~MainWindowTest() override {
    delete_views_and_windows(app);
    g_doc_window_menu = menu_setting;
    g_language_english = language;
    reset_recorder_link();
  }

  // The active view's canvas view replaced by a spy.
  spy_view* spy_on_active_view() {
    c_view* v = get_active_view();
    if (!v) return nullptr;
    delete v->view;
    auto* spy = new spy_view(v->control, v->control->Canvas(), v->pic, log);
    v->view = spy;
    v->control->view = spy;
    return spy;
  }

  const bool menu_setting = g_doc_window_menu;
  const unsigned char language = g_language_english;
  tile_pools_scope pools;
  c_paint_app app;
  std::vector<std::string> log;
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return IDOK;
                                             }};
};

TEST_F(MainWindowTest, TheTitleNamesThePictureItsLayerAndWhatIsPending) {
  TQuorvalinForm* form = create_main_form(0);
  form->SetCaption("x");
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "Quorvalin");

  Pic* pic = app.new_picture(800, 600, 72, "");
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(form->pages->current_view, get_active_view()) << "the view went into the first window";
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "(名前はまだない。 1) w=800 h=600 72dpi  (レイヤー1) - Quorvalin");

  pending_curve scope;
  pic->SetCurrentCommand(0x8CA3, &scope);
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(),
            "(名前はまだない。 1) w=800 h=600 72dpi  (レイヤー1) - Quorvalin  連続直線 Ctrl+クリック 描画");
  pic->SetCurrentCommand(0, nullptr);

  CanvasView* canvas = get_active_view()->canvas_view();
  c_ui_mode silent(canvas);
  canvas->ui_mode = &silent;
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "") << "a mode without a hint empties the title";
  canvas->ui_mode = nullptr;

  // The English title of a named picture shows its folder.
  g_language_english = 1;
  pic->folder = "/pictures/";
  pic->file_name = "cat.psd";
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "/pictures/cat.psd w=800 h=600 72dpi  (レイヤー1) - Quorvalin");
  pic->file_name.clear();
  EXPECT_EQ(get_pic_title(pic, false), "(untitled 1) w=800 h=600 72dpi");
  EXPECT_EQ(get_pic_title(nullptr, true), "");
}

TEST_F(MainWindowTest, TheIdlePassRefreshesEachWindowOnceAndClosingASecondWindowOnlyHidesIt) {
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  EXPECT_EQ(std::count(app.idle_handlers.begin(), app.idle_handlers.end(), &first->idle_handler), 1);
  first->RegisterIdle();
  EXPECT_EQ(std::count(app.idle_handlers.begin(), app.idle_handlers.end(), &first->idle_handler), 1);
  ASSERT_NE(app.new_picture(30, 20, 72, ""), nullptr);
  first->SetCaption("stale");
  bool done = true;
  app.idle(done);
  EXPECT_EQ(first->Caption(), "(名前はまだない。 1) w=30 h=20 72dpi  (レイヤー1) - Quorvalin");

  second->Close();
  EXPECT_FALSE(second->Visible());
  EXPECT_FALSE(Application && Application->Terminated());
  EXPECT_TRUE(first->Visible());
}

TEST_F(MainWindowTest, TheCaptionIsSetOnlyWhenItChanges) {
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
  form->sets = 0;
  form->IdleRefresh();
  form->IdleRefresh();
  EXPECT_EQ(form->sets, 0) << "the caption was the product name already";
  form->live = 0;
  form->SetCaption("parked");
  form->IdleRefresh();
  EXPECT_EQ(form->Caption(), "parked") << "a parked window does not refresh";
  form->Free();
}

TEST_F(MainWindowTest, BoundsAreWrittenOnceAfterMovesAndKeptInBothFamilies) {
  c_config_file layout(701);
  TQuorvalinForm* form = nullptr;
  {
    hook_scope<decltype(layout_config_hook)> file{layout_config_hook, [&] { return &layout; }};
    form = create_main_form(0);
    form->IdleRefresh();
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
    form->IdleRefresh();
    EXPECT_EQ(layout.get_int("qvform[0].left", -1), 5);

    // A second window reads its own keys when made.
    layout.set_int("qvform[1].left", 123);
    layout.set_int("qvform[1].top", 45);
    TQuorvalinForm* second = create_main_form(1);
    EXPECT_EQ(second->Left(), 123);
    EXPECT_EQ(second->Top(), 45);
    EXPECT_EQ(second->bounds_changed, 0);

    // "main_form[i].form_*" saved and loaded twice stay the same.
    c_config_file slot(701);
    second->SaveBounds(&slot);
    EXPECT_EQ(slot.get_int("main_form[1].form_left", -1), 123);
    EXPECT_EQ(slot.get_int("main_form[1].form_top", -1), 45);
    const int width = slot.get_int("main_form[1].form_width", -1), height = slot.get_int("main_form[1].form_height", -1);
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
  form->LoadAutoBounds();
  EXPECT_EQ(form->bounds_changed, 0);
  EXPECT_EQ(form->Left(), 90);
}

TEST_F(MainWindowTest, BoundsStoredOnAMonitorThatIsGoneComeBackOntoTheScreen) {
  ASSERT_EQ(Screen->MonitorCount(), 1);
  const TRect area = Screen->WorkAreaRect();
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
  EXPECT_EQ(bounds(zero), (std::array<int, 4>{80, 160, 640, 480}));
  TQuorvalinForm* one = create_main_form(1);
  EXPECT_EQ(bounds(one), (std::array<int, 4>{0, 100, 800, 600}))
      << "wider than the screen: as wide as its work area";
  TQuorvalinForm* two = create_main_form(2);
  EXPECT_EQ(bounds(two), (std::array<int, 4>{0, 0, 640, 480}));

  // The other family of bounds, loaded from a layout slot, is checked the same way.
  c_config_file slot(701);
  slot.set_int("main_form[2].form_left", 900);
  slot.set_int("main_form[2].form_top", 900);
  slot.set_int("main_form[2].form_width", 400);
  slot.set_int("main_form[2].form_height", 200);
  two->LoadBounds(&slot);
  EXPECT_EQ(bounds(two), (std::array<int, 4>{200, 300, 400, 200}));
  slot.set_int("main_form[2].form_left", 700);
  slot.set_int("main_form[2].form_top", -50);
  two->LoadBounds(&slot);
  EXPECT_EQ(bounds(two), (std::array<int, 4>{400, 0, 400, 200})) << "moved in wholly";
}

TEST_F(MainWindowTest, TheMenuBarWindowKeepsItsBoundsWithoutAnIndexAndItsCaption) {
  c_config_file layout(701);
  hook_scope<decltype(layout_config_hook)> file{layout_config_hook, [&] { return &layout; }};
  layout.set_int("main_form.form_left", 100);
  layout.set_int("main_form.form_top", 10);
  TMenuForm* menu = create_menu_form();
  EXPECT_EQ(MenuForm, menu);
  EXPECT_EQ(menu->Left(), 100);
  EXPECT_EQ(menu->Top(), 10);
  EXPECT_EQ(menu->bounds_changed, 0);
  menu->SetTop(60);
  EXPECT_EQ(layout.get_int("main_form.form_top", -1), 10) << "not before the idle pass";
  menu->SetCaption("other");
  menu->IdleRefresh();
  EXPECT_EQ(layout.get_int("main_form.form_top", -1), 60);
  EXPECT_EQ(menu->Caption(), "Quorvalin");
  // A slot that puts it partly below the screen (800 high offscreen) moves it in.
  c_config_file slot(701);
  slot.set_int("main_form.form_top", 790);
  menu->LoadBoundsFrom(&slot);
  EXPECT_EQ(menu->Top() + menu->Height(), 800);
  destroy_menu_form();
  EXPECT_EQ(MenuForm, nullptr);
}

// Drops the paths on the window as the window system does.
void drop_on(TCustomForm* form, const std::vector<AnsiString>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const AnsiString& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
  data.setUrls(urls);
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
  app.dead_views.clear();
  EXPECT_EQ(form->pages->CountViewTabs(), 0);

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
  set_current_main_form(second);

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
  app.close_view(view_a);
  TMenuForm* bar = create_menu_form();
  drop_on(bar, {dir.file("a.psd")});
  ASSERT_EQ(app.views.size(), 2);
  EXPECT_EQ(second->FindTab(app.views.back()), second->pages->active_tab) << "the current window took it";
  EXPECT_EQ(second->pages->current_view, app.views.back());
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
  const TPoint origin = form->ClientOrigin();
  const LPARAM at = MAKELPARAM(origin.x + 30, origin.y + 40);
  child->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-240)) << 16, at);
  EXPECT_EQ(log, std::vector<std::string>{"wheel 30 40 -240"});

  form->Perform(WT_PROXIMITY, 0, MAKELPARAM(1, 0));
  EXPECT_EQ(spy->pen_near, 1);
  form->Perform(WT_PROXIMITY, 0, MAKELPARAM(0, 1));
  EXPECT_EQ(spy->pen_near, 0);
  EXPECT_EQ(form->Perform(WT_PACKET, 0, 0), 1);
  EXPECT_EQ(form->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);

  // Keys: the key router first (here a slider taking typed keys), then the view.
  log.clear();
  s_slider* slider = reinterpret_cast<s_slider*>(&log);
  hook_scope<decltype(s_slider_key_down)> typed{s_slider_key_down, [this](s_slider*, int key, int shift) {
                                                  log.push_back("route " + std::to_string(key) + " " +
                                                                std::to_string(shift));
                                                }};
  set_key_input_s_slider(slider);
  WORD key = 'A';
  form->FormKeyDown(key, 5);
  form->FormKeyUp(key, 5);
  set_key_input_s_slider(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"route 65 5", "view down 65", "view up 65"}));
}

TEST_F(MainWindowTest, TheMainMenuGoesIntoTheDocumentWindowsOrTheMenuBarWindow) {
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  ASSERT_NE(first->menu, nullptr);
  ASSERT_NE(second->menu, nullptr);
  EXPECT_EQ(first->Menu(), first->MainMenu1);
  const int full = first->MainMenu1->Items()->Count(), reduced = second->MainMenu1->Items()->Count();
  EXPECT_GT(full, 0);
  EXPECT_EQ(full - reduced, 4) << "windows after the first leave out Window, Script, Brush and the alpha menu";

  g_doc_window_menu = false;
  TQuorvalinForm* plain = create_main_form(2);
  EXPECT_EQ(plain->menu, nullptr);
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
  second->SetWindowState(wsNormal);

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
  if (Application) Application->Restore();
}

std::vector<unsigned char> image_record(int width, int height, const std::vector<uint32_t>& bgra) {
  std::vector<unsigned char> record(272 + bgra.size() * 4, 0);
  std::memcpy(record.data() + 4, &width, 4);
  std::memcpy(record.data() + 8, &height, 4);
  for (size_t i = 0; i < bgra.size(); ++i) std::memcpy(record.data() + 272 + i * 4, &bgra[i], 4);
  return record;
}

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
  pic->MarkSaved();
  // Pixels in memory order blue, green, red, alpha.
  std::vector<unsigned char> record = image_record(3, 2, {0xFF0000FF, 0x80FF0000, 0x4000FF00, 0xFF101010, 0, 0xFF204060});
  receive_copy_data(form, nullptr, 0, record.data(), static_cast<DWORD>(record.size()));
  EXPECT_EQ(pixel(layer, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(layer, 1, 0), (std::array<int, 4>{255, 0, 0, 128}));
  EXPECT_EQ(pixel(layer, 2, 0), (std::array<int, 4>{0, 255, 0, 64}));
  EXPECT_EQ(pixel(layer, 0, 1), (std::array<int, 4>{16, 16, 16, 255}));
  EXPECT_EQ(pixel(layer, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(layer, 2, 1), (std::array<int, 4>{0x20, 0x40, 0x60, 255}));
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
  pic->Undo();

  // An empty record and one the reader refuses change nothing.
  std::vector<unsigned char> empty = image_record(0, 2, {});
  receive_copy_data(form, nullptr, 0, empty.data(), static_cast<DWORD>(empty.size()));
  std::vector<unsigned char> short_record = image_record(3, 2, {1, 2, 3});
  receive_copy_data(form, nullptr, 0, short_record.data(), static_cast<DWORD>(short_record.size()));
  EXPECT_FALSE(pic->CanUndo());
  EXPECT_EQ(pixel(layer, 0, 0), clear);
  EXPECT_TRUE(pic->IsSaved());
}

TEST_F(MainWindowTest, TheRecorderIsToldOfStrokeEndsOnlyWhileLinked) {
  scripted_transport transport;
  hook_scope<decltype(window_transport_hook)> other_programs{window_transport_hook, [&] { return &transport; }};
  reset_recorder_link();
  TQuorvalinForm* form = create_main_form(0);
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
  EXPECT_EQ(transport.log, std::vector<std::string>{"9 39683"});
  // Once found it stays, even when a lookup finds nothing.
  transport.list.clear();
  stroke_ended();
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
  EXPECT_EQ(v->control->Parent(), nullptr);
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
  ASSERT_EQ(canvas->GetParentForm(), form);
  // The canvas took the focus with the press that painted; the key arrives at it.
  canvas->Perform(WM_KEYDOWN, 'S', 1);
  canvas->Perform(WM_KEYUP, 'S', 1);
  EXPECT_EQ(log, (std::vector<std::string>{"view down 83", "view up 83"}));
}

// --- the page strip ---

class PageStripTest : public MainWindowTest {
 protected:
  // A new picture whose state is no save's: what a picture with unsaved edits looks like.
  Pic* modified_picture(int width, int height) {
    Pic* pic = app.new_picture(width, height, 72, "");
    if (pic) pic->sentinel_serial = -1;
    return pic;
  }
  c_config_file layout_{701};
  hook_scope<decltype(layout_config_hook)> layout_scope_{layout_config_hook, [this] { return &layout_; }};
};

TEST_F(PageStripTest, ClosingTabsHandsOverToTheNeighbourAndTheLastLeavesAnEmptyStrip) {
  c_config_file* layout = get_layout_config();
  ASSERT_NE(layout, nullptr);
  layout->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  ASSERT_EQ(pages->tabs.size(), 0u) << "-1 opens no start page";
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_EQ(pages->tabs.size(), 3u);
  TQVTab* first = pages->tabs[0].get();
  TQVTab* second = pages->tabs[1].get();
  TQVTab* third = pages->tabs[2].get();
  EXPECT_EQ(pages->NeighbourTab(first), second);
  EXPECT_EQ(pages->NeighbourTab(third), second);
  EXPECT_EQ(pages->NextTab(third), first);

  // The active last tab of three: the second takes over, its view the active one.
  ASSERT_EQ(pages->active_tab, third);
  EXPECT_EQ(pages->CloseTab(third), 2);
  EXPECT_EQ(pages->active_tab, second);
  EXPECT_EQ(pages->current_view, second->view);
  EXPECT_EQ(get_active_view(), second->view);
  EXPECT_TRUE(second->control->Visible());
  EXPECT_FALSE(first->control->Visible());

  // The active first tab: the new first takes over.
  pages->ActivateTab(first, false);
  EXPECT_EQ(pages->CloseTab(first), 1);
  EXPECT_EQ(pages->active_tab, second);

  // The only tab: nothing is active, the application has no active view, the strip is erased.
  EXPECT_EQ(pages->CloseTab(second), 0);
  EXPECT_EQ(pages->active_tab, nullptr);
  EXPECT_EQ(pages->current_view, nullptr);
  EXPECT_EQ(get_active_view(), nullptr);
  EXPECT_TRUE(pages->erase_background);
  EXPECT_EQ(pages->closed_tabs.size(), 3u);
  // Its pixels are the button face.
  form->Show();
  pages->Canvas()->SetPixel(5, 5, clRed);
  pages->Draw();
  EXPECT_EQ(ColorToRGB(pages->Canvas()->Pixels(5, 5)), ColorToRGB(clBtnFace));
}

TEST_F(PageStripTest, TheStartPageKeepsTheCurrentViewUntilThatViewsTabCloses) {
  c_config_file* layout = get_layout_config();
  layout->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  c_view* view = get_active_view();
  TQVTab* view_tab = pages->tabs[0].get();
  pages->OpenSpecialPage(start_page_id);
  pages->OpenSpecialPage(start_page_id);
  ASSERT_EQ(pages->tabs.size(), 2u) << "opening the start page twice gives one tab";
  EXPECT_EQ(pages->FindPage(start_page_id), 1);
  EXPECT_EQ(pages->active_tab->page_id, start_page_id);
  EXPECT_EQ(pages->tabs[1]->caption, "スタート");
  EXPECT_EQ(pages->current_view, view);
  EXPECT_EQ(get_active_view(), view) << "picture commands still act on the last picture";
  EXPECT_FALSE(view_tab->control->Visible());

  // Closing the current view's tab while the page is active clears the current view.
  EXPECT_EQ(pages->CloseTab(view_tab), 1);
  EXPECT_EQ(pages->current_view, nullptr);
  EXPECT_EQ(get_active_view(), nullptr);
  EXPECT_EQ(pages->active_tab->page_id, start_page_id);
  pages->OpenSpecialPage(5);
  EXPECT_EQ(pages->tabs.size(), 1u) << "only the start and layout pages exist";
}

TEST_F(PageStripTest, TheStoredStartPageIndexOpensTheStartPageLastOrNotAtAll) {
  c_config_file* layout = get_layout_config();
  const struct {
    int stored;
    int pages;
  } cases[] = {{5, 1}, {0, 1}, {99, 1}, {-1, 0}, {150, 0}, {100, 0}};
  int key = 0;
  for (const auto& c : cases) {
    layout->set_int("main_form[" + std::to_string(key) + "].start", c.stored);
    TQuorvalinForm* form = create_main_form(key);
    EXPECT_EQ(form->pages->FindPage(start_page_id) >= 0 ? 1 : 0, c.pages) << c.stored;
    ++key;
  }
  // With a picture already open the page comes after it, and the stored index is its place.
  layout->set_int("main_form[0].start", 7);
  TQuorvalinForm* form = main_form_at(0);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  form->pages->LoadLayout(layout, 0);
  EXPECT_EQ(form->pages->FindPage(start_page_id), 0) << "already open: no second tab";
  layout->set_int("main_form[3].start", 2);
  TQuorvalinForm* plain = main_form_at(3);
  set_current_main_form(plain);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  plain->pages->LoadLayout(layout, 3);
  ASSERT_EQ(plain->pages->tabs.size(), 2u);
  EXPECT_EQ(plain->pages->FindPage(start_page_id), 1) << "the start page opens as the last tab";
  plain->pages->SaveLayout(layout, 3);
  EXPECT_EQ(layout->get_int("main_form[3].start", 0), 1);
}

TEST_F(PageStripTest, AViewTabReadsTitleSizeResolutionUnsavedMarkAndAHighMemoryLoad) {
  c_config_file* layout = get_layout_config();
  layout->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  for (int i = 0; i < 2; ++i) app.close_view(app.new_picture(8, 8, 72, "") ? get_active_view() : nullptr);
  Pic* pic = modified_picture(800, 600);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->untitled_number, 3);
  TQVTab* tab = form->pages->FindTab(get_active_view());
  ASSERT_NE(tab, nullptr);
  uint32_t load = 80;
  hook_scope<decltype(memory_status_hook)> memory(memory_status_hook, [&] {
    c_memory_status status;
    status.load = load;
    return status;
  });
  EXPECT_EQ(tab_title(tab), "(名前はまだない。 3) w=800 h=600 72dpi");
  // The load is read once per idle pass.
  bool done = true;
  app.idle(done);
  form->pages->ShowActivePage();
  EXPECT_EQ(tab->caption, "(名前はまだない。 3) w=800 h=600 72dpi * memory_load 80");
  load = 75;
  app.idle(done);
  form->pages->ShowActivePage();
  EXPECT_EQ(tab->caption, "(名前はまだない。 3) w=800 h=600 72dpi *");
  g_language_english = 1;
  EXPECT_EQ(tab_title(tab), "(untitled 3) w=800 h=600 72dpi");
}

TEST_F(PageStripTest, AnIdlePassReadsTheMemoryLoadOnceForEveryTabOfEveryWindow) {
  c_config_file* layout = get_layout_config();
  layout->set_int("main_form[0].start", -1);
  layout->set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  for (int i = 0; i < 3; ++i) ASSERT_NE(modified_picture(64, 64), nullptr);
  TQuorvalinForm* second = create_main_form(1);
  set_current_main_form(second);
  for (int i = 0; i < 2; ++i) ASSERT_NE(modified_picture(64, 64), nullptr);
  ASSERT_EQ(first->pages->tabs.size(), 3u);
  ASSERT_EQ(second->pages->tabs.size(), 2u);
  int reads = 0;
  hook_scope<decltype(memory_status_hook)> memory(memory_status_hook, [&] {
    ++reads;
    c_memory_status status;
    status.load = 90;
    return status;
  });
  bool done = true;
  app.idle(done);  // runs both windows' refresh
  first->pages->ShowActivePage();
  second->pages->ShowActivePage();
  EXPECT_EQ(reads, 1);
  for (auto* form : {first, second})
    for (auto& tab : form->pages->tabs) EXPECT_NE(tab->caption.find(" memory_load 90"), std::string::npos);
  app.idle(done);
  EXPECT_EQ(reads, 2);
}

// --- save prompts before closing ---

struct prompt_log {
  std::vector<int> asked;  // the untitled number of the active tab's picture at each prompt
  std::vector<int> answers;
  std::vector<AnsiString> texts;
};

TEST_F(PageStripTest, QuittingAsksForEachModifiedPictureWithItsTabActiveAndStopsAtCancel) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  reset_save_prompts_done();
  for (int i = 0; i < 3; ++i) ASSERT_NE(modified_picture(16, 16), nullptr);
  prompt_log p;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString& caption,
                                                                       UINT flags) {
    EXPECT_EQ(caption, "Quorvalin");
    EXPECT_EQ(flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    TQVTab* active = form->pages->active_tab;
    p.asked.push_back(active && active->view ? c_view::get_pic(active->view)->untitled_number : -1);
    p.texts.push_back(text);
    const int answer = p.answers.empty() ? IDNO : p.answers.front();
    if (!p.answers.empty()) p.answers.erase(p.answers.begin());
    return answer;
  });
  form->pages->ActivateTab(form->pages->tabs[2].get(), false);

  // No on the first, Cancel on the second: the third is not asked and nothing closes.
  p.answers = {IDNO, IDCANCEL};
  bool can_close = true;
  form->FormCloseQuery(can_close);
  EXPECT_FALSE(can_close);
  EXPECT_EQ(p.asked, (std::vector<int>{1, 2}));
  ASSERT_FALSE(p.texts.empty());
  EXPECT_EQ(p.texts[0], "(名前はまだない。 1) は更新されています。保存しますか？");
  EXPECT_FALSE(save_prompts_done());

  // The next quit starts again at the first picture that is still modified; No to all closes.
  p.asked.clear();
  can_close = true;
  form->FormCloseQuery(can_close);
  EXPECT_TRUE(can_close);
  EXPECT_EQ(p.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(save_prompts_done());
  // Answered once: the host form's query during the same quit asks nothing.
  p.asked.clear();
  bool ok = true;
  confirm_save_all(ok);
  EXPECT_TRUE(p.asked.empty());
  reset_save_prompts_done();
}

// The question names the picture's file, with its folder, or the untitled picture's name; the
// size and resolution of the window's caption are no part of it.
TEST_F(PageStripTest, TheSaveQuestionNamesTheFileInBothLanguages) {
  get_layout_config()->set_int("main_form[0].start", -1);
  create_main_form(0);
  Pic* named = modified_picture(1400, 1000);
  Pic* untitled = modified_picture(16, 16);
  ASSERT_NE(named, nullptr);
  ASSERT_NE(untitled, nullptr);
  named->folder = "/home/a/";
  named->file_name = "first-painting.png";
  std::vector<AnsiString> asked;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    asked.push_back(text);
    return IDNO;
  });
  for (int english : {1, 0}) {
    g_language_english = english;
    for (Pic* pic : {named, untitled}) {
      bool ok = true;
      confirm_save(pic, ok);
    }
  }
  EXPECT_EQ(asked, (std::vector<AnsiString>{
                       "Save changes to \"/home/a/first-painting.png\" before closing?",
                       "Save changes to \"(untitled 2)\" before closing?",
                       "/home/a/first-painting.png は更新されています。保存しますか？",
                       "(名前はまだない。 2) は更新されています。保存しますか？",
                   }));
}

TEST_F(PageStripTest, ClosingAWindowReadsItsOwnCopyOfTheCanvasInMainWindowSetting) {
  get_layout_config()->set_int("main_form[0].start", -1);
  get_layout_config()->set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  reset_save_prompts_done();
  ASSERT_NE(modified_picture(16, 16), nullptr);
  set_current_main_form(second);
  ASSERT_NE(modified_picture(16, 16), nullptr);
  ASSERT_EQ(first->pages->CountViewTabs(), 1);
  ASSERT_EQ(second->pages->CountViewTabs(), 1);
  std::vector<AnsiString> asked;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    asked.push_back(text);
    return IDNO;
  });
  // Window 0 was made while the menu lived in the document windows; the setting is changed at
  // run time. Closing window 0 still quits, so both pictures are asked about.
  ASSERT_EQ(first->canvas_in_main, 1);
  g_doc_window_menu = false;
  bool can_close = true;
  first->FormCloseQuery(can_close);
  EXPECT_TRUE(can_close);
  EXPECT_EQ(asked.size(), 2u) << "the other window's picture was asked about too";
  reset_save_prompts_done();

  // Window 1 asks only about its own pictures.
  asked.clear();
  second->FormCloseQuery(can_close);
  EXPECT_EQ(asked, (std::vector<AnsiString>{"(名前はまだない。 2) は更新されています。保存しますか？"}));
}

TEST_F(PageStripTest, ClosingViewsPromptsAtThePicturesLastViewAndRetiresEmptiedWindowsButTheFirst) {
  layout_.set_int("main_form[0].start", -1);
  layout_.set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  Pic* pic = modified_picture(16, 16);
  ASSERT_NE(pic, nullptr);
  c_view* in_first = get_active_view();
  set_current_main_form(second);
  app.show_picture(pic);
  c_view* in_second = get_active_view();
  ASSERT_NE(in_second, in_first);
  ASSERT_EQ(second->pages->CountViewTabs(), 1);
  std::vector<AnsiString> asked;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    asked.push_back(text);
    return IDNO;
  });

  // The picture is still shown in window 0: no prompt. Window 1 is emptied: retired, then
  // destroyed by the next idle pass.
  close_view_with_prompt(in_second);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(main_form_count(), 1);
  EXPECT_EQ(hidden_main_form_count(), 1);
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(second->live, 0);
  bool done = true;
  app.idle(done);
  EXPECT_EQ(hidden_main_form_count(), 0);

  // Its last view prompts; window 0 stays open, empty.
  close_view_with_prompt(in_first);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(main_form_count(), 1);
  EXPECT_EQ(hidden_main_form_count(), 0);
  EXPECT_EQ(first->pages->tabs.size(), 0u);
  EXPECT_EQ(app.views.size(), 0);
}

TEST_F(PageStripTest, TheCloseCommandAndTheTabMessageCloseThroughThePrompt) {
  layout_.set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  ASSERT_NE(modified_picture(16, 16), nullptr);
  ASSERT_NE(modified_picture(16, 16), nullptr);
  int answer = IDCANCEL;
  int asked = 0;
  hook_scope<decltype(message_box_hook)> prompts(message_box_hook, [&](const AnsiString&, const AnsiString&, UINT) {
    ++asked;
    return answer;
  });
  exec_file_command(cmd_file_close);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form->pages->CountViewTabs(), 2) << "Cancel keeps the view";
  answer = IDNO;
  exec_file_command(cmd_file_close);
  EXPECT_EQ(form->pages->CountViewTabs(), 1);
  // A tab's close button posts its closing; the next idle pass runs it.
  post_app_message(new c_am_close_tab(form->pages->tabs[0].get()));
  EXPECT_EQ(form->pages->CountViewTabs(), 1);
  bool done = true;
  app.idle(done);
  EXPECT_EQ(form->pages->CountViewTabs(), 0);
  EXPECT_EQ(asked, 3);
}

TEST_F(PageStripTest, AViewsCursorIsAlsoTheCursorOfTheWindowHoldingIt) {
  layout_.set_int("main_form[0].start", -1);
  layout_.set_int("main_form[1].start", -1);
  TQuorvalinForm* first = create_main_form(0);
  TQuorvalinForm* second = create_main_form(1);
  set_current_main_form(second);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  const TCursor before = first->Cursor();
  get_active_view()->set_cursor(-21);
  EXPECT_EQ(second->Cursor(), static_cast<TCursor>(-21));
  EXPECT_EQ(first->Cursor(), before);
}
// The tab bar: the start page's tab is active and the picture's inactive; rows darken downwards,
// the close box sits at the right end, the columns' buttons frame the tabs.
TEST_F(PageStripTest, TabsAreDrawnAndArrangedBetweenTheColumnButtons) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  form->Show();
  pages->SetBounds(0, 0, 800, 600);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  pages->OpenSpecialPage(start_page_id);
  ASSERT_EQ(pages->tabs.size(), 2u);
  TQVTab* view_tab = pages->tabs[0].get();
  TQVTab* start_tab = pages->tabs[1].get();
  pages->ShowActivePage();
  ASSERT_EQ(start_tab->active, 1);
  ASSERT_EQ(view_tab->active, 0);

  // Buttons: slots 0 and 2 from the left, 1 and 3 from the right, each 18 square.
  ASSERT_EQ(pages->columns.size(), 4u);
  const int left_of[] = {0, 782, 18, 764};
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(pages->columns[slot]->button->Left(), left_of[slot]) << slot;
    EXPECT_EQ(pages->columns[slot]->button->Top(), 0) << slot;
    EXPECT_EQ(pages->columns[slot]->button->Parent(), pages->tab_bar) << slot;
  }
  // Tabs follow the left buttons, each its caption's width + 10 + 18 wide, 18 high.
  TCanvas* bar = pages->tab_bar->Canvas();
  EXPECT_EQ(view_tab->Left(), 36);
  EXPECT_EQ(view_tab->Width(), bar->TextWidth(view_tab->caption) + 28);
  EXPECT_EQ(start_tab->Left(), 36 + view_tab->Width());
  EXPECT_EQ(start_tab->Width(), bar->TextWidth(start_tab->caption) + 28);
  EXPECT_EQ(start_tab->Height(), 18);
  EXPECT_EQ(pages->tab_bar->Height(), 18);
  // The close box: 10 square, 12 from the right end, 3 from the top.
  TCloseButton* close = start_tab->close_button;
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->Left(), start_tab->Width() - 12);
  EXPECT_EQ(close->Top(), 3);
  EXPECT_EQ(close->Width(), 10);
  EXPECT_EQ(close->Height(), 10);

  // Rows: the active tab from (242, 242, 255) down 2 a row, the inactive from the button face
  // (224, 224, 224) down 4 a row.
  struct row {
    TQVTab* tab;
    int y;
    uint32_t rgb;
  };
  for (const row& r : {row{start_tab, 0, 0xFFF2F2u}, row{start_tab, 1, 0xFDF0F0u},
                       row{start_tab, 17, 0xDDD0D0u}, row{view_tab, 0, 0xE0E0E0u},
                       row{view_tab, 1, 0xDCDCDCu}, row{view_tab, 17, 0x9C9C9Cu}}) {
    r.tab->Draw();
    EXPECT_EQ(ColorToRGB(r.tab->Canvas()->Pixels(1, r.y)), r.rgb) << r.y;
  }
  // The close box: filled light on the active tab, dark on the inactive; sunken outside, raised
  // one pixel inside while not pressed.
  struct px {
    TCloseButton* button;
    int x;
    uint32_t rgb;
  };
  TCloseButton* inactive_close = view_tab->close_button;
  close->Draw();
  inactive_close->Draw();
  for (const px& p : {px{close, 5, 0xE6E6E6u}, px{close, 0, 0x141414u}, px{close, 9, 0xF0F0F0u},
                      px{close, 1, 0xF0F0F0u}, px{close, 8, 0x141414u}, px{inactive_close, 5, 0x969696u}})
    EXPECT_EQ(ColorToRGB(p.button->Canvas()->Pixels(p.x, 5)), p.rgb) << p.x;
  close->pressed = true;
  close->Draw();
  EXPECT_EQ(ColorToRGB(close->Canvas()->Pixels(1, 5)), 0xE6E6E6u) << "no raised frame while pressed";
  EXPECT_EQ(ColorToRGB(close->Canvas()->Pixels(0, 5)), 0x141414u);
  close->pressed = false;
}

TEST_F(PageStripTest, ClickingATabActivatesItAndItsCloseBoxClosesItNextPass) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  form->Show();
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  c_view* view = get_active_view();
  pages->OpenSpecialPage(start_page_id);
  TQVTab* view_tab = pages->tabs[0].get();
  TQVTab* start_tab = pages->tabs[1].get();
  ASSERT_EQ(pages->active_tab, start_tab);

  view_tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  view_tab->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(pages->active_tab, view_tab);
  EXPECT_EQ(pages->current_view, view);
  EXPECT_EQ(get_active_view(), view);
  EXPECT_TRUE(view_tab->control->Visible());
  EXPECT_FALSE(start_tab->control->Visible());

  start_tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(pages->active_tab, start_tab);
  EXPECT_EQ(pages->current_view, view) << "a page keeps the current view";

  // The close box of the start page: nothing happens inside the click, the next pass closes it.
  TCloseButton* close = start_tab->close_button;
  close->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  close->Perform(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(pages->tabs.size(), 2u);
  bool done = true;
  app.idle(done);
  ASSERT_EQ(pages->tabs.size(), 1u);
  EXPECT_EQ(pages->FindPage(start_page_id), -1);
  EXPECT_EQ(pages->active_tab, view_tab);
  EXPECT_EQ(start_tab->Parent(), nullptr) << "a closed tab leaves the bar";
}

// Two clicks on a view tab's close box before the idle pass: the second close finds the tab
// already gone and does nothing.
TEST_F(PageStripTest, ASecondPendingCloseOfAViewTabDoesNothing) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  TQVTab* first = pages->tabs[0].get();
  for (int i = 0; i < 2; ++i) {
    first->close_button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    first->close_button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  }
  bool done = true;
  app.idle(done);
  EXPECT_EQ(pages->CountViewTabs(), 1);
  EXPECT_EQ(app.views.size(), 1u);
}

// The active page fills what the tab bar and the visible columns leave.
TEST_F(PageStripTest, RelayoutGivesTheActivePageWhatTheTabBarAndColumnsLeave) {
  get_layout_config()->set_int("main_form[0].start", -1);
  TQuorvalinForm* form = create_main_form(0);
  TQVPages* pages = form->pages;
  form->Show();
  pages->SetBounds(0, 0, 800, 600);
  ASSERT_NE(app.new_picture(16, 16, 72, ""), nullptr);
  TControl* control = pages->active_tab->control;
  auto bounds = [control] {
    return std::array<int, 4>{control->Left(), control->Top(), control->Width(), control->Height()};
  };
  // Slot 0 on the left, slots 1 and 3 on the right, 150 wide; slot 2 hidden.
  pages->Relayout();
  EXPECT_EQ(bounds(), (std::array<int, 4>{150, 18, 350, 582}));
  EXPECT_TRUE(pages->tab_bar->Visible());
  EXPECT_EQ(pages->columns[0]->BoundsRect(), TRect(0, 18, 150, 600));
  EXPECT_EQ(pages->columns[1]->BoundsRect(), TRect(650, 18, 800, 600));
  EXPECT_EQ(pages->columns[3]->BoundsRect(), TRect(500, 18, 650, 600));
  EXPECT_FALSE(pages->columns[2]->Visible());

  // A column's button hides it and the page widens.
  TPanelButton* button = pages->columns[0]->button;
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 18, 500, 582}));

  // Hidden tool windows: the bar stays (it is set to), the columns go.
  pages->HideAutoHidden();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 18, 800, 582}));
  pages->show_tabs_always = 0;
  pages->Relayout();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 0, 800, 600}));
  EXPECT_FALSE(pages->tab_bar->Visible());
  pages->ShowAutoHidden();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 18, 500, 582}));

  // tab_visible 0: never a bar; with the columns off the page has the whole client.
  pages->tab_visible = 0;
  for (TQVPanel2* column : pages->columns) column->visible = 0;
  pages->Relayout();
  EXPECT_EQ(bounds(), (std::array<int, 4>{0, 0, 800, 600}));
  EXPECT_FALSE(pages->tab_bar->Visible());
  for (TQVPanel2* column : pages->columns) EXPECT_FALSE(column->Visible());
}

}  // namespace
}  // namespace paint
