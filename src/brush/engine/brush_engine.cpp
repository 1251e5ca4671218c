#include "brush/engine/brush_engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/engine/engine_services.h"
#include "brush/kernels/bezier_halves.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/library/brush_links.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/types/brush_type.h"
#include "brush/types/type_registry.h"
#include "document/anime_logger.h"
#include "document/layer.h"
#include "document/paint/paint_services.h"
#include "document/paint/paper.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/undo/undo_paint.h"
#include "document/vec_path.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/task_mem.h"

namespace paint {

namespace {

// Every live engine, oldest first; the newest is the application's. Engines may end in any order.
std::vector<BrushEngine*>& live_engines() {
  static std::vector<BrushEngine*> engines;
  return engines;
}

constexpr int paint_mode_pen = 2;
constexpr int tool_eraser = 3;
constexpr int command_replay_stroke = 36001;
constexpr uint16_t colour_fourth_word = 65025;

uint16_t channel_word(uint32_t rgb, int shift) { return static_cast<uint16_t>(((rgb >> shift) & 255) * 256); }

// Packed RGB from the high bytes of blue, green and red words.
uint32_t rgb_of_words(uint16_t blue, uint16_t green, uint16_t red) {
  return static_cast<uint32_t>(red >> 8) | static_cast<uint32_t>(green >> 8) << 8 |
         static_cast<uint32_t>(blue >> 8) << 16;
}

bool finite_all(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Far enough for any picture and its guides; beyond it the spacing and tile arithmetic would
// leave their integers.
bool within_limit(double x, double y) {
  return std::fabs(x) <= path_coordinate_limit && std::fabs(y) <= path_coordinate_limit;
}

constexpr double full_pressure = 4096;

double held_pressure(double p) { return std::clamp(p, 0.0, full_pressure); }

// Runs a clean-up at the end of a scope, also when painting throws.
template <typename F>
struct on_exit {
  F f;
  ~on_exit() { f(); }
};
template <typename F>
on_exit(F) -> on_exit<F>;

}  // namespace

struct BrushEngine::installed_hooks {
  explicit installed_hooks(BrushEngine* e)
      : tip(set_engine_brush_bitmap,
            [e](BrushBitmap* t) {
              e->tip_unreadable = t == nullptr;
              e->SetBrushBitmap(t);
            }),
        engine(get_brush_engine, [e]() -> CBrushEngine* { return e; }),
        brush(current_stroke_brush, [e] { return stroke_brush_of(e->setup_brush()); }),
        transparent(transparent_color_on, [e] { return !e->rendering_stroke_ && colors()->transparent(); }) {}
  hook_scope<hook<void(BrushBitmap*)>> tip;
  hook_scope<hook<CBrushEngine*()>> engine;
  hook_scope<hook<paint::stroke_brush()>> brush;
  hook_scope<hook<bool()>> transparent;
};

BrushEngine::BrushEngine() : dab_side(dab_capacity()) {
  tip_factory = std::make_unique<BrushBitmapFactory>(dab_side);
  dab_tip = std::make_unique<c_brush_data>(dab_side);
  dab_colors = std::make_unique<c_brush_color_data>(dab_side);
  register_brush_types(*this);
  prs_.ResetPrsTables();
  hooks_ = std::make_unique<installed_hooks>(this);
  live_engines().push_back(this);
  // The manager names each tool brush's tip at start-up without reading it (a fresh data root
  // has no brush.cfg whose loading would): the current brush's tip is read here, so the first
  // stroke paints with it rather than with the default square.
  if (c_brush* current = get_cur_brush())
    if (BrushBitmapSource* source = current->tip) {
      if (!source->tip) source->load_tip();
      SetBrushBitmap(source->tip);
    }
}

BrushEngine::~BrushEngine() {
  std::erase(live_engines(), this);
  hooks_.reset();
  for (c_brush_type* t : registry) delete t;
  delete pen_record;
}

BrushEngine* get_paint_engine() { return live_engines().empty() ? nullptr : live_engines().back(); }

i_paint_colors* BrushEngine::colors() { return get_paint_colors(); }

BrushBitmap* BrushEngine::tip_source() const { return tip_factory->current->source_tip(); }

c_brush* BrushEngine::setup_brush() const { return replay_brush_ ? replay_brush_ : get_cur_brush(); }

c_brush* BrushEngine::GetBrush() { return stroke_brush ? stroke_brush : get_cur_brush(); }

c_brush_type* BrushEngine::FindBrushType(int type_id) {
  for (c_brush_type* t : registry)
    if (t->type_id == type_id) return t;
  return nullptr;
}

void BrushEngine::BeginPaint(Pic* pic, PicView* view, int paint_mode) {
  if (!pic) return;
  pen_lifted = 0;
  final_pass = 0;
  pic_ = pic;
  if (pic->anime_logger && anime_log_enabled(pic)) pic->anime_logger->LogBeginPaint(paint_mode);
  pic->BeginPaint(view, paint_mode);
  try {
    SetupStroke(pic, view, paint_mode);
  } catch (...) {
    // Nothing is painted yet: the picture's pass closes again without a record, so a stroke that
    // could not start leaves no open painting and no undo step behind.
    delete pen_record;
    pen_record = nullptr;
    stroke_prepared = 0;
    pic->AbortPaint();
    throw;
  }
}

void BrushEngine::SetupStroke(Pic* pic, PicView* /*view*/, int paint_mode) {
  stroke_prepared = 1;
  pic_ = pic;
  stroke_brush = setup_brush();
  c_brush* brush = stroke_brush;
  type_ = brush ? FindBrushType(brush->slots[bp_type].w1) : nullptr;
  // A brush without a tip source paints with the tip the engine holds (the one before, or the
  // default); only a brush whose own tip could not be read draws nothing.
  if (brush && !brush->tip && !rendering_stroke_) tip_unreadable = false;
  drop_tentative_tiles();
  if (brush && brush->slots[bp_opacity].w0 != 0) {
    alpha_mix.mix_a1 = brush->slots[bp_mix_a1].w1;
    alpha_mix.mix_a2 = brush->slots[bp_mix_a2].w1;
  }
  const uint32_t drawing = colors()->drawing_color();
  if (brush) {
    // A script can set any value; the refill is a share of 256.
    const int32_t s = std::clamp(brush->slots[bp_supplement_s].w0, 0, 256);
    const int32_t c[3] = {channel_word(drawing, 16), channel_word(drawing, 8), channel_word(drawing, 0)};
    for (int i = 0; i < 3; ++i)
      stroke_color[i] = static_cast<uint16_t>((c[i] * s + int32_t{stroke_color[i]} * (256 - s)) / 256);
  }
  stroke_color[3] = colour_fourth_word;
  dab_colors->serial = static_cast<uint16_t>(stroke_counter);
  if (brush && brush->mix_mode == 2) dab_colors->refill(GetBrush(), color_to_rgb16(drawing));
  g_stroke_tags.stamp = g_line_eraser;
  g_stroke_tags.line_eraser_target = -2;
  advance_stroke_serial(g_stroke_tags);
  UpdatePrsTables();
  if (type_) {
    StartPenStrokeRecord(paint_mode);
    type_->setup();
  }
}

span_kernel BrushEngine::GetCombineFunc() {
  // A pen stroke is drawn again as it was drawn, whichever tool and colour are current.
  if (!rendering_stroke_ && (tool_number == tool_eraser || colors()->transparent())) {
    g_stroke_tags.stamp = false;
    if (g_key_state.shift && g_line_eraser) {
      if (g_stroke_tags.line_eraser_target == -2) g_stroke_tags.line_eraser_target = -1;
      return kernel_line_eraser;
    }
    return kernel_erase;
  }
  c_brush* brush = GetBrush();
  if (!brush || !brush->kernel) return kernel_normal;
  if (brush->ps_opacity() != 256 && (brush->kernel == kernel_multiply || brush->kernel == kernel_screen))
    return kernel_normal;
  return brush->kernel;
}

bool BrushEngine::finite_point(double x, double y, double pressure, double time) const {
  return finite_all({x, y, pressure, time}) && within_limit(x, y);
}

void BrushEngine::drop_tentative_tiles() {
  for (c_brush_type* t : registry) t->tentative = 0;
  c_brush_type::drop_saved_tiles(pic_);
}

void BrushEngine::offer_point(int which, double x, double y, double pressure, double time) {
  if (!pic_ || !pic_->anime_logger || !anime_log_enabled(pic_)) return;
  const int t = static_cast<int>(std::clamp(time, -2e9, 2e9));
  const int p = static_cast<int>(std::clamp(pressure, -2e9, 2e9));
  i_anime_logger& log = *pic_->anime_logger;
  if (which == 0) log.LogStrokeBegin(x, y, t, 0, p);
  if (which == 1) log.LogStrokeMove(x, y, t, 0, p);
  if (which == 2) log.LogStrokeEnd(x, y, t, 0, p);
}

void BrushEngine::record_point(double x, double y, double pressure, double time) {
  if (pen_record) pen_record->add_point(x, y, pressure, time);
}

bool BrushEngine::StrokeBegin(double x, double y, double pressure, double time) {
  if (!finite_point(x, y, pressure, time)) return false;
  pressure = held_pressure(pressure);
  offer_point(0, x, y, pressure, time);
  c_brush* brush = GetBrush();
  if (brush && brush->mix_mode == 5)
    dab_colors->pick_up(pic_, x, y, brush, color_to_rgb16(colors()->drawing_color()));
  if (!type_) return false;
  SnapToRuler(x, y);
  if (!within_limit(x, y)) return false;
  record_point(x, y, pressure, time);
  return type_->stroke_begin(x, y, pressure, time);
}

bool BrushEngine::StrokeMove(double x, double y, double pressure, double time) {
  if (!finite_point(x, y, pressure, time)) return false;
  pressure = held_pressure(pressure);
  offer_point(1, x, y, pressure, time);
  if (!type_) return false;
  SnapToRuler(x, y);
  if (!within_limit(x, y)) return false;
  if (!type_->tentative) record_point(x, y, pressure, time);
  return type_->stroke_move(x, y, pressure, time);
}

bool BrushEngine::StrokeEnd(double x, double y, double pressure, double time) {
  if (!finite_point(x, y, pressure, time)) return false;
  pressure = held_pressure(pressure);
  offer_point(2, x, y, pressure, time);
  if (!type_) return false;
  SnapToRuler(x, y);
  if (!within_limit(x, y)) return false;
  record_point(x, y, pressure, time);
  return type_->stroke_end(x, y, pressure, time);
}

void BrushEngine::EndPaint() {
  if (!pic_) return;
  Pic* pic = pic_;
  FinishStroke();
  try {
    UpdatePic();
  } catch (const qv_bad_alloc&) {
    // The write-back ran out of memory with the picture's painting still open, which would stay
    // open with part of the stroke taken out of the layer. The painting's end writes back again
    // and, failing again, takes the whole stroke back.
  }
  if (pic->anime_logger && anime_log_enabled(pic)) pic->anime_logger->LogEndPaint();
  // A stroke that ended while tentative keeps what it painted; its tile copies would otherwise
  // be put back by the next stroke's revert.
  drop_tentative_tiles();
  pic_ = nullptr;
  pic->EndPaint();
  stroke_ended();
}

void BrushEngine::AbortPaint() {
  if (!pic_) return;
  Pic* pic = pic_;
  drop_tentative_tiles();
  pic_ = nullptr;
  delete pen_record;
  pen_record = nullptr;
  stroke_prepared = 0;
  pic->AbortPaint();
}

void BrushEngine::FinishStroke() {
  if (type_) {
    // The pending pixel of a hard thin line belongs to the stroke: draw it before the stroke's
    // pixels are moved into its pen-stroke object.
    type_->end_paint();
    FinishPenStrokeRecord();
  }
  ++stroke_counter;
}

void BrushEngine::UpdatePic() {
  if (pic_) pic_->Update();
}

void BrushEngine::RevertTentative() {
  if (type_) type_->revert_tiles();
}

void BrushEngine::SaveStrokeState() {
  if (type_) type_->save_state();
}

void BrushEngine::RestoreStrokeState() {
  if (type_) type_->restore_state();
}

int BrushEngine::SetColor(int rgb) {
  const uint32_t c = static_cast<uint32_t>(rgb);
  stroke_color[2] = channel_word(c, 0);
  stroke_color[1] = channel_word(c, 8);
  stroke_color[0] = channel_word(c, 16);
  return stroke_color[0];
}

bool BrushEngine::DrawStraightLine(double x0, double y0, double w0, double x1, double y1, double w1) {
  if (!type_ || !finite_all({x0, y0, w0, x1, y1, w1}) || !within_limit(x0, y0) || !within_limit(x1, y1)) return false;
  return type_->draw_line_plain(x0, y0, w0, x1, y1, w1);
}

bool BrushEngine::DrawLineFromLast(const Pos2d& from, double from_size, const Pos2d& to, double to_size) {
  return DrawStraightLine(from.x, from.y, from_size, to.x, to.y, to_size);
}

void BrushEngine::SetBrushBitmap(BrushBitmap* tip) {
  if (!tip) return;
  tip_factory->current->set_source(tip);
}

void BrushEngine::SetGeneratedTip(BrushBitmap* tip, int count) { tip_factory->current->set_override(tip, count); }

void BrushEngine::UpdatePrsTables() { prs_.UpdatePrsTables(stroke_brush); }

void BrushEngine::Idle() { UpdatePrsTables(); }

void BrushEngine::IdleBrushType() {
  if (type_) type_->idle();
}

void BrushEngine::InitSpan(c_span& span, uint32_t rgb) {
  span = c_span{};
  span.red = channel_word(rgb, 0);
  span.green = channel_word(rgb, 8);
  span.blue = channel_word(rgb, 16);
  span.source = stroke_color;
  span.source_stride = 0;
}

void BrushEngine::DrawBezier(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double pressure0, double pressure3,
                             double time0, double time3) {
  if (!type_) return;
  if (!finite_all({p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, pressure0, pressure3, time0, time3})) return;
  // The curve lies within its control points: they keep it within the limit.
  if (!within_limit(p0.x, p0.y) || !within_limit(p1.x, p1.y) || !within_limit(p2.x, p2.y) || !within_limit(p3.x, p3.y))
    return;
  type_->draw_bezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, held_pressure(pressure0), held_pressure(pressure3),
                     time0, time3);
}

void BrushEngine::DrawBezierSplit(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2) {
  draw_bezier_split(bezier4{p0, p1, p2, p3}, q0, q1, q2,
                    [this](const bezier4& b, double pa, double pb, double ta, double tb) {
                      DrawBezier(b.p0, b.p1, b.p2, b.p3, pa, pb, ta, tb);
                    });
}

void BrushEngine::DrawBezierQuarters(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2,
                                     double q3, double q4) {
  draw_bezier_quarters(bezier4{p0, p1, p2, p3}, q0, q1, q2, q3, q4,
                       [this](const bezier4& b, double pa, double pb, double ta, double tb) {
                         DrawBezier(b.p0, b.p1, b.p2, b.p3, pa, pb, ta, tb);
                       });
}

void brush_engine_draw_bezier(BrushEngine* engine, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double pressure0,
                              double pressure3) {
  if (engine) engine->DrawBezier(p0, p1, p2, p3, pressure0, pressure3, 0, 0);
}

void BrushEngine::StartPenStrokeRecord(int paint_mode) {
  if (paint_mode != paint_mode_pen || !recording_allowed_ || !pic_) return;
  Layer* layer = pic_->GetCurrentLayer();
  if (!layer || !layer->vector) return;
  auto record = std::make_unique<c_pen_points>();
  if (stroke_brush) {
    record->brush = new c_brush;
    record->brush->assign(*stroke_brush);
  }
  record->color = short3(stroke_color[0], stroke_color[1], stroke_color[2]);
  delete pen_record;  // one left by a painting that never ended
  pen_record = record.release();
}

void BrushEngine::FinishPenStrokeRecord() {
  if (!pen_record) return;
  std::unique_ptr<c_pen_points> record(pen_record);
  pen_record = nullptr;
  Layer* layer = pic_ ? pic_->GetCurrentLayer() : nullptr;
  if (!layer) return;
  // The stroke's pixels must be in the layer before they move into the stroke's object, and the
  // work surface no longer holds the layer's pixels once they have moved.
  pic_->Update();
  if (!record->brush)
    if (c_brush* brush = GetBrush()) {
      record->brush = new c_brush;
      record->brush->assign(*brush);
    }
  record->update_bounds();
  c_pen_points* stroke = record.get();
  layer->pen_strokes.push_back(stroke);
  record.release();
  stroke->image_object = layer->NewVecObject();
  pic_->SetPaperTileStates(paper_not_loaded);
  if (pic_->paint_record) pic_->paint_record->pen_stroke = stroke;
}

BrushBitmap* BrushEngine::use_tip_of(c_brush* brush) {
  BrushBitmap* before = tip_source();
  if (brush && brush->tip) {
    if (!brush->tip->tip) brush->tip->load_tip();
    SetBrushBitmap(brush->tip->tip);
  }
  return before;
}

void BrushEngine::ReplayStroke(Pic* pic, PicView* view, c_pen_points* stroke) {
  if (!pic || !stroke) return;
  std::vector<c_pen_point> points;
  for (const c_pen_point* p : stroke->raw_points)
    if (finite_point(p->x, p->y, p->pressure, p->time)) points.push_back(*p);

  // The whole set-up (type, size, tip, curves, kernel, stroke opacity) and the colour the brush
  // refills with come from the recorded stroke, whatever brush and colour are current.
  pic->SetCurrentCommand(command_replay_stroke, nullptr);
  i_paint_colors* cm = colors();
  const uint32_t drawing = cm->drawing_color();
  c_brush* pinned_before = replay_brush_;
  replay_brush_ = stroke->brush ? stroke->brush : pinned_before;
  BrushBitmap* tip_before = use_tip_of(stroke->brush);
  const bool unreadable_before = tip_unreadable;
  tip_unreadable = false;
  cm->set_drawing_color(rgb_of_words(stroke->color.first, stroke->color.second, stroke->color.third));
  rendering_stroke_ = true;
  on_exit restore{[&] {
    cm->set_drawing_color(drawing);
    replay_brush_ = pinned_before;
    SetBrushBitmap(tip_before);
    tip_unreadable = unreadable_before;
    stroke_brush = nullptr;
    rendering_stroke_ = false;
    // A replay that failed half-way leaves no stroke being recorded: the next stroke, maybe on a
    // raster layer, must not finish it. The picture closes its own side.
    delete pen_record;
    pen_record = nullptr;
    pic_ = nullptr;
    pic->SetCurrentCommand(0, nullptr);
  }};

  BeginPaint(pic, view, paint_mode_pen);
  UpdatePrsTables();
  stroke_color[0] = stroke->color.first;
  stroke_color[1] = stroke->color.second;
  stroke_color[2] = stroke->color.third;
  for (size_t i = 0; i < points.size(); ++i) {
    const c_pen_point& p = points[i];
    if (i == 0)
      StrokeBegin(p.x, p.y, p.pressure, p.time);
    else if (i + 1 == points.size())
      StrokeEnd(p.x, p.y, p.pressure, p.time);
    else
      StrokeMove(p.x, p.y, p.pressure, p.time);
  }
  EndPaint();
  UpdatePic();
}

c_vec_object* BrushEngine::DrawPenStroke(Pic* pic, PicView* view, c_pen_points* stroke) {
  if (!pic || !stroke) return nullptr;
  i_paint_colors* cm = colors();
  const uint32_t drawing = cm->drawing_color();
  c_brush* pinned_before = replay_brush_;
  if (stroke->brush) replay_brush_ = stroke->brush;
  BrushBitmap* tip_before = use_tip_of(stroke->brush);
  const bool unreadable_before = tip_unreadable;
  tip_unreadable = false;
  cm->set_drawing_color(rgb_of_words(stroke->color.first, stroke->color.second, stroke->color.third));
  // The stroke already exists: drawing it along its path must not record another one.
  recording_allowed_ = false;
  rendering_stroke_ = true;
  on_exit restore{[&] {
    cm->set_drawing_color(drawing);
    replay_brush_ = pinned_before;
    SetBrushBitmap(tip_before);
    tip_unreadable = unreadable_before;
    // The stroke's brush may be freed with the stroke or an undo record; the engine keeps no
    // pointer to it.
    stroke_brush = nullptr;
    recording_allowed_ = true;
    rendering_stroke_ = false;
    pic->paint_kind = 0;
    pic->paint_view = nullptr;
    pic_ = nullptr;
  }};

  pen_lifted = 0;
  pic_ = pic;
  pic->BeginOperation(view, paint_mode_pen);
  SetupStroke(pic, view, paint_mode_pen);
  stroke_color[0] = stroke->color.first;
  stroke_color[1] = stroke->color.second;
  stroke_color[2] = stroke->color.third;
  if (stroke->path) {
    const ptrvector<vec::c_path_item>& items = stroke->path->items;
    for (int i = 0; i + 1 < items.size(); ++i) {
      const vec::c_path_item& a = *items[static_cast<unsigned>(i)];
      const vec::c_path_item& b = *items[static_cast<unsigned>(i + 1)];
      if (!a.draw_segment) continue;
      DrawBezierQuarters(a.anchor, a.out_handle, b.in_handle, b.anchor, a.pressure, a.pressure_q1, a.pressure_q2,
                         a.pressure_q3, b.pressure);
    }
  }
  if (type_) type_->end_paint();
  pic->Update();
  Layer* layer = pic->GetCurrentLayer();
  if (!layer) return nullptr;
  c_vec_object* object = layer->NewVecObject();
  pic->SetPaperTileStates(paper_not_loaded);
  return object;
}

}  // namespace paint
