#include "document/pic_view.h"

#include <cmath>

#include "document/pic.h"
#include "foundation/dprint.h"
#include "foundation/tool_kinds.h"

namespace {

// An angle strictly inside this counts as unrotated.
constexpr double straight_tolerance = 0.006135923151542565;  // pi / 512
// A taller picture buffer is reported (and still drawn).
constexpr int height_guard = 10000;

// The floor of a position as an int, kept in range: a view far off the picture (a script may put
// its centre anywhere) must still convert, and its exact copy then draws only border grey.
int floor_to_int(double v) {
  v = std::floor(v);
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Without a canvas view the blits draw nothing.
const auto draw_nothing = [](auto&&...) {};

}  // namespace

hook<void(c_dib24*, paint::c_paper*, double, double, double, double, int, int, int, int,
          unsigned char, unsigned char)>
    blt_paper_aa(draw_nothing), blt_paper_nn(draw_nothing);
hook<void(c_dib24*, c_dib24*, mask_window*, double, double, int, int, int, int, unsigned char,
          unsigned char, uint32_t, unsigned char)>
    blt_dib_1to1(draw_nothing);
hook<void(c_dib24*, c_dib24*, mask_window*, double, double, double, double, int, int, int, int,
          unsigned char, unsigned char, uint32_t, unsigned char)>
    blt_dib_nn(draw_nothing);
hook<void(c_dib24*, c_dib24*, mask_window*, double, double, const uint32_t*, double, double, int,
          int, int, int, unsigned char, unsigned char, uint32_t, unsigned char)>
    blt_dib_aa(draw_nothing);
hook<void(c_dib24*, c_dib24*, mask_window*, double, double, const uint32_t*, double, double, int,
          int, int, int, unsigned char, unsigned char, uint32_t, unsigned char, c_dib24*)>
    blt_dib_aa_2(draw_nothing), blt_dib_aa_4(draw_nothing), blt_dib_aa_8(draw_nothing);

namespace paint {

namespace {

c_dib24* checked_target(PicView* view) {
  c_dib24* target = view->dibs[0].get();
  if (target && target->height > height_guard) dprint("error");
  return target;
}

}  // namespace

void PicView::BltPaper(c_paper* paper, double angle, double step, double x, double y,
                       int client_x, int client_y, int width, int height) {
  c_dib24* target = checked_target(this);
  if (!target) return;
  auto& blit = moving || !antialias ? blt_paper_nn : blt_paper_aa;
  blit(target, paper, angle, step, x, y, client_x, client_y, width, height, h_mirror, v_mirror);
}

void PicView::BltComposite(c_dib24* source, double angle, double step, double x, double y,
                           int client_x, int client_y, int width, int height, uint32_t factor,
                           c_dib24* second, int supersampling) {
  if (!source) return;
  c_dib24* target = checked_target(this);
  if (!target) return;
  const unsigned char hm = h_mirror, vm = v_mirror;
  const int ix = floor_to_int(x), iy = floor_to_int(y);
  const unsigned char tint = is_select_paint(static_cast<unsigned short>(tool_number)) ? 1 : 0;
  auto* mask = static_cast<mask_window*>(pic->GetSelectionMask());
  if (-straight_tolerance < angle && angle < straight_tolerance && step == 1.0) {
    blt_dib_1to1(target, source, mask, ix, iy, client_x, client_y, width, height, hm, vm, factor,
                 tint);
  } else if (moving || !antialias) {
    blt_dib_nn(target, source, mask, angle, step, x, y, client_x, client_y, width, height, hm, vm,
               factor, tint);
  } else if (!tint && supersampling == 8) {
    blt_dib_aa_8(target, source, mask, angle, step, weights, x, y, client_x, client_y, width,
                 height, hm, vm, factor, tint, second);
  } else if (supersampling == 4) {
    blt_dib_aa_4(target, source, mask, angle, step, weights, x, y, client_x, client_y, width,
                 height, hm, vm, factor, tint, second);
  } else if (supersampling == 2) {
    blt_dib_aa_2(target, source, mask, angle, step, weights, x, y, client_x, client_y, width,
                 height, hm, vm, factor, tint, second);
  } else {
    blt_dib_aa(target, source, mask, angle, step, weights, x, y, client_x, client_y, width, height,
               hm, vm, factor, tint);
  }
}

}  // namespace paint
