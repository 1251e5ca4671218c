#include "tools/airbrush_timer.h"

#include "brush/engine/brush_engine.h"
#include "platform/gui/timer.h"
#include "tools/ctools.h"
#include "view/canvas_view.h"

namespace paint {

void c_timer::TTimerObj::OnTimer(TObject* /*sender*/) { owner->on_timer(); }

c_timer::c_timer() : event(std::make_unique<TTimerObj>(this)) {
  timer = std::make_unique<TTimer>(nullptr);
  TTimerObj* e = event.get();
  timer->SetOnTimer([e](TObject* sender) { e->OnTimer(sender); });
  timer->SetInterval(50);
  timer->SetEnabled(true);
}

c_timer::~c_timer() {
  // The platform timer goes first, so no tick reaches a half-destroyed event object.
  timer.reset();
  event.reset();
}

void c_airbrush_timer::on_timer() {
  // A tick after its stroke has closed (ended on the way by a failure the view caught) sprays
  // nothing: the brush type is no longer painting.
  if (owner && owner->view && !owner->view->tablet_stroke) return;
  if (BrushEngine* engine = get_paint_engine()) engine->IdleBrushType();
}

}  // namespace paint
