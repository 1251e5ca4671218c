#pragma once
// The view of a picture in a window, base of every view class (the canvas view, the navigator,
// the sub views). It is the document's PicView (the picture, the two client-size buffers, the
// mirrors and the display settings the blits read) with the geometry that maps client pixels to
// picture pixels and back.
//
// Geometry: client coordinates start at the client's top-left corner and picture coordinates at
// the canvas's, both with y down. The picture point (center_x, center_y) shows at the client
// centre, zoom is client pixels per picture pixel, and a positive angle shows the picture turned
// counter-clockwise; mirrors flip the client side. The angle is kept in [0, 2 pi), snapped to 0
// within half a degree of it, and the four cached cosines and sines always follow it. Zoom is
// always finite and positive: setters refuse anything else.
//
// Ownership: the view refers to its picture, control, canvas and linked view without owning them;
// it is the picture's listener while it shows it, and owns its buffers, cells and tile stamps.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/path.h"
#include "document/pic_view.h"
#include "foundation/geometry.h"
#include "platform/gui/draw/gdi.h"
#include "view/canvas_ui.h"

class TControl;
class TCanvas;

namespace paint {

// The change counter of one picture tile when the view last took it into account.
struct TileStamp {
  int32_t stamp = 0;
};

// One 64 x 64 cell of the client area and what it still needs.
struct ViewCell {
  unsigned char dirty = 0;           // must be rendered from the picture
  unsigned char overlay_dirty = 0;   // must be copied to the screen buffer and the window again
  unsigned char smooth_pending = 0;  // not yet rendered with smoothing
  unsigned char rendered = 0;        // rendered since last shown
};

class c_pic_view : public PicView, public CCanvasUI {
 public:
  // The zoom range of SetView and of the anchored changes.
  static constexpr double min_view_zoom = 0.0625;
  static constexpr double max_view_zoom = 16;
  // What SetZoom accepts at most: beyond, 16.16 steps and client positions in int lose meaning.
  static constexpr double min_zoom = 1.0 / 16384;
  static constexpr double max_zoom = 16384;

  c_pic_view(TControl* control, TCanvas* canvas, Pic* pic);
  ~c_pic_view() override;

  c_dib24* picture_buffer() const { return dibs[0].get(); }
  c_dib24* screen_buffer() const { return dibs[1].get(); }

  // Client to picture and back. ScreenToPicAt maps for another zoom and angle (0 counts as 1).
  Pos2d ScreenToPic(double x, double y) const;
  Pos2d PicToScreen(double px, double py) const;
  Pos2d ScreenToPicAt(double x, double y, double zoom, double angle) const;
  double ToScreenLength(double d) const { return d * zoom; }
  double ToPicLength(double d) const { return d / zoom; }
  Pos2d CursorClientPos() const;

  // Centre, zoom (kept in 1/16..16) and angle at once; redraws once when anything changed.
  void SetView(double cx, double cy, double zoom, double angle);
  // Stores any finite positive zoom (extremes clamped to min_zoom..max_zoom) and flags the cells;
  // the next idle pass paints. Anything else is refused.
  void SetZoom(double zoom);
  double GetZoom() const { return zoom; }
  void SetAngleRaw(double angle, bool redraw);
  void SetAngle(double angle, bool redraw);
  void SetAngleTenths(int tenths);
  int GetAngleTenths() const { return angle_tenths; }
  void SetHMirror(bool on);
  void SetVMirror(bool on);

  // The same changes keeping the picture point under client (x, y) where it is.
  void ZoomAt(double zoom, double x, double y);
  void RotateAround(double delta, double x, double y);
  void SetHMirrorAt(bool on, double x, double y);
  void SetVMirrorAt(bool on, double x, double y);
  // A positive delta turns the shown picture clockwise, mirrored or not.
  void RotateBy(double delta);

  // One step through the zoom presets.
  void ZoomIn();
  void ZoomOut();
  void ZoomInAt(double x, double y);
  void ZoomOutAt(double x, double y);
  void ZoomInAtPos(const Pos2d& pos) { ZoomInAt(pos.x, pos.y); }
  void ZoomOutAtPos(const Pos2d& pos) { ZoomOutAt(pos.x, pos.y); }

