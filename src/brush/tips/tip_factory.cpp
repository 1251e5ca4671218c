#include "brush/tips/tip_factory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <memory>
#include <new>

#include "brush/settings/brush_params.h"
#include "brush/tips/area_resample.h"

namespace paint {

namespace {

constexpr int default_tip_side = 400;

int rotated_side(double size, int margin) { return static_cast<int>(size + 3) + 2 * margin; }

}  // namespace

int rotation_margin(double angle, double size) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double grow = std::max(std::abs(c - s) - 1, std::abs(c + s) - 1);
  return static_cast<int>(std::max(0.0, std::ceil(grow * size * 0.5)));
}

int dab_capacity() { return static_cast<int>(max_brush_size() * 1.5); }

BrushBitmap_factory::BrushBitmap_factory() : BrushBitmap_factory(dab_capacity()) {}

// Slots, accumulators and the scratch tip have the capacity + 2 (trunc(1.5 x maximum + 2)).
BrushBitmap_factory::BrushBitmap_factory(int capacity)
    : acc_h(static_cast<unsigned>(std::max(capacity, 1) + 2), std::max(capacity, 1) + 2),
      acc_v(static_cast<unsigned>(std::max(capacity, 1) + 2), std::max(capacity, 1) + 2),
      max_scaled(std::max(capacity, 1)),
      scratch(new BrushBitmap(max_scaled + 2)) {
  cache.resize(static_cast<unsigned>(max_scaled + 2));
  try {
    for (reused_tip& r : reused_) r.tip = std::make_unique<BrushBitmap>(reused_side);
  } catch (...) {
    delete scratch;
    throw;
  }
}

BrushBitmap_factory::~BrushBitmap_factory() {
  drop_cache();
  delete default_tip;
  delete scratch;
}

void BrushBitmap_factory::drop_cache() {
  // The reused tips name levels by address: a level made later may get the same one.
  for (reused_tip& r : reused_) r.len = 0;
  across_.from = nullptr;
  small_size_.from = nullptr;
  for (BrushBitmap*& level : cache) {
    delete level;
    level = nullptr;
  }
}

void BrushBitmap_factory::set_source(BrushBitmap* tip) {
  if (tip == source) return;
  source = tip;
  drop_cache();
  build_chain(320);
  build_chain(240);
  build_chain(200);
}

void BrushBitmap_factory::use_default_tip() {
  if (!default_tip) {
    // A factory of a smaller capacity (never below 600 from the setting) could not resample
    // the full 400 pixels.
    const int side = std::min(default_tip_side, max_scaled);
    default_tip = new BrushBitmap(side);
    for (int y = 0; y < side; ++y) std::fill(default_tip->row(y), default_tip->row(y) + side, 255);
  }
  set_source(default_tip);
}

void BrushBitmap_factory::set_override(BrushBitmap* tip, int count) {
  override_tip = count > 0 ? tip : nullptr;
  override_count = override_tip ? count : 0;
}

BrushBitmap* BrushBitmap_factory::take_override() {
  BrushBitmap* tip = override_tip;
  if (!tip) return nullptr;
  if (--override_count <= 0) {
    override_tip = nullptr;
    override_count = 0;
  }
  return tip;
}

BrushBitmap* BrushBitmap_factory::cached(int n) const {
  if (n <= 0 || n >= cache.size()) return nullptr;
  return cache[static_cast<size_t>(n)];
}

BrushBitmap* BrushBitmap_factory::cached_at_least(int n) const {
  for (int i = std::max(n, 1); i < cache.size(); ++i)
    if (cache[static_cast<size_t>(i)]) return cache[static_cast<size_t>(i)];
  return nullptr;
}

BrushBitmap* BrushBitmap_factory::half_of(const BrushBitmap* tip) {
  if (!tip) throw "error";
  const int n = tip->size / 2;
  auto* half = new BrushBitmap(n);
  for (int y = 0; y < n; ++y) {
    const uint16_t* a = tip->row(2 * y);
    const uint16_t* b = tip->row(2 * y + 1);
    uint16_t* out = half->row(y);
    for (int x = 0; x < n; ++x)
      out[x] = static_cast<uint16_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
  }
  return half;
}

