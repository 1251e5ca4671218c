#pragma once
// The one stroke renderer. Everything that paints with a brush goes through the same sequence on
// the engine: BeginPaint, strokes of StrokeBegin / StrokeMove / StrokeEnd (or the curve entry
// points), EndPaint. The engine binds the picture's painting sequence, the brush of the stroke,
// the brush type that draws its dabs, the stroke colour, the pressure tables, the tip factory and
// the dab buffers; on a pen-stroke layer it also records the stroke as a pen stroke.
//
// Ownership: the engine owns its brush types, the tip factories, the dab buffers and a pen-stroke
// record while it is being built (the layer owns it once the stroke ends). The picture, the
// stroke brush and the current brush type are only referred to. Main thread only; the brush types
// wait for their worker rows before they return, so no worker runs while the engine changes.
//
// Every entry point refuses non-finite coordinates and pressures, and coordinates beyond the
// coordinate limit of paths (1e6 pixels either way): such a point is not drawn and not recorded.
// Pressures are held to 0 .. 4096.

#include <cstdint>
#include <memory>

#include "brush/dab/brush_color_data.h"
#include "brush/dab/brush_data.h"
#include "brush/engine/tip_factories.h"
#include "brush/kernels/alpha_mix.h"
#include "brush/kernels/span.h"
#include "brush/pressure/prs_tables.h"
#include "document/brush_engine_ref.h"
#include "foundation/bitmap.h"
#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

class c_brush;
class c_brush_type;
class i_paint_colors;
struct fill_mask_rows;

// A gradient end: colour words (8-bit channel x 256) and alpha, 65280 fully opaque.
struct gradient_color {
  uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};

class BrushEngine : public CBrushEngine {
 public:
  // Sizes every dab buffer from dab_capacity() as it is now, registers the brush types, takes the
  // current brush's tip, and becomes the application's engine (get_brush_engine) until destroyed.
  BrushEngine();
  ~BrushEngine() override;

  // Painting sequence.
  void BeginPaint(Pic* pic, PicView* view, int paint_mode);
  void SetupStroke(Pic* pic, PicView* view, int paint_mode);
  // One pen point each: x, y in picture pixels, pressure 0..4096, time in milliseconds. The
  // brush type's answer; false without a brush type or for a refused point.
  bool StrokeBegin(double x, double y, double pressure, double time);
  bool StrokeMove(double x, double y, double pressure, double time);
  bool StrokeEnd(double x, double y, double pressure, double time);
  void EndPaint();
  // Closes the painting pass without a record, the picture's tiles and selection put back as they
  // were before BeginPaint: what a click fill that fails on the way calls instead of EndPaint.
  void AbortPaint();
  void FinishStroke();
  void UpdatePic();

  // The stabiliser's preview of points that are not final yet.
  void RevertTentative();
  void SaveStrokeState();
  void RestoreStrokeState();

  // The stroke colour from packed RGB (red in the low byte); returns the blue word.
  int SetColor(int rgb);
  bool DrawStraightLine(double x0, double y0, double w0, double x1, double y1, double w1);
  // A straight line of the current brush type from one point and brush size to another (the
  // Shift-click from the last stroke's end); false, drawing nothing, without a brush type.
  bool DrawLineFromLast(const Pos2d& from, double from_size, const Pos2d& to, double to_size);
  c_brush_type* FindBrushType(int type_id);
  // The stroke brush, else the brush manager's current brush.
  c_brush* GetBrush();
  span_kernel GetCombineFunc();
  void SetBrushBitmap(BrushBitmap* tip);
  void SetGeneratedTip(BrushBitmap* tip, int count);
  void UpdatePrsTables();
  void Idle();
  void IdleBrushType();
  // An empty span painting the engine's stroke colour words, with the colour (packed RGB).
  void InitSpan(c_span& span, uint32_t rgb);

  // Cubic Bezier strokes with the current brush; the halving forms carry pressures given at the
  // halving points.
  void DrawBezier(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double pressure0, double pressure3, double time0,
                  double time3);
  void DrawBezierSplit(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2);
  void DrawBezierQuarters(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2, double q3,
                          double q4);
  // Moves a stroke point onto the engine's ruler while the picture shows it: the foot of the
  // perpendicular on a straight ruler, the nearest point of the picture's ruler sub-path on a
  // path ruler.
  void SnapToRuler(double& x, double& y);

