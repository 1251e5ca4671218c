#include "vector/stroke_fit.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

#include "brush/kernels/bezier_halves.h"
#include "brush/types/bisector.h"
#include "document/path.h"
#include "foundation/dprint.h"
#include "vector/bezier.h"

namespace vec {

namespace {

stroke_fit_shared g_shared;

constexpr int max_run_points = 800;
constexpr int smooth_passes = 100;
constexpr int emit_levels = 3;
constexpr double min_quarter_pressure = 0.02;
constexpr double trim_distance = 5;

// Truncated toward zero and held to the int range: only coordinates far beyond any canvas reach
// the ends, and a box of saturated corners still holds the points that saturated alike.
int truncated(double v) {
  const double f = std::trunc(v);
  if (!(f > INT_MIN)) return INT_MIN;
  if (!(f < INT_MAX)) return INT_MAX;
  return static_cast<int>(f);
}

int fixed256(double v) { return truncated(v * 256); }

int mean(int a, int b) { return static_cast<int>((static_cast<long long>(a) + b) / 2); }

Vec2d unit(double x, double y) { return vec2d_normalize(Vec2d(x, y)); }

double length(const Pos2d& a, const Pos2d& b) { return distance(a.x, a.y, b.x, b.y); }

std::unique_ptr<c_stroke_point> stroke_point_at(const Pos2d& p, double pressure) {
  auto s = std::make_unique<c_stroke_point>();
  s->x = p.x;
  s->y = p.y;
  s->x256 = fixed256(p.x);
  s->y256 = fixed256(p.y);
  s->pressure = pressure;
  return s;
}

void push_point(ptrvector<c_stroke_point>& list, std::unique_ptr<c_stroke_point> p) {
  list.push_back(p.get());
  p.release();
}

// Control points as x0, y0, ..., y3.
struct fixed_cubic {
  int c[8];
};

// A point's fixed-point position, copied out of the run once per fit so that the counting walks
// plain pairs instead of following a pointer per point and candidate.
struct fixed_xy {
  int x, y;
};

std::vector<fixed_xy> fixed_positions(stroke_points points) {
  std::vector<fixed_xy> xy(points.size());
  for (size_t i = 0; i < points.size(); ++i) xy[i] = {points[i]->x256, points[i]->y256};
  return xy;
}

// Scratch lists of the counting, one per halving level, each as long as the run.
struct count_scratch {
  count_scratch(int levels, size_t n) : lists(static_cast<size_t>(levels + 1) * n), stride(n) {}
  fixed_xy* level(int d) { return lists.data() + static_cast<size_t>(d) * stride; }
  std::vector<fixed_xy> lists;
  size_t stride;
};

int count_in_pieces(const fixed_cubic& q, const fixed_xy* pts, int n, int depth, int expected, bool early_stop,
                    count_scratch& scratch) {
  if (n == 0) return 0;
  const int* c = q.c;
  const int left = std::min({c[0], c[2], c[4], c[6]}), right = std::max({c[0], c[2], c[4], c[6]});
  const int top = std::min({c[1], c[3], c[5], c[7]}), bottom = std::max({c[1], c[3], c[5], c[7]});
  auto inside = [&](const fixed_xy& p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
  if (depth == 0) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += inside(pts[i]);
    return k;
  }
  fixed_xy* kept = scratch.level(depth);
  int k = 0;
  for (int i = 0; i < n; ++i) {
    kept[k] = pts[i];
    k += inside(pts[i]);
  }
  fixed_cubic a, b;
  for (int axis = 0; axis < 2; ++axis) {
    const int p0 = c[axis], p1 = c[2 + axis], p2 = c[4 + axis], p3 = c[6 + axis];
    const int q0 = mean(p0, p1), q1 = mean(p1, p2), q2 = mean(p2, p3);
    const int r0 = mean(q0, q1), r1 = mean(q1, q2);
    const int s = mean(r0, r1);
    a.c[axis] = p0, a.c[2 + axis] = q0, a.c[4 + axis] = r0, a.c[6 + axis] = s;
    b.c[axis] = s, b.c[2 + axis] = r1, b.c[4 + axis] = q2, b.c[6 + axis] = p3;
  }
  const int first = count_in_pieces(a, kept, k, depth - 1, expected / 2, early_stop, scratch);
  if (early_stop && expected > 20 && expected * 0.2 > first) return first;
  return first + count_in_pieces(b, kept, k, depth - 1, expected / 2, early_stop, scratch);
}

int count_curve(const m_bezier_i& q, const std::vector<fixed_xy>& points, int depth, int expected, bool early_stop,
                count_scratch& scratch) {
  const fixed_cubic f{{q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3}};
  return count_in_pieces(f, points.data(), static_cast<int>(points.size()), depth, expected, early_stop, scratch);
}

// The counts of one curve at several depths in one walk: bit D of `wanted` asks for the count at
// depth D, which lands in res[D]. A node `level` halvings below the curve is a leaf for depth
// level; the deeper depths go on into its halves, and the second half is walked only for the
// depths whose early stop did not end them. Every depth gets the count a walk of its own gives.
void count_depths(const fixed_cubic& q, const fixed_xy* pts, int n, int level, uint32_t wanted, int expected,
                  bool early_stop, count_scratch& scratch, int* res) {
  if (n == 0) {
    for (uint32_t bits = wanted; bits; bits &= bits - 1) res[std::countr_zero(bits)] = 0;
    return;
  }
  const int* c = q.c;
  const int left = std::min({c[0], c[2], c[4], c[6]}), right = std::max({c[0], c[2], c[4], c[6]});
  const int top = std::min({c[1], c[3], c[5], c[7]}), bottom = std::max({c[1], c[3], c[5], c[7]});
  auto inside = [&](const fixed_xy& p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
  const uint32_t deeper = level >= 31 ? 0 : wanted & ~((2u << level) - 1);
  if (!deeper) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += inside(pts[i]);
    res[level] = k;
    return;
  }
  fixed_xy* kept = scratch.level(level);
  int k = 0;
  for (int i = 0; i < n; ++i) {
    kept[k] = pts[i];
    k += inside(pts[i]);
  }
  if (wanted >> level & 1) res[level] = k;
  fixed_cubic a, b;
  for (int axis = 0; axis < 2; ++axis) {
    const int p0 = c[axis], p1 = c[2 + axis], p2 = c[4 + axis], p3 = c[6 + axis];
    const int q0 = mean(p0, p1), q1 = mean(p1, p2), q2 = mean(p2, p3);
    const int r0 = mean(q0, q1), r1 = mean(q1, q2);
    const int s = mean(r0, r1);
    a.c[axis] = p0, a.c[2 + axis] = q0, a.c[4 + axis] = r0, a.c[6 + axis] = s;
    b.c[axis] = s, b.c[2 + axis] = r1, b.c[4 + axis] = q2, b.c[6 + axis] = p3;
  }
  int first[32], second[32];
  count_depths(a, kept, k, level + 1, deeper, expected / 2, early_stop, scratch, first);
  uint32_t need_second = 0;
  for (uint32_t bits = deeper; bits; bits &= bits - 1) {
    const int d = std::countr_zero(bits);
    if (early_stop && expected > 20 && expected * 0.2 > first[d])
      res[d] = first[d];
    else
      need_second |= 1u << d;
  }
  if (!need_second) return;
  count_depths(b, kept, k, level + 1, need_second, expected / 2, early_stop, scratch, second);
  for (uint32_t bits = need_second; bits; bits &= bits - 1) {
    const int d = std::countr_zero(bits);
    res[d] = first[d] + second[d];
  }
}

// What the candidates of one run counted, by handle steps: a fit that fails is tried again on
// the same run with a lower ratio, often at the same or a smaller depth, with mostly the same
// candidates. Each candidate is counted once at its depth and every smaller depth a retry can
// ask for.
struct count_memo {
  struct entry {
    int l, o;
    uint32_t known;
    int counts[32];
  };
  const c_stroke_point* const* run = nullptr;
  size_t size = 0;
  bool early_stop = false;
  std::vector<entry> entries;