BrushBitmap* BrushBitmap_factory::get_size(int n) {
  if (n <= 0 || n >= cache.size() || n > max_scaled) return nullptr;
  // Setting the default source builds the chains, which may make this very level.
  if (!source) use_default_tip();
  BrushBitmap*& slot = cache[static_cast<size_t>(n)];
  if (slot) return slot;
  // Cached levels come from the source only, never from a pending override.
  if (BrushBitmap* twice = cached(2 * n))
    slot = half_of(twice);
  else
    slot = resample(best_source(n), n, 0, 0, nullptr);
  // A new level may be the best source of a size asked for before.
  small_size_.from = nullptr;
  return slot;
}

BrushBitmap* BrushBitmap_factory::best_source(double size) const {
  BrushBitmap* from = cached_at_least(static_cast<int>(std::max(2.0, size * 1.2)));
  return from ? from : source;
}

void BrushBitmap_factory::build_chain(int n) {
  for (; n > 2; n /= 2) get_size(n);
}

BrushBitmap* BrushBitmap_factory::get_tip(double size, double fx, double fy) {
  if (std::isnan(size) || std::isnan(fx) || std::isnan(fy)) return nullptr;
  if (fx < 0) fx += 1;
  if (fy < 0) fy += 1;
  if (!override_tip && size > cached_path_size) return get_size(static_cast<int>(std::min<double>(size, max_scaled)));
  // The scratch tip holds size + the offset, rounded up: one pixel less keeps it within capacity.
  return scale(std::min<double>(size, max_scaled - 1), fx, fy, scratch);
}

BrushBitmap* BrushBitmap_factory::get_tip_scaled(double size, double fx, double fy, uint32_t scale, BrushBitmap& out) {
  // get_tip's way to a small tip of the scratch (scale, then resample_reused), without its
  // fallbacks: an override, a cached level, a tip of reused_least or more. A NaN fails the range
  // checks.
  if (override_tip || !(size <= cached_path_size)) return nullptr;
  if (fx < 0) fx += 1;
  if (fy < 0) fy += 1;
  if (!(fx >= 0 && fx <= 1) || !(fy >= 0 && fy <= 1)) return nullptr;
  // The source and width of the last size asked for stand until the levels change.
  if (!(size == small_size_.asked && small_size_.from)) {
    const double fitted = std::min<double>(size, max_scaled - 1);
    if (!(fitted >= 0 && fitted <= max_scaled)) return nullptr;
    if (!source) use_default_tip();
    const BrushBitmap* from = best_source(fitted);
    if (!from || from->size <= 0) return nullptr;
    small_size_ = {size, fitted, from, job_for(from, fitted, 0, 0, 0).h};
  }
  const double fitted = small_size_.fitted;
  const int len = static_cast<int>(std::ceil(fitted + std::max(fx, fy)));
  if (len >= reused_least) return nullptr;
  return resample_from_across({small_size_.from, small_size_.h, static_cast<uint32_t>(fx * 256),
                               static_cast<uint32_t>(fy * 256), len},
                              &out, scale);
}

double BrushBitmap_factory::fitting_rotated_size(double size, double angle, int limit) const {
  size = std::min<double>(size, limit);
  while (size > 1 && rotated_side(size, rotation_margin(angle, size)) > limit)
    size = std::max(1.0, std::floor(size - 1));
  return size;
}

BrushBitmap* BrushBitmap_factory::scale(double size, double fx, double fy, BrushBitmap* output) {
  if (!(size >= 0 && size <= max_scaled) || !(fx >= 0 && fx <= 1) || !(fy >= 0 && fy <= 1)) return nullptr;
  BrushBitmap* from = take_override();
  if (from) return resample(from, size, fx, fy, output);
  if (!source) use_default_tip();
  from = best_source(size);
  return output ? resample_reused(from, size, fx, fy, output) : resample(from, size, fx, fy, output);
}

BrushBitmap* BrushBitmap_factory::resample(BrushBitmap* from, double size, double fx, double fy,
                                           BrushBitmap* output) {
  if (!from || !(size >= 0 && size <= max_scaled) || !(fx >= 0 && fx <= 1) || !(fy >= 0 && fy <= 1)) return nullptr;
  return resample_checked(from, size, fx, fy, output, static_cast<int>(std::ceil(size + std::max(fx, fy))));
}

