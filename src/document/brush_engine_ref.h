#pragma once
// The brush engine as the picture model sees it: the picture re-renders pen strokes through it
// and the canvas view keeps the ruler on it. The engine itself lives in the brush library above
// the document and registers itself here while it exists.

#include "platform/hook.h"

namespace paint {

class Pic;
class PicView;
class c_pen_points;
class c_vec_object;

class CBrushEngine {
 public:
  CBrushEngine() = default;
  virtual ~CBrushEngine() = default;
  CBrushEngine(const CBrushEngine&) = delete;
  CBrushEngine& operator=(const CBrushEngine&) = delete;

  // Paints the stroke's raw points again as one undoable stroke with the stroke's own brush and
  // colour.
  virtual void ReplayStroke(Pic* pic, PicView* view, c_pen_points* stroke) = 0;
  // Paints the stroke along its path without undo and returns the new image object holding its
  // pixels (attached to the current layer); null when nothing could be drawn.
  virtual c_vec_object* DrawPenStroke(Pic* pic, PicView* view, c_pen_points* stroke) = 0;

  int ruler_kind = 0;  // 1..3 straight ruler, 4..6 path ruler, anything else none
  double ruler_x1 = 0, ruler_y1 = 0, ruler_x2 = 0, ruler_y2 = 0;
};

// The application's one brush engine; null while none exists.
extern hook<CBrushEngine*()> get_brush_engine;

}  // namespace paint