  void start(stroke_points points, bool early) {
    if (run == points.data() && size == points.size() && early_stop == early) return;
    run = points.data(), size = points.size(), early_stop = early;
    entries.clear();
  }
  entry* find(int l, int o) {
    for (entry& e : entries)
      if (e.l == l && e.o == o) return &e;
    return nullptr;
  }
};

// The depths a retry of the fit may count at after one at `depth`: those of the lower ratios.
uint32_t retry_depths(int depth) {
  uint32_t bits = 1u << depth;
  for (int d = 6; d < depth; ++d) bits |= 1u << d;
  return bits;
}

int count_depth(double ratio) {
  if (ratio > 0.95) return 10;
  if (ratio > 0.9) return 9;
  if (ratio > 0.8) return 8;
  if (ratio > 0.7) return 7;
  return 6;
}

Pos2d position(const c_stroke_point* p) { return Pos2d(p->x, p->y); }

// The point at t = q / 4 by halving, as the pressure samples of the outline are taken.
Pos2d quarter_point(const paint::bezier4& b, int q) {
  paint::bezier4 left, right, l2, r2;
  paint::split_bezier_half(b, left, right);
  if (q == 2) return right.p0;
  paint::split_bezier_half(q == 1 ? left : right, l2, r2);
  return r2.p0;
}

double nearest_pressure(const ptrvector<c_stroke_point>& points, const Pos2d& at) {
  double best = INFINITY, pressure = 0;
  for (const c_stroke_point* p : points) {
    const double dx = p->x - at.x, dy = p->y - at.y, d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      pressure = p->pressure;
    }
  }
  return pressure;
}

}  // namespace