BrushBitmap* BrushBitmap_factory::resample_checked(BrushBitmap* from, double size, double fx, double fy,
                                                   BrushBitmap* output, int len) {
  const int s = from->size;
  const int side = static_cast<int>(acc_h.width);
  if (s <= 0 || s + 2 > side) return nullptr;
  if (len + 2 > side || (output && len > output->capacity())) return nullptr;

  const resample_job job = job_for(from, size, fx, fy, len);
  BrushBitmap* out = output ? output : new BrushBitmap(len);
  out->size = len;
  out->border_cleared = 0;
  area_resample(job, acc_h, acc_v, *out);
  return out;
}

BrushBitmap* BrushBitmap_factory::resample_reused(BrushBitmap* from, double size, double fx, double fy,
                                                  BrushBitmap* output) {
  if (!from || !(size >= 0 && size <= max_scaled) || !(fx >= 0 && fx <= 1) || !(fy >= 0 && fy <= 1)) return nullptr;
  const int len = static_cast<int>(std::ceil(size + std::max(fx, fy)));
  const int s = from->size;
  if (s <= 0) return resample_checked(from, size, fx, fy, output, len);
  // The job resample makes of the same request.
  const resample_job job = job_for(from, size, fx, fy, len);
  const uint32_t h = job.h, x_start = job.x_start, y_start = job.y_start;
  // Tips under reused_least are made about as quickly as they are looked up and copied.
  if (len < reused_least) {
    if (BrushBitmap* out = resample_from_across(job, output)) return out;
    return resample_checked(from, size, fx, fy, output, len);
  }
  if (len > reused_side) return resample_checked(from, size, fx, fy, output, len);
  auto copy = [len](const BrushBitmap& in, BrushBitmap& out) {
    for (int y = 0; y < len; ++y) std::memcpy(out.row(y), in.row(y), static_cast<size_t>(len) * sizeof(uint16_t));
  };
  reused_tip* seen = nullptr;
  for (reused_tip& r : reused_)
    if (r.len == len && r.from == from && r.h == h && r.x_start == x_start && r.y_start == y_start) seen = &r;
  if (seen && seen->kept) {
    if (len > output->capacity()) return nullptr;
    output->size = len;
    output->border_cleared = 0;
    copy(*seen->tip, *output);
    return output;
  }
  BrushBitmap* out = resample(from, size, fx, fy, output);
  if (!out) return nullptr;
  // A tip is copied only when its request comes a second time: along a curved stroke, whose
  // offsets seldom repeat, the copies would cost more than they save.
  if (seen) {
    copy(*out, *seen->tip);
    seen->kept = true;
    return out;
  }
  reused_tip& r = reused_[reused_next_];
  reused_next_ = (reused_next_ + 1) % reused_count;
  r.from = from;
  r.h = h;
  r.x_start = x_start;
  r.y_start = y_start;
  r.len = len;
  r.kept = false;
  return out;
}

resample_job BrushBitmap_factory::job_for(const BrushBitmap* from, double size, double fx, double fy, int len) {
  return {from, static_cast<uint32_t>(size * 256 / from->size), static_cast<uint32_t>(fx * 256),
          static_cast<uint32_t>(fy * 256), len};
}

