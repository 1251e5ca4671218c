// The free-transform command: the window opens over the picture with its caption and without
// Cancel, the idle pass drives it while it is open, and closing it commits one undo step.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "app/app.h"
#include "app/idle_loop.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "document/tiles/tile_view.h"
#include "platform/gui/forms.h"
#include "tools/transform_window.h"
#include "view/doc_view.h"

namespace paint {
namespace {

TEST(TransformCommand, TheWindowMovesTheContentAndClosingCommitsOneStep) {
  tile_pools_scope pools;
  c_paint_app app;
  hook_scope<decltype(new_document_view)> no_views{new_document_view, [](Pic*) -> c_view* { return nullptr; }};
  Pic* pic = app.new_picture(128, 64, 72, "");
  Layer* layer = pic->GetCurrentLayer();
  tile4* t = layer->GetImageTile(0, 0);
  pic->tile_mgr->alloc(t);
  std::memset(t->data, 0, tile4::full_size);
  unsigned char* p = t->data + 4 * (10 * 64 + 20);
  p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 255;
  const int depth = pic->undo_stack.size();
  int shown = 0;
  hook_scope<decltype(modal_dialog_hook)> modal(modal_dialog_hook, [&](TCustomForm& f) {
    ++shown;
    auto& form = dynamic_cast<TModalForm&>(f);
    EXPECT_EQ(app.running_modal, &form);
    EXPECT_EQ(form.Text(), AnsiString("変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転"));
    EXPECT_FALSE(form.cancel_btn->Visible());
    EXPECT_EQ(form.layer, layer);
    form.ctrl->LeftDown(300, 200, 0);
    for (int x = 301; x <= 307; ++x) form.ctrl->LeftDrag(x, 200, 0);
    form.ctrl->LeftUp(307, 200, 0);
    // The idle pass renders the preview and redraws the window, and does nothing else meanwhile.
    bool done = true;
    EXPECT_TRUE(idle_hooks().free_transform(done));
    EXPECT_TRUE(pic->preview_object);
    return 1;
  });
  app.free_transform(pic);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(app.running_modal, nullptr);
  bool done = true;
  EXPECT_FALSE(idle_hooks().free_transform(done));
  EXPECT_FALSE(pic->preview_object);
  ASSERT_EQ(pic->undo_stack.size(), depth + 1);
  c_tile_r view(layer->GetImageTile(0, 0));
  const unsigned char* moved = view.data() + 4 * (10 * 64 + 27);
  EXPECT_EQ((std::array<int, 4>{moved[0], moved[1], moved[2], moved[3]}), (std::array<int, 4>{1, 2, 3, 255}));
  EXPECT_EQ(view.data()[4 * (10 * 64 + 20) + 3], 0);
}

}  // namespace
}  // namespace paint
