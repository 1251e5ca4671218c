#pragma once
// Makes the tip of every dab from one source tip: a cache of the source at integer sizes (built
// by area resampling and 2 x 2 halvings), area resampling at sub-pixel offsets for small dabs,
// and bilinear rotation.

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>

#include "brush/tips/area_resample.h"
#include "brush/tips/brush_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/ptrvector.h"

namespace paint {

// Every size is fixed at construction from the maximum brush size setting (clamped to its range
// 400 .. 800), which is why that setting needs a restart. capacity() = trunc(1.5 x maximum) is
// the largest tip the factory hands out: every tip it returns, cached, scaled or rotated, has a
// size of at most capacity(), so the dab buffers sized from the same setting always hold it; a
// larger request is clamped to it. Owns the cached levels, the scratch tip, the default tip and
// the accumulators; never the source or the override tip. Not thread-safe: the scratch tip and the
// accumulators are shared by every request, so one factory prepares one dab at a time.
class BrushBitmap_factory {
 public:
  // The capacity from the maximum brush size setting as it is now.
  BrushBitmap_factory();
  // A capacity fixed by the caller: the engine reads dab_capacity() once and sizes every dab
  // buffer and factory from that one value, so a setting changed during the run cannot make a
  // factory's tips larger than the buffers made before it.
  explicit BrushBitmap_factory(int capacity);
  virtual ~BrushBitmap_factory();
  BrushBitmap_factory(const BrushBitmap_factory&) = delete;
  BrushBitmap_factory& operator=(const BrushBitmap_factory&) = delete;

  // A new source drops every cached level and builds the chains from 320, 240 and 200 pixels;
  // the source that is already set changes nothing.
  void set_source(BrushBitmap* tip);
  // The full 400 x 400 tip, made once, as the source.
  void use_default_tip();
  // The next count requests use this tip instead of the source.
  void set_override(BrushBitmap* tip, int count);

  // The level in slot n; null for n <= 0 or past the slots.
  BrushBitmap* cached(int n) const;
  // The first level at n or above.
  BrushBitmap* cached_at_least(int n) const;
  // A new tip of half the size (rounded down), each element the mean of a 2 x 2 block. Throws
  // "error" for a null tip.
  static BrushBitmap* half_of(const BrushBitmap* tip);
  // The cached level of size n, made (by halving level 2n, else by scaling) and cached when
  // missing; null for a size the factory cannot make.
  BrushBitmap* get_size(int n);
  void build_chain(int n);

  // The tip of an unrotated dab of diameter size whose top-left corner lies fx, fy past a pixel
  // (a negative fraction has 1 added). Above 60 pixels (without override) the cached level of the
  // truncated size, else the scratch tip, valid until the next request. Null when there is none.
  BrushBitmap* get_tip(double size, double fx, double fy);
  // The tip get_tip(size, fx, fy) would make, each element times scale (the low 16 bits of the
  // product: a plain dab's coverage at opacity scale), straight into out with its size set. Only
  // for the small tips made from the source rows across; null, with out untouched, for any other
  // request (the caller then makes the tip and scales it itself).
  BrushBitmap* get_tip_scaled(double size, double fx, double fy, uint32_t scale, BrushBitmap& out);
  // Area resampling of the best source into output (its size set, its allocation kept), or into
  // a new tip owned by the caller when output is null. Null when nothing can be drawn: no source,
  // a source too large for the accumulators, a size outside 0 .. capacity(), a fraction outside
  // 0 .. 1, or an output too small.
  BrushBitmap* scale(double size, double fx, double fy, BrushBitmap* output);
  // The tip of a dab rotated by angle (radians), in output (or a new tip owned by the caller),
  // with margin extra pixels on every side, by which the caller moves the dab's origin up and
  // left. A dab whose rotated square would pass capacity() (or the output's allocation) is made
  // smaller until it fits.
  BrushBitmap* get_rotated(double size, double fx, double fy, double angle, BrushBitmap* output, int* margin);

