#include "vector/conv_vec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/path.h"

namespace paint {

namespace {

// Means of 24.8 coordinates; the sum is taken wide so that no pair of in-range values overflows.
int mean(int a, int b) { return static_cast<int>((static_cast<int64_t>(a) + b) / 2); }

int64_t span(int a, int b) { return static_cast<int64_t>(a) - b; }

bool in_box(const c_cv_point* p, int left, int top, int right, int bottom) {
  return p->x256 >= left && p->x256 <= right && p->y256 >= top && p->y256 <= bottom;
}

std::unique_ptr<c_cv_bezier> make_half(const c_cv_bezier& parent, int x0, int y0, int x1, int y1, int x2, int y2,
                                       int x3, int y3) {
  auto h = std::make_unique<c_cv_bezier>();
  h->x0 = x0, h->y0 = y0, h->x1 = x1, h->y1 = y1, h->x2 = x2, h->y2 = y2, h->x3 = x3, h->y3 = y3;
  const int left = std::min({x0, x1, x2, x3}), right = std::max({x0, x1, x2, x3});
  const int top = std::min({y0, y1, y2, y3}), bottom = std::max({y0, y1, y2, y3});
  for (c_cv_point* p : parent.points)
    if (in_box(p, left, top, right, bottom)) h->points.push_back(p);
  return h;
}

}  // namespace

c_cv_bezier::~c_cv_bezier() {
  delete first_half;
  delete second_half;
}

void c_cv_bezier::refine(int k) {
  for (int i = 1; i < k; ++i) {
    split(i);
    update_coverage();
    if (static_cast<int64_t>(coverage) * 2 < points.size()) return;
  }
}

void c_cv_bezier::split(int i) {
  if (i == 0) return;
  if (std::llabs(span(y3, y0)) <= 2 && std::llabs(span(x3, x0)) < 3) return;
  if (!first_half) {
    const int qx0 = mean(x0, x1), qy0 = mean(y0, y1), qx1 = mean(x1, x2), qy1 = mean(y1, y2);
    const int qx2 = mean(x2, x3), qy2 = mean(y2, y3);
    const int rx0 = mean(qx0, qx1), ry0 = mean(qy0, qy1), rx1 = mean(qx1, qx2), ry1 = mean(qy1, qy2);
    const int sx = mean(rx0, rx1), sy = mean(ry0, ry1);
    auto first = make_half(*this, x0, y0, qx0, qy0, rx0, ry0, sx, sy);
    auto second = make_half(*this, sx, sy, rx1, ry1, qx2, qy2, x3, y3);
    first_half = first.release();
    second_half = second.release();
  }
  first_half->refine(i - 1);
  second_half->refine(i - 1);
}

int c_cv_bezier::update_coverage() {
  coverage = first_half ? first_half->update_coverage() + second_half->update_coverage() : points.size();
  return coverage;
}

c_conv_vec::~c_conv_vec() { clear(); }

void c_conv_vec::clear() {
  delete_all(points);
  delete_all(segments);
}

void c_conv_vec::add_point(double x, double y, double pressure) {
  if (!is_path_coordinate(x) || !is_path_coordinate(y)) throw "error";
  const int x256 = static_cast<int>(x * 256), y256 = static_cast<int>(y * 256);
  if (!points.empty() && points.back()->x256 == x256 && points.back()->y256 == y256) return;
  auto p = std::make_unique<c_cv_point>();
  p->x256 = x256;
  p->y256 = y256;
  p->pressure = pressure;
  points.push_back(p.get());
  p.release();
}

void c_conv_vec::compute_tangents() {
  const int n = points.size();
  auto dir = [this](int from, int to) {
    return vec2d_normalize(Vec2d(static_cast<double>(points[to]->x256) - points[from]->x256,
                                 static_cast<double>(points[to]->y256) - points[from]->y256));
  };
  for (int i = 1; i + 1 < n; ++i) points[i]->tangent = vec2d_normalize(vec2d_add(dir(i - 1, i), dir(i, i + 1)));
  points[0]->tangent = dir(0, 1);
  points[n - 1]->tangent = dir(n - 2, n - 1);
}

void c_conv_vec::convert() {
  const int n = points.size();
  if (n < 2) return;
  run_start = 0;
  run_end = n;
  compute_tangents();
  while (run_start < n - 1) {
    std::unique_ptr<c_cv_bezier> s = fit_run(100);
    if (!s) return;
    const int64_t c = s->points.size();
    if (c > 5 && s->update_coverage() < c * 19 / 20) {
      run_end = (run_end + run_start) / 2;
      continue;
    }
    segments.push_back(s.get());
    s.release();
    run_start = run_end - 1;
    run_end = n;
  }
}

std::unique_ptr<c_cv_bezier> c_conv_vec::fit_run(int a) {
  if (run_end - run_start < 3) return nullptr;
  std::unique_ptr<c_cv_bezier> best;
  for (; a >= 0; a -= 5) {
    try_candidate(a, a, best);
    // Once the equal pair leads and its control box misses a tenth of the run, shorter handles
    // would only shrink the box further.
    if (best->handle1_percent == a && best->handle2_percent == a &&
        count_in_control_box(a, a) < (run_end - run_start) * 9 / 10)
      break;
    for (int k = 0; k < a; k += 5) {
      try_candidate(a, k, best);
      try_candidate(k, a, best);
    }
  }
  return best;
}

c_conv_vec::handles c_conv_vec::handle_points(int a, int b) const {
  const c_cv_point* s = points[run_start];
  const c_cv_point* e = points[run_end - 1];
  const double chord = distance(s->x256, s->y256, e->x256, e->y256);
  return {s->x256 + s->tangent.x * chord * a * 0.01, s->y256 + s->tangent.y * chord * a * 0.01,
          e->x256 - e->tangent.x * chord * b * 0.01, e->y256 - e->tangent.y * chord * b * 0.01};
}

void c_conv_vec::try_candidate(int a, int b, std::unique_ptr<c_cv_bezier>& best) {
  const c_cv_point* s = points[run_start];
  const c_cv_point* e = points[run_end - 1];
  const handles h = handle_points(a, b);
  auto cand = std::make_unique<c_cv_bezier>();
  cand->x0 = s->x256, cand->y0 = s->y256;
  cand->x1 = static_cast<int>(h.x1), cand->y1 = static_cast<int>(h.y1);
  cand->x2 = static_cast<int>(h.x2), cand->y2 = static_cast<int>(h.y2);
  cand->x3 = e->x256, cand->y3 = e->y256;
  cand->handle1_percent = a;
  cand->handle2_percent = b;
  const int end = std::min(run_end, points.size());
  for (int i = run_start; i < end; ++i) cand->points.push_back(points[i]);
  cand->refine(6);
  if (best && best->update_coverage() >= cand->update_coverage()) return;
  best = std::move(cand);
}

int c_conv_vec::count_in_control_box(int a, int b) const {
  const c_cv_point* s = points[run_start];
  const c_cv_point* e = points[run_end - 1];
  const handles h = handle_points(a, b);
  const double left = std::trunc(std::min({double(s->x256), double(e->x256), h.x1, h.x2}));
  const double right = std::trunc(std::max({double(s->x256), double(e->x256), h.x1, h.x2}));
  const double top = std::trunc(std::min({double(s->y256), double(e->y256), h.y1, h.y2}));
  const double bottom = std::trunc(std::max({double(s->y256), double(e->y256), h.y1, h.y2}));
  int count = 0;
  for (int i = run_start; i < run_end; ++i) {
    const c_cv_point* p = points[i];
    if (p->x256 >= left && p->x256 <= right && p->y256 >= top && p->y256 <= bottom) ++count;
  }
  return count;
}

}  // namespace paint