stroke_fit_shared& stroke_fit_state() { return g_shared; }

void reset_stroke_fit_state() { g_shared = stroke_fit_shared{}; }

m_bezier_i::m_bezier_i(double x0_, double y0_, double x1_, double y1_, double x2_, double y2_, double x3_, double y3_)
    : x0(truncated(x0_)), y0(truncated(y0_)), x1(truncated(x1_)), y1(truncated(y1_)), x2(truncated(x2_)),
      y2(truncated(y2_)), x3(truncated(x3_)), y3(truncated(y3_)) {}

m_bezier::m_bezier(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d, double pressure_a,
                   double pressure_d)
    : p0(a), p1(b), p2(c), p3(d), pressure0(pressure_a), pressure1(pressure_d),
      box_curve(std::make_unique<m_bezier_i>(a.x * 256, a.y * 256, b.x * 256, b.y * 256, c.x * 256, c.y * 256,
                                             d.x * 256, d.y * 256)) {}

c_stroke::~c_stroke() {
  delete_stroke_points(points);
  delete_beziers(beziers);
}

void c_stroke::AddPoint(double x, double y, double pressure) {
  if (!paint::is_path_coordinate(x) || !paint::is_path_coordinate(y) || !std::isfinite(pressure)) return;
  take_point(Pos2d(x, y), pressure);
}

void c_stroke::take_point(const Pos2d& n, double pressure) {
  const double x = n.x, y = n.y;
  switch (window_count) {
    case 0:
      p0 = Pos2d(x - 1, y - 1);
      p1 = n;
      last_pressure = pressure;
      window_count = 1;
      return;
    case 1:
      p2 = n;
      window_count = 2;
      return;
    case 2:
      p0 = paint::reflect_on_bisector(p1, p2, n);
      window_count = 3;
      break;
    default:
      break;
  }
  Pos2d c1, c2;
  curve_handles(p0, p1, p2, n, c1, c2);
  EmitSegment(p1, c1, c2, p2, last_pressure, pressure, emit_levels);
  p0 = p1;
  p1 = p2;
  p2 = n;
  last_pressure = pressure;
}

void c_stroke::Finish() {
  if (window_count < 3) return;
  const Pos2d end = paint::reflect_on_bisector(p2, p1, p0);
  take_point(end, 1.0);
  push_point(points, stroke_point_at(end, 1.0));
  window_count = 0;
}

