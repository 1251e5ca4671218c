// The idle pass with spies in every participant and a fake clock, the timer, auto-save and the
// Alt/Space message hook.

#include "app/idle_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/key_routing.h"
#include "document/compose/dib_cache.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_view.h"
#include "document/pic_view.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/task_mgr.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/win_messages.h"
#include "test_support.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_window.h"
#include "widgets/control_bases.h"
#include "widgets/idle_registry.h"

namespace paint {
namespace {

using steps = std::vector<std::string>;

// Builds a key with no object behind it: fake_view(2) is 0x200. The spies divide by 0x100 to get
// the number back, and n starts at 1 so that no key is null.
c_view* fake_view(int n) { return reinterpret_cast<c_view*>(static_cast<uintptr_t>(0x100 * n)); }

// Logs its name with the budget it was given, then moves the fake clock by cost. Time stands still
// otherwise, so a test can hit the 10 ms cap to the millisecond.
struct spy_handler : c_idle_handler {
  spy_handler(steps& log, const char* name, int kind, fake_clock* clock = nullptr, uint32_t cost = 0)
      : c_idle_handler(nullptr, kind), log(log), name(name), clock(clock), cost(cost) {}
  void on_idle(int budget, bool&) override {
    log.push_back(std::string(name) + " " + std::to_string(budget));
    if (clock) clock->advance(cost);
  }
  steps& log;
  const char* name;
  fake_clock* clock;
  uint32_t cost;
};

// A message that can post another one while it runs. It must come from new: the pass takes it off
// the queue and owns it in a unique_ptr before calling run, so it is deleted afterwards.
struct queued : c_app_message {
  queued(steps& log, std::string name, c_app_message* next = nullptr) : log(log), name(std::move(name)), next(next) {}
  void run() override {
    log.push_back(name);
    // Posting from inside run tests that the pass looks at the queue again after each message
    // instead of working through a fixed list.
    if (next) post_app_message(next);
  }
  steps& log;
  std::string name;
  c_app_message* next;
};

// Controls in the idle lists that note their idle updates.
struct noting_win : sgui::TWinControl2 {
  // Registration lasts as long as the object, so a control declared in a test is out of the idle
  // list again when the test ends.
  explicit noting_win(steps& log) : sgui::TWinControl2(nullptr), log(log) { add_idle_win_control(this); }
  ~noting_win() override { remove_idle_win_control(this); }
  void IdleUpdate() override { log.push_back("win control"); }
  steps& log;
};

// The counterpart for controls in the graphic list, which has its own add and remove functions.
// Its log entry differs, so a test can tell which of the two lists was walked.
struct noting_graphic : sgui::TGraphicControl2 {
  explicit noting_graphic(steps& log) : sgui::TGraphicControl2(nullptr), log(log) { add_idle_graphic_control(this); }
  ~noting_graphic() override { remove_idle_graphic_control(this); }
  void IdleUpdate() override { log.push_back("graphic control"); }
  steps& log;
};

// Runs c_paint_app::idle on two real pictures and three fake views. The view hooks look everything
// up in canvas, the fake clock moves only when told, and spy_all replaces the participants with
// entries in log, so a test compares one whole pass with a list of strings.
class IdlePass : public ::testing::Test {
 protected:
  IdlePass() {
    // Views 1 and 3 show picture A, view 2 picture B; view 1 is active, which puts it last in the
    // list (2, 3, 1).
    pic_a = new Pic(&pools.mgr, 64, 64);
    // The fixture keeps plain pointers: when a picture's last view is closed the picture goes to
    // dead_pictures, and the next pass deletes it.
    pic_b = new Pic(&pools.mgr, 64, 64);
    app.pictures.push_back(pic_a);
    app.pictures.push_back(pic_b);
    // These are plain PicView objects, not c_pic_view, so the dynamic_cast in active_pic_view
    // yields null. Steps that need a real canvas, such as the selection edge, are skipped unless a
    // test hooks one in.
    canvas[fake_view(1)].pic = pic_a;
    canvas[fake_view(2)].pic = pic_b;
    canvas[fake_view(3)].pic = pic_a;
    for (int n : {1, 2, 3}) app.views.push_back(fake_view(n));
    // Activating moves view 1 to the end of the list (most recently activated last): 2, 3, 1.
    app.set_active_view(fake_view(1));
  }
  // The fake keys leave the app before the members are destroyed, so the app's destructor finds no
  // view to follow.
  ~IdlePass() override {
    app.set_active_view(nullptr);
    app.views.clear();
  }
  // Replaces a hook with one that logs the name and the budget on arrival and changes neither
  // budget nor Done.
  void spy(hook<void(int&, bool&)>& h, const char* name) {
    scopes_.emplace_back(std::make_unique<scope_any>(h, [this, name](int& budget, bool&) {
      log.push_back(std::string(name) + " " + std::to_string(budget));
    }));
  }
  // Holds a hook_scope of whatever type in one vector. The shared_ptr<void> remembers how to
  // destroy the real type, so clearing scopes_ still ends each replacement properly.
  struct scope_any {
    template <typename H, typename F>
    scope_any(H& h, F f) : holder(std::make_shared<hook_scope<H>>(h, f)) {}
    std::shared_ptr<void> holder;
  };
  // Puts a spy in the participants whose order the tests compare and reports the application as
  // inactive, which leaves out the selection edge. The pen and awaiting-screen hooks keep their
  // defaults.
  void spy_all() {
    idle_participants& p = idle_hooks();
    scopes_.emplace_back(std::make_unique<scope_any>(p.free_transform, [this](bool&) {
      log.push_back("transform");
      return transform_open;
    }));
    scopes_.emplace_back(std::make_unique<scope_any>(p.refresh_tool_box, [this] { log.push_back("tool box"); }));
    spy(p.filter_preview, "filter");
    scopes_.emplace_back(std::make_unique<scope_any>(p.view_idle, [this](c_view* v, int& budget, bool&) {
      log.push_back("view " + std::to_string(reinterpret_cast<uintptr_t>(v) / 0x100) + " " + std::to_string(budget));
      // The budget is a reference shared by the later steps, so view_cost shows which of them
      // still run once the views have used it up.
      budget -= view_cost;
    }));
    scopes_.emplace_back(std::make_unique<scope_any>(p.delete_view, [this](c_view* v) {
      log.push_back("delete view " + std::to_string(reinterpret_cast<uintptr_t>(v) / 0x100));
    }));
    scopes_.emplace_back(std::make_unique<scope_any>(p.sub_views, [this](int& budget, bool&, uint32_t deadline) {
      // The deadline is logged as its distance from now. With the clock standing still that equals
      // the budget before the views ran, whatever they take from it.
      log.push_back("sub views " + std::to_string(budget) + " until " + std::to_string(deadline - clock.now()));
    }));
    spy(p.navigators, "navigators");
    spy(p.panels, "panels");
    scopes_.emplace_back(std::make_unique<scope_any>(p.ui_purge, [this](int budget, bool&) {
      log.push_back("purge " + std::to_string(budget));
    }));
    scopes_.emplace_back(std::make_unique<scope_any>(p.release_layer_view, [this] { log.push_back("layer view"); }));
    scopes_.emplace_back(std::make_unique<scope_any>(p.app_active, [] { return false; }));
  }
  // Done starts true and the steps may only clear it; a false result means the platform would run
  // the pass again at once.
  bool pass() {
    bool done = true;
    app.idle(done);
    return done;
  }