  // The whole picture in the client, centred, at the current angle or unrotated.
  void FitWhole();
  void FitWholeRot0();
  bool IsFitWhole() const;
  bool IsFitWholeRot0() const;

  // Moves the picture by (dx, dy) client pixels (whole pixels, toward zero). A centre that would
  // leave the picture stops on its border and the view redraws in full; otherwise the picture
  // buffer moves along and only the strips it uncovers are drawn again.
  void ScrollBy(double dx, double dy);

  void BuildWeightTable();
  // Flags every cell for a full redraw.
  void InvalidateAll();
  // Flags the cells that the client rectangle touches.
  void InvalidateRect(int x, int y, int w, int h);
  // The marching ants are on: the picture has a selection, the current tool does not paint the
  // selection, and the show-selection setting is on.
  bool ShowsSelectionEdge() const;

  // Overlays. Four paths that tools and the canvas view hand to the view, each null while empty:
  // an Add creates the path on first use and takes the sub-path, a Clear deletes the path. Adding
  // and clearing never redraw; the caller refreshes the overlay when it is done. Overlays are
  // drawn into screen_buffer only, over cells copied from picture_buffer, so showing them again
  // never renders the picture.
  void ClearKomaGuidePath();
  void AddKomaGuidePath(SubPath* sub);
  void ClearToolGuidePath();
  void AddToolGuidePath(SubPath* sub);
  void ClearOutlinePath() override;
  void AddOutlinePath(SubPath* sub) override;
  void ClearCursorPath();
  void AddCursorPath(SubPath* sub);
  // Shows every cell again with fresh overlays (nothing while the view has no cells).
  void RefreshOverlay() override;
  // The same for the cells the client rectangle touches.
  void InvalidateOverlayRect(int x, int y, int w, int h);
  // Flags (without painting) every cell that a pixel of the sub-path's (or path's) drawing may
  // fall into: along a straight segment only the cells the line crosses, for a curved one the
  // cells under its control points' box. Flag what an overlay showed before a change and what it
  // shows after it, then Paint: the rest of the screen keeps its copy, which is the same.
  // True when a cell was flagged.
  bool FlagOverlayAlong(const SubPath* sub);
  bool FlagOverlayAlong(const Path* path);
  // "ruler_off" takes the guides, previews and outlines away; the cursor outline stays.
  void OnPicMessage(AnsiString text) override;
  // Each segment of each sub-path (no closing one) as a curve in client pixels; colours are packed
  // with red in the low byte. A null path or sub-path draws nothing.
  void DrawPath(c_dib24* dib, const Path* path, uint32_t colour) const;
  void DrawSubPath(c_dib24* dib, const SubPath* sub, uint32_t colour) const;
  // The marching ants of the client rectangle redrawn in screen_buffer with edge_phase and shown.
  void RenderSelectEdge(int x, int y, int w, int h);
  // One step of the ants' sweep: the next 100 client rows with the phase, unless suspended.
  void AnimateSelectEdge(int phase);

  virtual bool IsNaviView() const { return false; }
  virtual void SetPic(Pic* pic);
  // New buffers and cells for a client of w x h pixels (none for an empty client).
  virtual void Resize(int w, int h);
  virtual void ViewChanged();
  virtual void Redraw();

