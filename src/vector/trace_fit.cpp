#include "vector/trace_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/layer.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "foundation/dib.h"

namespace paint {

namespace {

constexpr int tile_side = 64;
// Boxes at least this wide read row sums: a row's sums are made once for every box over it.
constexpr int prefix_box_width = 128;

// 24.8 fixed point, truncated; coordinates beyond any canvas are held at +-2^30 so that midpoint
// sums stay inside int.
int to_fixed(double v) {
  const double f = v * 256;
  if (!(f > -1073741824.0)) return -1073741824;
  if (!(f < 1073741824.0)) return 1073741824;
  return static_cast<int>(f);
}

int mid(int a, int b) { return (a + b) / 2; }

}  // namespace

trace_image::trace_image(Pic* pic) : pic_(pic) {
  if (!pic_) return;
  // The trace reads the composite image's greys.
  pic_->finish_whole_compose();
  reference_ = pic_->GetReferenceLayer();
  if (!reference_ && !pic_->composite) return;
  width_ = pic_->width;
  height_ = pic_->height;
  if (reference_) {
    tiles_x_ = pic_->tiles_x;
    const size_t n = static_cast<size_t>(pic_->tiles_x) * static_cast<size_t>(pic_->tiles_y);
    planes_.resize(n);
    loaded_.assign(n, 0);
  }
}

trace_image::~trace_image() = default;

const unsigned char* trace_image::alpha_plane(int col, int row) {
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(tiles_x_) + static_cast<size_t>(col);
  if (!loaded_[i]) {
    loaded_[i] = 1;
    c_tile_r view(reference_->GetImageTile(col, row));
    if (const unsigned char* src = view.data()) {
      auto plane = std::make_unique<unsigned char[]>(tile_side * tile_side);
      for (int k = 0; k < tile_side * tile_side; ++k) plane[k] = src[k * 4 + 3];
      planes_[i] = std::move(plane);
    }
  }
  return planes_[i].get();
}

int trace_image::grey(int x, int y) const {
  const unsigned char* p = pic_->composite->pixel_address(x + 1, y + 1);
  return (77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8;
}

int trace_image::sample_score(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (reference_) {
    const unsigned char* plane = alpha_plane(x / tile_side, y / tile_side);
    const int v = plane ? plane[(y % tile_side) * tile_side + x % tile_side] : 0;
    return v == 0 ? -1 : std::min(v, 50);
  }
  const int g = grey(x, y);
  if (g < 155) return 100;
  if (g == 255) return -51;
  return 255 - g;
}

int64_t trace_image::darkness_sum(int x0, int y0, int x1, int y1) {
  int64_t sum = 0;
  if (reference_) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1;) {
        const int col = x / tile_side, end = std::min(x1, col * tile_side + tile_side - 1);
        if (const unsigned char* plane = alpha_plane(col, y / tile_side)) {
          const unsigned char* r = plane + (y % tile_side) * tile_side;
          for (int i = x; i <= end; ++i) sum += r[i % tile_side];
        }
        x = end + 1;
      }
    return sum;
  }
  if (x1 - x0 + 1 >= prefix_box_width) {
    for (int y = y0; y <= y1; ++y) {
      const int32_t* row = darkness_prefix(y);
      sum += row[x1 + 1] - row[x0];
    }
    return sum;
  }
  for (int y = y0; y <= y1; ++y) {
    const unsigned char* p = pic_->composite->pixel_address(x0 + 1, y + 1);
    int64_t row = 0;
    for (int x = x0; x <= x1; ++x, p += 3) row += 255 - ((77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8);
    sum += row;
  }
  return sum;
}

const int32_t* trace_image::darkness_prefix(int y) {
  if (prefix_.empty()) prefix_.resize(static_cast<size_t>(height_));
  std::unique_ptr<int32_t[]>& row = prefix_[static_cast<size_t>(y)];
  if (!row) {
    // At most 30000 columns of 255: the sums fit an int32.
    row = std::make_unique<int32_t[]>(static_cast<size_t>(width_) + 1);
    const unsigned char* p = pic_->composite->pixel_address(1, y + 1);
    int32_t s = 0;
    row[0] = 0;
    for (int x = 0; x < width_; ++x, p += 3) {
      s += 255 - ((77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8);
      row[x + 1] = s;
    }
  }
  return row.get();
}

int m_bezier_i::score(trace_image& image, int depth) {
  if (depth <= 0) {
    scored = image.sample_score(x0 / 256, y0 / 256);
    return scored;
  }
  // De Casteljau at t = 0.5 with integer midpoints.
  const int ax = mid(x0, x1), ay = mid(y0, y1), bx = mid(x1, x2), by = mid(y1, y2), cx = mid(x2, x3),
            cy = mid(y2, y3);
  const int dx = mid(ax, bx), dy = mid(ay, by), ex = mid(bx, cx), ey = mid(by, cy);
  const int mx = mid(dx, ex), my = mid(dy, ey);
  m_bezier_i first(x0, y0, ax, ay, dx, dy, mx, my), second(mx, my, ex, ey, cx, cy, x3, y3);
  int s = first.score(image, depth - 1) + second.score(image, depth - 1);
  if (s < -200) s -= 200;
  if (s < -100) s -= 100;
  scored = s;
  return s;
}

m_bezier::m_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3)
    : p{p0, p1, p2, p3},
      fixed(std::make_unique<m_bezier_i>(to_fixed(p0.x), to_fixed(p0.y), to_fixed(p1.x), to_fixed(p1.y),
                                         to_fixed(p2.x), to_fixed(p2.y), to_fixed(p3.x), to_fixed(p3.y))) {}

m_bezier::~m_bezier() = default;

m_bezier* best_scored_bezier(const std::vector<std::unique_ptr<m_bezier>>& candidates) {
  m_bezier* best = nullptr;
  for (const auto& c : candidates)
    if (!best || c->score > best->score) best = c.get();
  return best;
}

void fit_segment_to_image(trace_image& image, const SubPath& source, SubPath& copy, int i, int spread_degrees) {
  if (i < 0 || i + 1 >= source.items.size() || i + 1 >= copy.items.size()) return;
  const Pos2d a = source.items[i]->anchor, b = source.items[i + 1]->anchor;
  const Pos2d h = source.items[i]->out_handle, k = source.items[i + 1]->in_handle;
  const double chord = distance(a.x, a.y, b.x, b.y);
  if (chord == 0 || distance(a.x, a.y, h.x, h.y) == 0 || distance(b.x, b.y, k.x, k.y) == 0) return;
  const double base = std::atan2(h.y - a.y, h.x - a.x) * 180 / std::numbers::pi;
  std::vector<std::unique_ptr<m_bezier>> candidates;
  candidates.reserve(1 + static_cast<size_t>(2 * spread_degrees + 1) * 39);
  candidates.push_back(std::make_unique<m_bezier>(a, h, k, b));
  for (int d = -spread_degrees; d <= spread_degrees; ++d) {
    const double angle = (base + d) * std::numbers::pi / 180;
    const double ux = std::cos(angle), uy = std::sin(angle);
    for (int step = 1; step <= 39; ++step) {
      const double len = step * chord / 40;
      candidates.push_back(std::make_unique<m_bezier>(a, Pos2d(a.x + len * ux, a.y + len * uy), k, b));
    }
  }
  for (auto& c : candidates) c->score = c->fixed->score(image, 5);
  const m_bezier* best = best_scored_bezier(candidates);
  if (!best || best->score <= 0) return;
  copy.items[i]->out_handle = best->p[1];
  copy.items[i + 1]->in_handle = best->p[2];
}

std::unique_ptr<SubPath> fit_path_to_image(trace_image& image, const SubPath& source) {
  std::unique_ptr<SubPath> copy(source.Clone());
  for (int i = 0; i + 1 < source.items.size(); ++i) fit_segment_to_image(image, source, *copy, i, i == 0 ? 2 : 0);
  return copy;
}

double pressure_from_image(trace_image& image, double x, double y, double brush_size, int shape_percent) {
  const double r = brush_size / 2;
  const double left = std::max(0.0, x - r), right = std::min(x + r, image.width() - 1.0);
  const double top = std::max(0.0, y - r), bottom = std::min(y + r, image.height() - 1.0);
  // Ends beyond the picture are empty boxes; anything else fits an int.
  if (!(left <= right) || !(top <= bottom)) return 1.0;
  const int x0 = static_cast<int>(left), x1 = static_cast<int>(right);
  const int y0 = static_cast<int>(top), y1 = static_cast<int>(bottom);
  if (x1 < x0 || y1 < y0) return 1.0;
  const int64_t count = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
  const double d = static_cast<double>(image.darkness_sum(x0, y0, x1, y1)) / static_cast<double>(count) / 63;
  const double f = std::max(0.4, std::min(1.0, d));
  return f * shape_percent * 0.01;
}

void set_trace_pressures(trace_image& image, SubPath& fine, double brush_size, int shape_percent) {
  const int n = fine.items.size();
  if (n == 0) return;
  std::vector<double> p(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const Pos2d& a = fine.items[j]->anchor;
    p[j] = pressure_from_image(image, a.x, a.y, brush_size, shape_percent);
  }
  p[0] /= 2;
  if (n > 1) p[n - 1] /= 2;
  for (int pass = 0; pass < 100; ++pass)
    for (int j = 1; j + 1 < n; ++j) p[j] = 0.98 * p[j] + 0.01 * p[j - 1] + 0.01 * p[j + 1];
  for (int j = 0; j < n; ++j) fine.items[j]->pressure = p[j];
}

}  // namespace paint