  // Area fills through an 8-bit mask in picture coordinates (0 outside, 255 inside) over the
  // half-open rectangle [x0, x1) x [y0, y1), clipped to the picture and the mask. Alpha is
  // 0..256, 256 full; coverage is mask x alpha, or selection x mask x alpha / 256 with a
  // selection. Tile by tile: a tile is opened for painting (and saved into the stroke's record)
  // only when the mask has paint for it inside the rectangle and, with a selection, the selection
  // reaches it. Nothing without a picture or work surface. The textured forms take each pixel's
  // colour from the gradient table by the texture byte at its picture position (the texture
  // repeats both ways) weighed by the brush's texture strength; without a texture they fill plain.
  void FillMask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1, int alpha,
                span_kernel kernel);
  void FillMaskTextured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1, int alpha,
                        const c_bitmap<unsigned char>* texture, span_kernel kernel);
  void FillBitmap(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1, int alpha,
                  span_kernel kernel);
  void FillBitmapTextured(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1, int alpha,
                          const c_bitmap<unsigned char>* texture, span_kernel kernel);
  // The same with the kernel chosen for the caller: erase with the transparent colour, else the
  // brush's blend kernel (mask forms) or GetCombineFunc (bitmap forms; the textured bitmap form
  // always GetCombineFunc).
  void FillMaskWithBrush(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1, int alpha);
  void FillMaskTexturedWithBrush(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                 int alpha, const c_bitmap<unsigned char>* texture);
  void FillBitmapWithBrush(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1, int alpha);
  void FillBitmapTexturedWithBrush(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1,
                                   int alpha, const c_bitmap<unsigned char>* texture);
  // Erases the bitmap's pixels from the layer over the whole picture at full strength.
  void EraseBitmap(const c_bitmap<unsigned char>& bitmap);
  // Fills the current layer (its selected part when there is a selection) with the drawing
  // colour through GetCombineFunc.
  void FillLayer();

  // The clicked region (seed fill of the canvas tools) added to the selection, or taken away
  // with Alt; painted with the bucket's opacity, or erased with Alt. A click outside the picture
  // does nothing.
  void MagicWand(int x, int y);
  void Bucket(int x, int y);

  // Gradient fills of the whole layer (its selected part with a selection) from the drawing
  // colour at (x0, y0) to the background colour: linear with bands perpendicular to the drag, or
  // radial around (x0, y0) out to (x1, y1). Nothing for equal or non-finite points.
  void LinearGradient(double x0, double y0, double x1, double y1);
  void RadialGradient(double x0, double y0, double x1, double y1);
  // The gradient row buffers: [from, to) clipped to the picture width set to one colour; a linear
  // run whose ends fall on columns xs and xe over the whole width; the buffers combined into
  // work-surface row y over [from, to).
  void GradientRowFill(int from, int to, const gradient_color& color);
  void GradientRowLerp(int64_t xs, const gradient_color& start, int64_t xe, const gradient_color& end);
  void CombineGradientRow(int y, int from, int to, span_kernel kernel);

  void ReplayStroke(Pic* pic, PicView* view, c_pen_points* stroke) override;
  c_vec_object* DrawPenStroke(Pic* pic, PicView* view, c_pen_points* stroke) override;

  void StartPenStrokeRecord(int paint_mode);
  void FinishPenStrokeRecord();

  // The engine's colour manager (the application's, else the stand-in).
  static i_paint_colors* colors();
  Pic* picture() const { return pic_; }
  c_brush_type* brush_type() const { return type_; }
  const c_prs_tables& prs_tables() const { return prs_; }
  // The tip source the tip factories resample from; null before any.
  BrushBitmap* tip_source() const;

  // Tablet sample of the latest packet, angles in tenths of a degree.
  uint32_t tablet_status = 0;
  int tablet_azimuth = 0;
  int tablet_altitude = 0;
  c_pen_points* pen_record = nullptr;  // owned while being built
  int16_t tool_number = 0;             // the tool of the current gesture; 3 is the eraser
  uint8_t stroke_prepared = 0;
  int dab_side;  // the side of every dab buffer, fixed at construction
  std::unique_ptr<BrushBitmapFactory> tip_factory;
  std::unique_ptr<c_brush_data> dab_tip;
  std::unique_ptr<c_brush_color_data> dab_colors;
  alpha_mix_state alpha_mix;
  ptrvector<c_brush_type> registry;  // owned
  c_brush* stroke_brush = nullptr;   // not owned
  uint16_t stroke_color[4] = {0, 0, 0, 0};  // blue, green, red, 65025 after set-up
  int16_t stroke_counter = 0;
  uint8_t pen_lifted = 0;
  // Set by a freehand release so the view's stabilised feed runs its full pass; cleared when
  // painting begins.
  uint8_t final_pass = 0;
  // Set while the manager's brush has a tip that could not be read: dabs draw nothing.
  bool tip_unreadable = false;
  // One picture row of gradient colours (blue, green, red and an unused fourth word, so that the
  // kernels take their vector forms) and coverages; they exist only while a gradient runs.
  static constexpr int gradient_color_stride = 4;
  std::unique_ptr<uint16_t[]> gradient_colors;
  std::unique_ptr<uint16_t[]> gradient_coverage;

 private:
  // Finite, and x and y within the coordinate limit of paths.
  bool finite_point(double x, double y, double pressure, double time) const;
  // Every brush type leaves its saved (tentative) state, and the tile copies kept for it on the
  // picture's work surface are freed: what was painted stands.
  void drop_tentative_tiles();
  void offer_point(int which, double x, double y, double pressure, double time);
  void record_point(double x, double y, double pressure, double time);
  // The span of a fill: the drawing colour, the stroke colour words as source, the brush's
  // settings.
  void init_fill_span(c_span& span);
  void fill_rows(const fill_mask_rows& mask, int x0, int y0, int x1, int y1, int alpha,
                 const c_bitmap<unsigned char>* texture, span_kernel kernel);
  int gradient_width() const;
  // Hands the brush's tip to the factories; returns the source they had before.
  BrushBitmap* use_tip_of(c_brush* brush);
  // The brush the next set-up binds: a replayed stroke's own, else the manager's current one.
  c_brush* setup_brush() const;

  Pic* pic_ = nullptr;
  c_brush_type* type_ = nullptr;
  c_prs_tables prs_;
  c_brush* replay_brush_ = nullptr;     // pinned for a replay, not owned
  bool recording_allowed_ = true;       // off while a pen stroke is drawn along its path
  bool rendering_stroke_ = false;       // a pen stroke is replayed or drawn along its path
  CBrushEngine* previous_engine_ = nullptr;
  struct installed_hooks;
  std::unique_ptr<installed_hooks> hooks_;
};

// The application's engine as the brush library knows it; null while none exists.
BrushEngine* get_paint_engine();

// Draws a Bezier segment with times 0 and 0; nothing for a null engine.
void brush_engine_draw_bezier(BrushEngine* engine, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double pressure0,
                              double pressure3);

}  // namespace paint