void c_stroke::EmitSegment(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d, double start_pressure,
                           double end_pressure, int levels) {
  if (levels <= 0) {
    push_point(points, stroke_point_at(a, start_pressure));
    return;
  }
  paint::bezier4 first, second;
  paint::split_bezier_half({a, b, c, d}, first, second);
  const double middle = (start_pressure + end_pressure) / 2;
  EmitSegment(first.p0, first.p1, first.p2, first.p3, start_pressure, middle, levels - 1);
  EmitSegment(second.p0, second.p1, second.p2, second.p3, middle, end_pressure, levels - 1);
}

void c_stroke::Smooth() {
  const int n = points.size();
  const double w = smooth_weight, wp = smooth_weight_pressure;
  // The sweeps run over plain arrays and the points take the result at the end: the same sums in
  // the same order as on the points themselves, without a pointer per point and step.
  std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n)), ps(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) xs[j] = points[j]->x, ys[j] = points[j]->y, ps[j] = points[j]->pressure;
  double* const x = xs.data();
  double* const y = ys.data();
  double* const pr = ps.data();
  auto smooth_at = [&](int j) {
    x[j] = w * x[j - 1] + (1 - 2 * w) * x[j] + w * x[j + 1];
    y[j] = w * y[j - 1] + (1 - 2 * w) * y[j] + w * y[j + 1];
    pr[j] = wp * pr[j - 1] + (1 - 2 * wp) * pr[j] + wp * pr[j + 1];
  };
  for (int pass = 0; pass < smooth_passes; ++pass) {
    for (int j = 1; j <= n - 2; ++j) smooth_at(j);
    for (int j = n - 2; j >= 1; --j) smooth_at(j);
  }
  for (int j = 1; j <= n - 2; ++j) {
    points[j]->x = x[j];
    points[j]->y = y[j];
    points[j]->pressure = pr[j];
    points[j]->x256 = fixed256(points[j]->x);
    points[j]->y256 = fixed256(points[j]->y);
  }
}

std::unique_ptr<Path> c_stroke::BuildPath() {
  g_shared.early_stop = true;
  delete_beziers(beziers);
  Smooth();
  fit_runs(beziers, stroke_points(points.begin(), points.end()));
  if (beziers.empty()) return nullptr;
  auto path = std::make_unique<Path>();
  auto first = std::make_unique<c_path_item>();
  first->anchor = beziers[0]->p0;
  first->pressure = beziers[0]->pressure0;
  path->items.push_back(first.release());
  for (const m_bezier* s : beziers) {
    c_path_item* last = path->items.back();
    const paint::bezier4 curve{s->p0, s->p1, s->p2, s->p3};
    double* quarters[3] = {&last->pressure_q1, &last->pressure_q2, &last->pressure_q3};
    for (int q = 1; q <= 3; ++q)
      *quarters[q - 1] = std::max(min_quarter_pressure, nearest_pressure(points, quarter_point(curve, q)));
    last->out_handle = s->p1;
    auto item = std::make_unique<c_path_item>();
    item->in_handle = s->p2;
    item->anchor = s->p3;
    item->pressure = s->pressure1;
    path->items.push_back(item.release());
  }
  return path;
}

void stroke_tangents(stroke_points points) {
  const size_t n = points.size();
  if (n < 3) return;
  for (size_t i = 1; i + 1 < n; ++i) {
    const c_stroke_point &a = *points[i - 1], &b = *points[i + 1];
    c_stroke_point& p = *points[i];
    const Vec2d in = unit(p.x - a.x, p.y - a.y), out = unit(b.x - p.x, b.y - p.y);
    p.tangent = vec2d_normalize(vec2d_add(in, out));
  }
  points[0]->tangent = unit(points[1]->x - points[0]->x, points[1]->y - points[0]->y);
  points[n - 1]->tangent = unit(points[n - 1]->x - points[n - 2]->x, points[n - 1]->y - points[n - 2]->y);
}

int count_inside(const m_bezier_i& curve, stroke_points points, int depth, int expected, bool early_stop) {
  if (points.empty()) return 0;
  depth = std::max(0, depth);
  count_scratch scratch(depth, points.size());
  return count_curve(curve, fixed_positions(points), depth, expected, early_stop, scratch);
}

