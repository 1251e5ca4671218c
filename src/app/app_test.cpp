/*
 * Checks the application object as the hub that lower libraries reach through free functions. The
 * tests compare what those functions answer before, during and after its lifetime. They follow
 * pictures, layers and canvas views through the registries, events through the listeners, colours
 * through the colour manager, and messages through the queue. A recurring rule is that objects may
 * be created before the application or outlive it, and calls without one must do no harm.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/color_mgr.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_links.h"
#include "commands/command_services.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "document/paint/paint_services.h"
#include "document/selection/alpha_channels.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "foundation/app_services.h"
#include "tools/tool_services.h"

namespace paint {
namespace {

// Keeps events in the order they arrive. Tool and option are packed into one number: tool 13 with
// option 1 is recorded as 1301.
struct app_recorder : AppListener {
  void OnActivePicChanged(CPicture* pic) override { active.push_back(pic); }
  void OnToolOptionChanged(int tool, int option) override { options.push_back(tool * 100 + option); }
  std::vector<CPicture*> active;
  std::vector<int> options;
};

class AppTest : public ::testing::Test {
 protected:
  TileMgr pool_;
  // Pictures get their tiles from this pool. It is declared before the hook, so it is destroyed
  // after it and the hook never returns a dead pool.
  hook_scope<decltype(get_tile_mgr)> pool_scope_{get_tile_mgr, [this] { return &pool_; }};
};

// Runs both before an application exists and after it is gone, so it also proves that destruction
// takes every one of these answers back to its neutral value.
void expect_no_application() {
  EXPECT_EQ(get_app(), nullptr);
  EXPECT_EQ(get_active_view(), nullptr);
  EXPECT_EQ(get_active_view_pic(), nullptr);
  EXPECT_EQ(get_current_cpicture(), nullptr);
  EXPECT_EQ(get_current_pic(), nullptr);
  EXPECT_EQ(get_current_pic_view(), nullptr);
  EXPECT_EQ(get_active_layer(nullptr), nullptr);
  EXPECT_EQ(get_brush_mode(), 1);  // the brush engine's view of the tool's stroke mode
  EXPECT_EQ(get_main_config(), nullptr);
  EXPECT_EQ(get_layout_config(), nullptr);
  EXPECT_EQ(get_color_mgr(), nullptr);
  EXPECT_EQ(get_app_icon(0), nullptr);
  EXPECT_FALSE(transparent_color_on());
  EXPECT_EQ(command_services().current_pic(), nullptr);
}

TEST_F(AppTest, AccessorsAreNeutralBeforeCreationAndAfterDeletion) {
  expect_no_application();
  {
    c_paint_app app;
    EXPECT_EQ(get_app(), &app);
    EXPECT_EQ(get_brush_mode(), 1);  // no tool data yet
    EXPECT_EQ(get_current_pic(), nullptr);
  }
  expect_no_application();
}

TEST_F(AppTest, RegistriesGiveStableIndexesWithDeadFlags) {
  auto before = std::make_unique<Pic>(&pool_, 64, 64);  // made without an application
  // No registry existed to give an index, and -1 marks that. Its deletion further down must not
  // mark another picture's record dead.
  EXPECT_EQ(before->number, -1);
  c_paint_app app;
  auto first = std::make_unique<Pic>(&pool_, 64, 64);
  auto second = std::make_unique<Pic>(&pool_, 64, 64);
  EXPECT_EQ(first->number, 0);
  EXPECT_EQ(second->number, 1);
  first.reset();
  before.reset();
  ASSERT_EQ(app.pic_records.size(), 2);
  // The record stays in place with its flag set; removing it would shift the index that the second
  // picture holds.
  EXPECT_EQ(app.pic_records[0]->dead, 1);
  EXPECT_EQ(app.pic_records[1]->dead, 0);
  EXPECT_EQ(app.pic_records[1]->object, second.get());
  auto third = std::make_unique<Pic>(&pool_, 64, 64);
  EXPECT_EQ(third->number, 2);  // indexes are never reused

  // Counted after the picture is made, as the new layer's id must be the next free index whatever
  // was registered before.
  const int layers_before = app.layer_records.size();
  Layer* layer = third->NewLayer(0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->id, layers_before);
  EXPECT_EQ(app.layer_records[layer->id]->object, layer);
  // Deleting the picture deletes its layers too, and each layer's record is flagged rather than
  // removed.
  third.reset();
  EXPECT_EQ(app.layer_records[layers_before]->dead, 1);

  EXPECT_EQ(register_canvas_view(nullptr), 0);
  EXPECT_EQ(register_canvas_view(nullptr), 1);
  mark_canvas_view_dead(0);
  // Only indexes 0 and 1 exist, so 7 must be ignored.
  mark_canvas_view_dead(7);
  EXPECT_EQ(app.canvas_records[0]->dead, 1);
  EXPECT_EQ(app.canvas_records[1]->dead, 0);
}

TEST_F(AppTest, ObjectsOutlivingTheApplicationLeaveNoTrace) {
  std::unique_ptr<Pic> survivor;
  {
    c_paint_app app;
    survivor = std::make_unique<Pic>(&pool_, 64, 64);
  }
  // This destructor runs with no application left, so it must not reach for the registry that once
  // held its record.
  survivor.reset();  // its registry went with the application
  EXPECT_EQ(register_canvas_view(nullptr), -1);
  mark_canvas_view_dead(0);
}

TEST_F(AppTest, ListenersHearActiveViewAndToolOptionsInOrder) {
  c_paint_app app;
  app_recorder a, b;
  add_app_listener(&a);
  add_app_listener(&b);
  // A null listener is not stored, which keeps the count at two.
  add_app_listener(nullptr);
  EXPECT_EQ(app.app_listeners.size(), 2);
  // Setting no view still sends an event, with a null picture.
  app.set_active_view(nullptr);
  // Takes the route the tools use, through their services, and must reach the same listeners as
  // the direct call below.
  tool_services().notify_tool_option(13, 1);
  EXPECT_EQ(a.active, std::vector<CPicture*>{nullptr});
  EXPECT_EQ(a.options, std::vector<int>{1301});
  EXPECT_EQ(b.options, std::vector<int>{1301});
  remove_app_listener(&a);
  // Only b is still registered and records 2 * 100 + 0 = 200; a keeps its single entry.
  app.notify_tool_option(2, 0);
  EXPECT_EQ(a.options.size(), 1u);
  EXPECT_EQ(b.options, (std::vector<int>{1301, 200}));
}

TEST_F(AppTest, PaintingSeesTheColourManagerThroughTheApplication) {
  c_paint_app app;
  i_paint_colors* colors = get_paint_colors();
  EXPECT_EQ(colors->drawing_color(), 0x000000u);  // no manager: the plain pair
  {
    // Constructing the manager is enough for painting to see it, and the end of this block takes
    // it away again.
    ColorMgr mgr;
    mgr.SetColor(0x0000ff);
    mgr.SetOtherColor(0x00ff00);
    EXPECT_EQ(get_paint_colors()->drawing_color(), 0x0000ffu);
    EXPECT_EQ(get_paint_colors()->background_color(), 0x00ff00u);
    EXPECT_EQ(get_paint_colors()->gradient(), mgr.ramp);
    get_paint_colors()->set_drawing_color(0x112233);
    EXPECT_EQ(mgr.GetColor(), 0x112233u);
    mgr.SetTransparent(true);
    EXPECT_TRUE(transparent_color_on());
    EXPECT_TRUE(get_paint_colors()->transparent());
  }
  // With the manager gone, its transparent state must not linger.
  EXPECT_FALSE(transparent_color_on());
}

TEST_F(AppTest, QueuedMessagesAreOwnedByTheApplication) {
  // Counts deletions, so that the test can tell a queued message from a dropped one.
  struct counted : c_app_message {
    explicit counted(int* n) : deleted(n) {}
    ~counted() override { ++*deleted; }
    int* deleted;
  };
  int deleted = 0;
  post_app_message(new counted(&deleted));  // no application: dropped at once
  EXPECT_EQ(deleted, 1);
  {
    c_paint_app app;
    post_app_message(new counted(&deleted));
    EXPECT_EQ(app.app_messages.size(), 1);
    // The message waits in the queue, so the count still holds only the one dropped earlier.
    EXPECT_EQ(deleted, 1);
  }
  // The message was never handled; the application deleted it along with its queue.
  EXPECT_EQ(deleted, 2);
  set_app_topmost(true);  // no application: nothing
}

}  // namespace
}  // namespace paint
