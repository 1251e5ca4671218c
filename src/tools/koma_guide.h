#pragma once
// The comic-panel guides of one view: straight guide lines drawn with the guide tool, kept by the
// view's tool owner, shown in the view's guide overlay, and the crossings of every pair of them
// (as infinite lines), onto which the line-drawing tools snap their points.
//
// Ownership: the data owns its lines and crossings; the tool owner (and through it the view) is
// only referred to. The overlay path and the line list stay in step only through the operations
// here. Guides are not part of the picture and are not undone.

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"
#include "vector/koma_guides.h"

namespace paint {

class c_ctools;
class CanvasView;

class c_koma_guide_data {
 public:
  explicit c_koma_guide_data(c_ctools* o) : owner(o) {}
  virtual ~c_koma_guide_data();
  c_koma_guide_data(const c_koma_guide_data&) = delete;
  c_koma_guide_data& operator=(const c_koma_guide_data&) = delete;

  // Moves a client point onto the crossing nearest to it on the owner's view, however far; a
  // crossing whose client position is no int pair is passed over. Nothing without crossings.
  void snap(int& x, int& y);
  void recompute_crossings();
  // Deletes every line and crossing.
  void clear();

  c_ctools* owner;  // not owned
  ptrvector<ck_line> lines;
  ptrvector<Pos2d> crossings;
};

// Command cmd_koma_guide_clear: every guide of the tool owner's view goes, overlay included.
void clear_koma_guides(c_ctools* tools);
// The script function's entry: a guide line (picture points) on the view. Equal ends are not
// refused here.
void add_koma_guide(CanvasView* view, const Pos2d& start, const Pos2d& end);

}  // namespace paint