void count_inside_depths(const m_bezier_i& curve, stroke_points points, int max_depth, int expected, bool early_stop,
                         int* counts) {
  max_depth = std::clamp(max_depth, 0, 31);
  std::fill(counts, counts + max_depth + 1, 0);
  if (points.empty()) return;
  count_scratch scratch(max_depth, points.size());
  const std::vector<fixed_xy> xy = fixed_positions(points);
  const fixed_cubic f{{curve.x0, curve.y0, curve.x1, curve.y1, curve.x2, curve.y2, curve.x3, curve.y3}};
  int res[32];
  const uint32_t all = max_depth == 31 ? ~0u : (2u << max_depth) - 1;
  count_depths(f, xy.data(), static_cast<int>(xy.size()), 0, all, expected, early_stop, scratch, res);
  std::copy(res, res + max_depth + 1, counts);
}

m_bezier* pick_best(const ptrvector<m_bezier>& candidates) {
  m_bezier* best = nullptr;
  double best_handles = 0;
  for (m_bezier* c : candidates) {
    const double handles = length(c->p0, c->p1) + length(c->p3, c->p2);
    if (!best || c->inside > best->inside || (c->inside == best->inside && handles > best_handles)) {
      best = c;
      best_handles = handles;
    }
  }
  return best;
}

namespace {

std::unique_ptr<m_bezier> fit_cubic_counted(stroke_points points, double ratio, count_memo* memo) {
  const int m = static_cast<int>(points.size());
  if (m == 0) return nullptr;
  const c_stroke_point& first = *points.front();
  const c_stroke_point& last = *points.back();
  const Pos2d a = position(&first), d = position(&last);
  if (m <= 2) return std::make_unique<m_bezier>(a, a, d, d, first.pressure, last.pressure);

  const double chord = length(a, d);
  const Vec2d u1(first.tangent.x * chord / 480, first.tangent.y * chord / 480);
  const Vec2d u2(-last.tangent.x * chord / 480, -last.tangent.y * chord / 480);
  const int depth = std::max(0, g_shared.depth);
  const bool early_stop = g_shared.early_stop;
  count_scratch scratch(depth, points.size());
  const std::vector<fixed_xy> xy = fixed_positions(points);

  ptrvector<m_bezier> kept;
  struct owner {
    ptrvector<m_bezier>& list;
    ~owner() { delete_beziers(list); }
  } cleanup{kept};
  auto try_candidate = [&](int l, int o) {
    auto c = std::make_unique<m_bezier>(a, Pos2d(a.x + l * u1.x, a.y + l * u1.y), Pos2d(d.x + o * u2.x, d.y + o * u2.y),
                                        d, first.pressure, last.pressure);
    c->handle1_step = l;
    c->handle2_step = o;
    if (!memo || depth > 31) {
      c->inside = count_curve(*c->box_curve, xy, depth, m, early_stop, scratch);
    } else {
      count_memo::entry* e = memo->find(l, o);
      if (!e || !(e->known >> depth & 1)) {
        if (!e) {
          memo->entries.push_back({l, o, 0, {}});
          e = &memo->entries.back();
        }
        const m_bezier_i& q = *c->box_curve;
        const fixed_cubic f{{q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3}};
        const uint32_t wanted = retry_depths(depth) & ~e->known;
        int res[32];
        count_depths(f, xy.data(), m, 0, wanted, m, early_stop, scratch, res);
        for (int dd = 0; dd < 32; ++dd)
          if (wanted >> dd & 1) e->counts[dd] = res[dd];
        e->known |= wanted;
      }
      c->inside = e->counts[depth];
    }
    c->box_curve->count = c->inside;
    if (c->inside > m * ratio) {
      kept.push_back(c.get());
      c.release();
    }
  };
  for (int l = 40; l <= 200; l += 40)
    for (int o = 40; o <= 200; o += 40) try_candidate(l, o);
  if (const m_bezier* best = pick_best(kept)) {
    const int bl = best->handle1_step, bo = best->handle2_step;
    for (int l = bl + 10; l <= bl + 30; l += 10)
      for (int o = bo + 10; o <= bo + 30; o += 10) try_candidate(l, o);
  }
  m_bezier* best = pick_best(kept);
  if (!best) return nullptr;
  kept.remove(best);
  return std::unique_ptr<m_bezier>(best);
}

}  // namespace

