// The free-transform command of c_paint_app: the transform window over the document window.

#include <memory>

#include "app/app.h"
#include "app/idle_loop.h"
#include "document/pic.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "tools/transform_window.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace paint {

void c_paint_app::free_transform(Pic* pic) {
  if (!pic || running_modal) return;
  c_modal_topmost topmost;
  auto form = std::make_unique<TModalForm>(pic);
  c_view* doc = get_active_view();
  CanvasView* shown = doc && c_view::get_pic(doc) == pic ? doc->canvas_view() : nullptr;
  if (shown && shown->control)
    if (TCustomForm* window = shown->control->GetParentForm()) form->SetBoundsRect(window->BoundsRect());
  if (shown) form->ctrl->view->SetView(shown->center_x, shown->center_y, shown->zoom, shown->angle);
  form->cancel_btn->SetVisible(false);
  begin_transform(form.get());
  form->SetText(transform_caption);
  running_modal = form.get();
  struct clear_running {
    TModalForm*& slot;
    ~clear_running() { slot = nullptr; }
  } clearing{running_modal};
  // While the window is open, the idle pass renders and redraws it and nothing else.
  hook_scope driving(idle_hooks().free_transform, [&form](bool& done) {
    if (!transform_idle(form->ctrl)) done = false;
    return true;
  });
  try {
    form->ShowModal();
  } catch (...) {
    commit_transform(form.get());
    throw;
  }
  commit_transform(form.get());
}

}  // namespace paint