  // Declared first, so the fake time is in place before the app and the pictures are made and
  // lasts until after they are gone.
  fake_clock clock{50000};
  tile_pools_scope pools;
  c_paint_app app;
  c_tool_data tools;
  Pic* pic_a;
  Pic* pic_b;
  std::map<c_view*, PicView> canvas;
  // The lookup happens at each call, so a test can add or drop entries in canvas between passes.
  hook_scope<decltype(view_picture)> pictures{view_picture, [this](c_view* v) -> CPicture* { return canvas[v].pic; }};
  hook_scope<decltype(view_canvas)> canvases{view_canvas, [this](c_view* v) -> PicView* { return &canvas[v]; }};
  // The views are stand-ins with no document view behind them: nothing may redraw them.
  hook_scope<decltype(idle_participants::view_idle)> no_redraw{idle_hooks().view_idle, [](c_view*, int&, bool&) {}};
  steps log;
  bool transform_open = false;
  int view_cost = 0;
  // Last member, therefore destroyed first: the spy on view_idle is gone before no_redraw puts the
  // default back.
  std::vector<std::unique_ptr<scope_any>> scopes_;
};

// Budgets traced: the filter gets 45, then 10 is added, so the views get 55. The active view 1
// runs first; the list 2, 3, 1 is then walked for views of the same picture, which skips 2 and
// runs 1 a second time.
TEST_F(IdlePass, StepsRunInOrderWithTheirBudgets) {
  spy_all();
  spy_handler handler(log, "handler", 3);
  // Message 2 is queued only when message 1 runs, and must still run in the same pass, before the
  // transform step.
  post_app_message(new queued(log, "message 1", new queued(log, "message 2")));
  EXPECT_TRUE(pass());
  EXPECT_EQ(log, (steps{"message 1", "message 2", "transform", "tool box", "filter 45", "view 1 55", "view 3 55",
                        "view 1 55", "sub views 55 until 55", "navigators 55", "panels 55", "handler 55", "purge 55",
                        "layer view"}));
  EXPECT_TRUE(app.app_messages.empty());

  // The move tool gets 300 ms, the views share what they leave.
  log.clear();
  // Tool 4 starts with 300, so the views get 310. View 1 leaves 110 and view 3 leaves -90, which
  // ends the list before view 1 comes round again. The navigators need a budget above 0 and are
  // skipped; the sub-views are called regardless, with the deadline still at 310.
  tools.tool = 4;
  view_cost = 200;
  pass();
  EXPECT_EQ(log, (steps{"transform", "tool box", "filter 300", "view 1 310", "view 3 110", "sub views -90 until 310",
                        "panels -90", "handler -90", "purge -90", "layer view"}));
}

// The pass returns after the views and the temp files' step. Done stays true, since clearing it
// would make the platform spin through passes while the window is not there yet.
TEST_F(IdlePass, WhileTheActiveViewWaitsForTheScreenThePassEndsAfterTheViewsSteps) {
  spy_all();
  spy_handler handler(log, "handler", 3);
  bool waiting = true;
  hook_scope<decltype(idle_participants::view_awaiting_screen)> screen(idle_hooks().view_awaiting_screen,
                                                                        [&] { return waiting; });
  EXPECT_TRUE(pass()) << "the exposure's paint brings the next pass; nothing asks for one";
  EXPECT_EQ(log, (steps{"transform", "tool box", "filter 45", "view 1 55", "view 3 55", "view 1 55"}));

  // On screen: the whole pass again.
  log.clear();
  waiting = false;
  pass();
  EXPECT_EQ(log, (steps{"transform", "tool box", "filter 45", "view 1 55", "view 3 55", "view 1 55",
                        "sub views 55 until 55", "navigators 55", "panels 55", "handler 55", "purge 55", "layer view"}));
}

// A transform step that returns true ends the pass before the tool box. Auto-save and the queued
// messages have already had their turn by then.
TEST_F(IdlePass, AnOpenTransformWindowEndsThePass) {
  spy_all();
  transform_open = true;
  pass();
  EXPECT_EQ(log, (steps{"transform"}));
}

// Handlers of other kinds are registered too, but the pass steps over them. The count matches
// entries that begin with "kind", so a stray call of b or c would make it more than 1.
TEST_F(IdlePass, OnlyKind3HandlersRun) {
  spy_all();
  spy_handler a(log, "kind 3", 3), b(log, "kind 2", 2), c(log, "kind 4", 4);
  pass();
  EXPECT_NE(std::find(log.begin(), log.end(), "kind 3 55"), log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("kind", 0) == 0; }), 1);
}