std::unique_ptr<m_bezier> fit_cubic(stroke_points points, double ratio) { return fit_cubic_counted(points, ratio, nullptr); }

void fit_runs(ptrvector<m_bezier>& segments, stroke_points points) {
  stroke_tangents(points);
  const int n = static_cast<int>(points.size());
  int end = std::min(2000, n);
  double ratio = 0.99;
  bool first = true;
  const int appended_before = segments.size();
  count_memo memo;
  int i = 0;
  while (i < n - 1) {
    if (end - i < 3) end = i + 3;
    if (n - end < 8) end = n;
    if (end - i > max_run_points) end = i + max_run_points;
    if (n / 3 < end - i) end = i + n / 3;
    if (first && n / 5 < end - i) end = i + n / 5;
    // The limits above can leave a run of a short list without a point past its start, and the
    // fit would then never move on: a run always reaches at least one point further.
    end = std::max(end, i + 2);
    g_shared.depth = count_depth(ratio);
    if (end == n) ratio = 0;
    const stroke_points run = points.subspan(static_cast<size_t>(i), static_cast<size_t>(end - i));
    memo.start(run, g_shared.early_stop);
    std::unique_ptr<m_bezier> seg = fit_cubic_counted(run, ratio, &memo);
    if (seg) {
      ratio = 0.99;
      segments.push_back(seg.release());
      first = false;
      i = end - 1;
      end = std::min(end + 199, n);
    } else {
      ratio = std::max(0.0, ratio - 0.07);
    }
  }
  if (segments.size() == appended_before) dprint("...");
}

void trim_path_ends(Path* path, double zoom) {
  if (!path) return;
  ptrvector<c_path_item>& items = path->items;
  auto close = [zoom](const c_path_item* a, const c_path_item* b) {
    return length(a->anchor, b->anchor) * zoom < trim_distance;
  };
  while (items.size() > 3 && close(items[0], items[1])) {
    delete items[0];
    items.erase(0);
  }
  while (items.size() > 3 && close(items[items.size() - 1], items[items.size() - 2])) {
    delete items.back();
    items.pop_back();
  }
}

void remove_item_and_refit(ptrvector<c_path_item>& items, c_path_item* item) {
  const int b = items.index_of(item);
  if (b < 0) return;
  if (b > 0 && b < items.size() - 1) {
    c_path_item& a = *items[b - 1];
    c_path_item& c = *items[b + 1];
    ptrvector<c_stroke_point> samples;
    struct owner {
      ptrvector<c_stroke_point>& list;
      ~owner() { delete_stroke_points(list); }
    } cleanup{samples};
    auto sample = [&](const c_path_item& from, const c_path_item& to) {
      for (double t = 0; t < 1; t += 0.1)
        push_point(samples, stroke_point_at(bezier_point(from.anchor, from.out_handle, to.in_handle, to.anchor, t), 1.0));
    };
    sample(a, *item);
    sample(*item, c);
    const stroke_points list(samples.begin(), samples.end());
    stroke_tangents(list);
    samples[0]->tangent = unit(a.out_handle.x - a.anchor.x, a.out_handle.y - a.anchor.y);
    samples.back()->tangent = unit(c.anchor.x - c.in_handle.x, c.anchor.y - c.in_handle.y);
    if (std::unique_ptr<m_bezier> s = fit_cubic(list, 0)) {
      a.out_handle = s->p1;
      c.in_handle = s->p2;
    }
  }
  items.erase(static_cast<unsigned>(b));
  delete item;
}

void delete_stroke_points(ptrvector<c_stroke_point>& list) { delete_all_items(list); }

void delete_beziers(ptrvector<m_bezier>& list) { delete_all(list); }

}  // namespace vec
