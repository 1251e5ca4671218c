#pragma once
// The path filler: a scan-line rasteriser that turns closed sub-paths into an 8-bit coverage mask
// of the picture, even-odd, with antialiased edges, and the operations that put that mask to use
// (fill, erase, select, deselect, and the tiles of a vector object).
//
// Protocol: construct on a view, add one or more sub-paths, run one operation, destroy. Adding
// traces each sub-path (closed from its last item back to its first) into runs: stretches of the
// outline that stay on one scan line, each a chain of the pixels it passes with the mean position
// of the traced points inside each pixel. A run that the outline enters and leaves on the same side
// (prev_y == next_y) touches its line without crossing it.
//
// The box (left, top, right, bottom; right and bottom exclusive) grows over every anchor and
// handle. The rasteriser clips it to the picture before it writes anything; the clipped box is what
// the operations hand on. The mask is (picture width + 2) x (picture height + 2) bytes seen through
// a window with a one-pixel margin; the rasteriser clears every 64 x 64 block of the clipped box
// and the margin around them, the parts any consumer of the mask reads, and writes only inside the
// clipped box.
//
// The filler owns its scan-line lists, their runs and the runs' pixel chains; the view and the
// picture are only referred to. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/geometry.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

class BrushEngine;
class Pic;
class PicView;
class SubPath;
class Tiles;

// One pixel the outline passes.
struct c_fill_path_point {
  double sum_x = 0, sum_y = 0;  // sums of the traced positions inside the pixel
  int count = 0;
  int x = 0;
  c_fill_path_point* next = nullptr;  // owned
};

// One run; owns its pixel chain.
class c_fill_path_points {
 public:
  c_fill_path_points() = default;
  ~c_fill_path_points();
  c_fill_path_points(const c_fill_path_points&) = delete;
  c_fill_path_points& operator=(const c_fill_path_points&) = delete;

  c_fill_path_point* first_point = nullptr;
  int prev_y = -10000;  // scan line of the run before it along the outline
  int next_y = -10000;  // and of the run after it
  int x = 0;            // pixel column where the run starts
  int y = 0;
  int side = 0;  // set by the rasteriser: 1 left and 2 right end of a filled span
  int count = 0;
};

// The runs of one scan line; owns them.
class c_fill_path_line : public ptrvector<c_fill_path_points> {
 public:
  c_fill_path_line() = default;
  ~c_fill_path_line() override;
  c_fill_path_line(const c_fill_path_line&) = delete;
  c_fill_path_line& operator=(const c_fill_path_line&) = delete;
  c_fill_path_line(c_fill_path_line&& other) noexcept : ptrvector(std::move(other)) {}
};

// How the engine paints a coverage mask: the current brush's blend (erasing while the colour
// manager's transparent colour is on), the same with each pixel's colour from the gradient table by
// the brush texture, or erasing.
enum class mask_fill_kind { brush, brush_textured, erase };

// The engine's area fill of a mask over the box [x0, x1) x [y0, y1) with opacity out of 256, run
// inside the caller's BeginPaint / EndPaint: by default the engine's mask fills; tests put their
// own in its place.
extern hook<void(BrushEngine* engine, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                 int opacity, mask_fill_kind kind, const c_bitmap<unsigned char>* texture)>
    path_mask_fill;

// The texture option that multiplies the mask by the current brush's texture.
extern const char* const brush_texture_option;
// The option that leaves the mask alone.
extern const char* const no_texture_option;

class c_fill_path_data {
 public:
  // A filler for the view's picture; without a view or picture every operation does nothing.
  explicit c_fill_path_data(PicView* view);
  virtual ~c_fill_path_data();
  c_fill_path_data(const c_fill_path_data&) = delete;
  c_fill_path_data& operator=(const c_fill_path_data&) = delete;

  // Adds the sub-path's outline, closed back to its first item, and grows the box. Nothing for a
  // null sub-path; a segment with a point outside the path coordinate range is left out.
  void add_sub_path(const SubPath* sub);

  // Writes the coverage into the mask: a window whose pixel (x, y) is picture pixel (x, y), with a
  // one-pixel margin around the picture in its bitmap. With antialias 0 every covered byte is 255.
  // Returns false, writing nothing, when the clipped box is empty.
  bool rasterise(c_bitmap_shift<unsigned char>& mask, unsigned char antialias);

  // Paint with the drawing colour, erase, add to or replace the selection, or take from it, over
  // the covered area; opacity out of 256. Each is one undoable step.
  void fill(int opacity, unsigned char antialias, const AnsiString& texture_option);
  void erase(int opacity, unsigned char antialias, const AnsiString& texture_option);
  void select(int opacity, unsigned char antialias, const AnsiString& texture_option, unsigned char replace);
  void deselect(int opacity, unsigned char antialias, const AnsiString& texture_option);
  // Writes the colour (red in the low byte), with coverage x opacity / 256 as alpha, straight into
  // every tile of the grid whose block the area reaches; the rest of such a tile becomes
  // transparent, other tiles stay.
  void fill_tiles(Tiles* grid, int color, int opacity, unsigned char antialias);

  // The box clipped to the picture; empty (left >= right or top >= bottom) when nothing shows.
  int clipped_left() const;
  int clipped_top() const;
  int clipped_right() const;
  int clipped_bottom() const;
  bool clipped_box_empty() const;

  PicView* view;
  Pic* pic;
  double top_limit = -1.0;
  double bottom_limit;  // picture height + 1
  int left, top;        // start at the picture width and height
  int right = -10000, bottom = -10000;
  std::vector<c_fill_path_line> lines;  // scan lines -1 .. height at indices 0 .. height + 1
  c_fill_path_points* first_run = nullptr;
  c_fill_path_points* current_run = nullptr;
  c_fill_path_point* current_point = nullptr;
  int last_y = 0, last_x = 0;

 private:
  c_fill_path_line& line(int y) { return lines[static_cast<size_t>(y + 1)]; }
  void trace(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3);
  void plot(double x, double y);
  void grow_box(const Pos2d& p);
  void close_loop();
  void fill_spans(c_bitmap_shift<unsigned char>& mask);
  void antialias_edges(c_bitmap_shift<unsigned char>& mask);
  // A fresh picture mask with the area rasterised (texture option applied); null when nothing
  // shows. Made before any picture state changes, so a failure leaves the picture as it was.
  std::unique_ptr<c_bitmap_shift<unsigned char>> make_mask(unsigned char antialias, const AnsiString& texture_option,
                                                           bool clear_all);
  // Paints the mask through path_mask_fill in one paint pass of the given mode.
  void paint_mask(int paint_mode, int opacity, unsigned char antialias, const AnsiString& texture_option,
                  mask_fill_kind kind, const c_bitmap<unsigned char>* texture);
  void select_mask(int opacity, unsigned char antialias, const AnsiString& texture_option, int subtract,
                   unsigned char replace);
};

// Runs one paint pass of the mode on the engine around work. When the work fails (memory runs out
// halfway), the pass is closed and taken back before the failure goes on: the picture is as it was
// and its undo steps stay (the redo steps go, as with any new edit).
void run_paint_pass(BrushEngine* engine, Pic* pic, PicView* view, int paint_mode, const std::function<void()>& work);

// Multiplies the mask by the texture over the picture-side part of the rectangle
// [x0, x1) x [y0, y1): m becomes (m t 257 + 1024) >> 16, t the texture byte at the same picture
// position with the texture repeated both ways from the picture's top-left pixel.
void multiply_mask_by_texture(c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& texture, int x0,
                              int y0, int x1, int y1);

}  // namespace paint