  // Rendering. The client is cut into 64 x 64 cells; a cell is rendered from the picture into
  // picture_buffer when dirty (or smoothed later when smooth_pending), copied to screen_buffer,
  // the overlays drawn over it there, and blitted to the window from screen_buffer. tile_stamps
  // remember each picture tile's change counter as last taken into account, so a tile whose
  // counter moved flags the cells it covers. Everything runs on the main thread.
  virtual void Paint();
  // The DC of the platform's call is not needed: the window is reached through the view's canvas.
  void PaintCells(int budget_ms);
  // Renders, copies and blits the flagged cells of the client rectangle; the smoothing pass runs
  // only for rows begun within the budget (never with budget 0).
  void RenderCells(int x, int y, int w, int h, int budget_ms);
  // Renders one client rectangle into picture_buffer from the source that suits the zoom.
  void RenderRect(double x, double y, int w, int h, bool smooth);
  void CopyRectToScreen(int x, int y, int w, int h);
  // Copies the rectangle of screen_buffer to the window; `memory` holds screen_buffer or is null.
  void BlitRectToWindow(int x, int y, int w, int h, HDC memory);
  bool AllCellsClean();
  void OnPicUpdate() override;
  void OnPicResized(Pic* resized) override;
  void UpdateVisibleTiles();
  virtual void UpdateChangedTiles();
  // The idle redraw: recomposes and renders the visible tile rows from resume_row on until the
  // budget is spent; budget_ms gets what is left, done is cleared when rows remain.
  void RedrawIncremental(int mask, int& budget_ms, bool& done);
  virtual void Idle(int& budget_ms, bool& done);
  // Moves the window's pixels along and renders only the uncovered 32 x 32 blocks; the caller
  // ends its drag with a full redraw.
  void ScrollWindowBy(double dx, double dy);
  void SetAntialias(bool on);
  void SetHighQuality(bool on);
  void SetHighQuality2(bool on);
  void SetToolNumber(int n);
  // The overlays drawn into screen_buffer over freshly copied cells, and the marching ants drawn
  // into a buffer over a rendered rectangle.
  void DrawOverlays();
  void DrawSelectEdgeInto(c_dib24* dib, int x, int y, int w, int h);
  // The view's own overlays (the canvas view's cursor outline and previews).
  virtual void DrawOverlay(c_dib24* dib) { (void)dib; }
  // A line on the window canvas with its current pen, drawn as four quarter pieces; nothing
  // without a picture buffer. RestoreSegment copies the picture buffer back over the four boxes
  // around those pieces (one pixel beyond each), so a slanted line costs four small copies.
  void DrawSegment(const Pos2d& p0, const Pos2d& p1);
  void RestoreSegment(const Pos2d& p0, const Pos2d& p1);

  TControl* control = nullptr;
  int client_width = 0, client_height = 0;
  TCanvas* canvas = nullptr;
  double zoom = 1;
  double angle = 0;
  int angle_tenths = 0;
  double center_x = 0, center_y = 0;
  double cos_angle = 1, sin_angle = 0, cos_neg_angle = 1, sin_neg_angle = 0;
  unsigned char hand_scroll_active = 0;
  uint32_t view_change_time = 0;
  Pos2d rot_symmetry_center;
  int resume_row = 0;
  unsigned char high_quality = 1, high_quality2 = 1;
  std::vector<TileStamp> tile_stamps;
  std::vector<ViewCell> cells;
  int cell_cols = 0, cell_rows = 0;
  unsigned char paper_mode = 0;
  unsigned char popup_active = 0;
  c_pic_view* linked_view = nullptr;  // not owned; cleared when that view goes
  std::unique_ptr<Path> koma_guide_path, tool_guide_path, outline_path, cursor_path;
  unsigned char edge_anim_suspended = 0;  // while a canvas popup covers the picture
  int edge_phase = 0;                     // the ants' pattern phase
  int edge_row = 0;                       // first client row of the sweep's next slice
  uint32_t window_blits = 0;              // counts the copies to the window (wraps)
  // The picture tiles under the client: columns c0..c1 and rows r0..r1 (empty when c1 < c0 or
  // r1 < r0).
  struct tile_range {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
  };
  tile_range visible_tiles() const;
  // The picture tiles under a client rectangle.
  tile_range tiles_under(int x, int y, int w, int h) const;
  // Counts the idle redraws that passed their walk of the shown tiles over (wraps).
  uint32_t walks_passed_over = 0;

