#include "vector/path_paint.h"

#include "brush/engine/brush_engine.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/pic_view.h"
#include "vector/fill_path.h"
#include "vector/pressure_scale.h"

namespace paint {

namespace {

constexpr int paint_mode_edit = 33;
constexpr int fill_opacity = 255;

}  // namespace

void stroke_sub_path(BrushEngine* engine, const SubPath* sub) {
  if (!engine || !sub) return;
  const ptrvector<c_path_item>& items = sub->items;
  for (int i = 0; i + 1 < items.size(); ++i) {
    const c_path_item& a = *items[i];
    const c_path_item& b = *items[i + 1];
    brush_engine_draw_bezier(engine, a.anchor, a.out_handle, b.in_handle, b.anchor, pen_scale_pressure(a.pressure) - 1,
                             pen_scale_pressure(b.pressure) - 1);
  }
}

void stroke_path(PicView* view) {
  Pic* pic = view ? view->pic : nullptr;
  BrushEngine* engine = get_paint_engine();
  if (!pic || !pic->current_path || !engine) return;
  run_paint_pass(engine, pic, view, paint_mode_edit, [&] {
    for (const SubPath* sub : pic->current_path->sub_paths) stroke_sub_path(engine, sub);
  });
  engine->UpdatePic();
}

void fill_path(PicView* view) {
  Pic* pic = view ? view->pic : nullptr;
  if (!pic || !pic->current_path) return;
  c_fill_path_data filler(view);
  for (const SubPath* sub : pic->current_path->sub_paths) filler.add_sub_path(sub);
  filler.fill(fill_opacity, 1, no_texture_option);
}

void install_path_paint() {
  pic_view_stroke_path.install(stroke_path);
  pic_view_fill_path.install(fill_path);
}

}  // namespace paint