// The cap is tested before each handler and not during one, and it needs more than 10 ms. A
// handler that overruns therefore finishes, and the next one is what gets held back.
TEST_F(IdlePass, HandlersOver10msClearDoneAndSkipTheControls) {
  spy_all();
  noting_win win(log);
  noting_graphic graphic(log);
  {
    // The inner block ends this handler's life and so unregisters it before the second half of the
    // test.
    spy_handler slow(log, "slow", 3, &clock, 10);  // exactly 10 ms: not more
    EXPECT_TRUE(pass());
    EXPECT_EQ(std::count(log.begin(), log.end(), "win control"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "graphic control"), 1);
  }
  log.clear();
  // After slow has used 11 ms, the check ahead of the second handler sees 11 > 10, clears Done and
  // stops. The control walk runs only if the handlers got through, so both controls are skipped as
  // well.
  spy_handler slow(log, "slow", 3, &clock, 11), after(log, "after", 3);
  EXPECT_FALSE(pass());
  EXPECT_EQ(std::count(log.begin(), log.end(), "slow 55"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "after 55"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "win control"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "graphic control"), 0);
  EXPECT_EQ(log.back(), "layer view");  // the steps after the cap still run
}

// Closing only queues the view, since its own message handler may still be running. View 2 is the
// only one on picture B, so the picture is queued with it.
TEST_F(IdlePass, AClosedViewAndItsPictureAreDeletedAtTheNextPass) {
  spy_all();
  app.close_view(fake_view(2));  // as if from its window's message handler
  EXPECT_EQ(app.dead_pictures.size(), 1);
  EXPECT_TRUE(log.empty());
  pass();
  EXPECT_EQ(std::count(log.begin(), log.end(), "delete view 2"), 1);
  EXPECT_TRUE(app.dead_views.empty());
  EXPECT_TRUE(app.dead_pictures.empty());  // deleted (ASan would report a leak otherwise)
  EXPECT_EQ(app.pictures.size(), 1);
  // The entry still points to the deleted picture, so it goes before anything can look it up.
  canvas.erase(fake_view(2));
}

// An open stroke ends the pass after the tool box step, before deletion, filter and views.
// Messages run earlier and are not held back; the queued view and picture simply wait for the
// first pass after the stroke.
TEST_F(IdlePass, WithAStrokeOpenNothingIsDeletedOrRedrawn) {
  spy_all();
  app.close_view(fake_view(2));
  pic_a->paint_kind = 1;
  post_app_message(new queued(log, "message"));
  pass();
  EXPECT_EQ(log, (steps{"message", "transform", "tool box"}));
  EXPECT_EQ(app.dead_views.size(), 1);
  EXPECT_EQ(app.dead_pictures.size(), 1);
  pic_a->paint_kind = 0;
  pass();
  EXPECT_TRUE(app.dead_views.empty());
  canvas.erase(fake_view(2));
}

