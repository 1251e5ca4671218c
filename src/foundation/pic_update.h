#pragma once
// The pool task that recomposes one tile of a picture. The picture lives in the document library,
// above this one: the task reaches Pic::RecomposeTile through pic_recompose_tile, which the
// document library installs.

#include "foundation/task_mgr.h"
#include "platform/hook.h"

namespace paint {

class Pic;

class c_pic_update : public c_task {
 public:
  c_pic_update(Pic* pic, int x, int y, int level) : pic_(pic), x_(x), y_(y), level_(level) {}
  void run() override;

 private:
  Pic* pic_;
  int x_;
  int y_;
  int level_;
};

}  // namespace paint

// Pic::RecomposeTile (picture, x, y, level); without a document library it does nothing.
extern hook<void(paint::Pic*, int, int, int)> pic_recompose_tile;

// Queues a tile recompose on the global pool; the caller runs the batch. Where there is no pool
// (one processor) the tile is recomposed at once.
void queue_pic_update(paint::Pic* pic, int x, int y, int level);
