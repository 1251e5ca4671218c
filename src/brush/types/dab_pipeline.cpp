// One dab from its position to the pixels: jitter, random size, rotation, the tip, tile backup,
// coverage, the rows (on the worker pool for large dabs), the span combine and the blur filter.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "brush/dab/brush_color_data.h"
#include "brush/dab/brush_data.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/kernels_avx512.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/settings/brush.h"
#include "brush/settings/span_settings.h"
#include "brush/types/brush_random.h"
#include "brush/types/brush_type.h"
#include "brush/types/covered_stretch.h"
#include "brush/types/draw_rows.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "foundation/task_mem.h"

namespace paint {

brush_random g_brush_random;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int paint_select_add = 5;
constexpr int paint_select_subtract = 6;
// Dabs of this many pixels and more may go to the worker pool, when their work pays for it.
constexpr int pooled_dab_size = 19;
// The pixels (rows x width) below which a dab is drawn in place, and the least a task gets: a
// row of the normal kernel costs about a nanosecond a pixel, and the workers are woken, handed
// the rows and waited for in a few microseconds when they are awake, tens when they sleep.
constexpr int64_t pooled_dab_work = 24 * 1024;
constexpr int64_t task_work = 8 * 1024;
// Chunks of rows per task.
constexpr int task_chunks = 4;

bool selection_mode(const Pic* pic) {
  return pic && (pic->paint_kind == paint_select_add || pic->paint_kind == paint_select_subtract);
}

int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int dab_rows::paint_row(int y, alpha_mix_sums& sums) const {
  const uint16_t* cov_row = tip_data->coverage.row(y - top);
  // The row's columns, from the dab's left edge.
  int from = x0 - left, to = x1 - left;
  if (trim) {
    covered_stretch(cov_row, from, to);
    if (from >= to) return 0;
  }
  const int a = left + from, b = left + to;
  c_span span = proto;
  span.coverage = cov_row + from;
  span.dest = paper->buffer->row(y) + a;
  span.mask = paper->selection ? paper->selection->row(y) + a : nullptr;
  span.count = b - a;
  span.x = a;
  span.y = y;
  if (mix_mode == 2 || mix_mode == wet_mix_mode) {
    span.source = colour_data->color_at(a - left, y - top);
    span.source_stride = 4;
    span.saved = colour_data->saved_at(a - left, y - top);
  }
  if (mix_mode == 2) {
    colour_data->mix_span(&span, brush);
    if (texture_effect == 2) colour_data->apply_span(&span, brush, gradient);
  }
  type->combine_planned(span, plan, sums);
  if (mix_mode == 2 && texture_effect != 2) colour_data->apply_span(&span, brush, gradient);
  if (tip_data->effect == 1)
    texture_floor_span(span.coverage, span.dest, tip_data->floor.row(y - top) + from, span.count);
  return span.count;
}

int64_t dab_rows::paint_claimed_rows(alpha_mix_sums& sums) {
  int64_t pixels = 0;
  for (;;) {
    const int from = next_row.fetch_add(chunk, std::memory_order_relaxed);
    if (from >= y1) return pixels;
    const int to = std::min(y1, from + chunk);
    for (int y = from; y < to; ++y) pixels += paint_row(y, sums);
  }
}

void c_draw_bitmap2::run() {
  if (!rows) throw "error";
  const int64_t start = steady_ns();
  pixels = rows->paint_claimed_rows(sums);
  took_ns = steady_ns() - start;
}

row_split split_dab_rows(int rows, int width, int workers) {
  row_split split;
  split.chunk = std::max(rows, 1);
  const int64_t work = static_cast<int64_t>(rows) * width;
  if (workers < 1 || rows < 2 || work < pooled_dab_work) return split;
  const int64_t tasks = std::min<int64_t>({workers + 1, work / task_work, rows});
  if (tasks < 2) return split;
  split.tasks = static_cast<int>(tasks);
  split.chunk = std::max(1, rows / (split.tasks * task_chunks));
  return split;
}

span_plan c_brush_type::plan_combine(span_kernel k) const {
  span_plan plan;
  if (!brush || !engine) return plan;
  plan.skip = false;
  const Pic* p = engine->picture();
  const int mode = p ? p->paint_kind : 0;
  if (mode == paint_select_add || mode == paint_select_subtract) {
    // The transparent colour subtracts; the has-selection flag is raised before the rows run.
    plan.select = mode == paint_select_add && !BrushEngine::colors()->transparent() ? 1 : 2;
    return plan;
  }
  if (k) {
    plan.kernel = k;
    plan.own_kernel = true;
    return plan;
  }
  plan.kernel = kernel;
  const int e = engine->prs_tables().value(bp_curve_erase, pressure);
  plan.paint = e < 2048;
  if (e > 0) {
    plan.erase = static_cast<uint32_t>(e);
    plan.erase_strength = static_cast<uint32_t>(std::clamp(brush->slots[bp_erase].w1, 0, 256));
  }
  plan.stamp = g_stroke_tags.stamp;
  plan.alpha_mix = engine->alpha_mix.mix_a2 > 0;
  // The stamp rides along with the normal kernel's pass over the row.
  if (plan.paint && plan.stamp && plan.erase == 0 && plan.kernel == kernel_normal) {
    plan.kernel = kernel_normal_stamped;
    plan.stamp = false;
  }
  return plan;
}

void c_brush_type::combine_planned(c_span& span, const span_plan& plan, alpha_mix_sums& sums) const {
  if (plan.skip) return;
  if (plan.select != 0) {
    if (!span.mask) return;
    if (plan.select == 1)
      kernel_selection_add(&span);
    else
      kernel_selection_subtract(&span);
    return;
  }
  if (plan.own_kernel) {
    plan.kernel(&span);
    return;
  }
  if (plan.paint) plan.kernel(&span);
  if (plan.erase > 0) kernel_partial_erase(&span, plan.erase, plan.erase_strength);
  if (plan.stamp) kernel_serial_stamp(&span);
  if (plan.alpha_mix) kernel_alpha_mix(&span, engine->alpha_mix, sums);
}

void c_brush_type::combine_span(c_span& span, span_kernel k, alpha_mix_sums& sums) {
  combine_planned(span, plan_combine(k), sums);
}

void c_brush_type::render_rows(c_paper* paper, int left, int top, dab_colour colour, span_kernel k, int n) {
  if (!engine || !paper || !paper->buffer) return;
  c_brush_data& tip_data = *engine->dab_tip;
  if (n < 0 || n > tip_data.coverage.size) n = tip_data.coverage.size;
  const be_bitmap& buf = *paper->buffer;
  const int y0 = std::max(0, top), y1 = std::min(top + n, buf.height);
  const int x0 = std::max(0, left), x1 = std::min(left + n, buf.width);
  if (x0 >= x1 || y0 >= y1) return;

  Pic* p = pic();
  if (p && p->paint_kind == paint_select_add && !BrushEngine::colors()->transparent()) p->has_selection = 1;
  dab_rows& rows = *rows_;
  // Made in place (a copy would read back in pieces what plan_combine has just written).
  ::new (&rows.plan) span_plan(plan_combine(k));
  const span_plan& plan = rows.plan;
  const int mix_mode = brush ? brush->mix_mode : 0;
  const bool trim = plan.select == 0 && !plan.own_kernel && !plan.alpha_mix &&
                    (plan.kernel == kernel_normal || plan.kernel == kernel_normal_stamped || !plan.paint) &&
                    mix_mode != 2 && mix_mode != wet_mix_mode;

  // The normal kernel in the type's one colour (the words init_span gives every span): every row
  // in one call, which makes its constants once (for a small dab, the calls and set-up of a span
  // per row cost as much as its pixels). None of the rows' other fields is needed then.
  const bool whole_dab = g_dab_kernel_level >= 3 && trim && plan.paint && plan.erase == 0 && !plan.stamp &&
                         (plan.kernel == kernel_normal || plan.kernel == kernel_normal_stamped) &&
                         tip_data.effect != 1;

  c_task_mgr* pool = n >= pooled_dab_size ? get_task_mgr("drawbitmap2") : nullptr;
  const row_split split = split_dab_rows(y1 - y0, x1 - x0, pool ? pool->thread_count() : 0);
  const bool in_place = split.tasks < 2 || !pool_backoff_.allow();
  if (in_place && whole_dab) {
    normal_dab_rows_avx512(tip_data.coverage.row(y0 - top) + (x0 - left),
                           static_cast<size_t>(tip_data.coverage.stride), buf.rows + y0, x0, y1 - y0, x1 - x0,
                           get_color_words(), plan.kernel == kernel_normal_stamped,
                           static_cast<uint8_t>(g_stroke_tags.serial));
    return;
  }

  // Kept from dab to dab: every field is set here, and making it afresh (clearing it first) costs
  // about as much as painting the rows of a small dab.
  rows.type = this;
  rows.paper = paper;
  rows.brush = brush;
  rows.tip_data = &tip_data;
  rows.colour_data = engine->dab_colors.get();
  rows.kernel_override = k;
  rows.colour = colour;
  rows.left = left;
  rows.top = top;
  rows.x0 = x0;
  rows.x1 = x1;
  rows.mix_mode = mix_mode;
  rows.texture_effect = brush ? brush->slots[bp_texture_effect].w1 : 0;
  rows.gradient = BrushEngine::colors()->gradient();
  init_span(rows.proto, colour);
  fill_span_settings(rows.proto, brush);
  rows.trim = trim;
  if (in_place) {
    alpha_mix_sums sums;
    for (int y = y0; y < y1; ++y) rows.paint_row(y, sums);
    engine->alpha_mix.add(sums);
    return;
  }
  rows.y1 = y1;
  rows.chunk = split.chunk;
  rows.next_row.store(y0, std::memory_order_relaxed);
  while (static_cast<int>(row_tasks_.size()) < split.tasks) row_tasks_.push_back(std::make_unique<c_draw_bitmap2>());
  for (int i = 0; i < split.tasks; ++i) {
    c_draw_bitmap2& t = *row_tasks_[static_cast<size_t>(i)];
    t.done.store(false, std::memory_order_relaxed);
    t.rows = &rows;
    t.sums = {};
    pool->add_task(&t);
  }
  const int64_t start = steady_ns();
  pool->run_tasks();
  const int64_t took = steady_ns() - start;
  // What the rows would have taken in place: all their pixels at the pace of the task that went
  // fastest (the others may have lost their processor for a while).
  int64_t pixels = 0;
  double pace = 0;
  for (int i = 0; i < split.tasks; ++i) {
    c_draw_bitmap2& t = *row_tasks_[static_cast<size_t>(i)];
    engine->alpha_mix.add(t.sums);
    t.rows = nullptr;
    pixels += t.pixels;
    if (t.pixels > 0) {
      const double p = static_cast<double>(t.took_ns) / static_cast<double>(t.pixels);
      if (pace == 0 || p < pace) pace = p;
    }
  }
  pool_backoff_.report(took, static_cast<int64_t>(pace * static_cast<double>(pixels)));
}

void c_brush_type::blur_rows(c_paper* paper, int left, int top) {
  if (!brush || !engine || !paper || !paper->buffer) return;
  const int b = brush->slots[bp_blur_2].w1;
  if (b == 0) return;
  const BrushBitmap& cov = engine->dab_tip->coverage;
  const int n = cov.size;
  be_bitmap& buf = *paper->buffer;
  const int w = buf.width, h = buf.height;
  const int y0 = std::max(0, top), y1 = std::min(top + n, h);
  const int x0 = std::max(0, left), x1 = std::min(left + n, w);
  const int64_t bb = b;
  for (int y = y0; y < y1; ++y) {
    const uint16_t* c = cov.row(y - top);
    paper_pixel* row = buf.row(y);
    for (int x = x0; x < x1; ++x) {
      if (c[x - left] == 0) continue;
      paper_pixel& px = row[x];
      const paper_pixel* nb[4] = {y > 0 ? &buf.row(y - 1)[x] : nullptr, x > 0 ? &row[x - 1] : nullptr,
                                  x + 1 < w ? &row[x + 1] : nullptr, y + 1 < h ? &buf.row(y + 1)[x] : nullptr};
      int64_t weight = px.a / 256, sb = weight * px.b, sg = weight * px.g, sr = weight * px.r, alphas = 0;
      int k = 0;
      for (const paper_pixel* q : nb) {
        if (!q) continue;
        ++k;
        alphas += q->a;
        const int64_t wq = bb * q->a / 65536;
        weight += wq;
        sb += wq * q->b;
        sg += wq * q->g;
        sr += wq * q->r;
      }
      if (weight != 0) {
        px.b = static_cast<uint16_t>(sb / weight);
        px.g = static_cast<uint16_t>(sg / weight);
        px.r = static_cast<uint16_t>(sr / weight);
      }
      const int64_t a = (bb * alphas + (1024 - k * bb) * px.a) / 1024;
      px.a = static_cast<uint16_t>(std::clamp<int64_t>(a, 0, 65535));
    }
  }
}

bool c_brush_type::backup_tiles(int left, int top, int width, int height) {
  Pic* p = pic();
  if (!p) return false;
  p->PrepareRect(left, top, width, height);
  if (!tentative) return true;
  c_paper* paper = p->GetPaper();
  if (!paper || !paper->buffer) return true;
  const be_bitmap& buf = *paper->buffer;
  const int x0 = std::max(0, left), y0 = std::max(0, top);
  const int x1 = std::min(p->width, left + width), y1 = std::min(p->height, top + height);
  if (x0 >= x1 || y0 >= y1) return true;
  for (int row = y0 / 64; row <= (y1 - 1) / 64; ++row)
    for (int col = x0 / 64; col <= (x1 - 1) / 64; ++col) {
      CanvasTile* t = paper->get_canvas_tile(col, row);
      if (t->block) continue;
      auto* block = static_cast<unsigned char*>(task_mem_alloc(64 * 64 * sizeof(paper_pixel)));
      if (!block) throw qv_bad_alloc();
      const int cw = std::min(64, buf.width - col * 64);
      for (int y = 0; y < 64 && row * 64 + y < buf.height; ++y)
        std::memcpy(block + static_cast<size_t>(y) * 64 * sizeof(paper_pixel), buf.row(row * 64 + y) + col * 64,
                    static_cast<size_t>(cw) * sizeof(paper_pixel));
      t->block = block;
    }
  return true;
}

void c_brush_type::revert_tiles() {
  Pic* p = pic();
  if (!p) return;
  c_paper* paper = p->GetPaper();
  if (!paper || !paper->buffer) return;
  const be_bitmap& buf = *paper->buffer;
  for (int row = 0; row < paper->tiles_y; ++row)
    for (int col = 0; col < paper->tiles_x; ++col) {
      CanvasTile* t = paper->get_canvas_tile(col, row);
      if (!t->block) continue;
      p->PrepareRect(col * 64, row * 64, 64, 64);
      const int cw = std::min(64, buf.width - col * 64);
      for (int y = 0; y < 64 && row * 64 + y < buf.height; ++y)
        std::memcpy(buf.row(row * 64 + y) + col * 64, t->block + static_cast<size_t>(y) * 64 * sizeof(paper_pixel),
                    static_cast<size_t>(cw) * sizeof(paper_pixel));
      task_mem_free(t->block);
      t->block = nullptr;
    }
}

void c_brush_type::drop_saved_tiles(Pic* p) {
  c_paper* paper = p ? p->GetPaper() : nullptr;
  if (!paper || !paper->snapshots) return;
  for (int row = 0; row < paper->tiles_y; ++row)
    for (int col = 0; col < paper->tiles_x; ++col) {
      CanvasTile* t = paper->get_canvas_tile(col, row);
      if (!t->block) continue;
      task_mem_free(t->block);
      t->block = nullptr;
    }
}

void c_brush_type::save_state() {
  if (tentative) return;
  tentative = 1;
  saved = {dist_acc, smooth_state, p0x, p0y, p1x, p1y, p2x, p2y, t1, t2, p1};
}

void c_brush_type::restore_state() {
  if (!tentative) return;
  if (smoothing && engine && !engine->pen_lifted)
    for (int i = 0; i < 3; ++i) draw_smooth_segment(p2x, p2y, p1, t1);
  dist_acc = saved.dist_acc;
  smooth_state = saved.smooth_state;
  p0x = saved.p0x;
  p0y = saved.p0y;
  p1x = saved.p1x;
  p1y = saved.p1y;
  p2x = saved.p2x;
  p2y = saved.p2y;
  t1 = saved.t1;
  t2 = saved.t2;
  p1 = saved.p1;
  tentative = 0;
}

void c_brush_type::dab(c_paper* paper, double x, double y, double r, dab_colour colour, span_kernel k) {
  if (!engine || !brush || !paper || !paper->buffer) return;
  engine->alpha_mix.update_running();
  if (g_stroke_tags.line_eraser_target == -1) find_line_eraser_target(paper, x, y);
  if (r == 0) r = 1.0;
  const c_brush& b = *brush;

  double jitter = b.slots[bp_jitter].d;
  if (b.slots[bp_prs_jitter].w1 != 0) jitter = jitter * pressure / 4096;
  if (b.slots[bp_layer_opacity_jitter].w1 != 0 && dab_near_enough(x, y)) {
    const int h = static_cast<int>(r * 0.5), cx = static_cast<int>(x), cy = static_cast<int>(y);
    const int px[5] = {cx, cx - h, cx + h, cx, cx}, py[5] = {cy, cy, cy, cy - h, cy + h};
    int64_t sum = 0;
    int count = 0;
    for (int i = 0; i < 5; ++i) sum_alpha_at(paper, px[i], py[i], sum, count);
    if (count > 0) jitter = jitter * static_cast<double>(sum / count) / 65536;
  }
  double cx = x, cy = y;
  if (jitter != 0) {
    const double reach = r * jitter;
    auto draw = [&] { return 2 * r * jitter * (32768.0 - g_brush_random.u16()) / 65536; };
    double dx = draw(), dy = draw();
    for (int i = 0; i < 10 && dx * dx + dy * dy > reach * reach; ++i) {
      dx = draw();
      dy = draw();
    }
    cx += dx;
    cy += dy;
  }
  const double min_size = b.slots[bp_rand_min_size].d;
  if (min_size != 100) {
    const double lo = r * min_size * 0.01, t = g_brush_random.u16() / 65536.0;
    r = std::max(0.5, (1 - t) * lo + r * t);
  }
  if (!(dab_near_enough(cx, cy) && r < dab_far_away)) return;

  const int mode = b.slots[bp_rot_mode].w1;
  double angle = 0;
  if (mode != 0) angle = b.slots[bp_rot].d * pi / 180;
  if (mode == 1) angle += travel_direction();
  if (mode == 2) angle -= travel_direction();
  angle += rot_acc;
  rot_acc += b.slots[bp_rot_point].d * pi / 180;
  if (rot_step != b.slots[bp_rot_point].d) {
    rot_acc = 0;
    rot_step = b.slots[bp_rot_point].d;
  }
  if (mode != 0 && b.slots[bp_rot_random].d != 0)
    angle += (0.5 - g_brush_random.u16() / 65536.0) * b.slots[bp_rot_random].d * 2 * pi / 360;
  // Only a rotated tip takes the angle, and with it the view's.
  if (mode != 0) {
    const paint_view_state view = get_paint_view_state(pic());
    if (mode == 4) {
      angle = -engine->tablet_azimuth * 2 * pi / 3600 + b.slots[bp_rot].d * pi / 180;
      if (view.h_mirror) angle = 2 * pi - angle;
    }
    angle -= view.angle;
  }

  if (engine->tip_unreadable) return;
  BrushBitmapFactory& factories = *engine->tip_factory;
  // A dab larger than the tips the factory makes is drawn at the largest one, centred on its
  // point as the dab itself would be.
  if (b.aa || r > 0.5) {
    const BrushBitmap_factory& f = *factories.current;
    const double fitted = mode != 0 ? f.fitting_rotated_size(2 * r, angle, f.capacity()) : f.fitting_size(2 * r);
    if (fitted < 2 * r) r = fitted / 2;
  }
  int left = static_cast<int>(std::floor(cx - r)), top = static_cast<int>(std::floor(cy - r));
  const double fx = cx - r - left, fy = cy - r - top;
  const double d = 2 * r;
  BrushBitmap* tip = nullptr;
  bool scaled = false;  // the coverage made in place of the tip
  Pic* p = pic();
  const bool use_selection = !selection_mode(p) && p && p->has_selection;
  const int opacity = static_cast<int>(dab_opacity * opacity_factor);
  if (b.aa || r > 0.5) {
    if (b.aa && r <= 0.001) return;
    if (mode != 0) {
      BrushBitmap* scratch = factories.advance()->scratch_tip();
      int margin = 0;
      tip = factories.advance()->get_rotated(d, fx, fy, angle, scratch, &margin);
      left -= margin;
      top -= margin;
    } else {
      BrushBitmap_factory* f = factories.advance();
      // A plain dab's coverage (its tip times the opacity) is made in place where the factory can.
      c_brush_data& data = *engine->dab_tip;
      if (data.plain(brush, use_selection))
        scaled = f->get_tip_scaled(d, fx, fy, static_cast<uint32_t>(std::clamp(opacity, 0, 256)), data.coverage);
      tip = scaled ? &data.coverage : f->get_tip(d, fx, fy);
    }
  } else if (b.prs_bits & 1) {
    tip = factories.advance()->get_tip(1.0, fx, fy);
  } else {
    tip = factories.advance()->get_tip(1.0, 0, 0);
    left = static_cast<int>(cx - 0.5 + fx);
    top = static_cast<int>(cy - 0.5 + fy);
  }
  if (!tip) return;
  const int n = tip->size;
  // The rows and the blur below write inside this square alone: it is noted as written, by the
  // picture when it prepares the square.
  bool noted = false;
  if (left < seg_left || top < seg_top || left + n > seg_right || top + n > seg_bottom) {
    if (!backup_tiles(left, top, n, n)) return;
    noted = p->prepare_notes(paper);
  }
  if (!noted) paper->note_written(left, top, n, n);

  update_dab_color(paper, static_cast<int>(cx), static_cast<int>(cy), colour);
  engine->dab_colors->set_window(n);
  if (scaled)
    engine->dab_tip->took_coverage(tip);
  else
    engine->dab_tip->build_coverage(tip, p, left, top, opacity, brush, use_selection);
  render_rows(paper, left, top, colour, k, n);
  if (!selection_mode(p) && b.slots[bp_blur_2].w1 != 0) blur_rows(paper, left, top);
}

}  // namespace paint