TEST_F(IdlePass, TheTimerRestartsTheSelectionEdgeAndActivePassesDrawIt) {
  spy_all();  // the application is not active
  view_blits_scope blits;
  hook_scope<decltype(view_window_blit)> blit{view_window_blit, [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(view_window_fill)> fill{view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
  // The selection edge needs a real c_pic_view, so the hook below returns this one for the active
  // view instead of the fixture's plain PicView.
  c_pic_view ants(nullptr, nullptr, pic_a);
  ants.Resize(256, 128);
  hook_scope<decltype(view_canvas)> active_canvas(
      view_canvas, [&](c_view* v) -> PicView* { return v == fake_view(1) ? &ants : &canvas[v]; });
  pic_a->SelectAll();
  ants.edge_row = ants.client_height;  // a finished sweep

  // One tick moves the phase from 0 to 1 and starts the sweep again at row 0; drawing the rows is
  // left to the passes.
  app.on_timer();
  EXPECT_EQ(app.select_phase, 1);
  EXPECT_EQ(ants.edge_row, 0);
  EXPECT_TRUE(pass());
  EXPECT_EQ(ants.edge_row, 0);  // drawn only while the application is active

  // Laid over the false from spy_all, so from here on the passes run the edge step.
  hook_scope<decltype(idle_hooks().app_active)> active(idle_hooks().app_active, [] { return true; });
  // Starts at 1 to count the final pass, the one that returns true and ends the loop. The limit of
  // 1000 turns a sweep that does not finish into a failure instead of a hang.
  int passes = 1;
  while (!pass() && passes < 1000) ++passes;
  EXPECT_GE(ants.edge_row, ants.client_height);
  EXPECT_GT(passes, 1);  // the sweep asked for more idle time while rows remained

  pic_a->paint_view = &ants;  // a stroke is being drawn: the edge waits
  app.on_timer();
  EXPECT_EQ(app.select_phase, 1);
  pic_a->paint_view = nullptr;
  app.on_timer();
  EXPECT_EQ(app.select_phase, 2);
}

// A filter dialog's preview with a real view over a 640 x 640 picture (10 x 10 tiles), 128 x 128
// pixels at 100 % around (352, 352): client x 0 .. 128 is picture x 288 .. 416, tiles 4 .. 6,
// and the redraw also reads the next column and row, so tiles 4 .. 7 both ways go first.
TEST_F(IdlePass, AFilterPreviewDoesTheViewsTilesFirstAndTheThumbnailsWaitForTheEnd) {
  view_blits_scope blits;
  hook_scope<decltype(view_window_blit)> blit{view_window_blit, [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(view_window_fill)> fill{view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
  Pic big(&pools.mgr, 640, 640);
  Layer* layer = big.NewLayer(0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) pictest::fill_grid_tile(*layer->image->image, c, r, 10, 20, 30, 255);
  big.SetCurrentLayer(layer);
  c_pic_view shown(nullptr, nullptr, &big);
  shown.Resize(128, 128);
  shown.SetView(352, 352, 1, 0);
  // Nested over the fixture's hooks for view 1 only. The fixture's no_redraw stays in force, so
  // shown is never drawn here and merely supplies the range of visible tiles.
  hook_scope<decltype(view_picture)> active_picture(
      view_picture, [&](c_view* v) -> CPicture* { return v == fake_view(1) ? &big : canvas[v].pic; });
  hook_scope<decltype(view_canvas)> active_canvas(
      view_canvas, [&](c_view* v) -> PicView* { return v == fake_view(1) ? &shown : &canvas[v]; });
  Filter f(layer);
  // An inverting table: 10, 20, 30 become 245, 235, 225, while alpha stays 255 in the pixels
  // checked below.
  for (int i = 0; i < 256; ++i) f.master[i] = static_cast<unsigned char>(255 - i);
  hook_scope<decltype(idle_hooks().filter_preview)> preview(
      idle_hooks().filter_preview, [&](int& budget, bool& done) { preview_filter(&f, budget, done); });
  // The pass asks active_filter for HasWork before the preview step runs. Without this it would
  // not know that the thumbnails have to wait.
  app.active_filter = &f;

  // False because the preview had work when the pass began, which clears Done even if the filter
  // step itself does not.
  EXPECT_FALSE(pass());
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(f.tile_info->get(c, r).done, c >= 4 && c <= 7 && r >= 4 && r <= 7 ? 1 : 0) << c << "," << r;
  // Pixel 300 lies in tile 4 (300 / 64), inside the first block, and is already inverted. Pixel
  // 100 lies in tile 1 and keeps its old colour until the next pass.
  EXPECT_EQ(pictest::layer_pixel(layer, 300, 300), (std::array<int, 4>{245, 235, 225, 255}));
  EXPECT_EQ(pictest::layer_pixel(layer, 100, 100), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(layer->thumbnail, nullptr);
  // The clock stands still, so the next pass does the rest; the thumbnails still wait, as the
  // preview had work when the pass began.
  EXPECT_FALSE(pass());
  EXPECT_FALSE(f.HasWork());
  EXPECT_EQ(pictest::layer_pixel(layer, 100, 100), (std::array<int, 4>{245, 235, 225, 255}));
  EXPECT_EQ(layer->thumbnail, nullptr);
  // HasWork is false when this third pass begins, so the thumbnails get their turn.
  pass();
  ASSERT_NE(layer->thumbnail, nullptr);
  // The filter is a local object, so the app must drop its pointer before the test ends.
  app.active_filter = nullptr;
  f.Revert();
  EXPECT_EQ(pictest::layer_pixel(layer, 300, 300), (std::array<int, 4>{10, 20, 30, 255}));
}

// The whole path from the tables to the window on random pixels: the preview with the view's
// tiles first (the thumbnails after) and the preview of PreviewStep alone leave the same layer,
// composite image, reduced caches, view buffers and thumbnail, at 100 % over part of the picture
// and at 0.36 over all of it.
TEST_F(IdlePass, AFilterPreviewShowsTheSamePixelsAsThePreviewStepAlone) {
  view_blits_scope blits;
  hook_scope<decltype(view_window_blit)> blit{view_window_blit, [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(view_window_fill)> fill{view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
  // What one complete run leaves behind, as raw bytes, from the layer's tiles through to the
  // view's screen buffer.
  struct run {
    std::vector<unsigned char> layer, composite, caches, picture, screen, thumbnail;
  };
  auto bytes_of = [](const c_dib24& d) {
    // Takes stride times height, so any padding at the end of the rows is compared too.
    return std::vector<unsigned char>(d.bits, d.bits + static_cast<size_t>(d.stride) * static_cast<size_t>(d.height));
  };
  // Builds picture, view and filter afresh, settles, previews and returns the bytes. The two calls
  // for a zoom differ only in how the filter step is done, so any difference in the result comes
  // from that.
  auto preview = [&](double zoom, bool shown_first) {
    Pic big(&pools.mgr, 700, 450);
    Layer* layer = big.NewLayer(0);
    // The fixed seed gives both runs the same pixels and, drawn later from the same sequence, the
    // same filter tables.
    std::mt19937 random(99);
    for (int y = 0; y < 450; ++y)
      for (int x = 0; x < 700; ++x) {
        const auto v = static_cast<uint32_t>(random());
        pictest::put_pixel(*layer->image->image, x, y, v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
      }
    big.SetCurrentLayer(layer);
    big.InvalidateLayer(layer);
    big.FlushPaper();
    c_pic_view shown(nullptr, nullptr, &big);
    shown.Resize(256, 192);
    shown.SetView(400, 200, zoom, 0);
    hook_scope<decltype(view_picture)> active_picture(
        view_picture, [&](c_view* v) -> CPicture* { return v == fake_view(1) ? &big : canvas[v].pic; });
    hook_scope<decltype(view_canvas)> active_canvas(
        view_canvas, [&](c_view* v) -> PicView* { return v == fake_view(1) ? &shown : &canvas[v]; });
    // The fixture's no_redraw would leave the view buffers untouched; here view 1 really draws,
    // and the other fake views still do nothing.
    hook_scope<decltype(idle_hooks().view_idle)> redraw(idle_hooks().view_idle, [&](c_view* v, int& budget, bool& done) {
      if (v == fake_view(1)) shown.Idle(budget, done);
    });
    int passes = 0;
    // Repeats the pass until Done stays set. passes counts over both calls, so the limit of 1000
    // covers the first drawing and the preview together.
    auto settle = [&] {
      for (bool done = false; !done && passes < 1000; ++passes) done = pass();
    };
    // Everything is drawn before the filter exists, so the preview has to update finished buffers
    // instead of filling empty ones.
    settle();
    Filter f(layer);
    for (unsigned char* table : {f.master, f.red, f.green, f.blue, f.alpha})
      for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(random());
    hook_scope<decltype(idle_hooks().filter_preview)> filter_step(idle_hooks().filter_preview, [&](int& budget, bool& done) {
      if (shown_first)
        preview_filter(&f, budget, done);
      else
        f.PreviewStep(budget, done);
    });
    // Set for the one variant only: PreviewStep alone runs without holding the thumbnails back,
    // and the final thumbnail must still be the same.
    if (shown_first) app.active_filter = &f;
    settle();
    app.active_filter = nullptr;
    EXPECT_LT(passes, 1000);
    run out;
    for (int r = 0; r < big.tiles_y; ++r)
      for (int c = 0; c < big.tiles_x; ++c) {
        c_tile_r tile(layer->GetImageTile(c, r));
        // Row by row, 64 * 64 * 4 = 16384 bytes for each tile that has data; tiles without data
        // add nothing.
        if (tile.data()) out.layer.insert(out.layer.end(), tile.data(), tile.data() + 64 * 64 * 4);
      }
    out.composite = bytes_of(*big.composite);
    for (auto& cache : big.caches) {
      const auto b = bytes_of(cache->dib);
      out.caches.insert(out.caches.end(), b.begin(), b.end());
    }
    out.picture = bytes_of(*shown.picture_buffer());
    out.screen = bytes_of(*shown.screen_buffer());
    if (layer->thumbnail) out.thumbnail = bytes_of(*layer->thumbnail);
    // The bytes are already copied, so putting the layer back does not change the result.
    f.Revert();
    return out;
  };
  for (double zoom : {1.0, 0.36}) {
    SCOPED_TRACE(zoom);
    const run plain = preview(zoom, false), first = preview(zoom, true);
    // Compared inside EXPECT_TRUE, so that a failure does not print whole buffers.
    EXPECT_TRUE(plain.layer == first.layer);
    EXPECT_TRUE(plain.composite == first.composite);
    EXPECT_TRUE(plain.caches == first.caches);
    EXPECT_TRUE(plain.picture == first.picture);
    EXPECT_TRUE(plain.screen == first.screen);
    // Two missing thumbnails would compare as equal; this makes sure that there is one to compare.
    EXPECT_FALSE(first.thumbnail.empty());
    EXPECT_TRUE(plain.thumbnail == first.thumbnail);
  }
}

// The same path with the worker pool sharing the shown tiles' filtering, their recomposition and
// the view's cells, against PreviewStep alone on one processor (no pool: every tile and every
// cell on this thread, one by one): on random pixels, with some tiles packed (filtered on this
// thread) and the view smoothed, the layer, composite image, reduced caches and both view
// buffers come out the same byte for byte, without a pool, with one worker thread and with
// seven, at 100 %, at 0.36 and turned.
TEST_F(IdlePass, AFilterPreviewOnTheWorkerPoolShowsTheSamePixelsAsOnOneThread) {
  view_blits_scope blits;
  hook_scope<decltype(view_window_blit)> blit{view_window_blit, [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(view_window_fill)> fill{view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
  int processors = 1;
  // Reports the value of processors at the moment of the call, so each run can choose the size of
  // its pool.
  hook_scope<hook<int()>> processor_count{processor_count_hook, [&] { return processors; }};
  struct run {
    std::vector<unsigned char> layer, composite, caches, picture, screen;
    int packed = 0;
  };
  auto bytes_of = [](const c_dib24& d) {
    return std::vector<unsigned char>(d.bits, d.bits + static_cast<size_t>(d.stride) * static_cast<size_t>(d.height));
  };
  auto preview = [&](double zoom, double angle, int processor_count, bool shown_first) {
    // The count is changed first and the old pool destroyed after it, so the pool made next is
    // sized by the new count.
    processors = processor_count;
    destroy_task_mgr();
    Pic big(&pools.mgr, 1500, 1000);
    Layer* layer = big.NewLayer(0);
    std::mt19937 random(7);
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 1500; ++x) {
        // A number is drawn even for the flat row, which keeps the random sequence in step with
        // the pixel position.
        const auto v = static_cast<uint32_t>(random());
        // Tile row 3 is one flat colour, so its tiles pack.
        if (y / 64 == 3)
          pictest::put_pixel(*layer->image->image, x, y, 40, 90, 160, 255);
        else
          pictest::put_pixel(*layer->image->image, x, y, v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
      }
    big.SetCurrentLayer(layer);
    big.InvalidateLayer(layer);
    big.FlushPaper();
    c_pic_view shown(nullptr, nullptr, &big);
    shown.Resize(1100, 700);
    // At 100 % the view shows x 200 to 1300 and y 150 to 850, so the flat row, y 192 to 255, is
    // among the tiles done first.
    shown.SetView(750, 500, zoom, angle);
    clock.advance(1000);  // past the smoothing delay
    hook_scope<decltype(view_picture)> active_picture(
        view_picture, [&](c_view* v) -> CPicture* { return v == fake_view(1) ? &big : canvas[v].pic; });
    hook_scope<decltype(view_canvas)> active_canvas(
        view_canvas, [&](c_view* v) -> PicView* { return v == fake_view(1) ? &shown : &canvas[v]; });
    hook_scope<decltype(idle_hooks().view_idle)> redraw(idle_hooks().view_idle, [&](c_view* v, int& budget, bool& done) {
      if (v == fake_view(1)) shown.Idle(budget, done);
    });
    int passes = 0;
    auto settle = [&] {
      for (bool done = false; !done && passes < 1000; ++passes) done = pass();
    };
    settle();
    run out;
    // Packed after the first settle, so that these tiles are in packed form when the filter meets
    // them. The count shows whether the packing took effect.
    for (int c = 0; c < big.tiles_x; ++c) {
      tile4* t = layer->image->image->get(c, 3);
      pack_tile(t);
      out.packed += t->mode == tile_mode_packed;
    }
    Filter f(layer);
    for (unsigned char* table : {f.master, f.red, f.green, f.blue, f.alpha})
      for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(random());
    hook_scope<decltype(idle_hooks().filter_preview)> filter_step(idle_hooks().filter_preview, [&](int& budget, bool& done) {
      if (shown_first)
        preview_filter(&f, budget, done);
      else
        f.PreviewStep(budget, done);
    });
    if (shown_first) app.active_filter = &f;
    settle();
    app.active_filter = nullptr;
    EXPECT_LT(passes, 1000);
    for (int r = 0; r < big.tiles_y; ++r)
      for (int c = 0; c < big.tiles_x; ++c) {
        c_tile_r tile(layer->GetImageTile(c, r));
        if (tile.data()) out.layer.insert(out.layer.end(), tile.data(), tile.data() + 64 * 64 * 4);
      }
    out.composite = bytes_of(*big.composite);
    for (auto& cache : big.caches) {
      const auto b = bytes_of(cache->dib);
      out.caches.insert(out.caches.end(), b.begin(), b.end());
    }
    out.picture = bytes_of(*shown.picture_buffer());
    out.screen = bytes_of(*shown.screen_buffer());
    f.Revert();
    // The pool goes with the run, so no worker thread is carried over to the next processor count.
    destroy_task_mgr();
    return out;
  };
  struct view_case {
    double zoom, angle;
  };
  for (const view_case v : {view_case{1.0, 0}, view_case{0.36, 0}, view_case{0.6, 0.5}}) {
    SCOPED_TRACE(v.zoom);
    // The reference: one processor and PreviewStep alone, so neither the order of the tiles nor
    // threads can play a part.
    const run alone = preview(v.zoom, v.angle, 1, false);
    // 1500 pixels need 24 tiles across (23 * 64 = 1472), so the whole flat row must have packed.
    // Otherwise the packed case would go untested.
    EXPECT_EQ(alone.packed, 24);
    // One processor means no pool, which tests the changed tile order by itself; 2 and 8 add one
    // and seven worker threads.
    for (int processor_count : {1, 2, 8}) {
      SCOPED_TRACE(processor_count);
      const run pooled = preview(v.zoom, v.angle, processor_count, true);
      EXPECT_TRUE(alone.layer == pooled.layer);
      EXPECT_TRUE(alone.composite == pooled.composite);
      EXPECT_TRUE(alone.caches == pooled.caches);
      EXPECT_TRUE(alone.picture == pooled.picture);
      EXPECT_TRUE(alone.screen == pooled.screen);
    }
  }
}

// Checks the hook through the global key state that route_key_down changes. No slider is taking
// digits, so a key other than 18 or 32, or a plain WM_KEYDOWN, falls through unhandled.
TEST(AppMessageHook, AltAndSpaceAsSystemKeysArePressedWithAlt) {
  c_paint_app app;
  c_tool_data tools;
  g_key_state = c_key_state();
  struct row {
    UINT message;
    int key;
    bool handled;
  };
  const row rows[] = {{WM_SYSKEYDOWN, 18, true}, {WM_SYSKEYDOWN, 32, true}, {WM_SYSKEYDOWN, 65, false},
                      {WM_KEYDOWN, 18, false}};
  for (const row& r : rows) {
    // Cleared for each row, or the Alt set by one row would still show in the next.
    g_key_state = c_key_state();
    MSG msg;
    msg.message = r.message;
    msg.wParam = static_cast<WPARAM>(r.key);
    // app_message sets handled to true or leaves it alone, so the caller has to start with false.
    bool handled = false;
    app_message(msg, handled);
    EXPECT_EQ(handled, r.handled) << r.key;
    // Both keys are routed with shift value 2, so Alt reads as held even for 32, while space is
    // set for 32 alone.
    EXPECT_EQ(g_key_state.alt, r.handled) << r.key;  // routed with Alt held
    EXPECT_EQ(g_key_state.space, r.handled && r.key == 32) << r.key;
  }
  g_key_state = c_key_state();
}

// Adds a five-minute interval and an unsaved picture A to the idle fixture. The tests call
// auto_save_picture directly or run a pass, and look in the auto_save folder under the data root.
class AutoSave : public IdlePass {
 protected:
  void SetUp() override {
    g_auto_save_minutes = 5;
    // A picture counts as saved while sentinel_serial equals save_serial; -1 makes them differ.
    pic_a->sentinel_serial = -1;  // unsaved
  }
  void TearDown() override {
    // With 0 minutes auto_save_picture returns at once, so passes in later tests write nothing.
    g_auto_save_minutes = 0;
    for (const char* name : {"auto_save_a.png.psd", "auto_save_b.psd", "auto_save_0.psd"}) {
      delete_file(get_exe_dir() + "/auto_save/" + name);
      delete_file(get_exe_dir() + "/auto_save/" + name + ".bak");
    }
  }
  bool written(const char* name) { return file_exists(get_exe_dir() + "/auto_save/" + name); }
};

// The comparison is strict: five minutes are 300000 ms, at which nothing is written, and one more
// millisecond makes it due. The final step goes through the pass to show that it saves the current
// picture.
TEST_F(AutoSave, AnUnsavedPictureIsWrittenAfterMoreThanTheInterval) {
  pic_a->file_name = "a.png";
  auto_save_picture(pic_a);  // first sight starts its clock
  clock.advance(300000);
  auto_save_picture(pic_a);
  EXPECT_FALSE(written("auto_save_a.png.psd"));
  clock.advance(1);
  pass();
  EXPECT_TRUE(written("auto_save_a.png.psd"));
  // "8BPS" is the signature at the start of a PSD file, so the content is PSD although the picture
  // is named .png.
  EXPECT_EQ(qvtest::read_file(get_exe_dir() + "/auto_save/auto_save_a.png.psd").substr(0, 4), "8BPS");
  // An auto-save leaves the picture unsaved, so the user is still asked to save it.
  EXPECT_FALSE(pic_a->IsSaved());
  EXPECT_FALSE(file_exists(get_exe_dir() + "/auto_save/auto_save_a.png.psd.qvtmp"));
}

// Each check that finds the picture saved sets its clock to now. The three steps of 400000 ms are
// each longer than the interval, yet the time counts from the last of them.
TEST_F(AutoSave, ASavedPictureIsNeverWrittenAndItsClockMoves) {
  pic_a->file_name = "b.psd";
  pic_a->sentinel_serial = pic_a->save_serial;
  auto_save_picture(pic_a);
  for (int i = 0; i < 3; ++i) {
    clock.advance(400000);
    auto_save_picture(pic_a);
  }
  EXPECT_FALSE(written("auto_save_b.psd"));
  pic_a->sentinel_serial = -1;  // changed: five minutes from the last check
  clock.advance(300000);
  auto_save_picture(pic_a);
  EXPECT_FALSE(written("auto_save_b.psd"));
  clock.advance(1);
  auto_save_picture(pic_a);
  EXPECT_TRUE(written("auto_save_b.psd"));
}

// The pen, the interval of 0 and the open stroke each return before the clock is moved. The 600000
// ms therefore stay on it, and the last call writes without any further wait.
TEST_F(AutoSave, ThePenNearTheTabletPostponesAndOffOrAStrokeSkips) {
  pic_a->file_name = "b.psd";
  bool near = true;
  hook_scope<decltype(idle_hooks().pen_near)> pen(idle_hooks().pen_near, [&] { return near; });
  auto_save_picture(pic_a);
  clock.advance(600000);
  auto_save_picture(pic_a);
  EXPECT_FALSE(written("auto_save_b.psd"));
  near = false;
  g_auto_save_minutes = 0;
  auto_save_picture(pic_a);
  g_auto_save_minutes = 5;
  pic_a->paint_kind = 1;
  auto_save_picture(pic_a);
  EXPECT_FALSE(written("auto_save_b.psd"));
  pic_a->paint_kind = 0;
  auto_save_picture(pic_a);
  EXPECT_TRUE(written("auto_save_b.psd"));
}

// The data goes to a temporary file that replaces the old one only at commit, so a write that
// fails midway throws and leaves the earlier auto-save byte for byte as it was.
TEST_F(AutoSave, AFailedWriteLeavesTheLastGoodCopy) {
  pic_a->file_name = "b.psd";
  auto_save_picture(pic_a);
  clock.advance(300001);
  auto_save_picture(pic_a);
  const AnsiString path = get_exe_dir() + "/auto_save/auto_save_b.psd";
  const std::string good = qvtest::read_file(path);
  ASSERT_FALSE(good.empty());
  hook_scope<decltype(file_write_fault)> fault(file_write_fault, [](const AnsiString&, long long pos, long long) {
    return pos > 100;  // the disk fills up part of the way through
  });
  // The first auto-save did not mark the picture as saved, so another interval makes it due again.
  clock.advance(300001);
  EXPECT_ANY_THROW(auto_save_picture(pic_a));
  EXPECT_EQ(qvtest::read_file(path), good);
  EXPECT_FALSE(file_exists(path + ".qvtmp"));
}

// Each name auto-saved once: auto_save/ then holds its file alone, under the name below, and the
// picture's own file is as it was. "auto_save_" makes a name of 246 bytes or more too long for
// the folder (255): it is cut before its ".psd" after 242 bytes, less what would split a
// character, and marked with "~" and the FNV-1a hash of the picture's name (worked out apart).
TEST_F(AutoSave, ANameTooLongForTheFolderIsCutAtACharactersStartAndMarked) {
  const auto repeat = [](const std::string& s, int n) {
    std::string r;
    while (n-- > 0) r += s;
    return r;
  };
  // 10 bytes of prefix and 232 of name make 242. With "~", eight hash digits and ".psd" that is
  // 242 + 1 + 8 + 4 = 255, exactly the folder's limit.
  const std::string p232 = "auto_save_" + std::string(232, 'p');
  // The rows lie on both sides of the limit: 241 letters with ".psd" give 10 + 241 + 4 = 255 and
  // stay whole, 242 give 256 and are cut. A ".png" name needs four bytes more for the added
  // ".psd", so 237 letters is its longest. ".PSD" keeps its capitals.
  const struct {
    std::string name, saved;
  } rows[] = {
      {"", "auto_save_0.psd"},
      {std::string(196, 'p') + ".psd", "auto_save_" + std::string(196, 'p') + ".psd"},
      {std::string(241, 'p') + ".psd", "auto_save_" + std::string(241, 'p') + ".psd"},  // 255 bytes with the prefix
      {std::string(237, 'p') + ".png", "auto_save_" + std::string(237, 'p') + ".png.psd"},  // 255 with ".psd"
      {std::string(242, 'p') + ".psd", p232 + "~07404fa4.psd"},
      {std::string(246, 'p') + ".psd", p232 + "~f752e3f4.psd"},
      {std::string(251, 'p') + ".psd", p232 + "~ed687c56.psd"},
      {std::string(241, 'p') + ".png", p232 + "~47f36c76.psd"},
      {std::string(246, 'p') + ".PSD", p232 + "~398f2a54.PSD"},
      {repeat("絵", 80) + ".psd", "auto_save_" + repeat("絵", 80) + ".psd"},  // 254 bytes
      // The cut at 232 bytes after the prefix falls 1 byte into a character, on a character's
      // start, 2 bytes into one, and 3 bytes into one of 4 bytes.
      {repeat("絵", 81) + ".psd", "auto_save_" + repeat("絵", 77) + "~730e8a4d.psd"},
      {"a" + repeat("絵", 81) + ".psd", "auto_save_a" + repeat("絵", 77) + "~ff19106a.psd"},
      {"ab" + repeat("絵", 81) + ".psd", "auto_save_ab" + repeat("絵", 76) + "~0e44b3c0.psd"},
      {"a" + repeat("🎨", 61) + ".psd", "auto_save_a" + repeat("🎨", 57) + "~d086b946.psd"},
  };
  const AnsiString folder = get_exe_dir() + "/auto_save";
  // Lists the folder's actual contents, so a leftover temporary or second file shows up too. With
  // the error code a missing folder gives an empty list instead of an exception.
  const auto names_there = [&] {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::string(folder), ec))
      names.push_back(e.path().filename());
    return names;
  };
  qvtest::scratch_dir pictures;
  pic_a->folder = pictures.path();
  // The clock belongs to the picture and not to its name, so this one call serves all the rows
  // below.
  auto_save_picture(pic_a);  // first sight starts its clock
  for (const auto& r : rows) {
    pic_a->file_name = r.name;
    const AnsiString own = pictures.file(r.name.empty() ? "untitled" : r.name);
    qvtest::write_file(own, "the picture's own file");
    clock.advance(300001);
    EXPECT_NO_THROW(auto_save_picture(pic_a)) << r.name;
    EXPECT_EQ(names_there(), std::vector<std::string>{r.saved}) << r.name;
    EXPECT_EQ(qvtest::read_file(folder + "/" + r.saved).substr(0, 4), "8BPS") << r.name;
    EXPECT_EQ(qvtest::read_file(own), "the picture's own file") << r.name;
    // Removed so that the next row again finds just one name in the folder.
    delete_file(folder + "/" + r.saved);
  }
}

// Checks auto_save_path by itself, with nothing written: numbering of untitled pictures, and how
// the ending of a named one is treated.
TEST(AutoSaveNames, EndInPsdAndUntitledPicturesUseTheNumberTheirTitleShows) {
  tile_pools_scope pools;
  c_paint_app app;
  // Lets new_picture work without making a window; the pictures are used here for their numbers
  // and names only.
  hook_scope<decltype(new_document_view)> no_view{new_document_view, [](Pic*) -> c_view* { return nullptr; }};
  // Registry indices start at 0, untitled numbers at 1.
  Pic* first = app.new_picture(8, 8, 72, "");
  Pic* second = app.new_picture(8, 8, 72, "");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const AnsiString folder = get_exe_dir() + "/auto_save/";
  EXPECT_EQ(auto_save_path(first), folder + "auto_save_1.psd");
  EXPECT_EQ(auto_save_path(second), folder + "auto_save_2.psd");
  // Closing the first does not hand its file to the next untitled picture.
  app.pictures.remove(first);
  // Removed from the registry first, so the app keeps no pointer to the deleted picture. The next
  // untitled picture gets 3, not the freed 1, and cannot overwrite an auto-save left by the first.
  delete first;
  Pic* third = app.new_picture(8, 8, 72, "");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(auto_save_path(third), folder + "auto_save_3.psd");
  second->file_name = "a.png";
  EXPECT_EQ(auto_save_path(second), folder + "auto_save_a.png.psd");
  // The ending is compared in lower case but copied as written, so ".PSD" is recognised and no
  // second ".psd" is added.
  second->file_name = "a.PSD";
  EXPECT_EQ(auto_save_path(second), folder + "auto_save_a.PSD");
}

}  // namespace
}  // namespace paint