  // Dabs above this size use cached integer sizes and ignore their sub-pixel offset.
  static constexpr double cached_path_size = 60;
  // The diameter get_tip draws a dab of diameter size at: size itself, or the largest tip the
  // factory makes when size is larger. A dab placed from this size stays centred on its point.
  double fitting_size(double size) const {
    if (!override_tip && size > cached_path_size) return std::min<double>(size, max_scaled);
    return std::min<double>(size, max_scaled - 1);
  }
  // The same for a dab rotated by angle whose rotated square must fit limit pixels (get_rotated
  // with an output of at least that capacity).
  double fitting_rotated_size(double size, double angle, int limit) const;

  int capacity() const { return max_scaled; }
  BrushBitmap* scratch_tip() const { return scratch; }
  BrushBitmap* source_tip() const { return source; }

  ptrvector<BrushBitmap> cache;
  BrushBitmap* source = nullptr;
  BrushBitmap* override_tip = nullptr;
  int override_count = 0;
  c_bitmap<unsigned int> acc_h;
  c_bitmap<unsigned int> acc_v;
  int max_scaled;
  BrushBitmap* scratch;
  BrushBitmap* default_tip = nullptr;

 private:
  // The tip a request resamples or rotates from when an override is pending; counts it down.
  BrushBitmap* take_override();
  // The smallest cached level at least 1.2 times the size, else the source.
  BrushBitmap* best_source(double size) const;
  // Area resampling of from into output (or a new tip); the arithmetic of scale.
  BrushBitmap* resample(BrushBitmap* from, double size, double fx, double fy, BrushBitmap* output);
  // resample for a request already checked (a source, the size and fractions in range), whose
  // side len = ceil(size + max(fx, fy)) is worked out.
  BrushBitmap* resample_checked(BrushBitmap* from, double size, double fx, double fy, BrushBitmap* output, int len);
  // As resample into output, for a source that stays as it is while it is cached (a level or the
  // source, never an override): a request whose arithmetic repeats one of the last few (a dab
  // size and offset that come back, as along a straight stroke) keeps a copy of its tip the
  // second time and is served from it after that.
  BrushBitmap* resample_reused(BrushBitmap* from, double size, double fx, double fy, BrushBitmap* output);
  void drop_cache();

  // The last small tips resampled from the source or its levels, with what made them.
  struct reused_tip {
    const BrushBitmap* from = nullptr;
    uint32_t h = 0, x_start = 0, y_start = 0;
    int len = 0;        // 0: empty
    bool kept = false;  // tip holds the result (else the request has been seen once)
    std::unique_ptr<BrushBitmap> tip;
  };
  static constexpr int reused_count = 8;
  static constexpr int reused_side = 64;
  static constexpr int reused_least = 16;
  reused_tip reused_[reused_count];
  int reused_next_ = 0;

  // A small tip (under reused_least) from the source rows across of its horizontal offset, kept
  // for the last source and width: a stroke's tips come back at the same offsets along any curve
  // and then need only their rows down. Null when the offset's rows cannot be made so (the
  // request then takes resample_checked).
  BrushBitmap* resample_from_across(const resample_job& job, BrushBitmap* output, uint32_t scale = 1);
  // The job of resampling from at size with the offsets fx, fy into a tip of len a side.
  static resample_job job_for(const BrushBitmap* from, double size, double fx, double fy, int len);
  // The rows across kept by x_start, and the rows down by output row kept by y_start, for one
  // source and width.
  struct across_kept {
    static constexpr int offsets = 257;  // x_start (and y_start) 0 .. 256
    const BrushBitmap* from = nullptr;   // null: nothing kept
    uint32_t h = 0;
    std::unique_ptr<across_rows[]> rows;  // by x_start, made on first use
    std::bitset<offsets> made, refused;
    std::unique_ptr<down_rows[]> downs;  // by y_start, made on first use
    std::bitset<offsets> down_made, down_refused;
  };
  across_kept across_;
  // get_tip_scaled's last size: as asked, as fitted to the capacity, its best source and width.
  struct small_size {
    double asked = 0, fitted = 0;
    const BrushBitmap* from = nullptr;  // null: nothing kept
    uint32_t h = 0;
  };
  small_size small_size_;
};

// trunc(1.5 x the maximum brush size setting, clamped to 400 .. 800): the largest dab.
int dab_capacity();

// Extra pixels on every side so that a square of the given size rotated by angle fits:
// ceil(max(|cos a - sin a| - 1, |cos a + sin a| - 1) x size / 2), at least 0.
int rotation_margin(double angle, double size);

}  // namespace paint
