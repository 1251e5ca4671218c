#pragma once
// The canvas view as the document sees it: the settings its blits read, and the choice of blit
// for each rectangle the renderer redraws. The view shows one picture (not owned) and owns its two
// client-size DIBs, the first of which is the picture buffer every blit draws into. The blit
// routines belong to the canvas view, which installs them; until then they draw nothing.

#include <cstdint>
#include <memory>

#include "document/pic_listener.h"
#include "foundation/bitmap.h"
#include "foundation/dib.h"
#include "platform/hook.h"

namespace paint {

class Pic;
class c_paper;

class PicView : public PicListener {
 public:
  PicView() : PicListener("PicView") {}

  // Draws from the work surface into the picture buffer.
  void BltPaper(c_paper* paper, double angle, double step, double x, double y, int client_x,
                int client_y, int width, int height);
  // Draws from the composite image or a display cache's image (factor picture pixels per source
  // pixel) into the picture buffer, tinting the selection while a selection tool is current.
  // The view must have a picture.
  void BltComposite(c_dib24* source, double angle, double step, double x, double y, int client_x,
                    int client_y, int width, int height, uint32_t factor, c_dib24* second,
                    int supersampling);
  // The path menu's stroke of the picture's current path with the current brush and its fill
  // with the drawing colour, each one undoable step (through the path services below).
  void StrokePath();
  void FillPath();

  Pic* pic = nullptr;
  std::unique_ptr<c_dib24> dibs[2];  // the picture buffer, then the overlay buffer
  unsigned char h_mirror = 0, v_mirror = 0;
  unsigned char moving = 0;  // 1 while the user drags the view
  unsigned char antialias = 1;
  int16_t tool_number = 0;
  uint32_t weights[256] = {};  // the interpolation weight table
};

// The path stroke and fill behind PicView::StrokePath and PicView::FillPath; the vector library
// installs them (install_path_paint). Without them nothing is painted.
extern hook<void(PicView* view)> pic_view_stroke_path, pic_view_fill_path;

}  // namespace paint

using mask_window = paint::c_bitmap_shift<unsigned char>;

// The eight view blits (the canvas view installs them).
extern hook<void(c_dib24* target, paint::c_paper* paper, double angle, double step, double x,
                 double y, int client_x, int client_y, int width, int height,
                 unsigned char h_mirror, unsigned char v_mirror)>
    blt_paper_aa, blt_paper_nn;
extern hook<void(c_dib24* target, c_dib24* source, mask_window* mask, double x, double y,
                 int client_x, int client_y, int width, int height, unsigned char h_mirror,
                 unsigned char v_mirror, uint32_t factor, unsigned char tint)>
    blt_dib_1to1;
extern hook<void(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                 double x, double y, int client_x, int client_y, int width, int height,
                 unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                 unsigned char tint)>
    blt_dib_nn;
extern hook<void(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                 const uint32_t* weights, double x, double y, int client_x, int client_y,
                 int width, int height, unsigned char h_mirror, unsigned char v_mirror,
                 uint32_t factor, unsigned char tint)>
    blt_dib_aa;
extern hook<void(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                 const uint32_t* weights, double x, double y, int client_x, int client_y,
                 int width, int height, unsigned char h_mirror, unsigned char v_mirror,
                 uint32_t factor, unsigned char tint, c_dib24* second)>
    blt_dib_aa_2, blt_dib_aa_4, blt_dib_aa_8;