BrushBitmap* BrushBitmap_factory::resample_from_across(const resample_job& job, BrushBitmap* output, uint32_t scale) {
  const BrushBitmap* from = job.from;
  const uint32_t h = job.h, x_start = job.x_start, y_start = job.y_start;
  if (from->size > 16 || job.len > 16 || job.len > output->capacity() || x_start >= across_kept::offsets ||
      y_start >= across_kept::offsets)
    return nullptr;
  if (across_.from != from || across_.h != h) {
    across_.from = from;
    across_.h = h;
    across_.made.reset();
    across_.refused.reset();
    across_.down_made.reset();
    across_.down_refused.reset();
  }
  if (!across_.rows) {
    across_.rows.reset(new (std::nothrow) across_rows[across_kept::offsets]);
    across_.downs.reset(new (std::nothrow) down_rows[across_kept::offsets]);
    if (!across_.rows || !across_.downs) {
      across_.rows.reset();
      across_.downs.reset();
      return nullptr;
    }
  }
  across_rows& rows = across_.rows[x_start];
  if (!across_.made[x_start]) {
    if (across_.refused[x_start]) return nullptr;
    if (!resample_across(job, rows)) {
      across_.refused.set(x_start);
      return nullptr;
    }
    across_.made.set(x_start);
  }
  down_rows& down = across_.downs[y_start];
  if (!across_.down_made[y_start] && !across_.down_refused[y_start]) {
    if (resample_down_rows(job, down))
      across_.down_made.set(y_start);
    else
      across_.down_refused.set(y_start);
  }
  if (!(across_.down_made[y_start] ? resample_down(job, rows, down, *output, scale)
                                   : resample_down(job, rows, *output, scale, down_form::streamed)))
    return nullptr;
  output->size = job.len;
  output->border_cleared = 0;
  return output;
}

BrushBitmap* BrushBitmap_factory::get_rotated(double size, double fx, double fy, double angle, BrushBitmap* output,
                                              int* margin) {
  if (margin) *margin = 0;
  if (std::isnan(size) || !std::isfinite(angle) || std::isnan(fx) || std::isnan(fy)) return nullptr;
  // The rotated square must fit the dab buffers (and the given output): a larger dab is drawn
  // at the largest size that fits.
  const int limit = output ? std::min(max_scaled, output->capacity()) : max_scaled;
  size = fitting_rotated_size(size, angle, limit);
  const int m = rotation_margin(angle, size);
  if (rotated_side(size, m) > limit) return nullptr;

  const int n = static_cast<int>(std::max(1.0, size));
  BrushBitmap* from = take_override();
  if (!from) from = get_size(n);
  if (!from) from = source;
  if (!from || from->size <= 0) return nullptr;
  from->clear_border();

  const int s = from->size;
  const double k = s / size;
  const int side = rotated_side(size, m);
  if (margin) *margin = m;
  BrushBitmap* out = output ? output : new BrushBitmap(side);
  out->size = side;
  out->border_cleared = 0;

  // Inverse mapping in 16.16 fixed point (64 bits, so that no position can overflow): element
  // (0, 0) lies at (1 - fx - m, 1 - fy - m) from the dab's origin; a step along a row and a step
  // down each add their truncated vector.
  const double ca = std::cos(angle), sa = std::sin(angle), c = s / 2.0;
  const double o = (1 - fx - m - size / 2) * k, r = (1 - fy - m - size / 2) * k;
  const int64_t start_i = static_cast<int64_t>((o * ca - r * sa + c) * 65536);
  const int64_t start_g = static_cast<int64_t>((o * sa + r * ca + c) * 65536);
  const int64_t across_i = static_cast<int64_t>(k * ca * 65536), across_g = static_cast<int64_t>(k * sa * 65536);
  const int64_t down_i = static_cast<int64_t>(k * std::cos(angle + std::numbers::pi / 2) * 65536);
  const int64_t down_g = static_cast<int64_t>(k * std::sin(angle + std::numbers::pi / 2) * 65536);
  for (int y = 0; y < side; ++y) {
    int64_t I = start_i + y * down_i, G = start_g + y * down_g;
    uint16_t* row = out->row(y);
    for (int x = 0; x < side; ++x, I += across_i, G += across_g) {
      if (I < 0 || G < 0 || (I >> 16) - 1 >= s || (G >> 16) - 1 >= s) {
        row[x] = 0;
        continue;
      }
      const int sx = static_cast<int>(I >> 16), sy = static_cast<int>(G >> 16) - 1;
      const uint32_t j = static_cast<uint32_t>(I >> 8) & 255, g = static_cast<uint32_t>(G >> 8) & 255;
      const uint16_t* r0 = from->row(sy);
      const uint16_t* r1 = from->row(sy + 1);
      const uint32_t v = ((255 - j) * (255 - g) * r0[sx - 1] + j * (255 - g) * r0[sx] + (255 - j) * g * r1[sx - 1] +
                          j * g * r1[sx]) >>
                         16;
      row[x] = static_cast<uint8_t>(v);
    }
  }
  return out;
}

}  // namespace paint
