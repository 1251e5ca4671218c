/*
 * Recomposes a tile through a replaceable hook, at once or as a pool task; a queued task keeps the
 * raw picture pointer, so the picture must outlive it.
 */
#include "foundation/pic_update.h"

hook<void(paint::Pic*, int, int, int)> pic_recompose_tile([](paint::Pic*, int, int, int) {});

namespace paint {

void c_pic_update::run() { pic_recompose_tile(pic_, x_, y_, level_); }

}  // namespace paint

void queue_pic_update(paint::Pic* pic, int x, int y, int level) {
  paint::c_task_mgr* pool = get_task_mgr("");
  if (!pool) {
    pic_recompose_tile(pic, x, y, level);
    return;
  }
  pool->add_task(new paint::c_pic_update(pic, x, y, level));
}