 private:
  // RedrawIncremental's recomposition on the worker pool, whole rows of tiles side by side, where
  // there is a pool and enough dirty tiles under the view; false, doing nothing, elsewhere.
  bool RecomposePooled(const tile_range& range, int mask, uint32_t t0, uint32_t budget, int& budget_ms, bool& done);
  void store_angle(double a);
  // Stores the centre and the (clamped) zoom with the current angle and redraws: the last step of
  // every change that keeps a client point in place.
  void apply_view(double cx, double cy, double new_zoom);
  // Moves the centre so that the picture point now under a client point is the one that was under
  // it before the change, and applies the changed view.
  void anchor(const Pos2d& before, const Pos2d& after);
  double fit_zoom(double box_width, double box_height) const;
  // Takes a tile whose change counter moved into account: new stamp, its cells flagged.
  void flag_changed_tile(int col, int row);
  // The idle redraw's walk of the shown tiles (recompose, flag) is a function of the tile
  // records, this view's stamps, the shown range and the mask. After a whole walk that changed
  // neither a record (the change serial stood still) nor a stamp, the same walk finds nothing to
  // do again while the serial, the range and the mask stay and the stamps are not renewed
  // (SetPic, OnPicResized forget it): quiet_walk remembers that walk.
  struct quiet_walk_state {
    bool valid = false;
    uint64_t serial = 0;
    int mask = 0;
    int tiles_x = 0, tiles_y = 0;
    tile_range range;
  } quiet_walk;
  uint64_t stamps_taken = 0;  // counts the stamps flag_changed_tile renewed
  // The composite (factor 1) or the display cache of the factor.
  c_dib24* source_image(int factor) const;
  // Calls f with each cell that the client rectangle touches: columns x div 64 .. (x + w) div 64
  // and rows likewise, clipped to the grid.
  template <typename F>
  void for_cells_touching(int x, int y, int w, int h, F f) {
    const int64_t c0 = std::max<int64_t>(0, x / 64), r0 = std::max<int64_t>(0, y / 64);
    const int64_t c1 = std::min<int64_t>(cell_cols - 1, (int64_t{x} + w) / 64);
    const int64_t r1 = std::min<int64_t>(cell_rows - 1, (int64_t{y} + h) / 64);
    for (int64_t r = r0; r <= r1; ++r)
      for (int64_t c = c0; c <= c1; ++c) f(cells[static_cast<size_t>(r * cell_cols + c)]);
  }
};

// The angle in tenths of a degree, truncated toward zero.
int angle_to_tenths(double a);
// The angle in [0, 2 pi): beyond +-31415.93 (or not a number) it is 0, and within half a degree
// of 0 or 2 pi it snaps to 0.
double normalize_view_angle(double a);
// The size of the box around a w x h rectangle turned by the angle.
double rotated_box_width(double w, double h, double angle);
double rotated_box_height(double w, double h, double angle);
// The interpolation weights for a zoom: a smooth step below 1.2; above, flat source pixels with a
// linear edge about one screen pixel wide.
void build_weight_table(double zoom, uint32_t* table);

// Loads the work surface over the rectangle from the smallest to the largest of the four picture
// points (truncated).
void load_quad_rect(Pic* pic, const Pos2d corners[4]);
// Zooms that never need smoothing while unrotated: 1, 1/2, 1/4 and 1/8.
bool is_exact_zoom(double zoom);

// The marching ants as the application drives them on its active view (null: nothing). Its 200 ms
// tick restarts a finished sweep and moves the phase counter on while the ants run: the picture
// has a selection and no operation is being drawn, the view is not dragged and no selection-paint
// tool is current. Its idle pass then redraws the next slice; true while rows remain, so the
// application asks for more idle time.
void select_edge_tick(c_pic_view* view, int& phase_counter);
bool select_edge_idle(c_pic_view* view, int phase_counter);

// Copies the box from trunc(min - 1) to trunc(max + 1) of the two points from a client-size
// buffer of the view to its window, clipped to the buffer.
void blit_segment_box(c_pic_view* view, const Pos2d& p0, const Pos2d& p1, const c_dib24* source);

// The navigator panel's wrappers; a null view does nothing.
void pic_view_set_zoom(c_pic_view* view, double zoom);
void pic_view_set_angle_tenths(c_pic_view* view, int tenths);
void pic_view_zoom_in(c_pic_view* view);
void pic_view_zoom_out(c_pic_view* view);
// How many picture views are alive (every c_pic_view, canvas views included).
int live_pic_view_count();

}  // namespace paint
