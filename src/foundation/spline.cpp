#include "foundation/spline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "foundation/base_helpers.h"

c_spline::c_spline() = default;

c_spline::~c_spline() { delete_all(points_); }

void c_spline::add_point(double x, double y) { insert_point(x, y, points_.size()); }

void c_spline::insert_point(double x, double y, int i) {
  if (!std::isfinite(x) || !std::isfinite(y) || i < 0 || i > points_.size()) throw "error";
  // The text form has no sign: a curve that could not be written back is never made.
  points_.insert(static_cast<unsigned>(i), new c_spline_point{std::max(x, 0.0), std::max(y, 0.0)});
}

void c_spline::delete_point(int i) {
  if (i <= 0 || i >= points_.size() - 1) return;
  delete points_[static_cast<size_t>(i)];
  points_.erase(static_cast<unsigned>(i));
}

void c_spline::build() {
  int n = points_.size();
  if (n != built_count_) {
    size_t len = static_cast<size_t>(n) + 3;
    for (auto* a : {&x_, &y_, &z_, &d_, &h_}) a->assign(len, 0.0);
    built_count_ = n;
  }
  if (n <= 2) {
    for (int i = 0; i < n; ++i) {
      x_[static_cast<size_t>(i)] = points_[static_cast<size_t>(i)]->x;
      y_[static_cast<size_t>(i)] = points_[static_cast<size_t>(i)]->y;
    }
    curve_count_ = n;
    return;
  }

  int m = 0;
  for (const c_spline_point* p : points_) {
    if (m > 0 && !(p->x > x_[static_cast<size_t>(m - 1)])) continue;
    x_[static_cast<size_t>(m)] = p->x;
    y_[static_cast<size_t>(m)] = p->y;
    ++m;
  }
  curve_count_ = m;

  double* x = x_.data();
  double* y = y_.data();
  double* z = z_.data();
  double* d = d_.data();  // holds the slopes s[i + 1] until each is replaced by a diagonal entry
  double* h = h_.data();
  z[0] = 0;
  z[m - 1] = 0;
  for (int i = 0; i + 1 < m; ++i) {
    h[i] = x[i + 1] - x[i];
    d[i + 1] = (y[i + 1] - y[i]) / h[i];
  }
  if (m < 3) return;
  z[1] = d[2] - d[1];
  d[1] = 2 * (x[2] - x[0]);
  for (int i = 1; i <= m - 3; ++i) {
    double t = h[i] / d[i];
    z[i + 1] = (d[i + 2] - d[i + 1]) - t * z[i];
    d[i + 1] = 2 * (x[i + 2] - x[i]) - t * h[i];
  }
  z[m - 2] = z[m - 2] - h[m - 2] * z[m - 1];
  for (int i = m - 2; i >= 1; --i) z[i] = (z[i] - h[i] * z[i + 1]) / d[i];
}

double c_spline::eval(double x) {
  if (built_count_ < 2) return std::isnan(x) ? 0 : x;
  if (built_count_ == 2) {
    if (!std::isfinite(x)) x = x > 0 ? 1 : 0;
    return y_[0] + x * (y_[1] - y_[0]);
  }
  int n = curve_count_;
  if (n == 1) return y_[0];
  if (!std::isfinite(x)) x = x > 0 ? x_[static_cast<size_t>(n - 1)] : x_[0];

  int lo = 0, hi = n - 1;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (x_[static_cast<size_t>(mid)] < x)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0) --lo;
  size_t i = static_cast<size_t>(lo);
  double w = x_[i + 1] - x_[i];
  double t = x - x_[i];
  double zi = z_[i], zj = z_[i + 1];
  return y_[i] + t * ((y_[i + 1] - y_[i]) / w - w * (2 * zi + zj) + t * (3 * zi + t * (zj - zi) / w));
}

namespace {

AnsiString fixed_4096(double v) {
  double scaled = std::trunc(v * 4096);
  // The reader takes unsigned ints: a value beyond them could not be read back at all.
  if (scaled > INT_MAX) scaled = INT_MAX;
  if (!(scaled > 0)) scaled = 0;
  return int_to_str(static_cast<int>(scaled));
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

AnsiString spline_to_text(const c_spline* spline) {
  if (!spline) return AnsiString();
  AnsiString out;
  for (const c_spline_point* p : spline->points()) {
    if (!out.empty()) out += ' ';
    out += fixed_4096(p->x) + " " + fixed_4096(p->y);
  }
  return out;
}

c_spline* spline_from_text(const AnsiString& text) {
  auto spline = std::make_unique<c_spline>();
  if (text.empty()) {
    spline->add_point(0, 0);
    spline->add_point(1, 1);
  } else {
    const char* cursor = text.c_str();
    const char* end = cursor + text.size();
    while (cursor < end) {
      int x = parse_uint(cursor);
      int y = parse_uint(cursor);
      spline->add_point(x / 4096.0, y / 4096.0);
    }
  }
  spline->build();
  return spline.release();
}

int parse_uint(const char*& cursor) {
  while (is_blank(*cursor)) ++cursor;
  const char* digits = cursor;
  while (*cursor >= '0' && *cursor <= '9') ++cursor;
  AnsiString number(digits, static_cast<size_t>(cursor - digits));
  while (is_blank(*cursor)) ++cursor;
  return str_to_int(number);  // no digits: the conversion error
}
