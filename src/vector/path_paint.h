#pragma once
// The path menu's two operations on the picture's current path: stroking it with the current brush
// and filling it with the drawing colour. PicView::StrokePath and PicView::FillPath reach them
// through the document's path services once install_path_paint has run (at start-up).

namespace paint {

class BrushEngine;
class PicView;
class SubPath;

// One Bezier stroke per segment of the sub-path (no closing segment), each end's pressure its
// item's pressure on the pen scale less one (4095 at full pressure). Inside the caller's paint
// pass; nothing for a null engine or sub-path.
void stroke_sub_path(BrushEngine* engine, const SubPath* sub);

// With a view, its picture and a current path: every sub-path stroked in one paint pass (mode 33),
// or the path's area filled with the drawing colour, antialiased, at opacity 255, without texture
// option. Otherwise nothing.
void stroke_path(PicView* view);
void fill_path(PicView* view);

// Makes PicView::StrokePath and PicView::FillPath run the two above.
void install_path_paint();

}  // namespace paint
