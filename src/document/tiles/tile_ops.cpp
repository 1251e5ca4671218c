#include "document/tiles/tile_ops.h"

#include <cstring>

#include "document/tiles/tile_view.h"

namespace paint {

namespace {

template <int N, int B>
void copy_through_views(t_tile<N, B>* dst, const t_tile<N, B>* src) {
  t_tile_w<N, B> w(dst);
  t_tile_r<N, B> r(src);
  if (!w.data() || !r.data()) throw "error";
  std::memcpy(w.data(), r.data(), static_cast<size_t>(w.size()));
}

constexpr int kSide = tile4::side;

// Collects per column and per row whether any pixel there has alpha other than 0.
struct alpha_profile {
  bool column[kSide] = {};
  bool row[kSide] = {};
};

alpha_profile profile_of(const tile4* t) {
  if (!t) throw "error";
  alpha_profile p;
  c_tile_r r(t);
  if (!r.data()) return p;
  for (int y = 0; y < kSide; ++y) {
    const unsigned char* line = r.data() + static_cast<size_t>(y) * kSide * 4;
    for (int x = 0; x < kSide; ++x) {
      if (line[4 * x + 3]) {
        p.column[x] = true;
        p.row[y] = true;
      }
    }
  }
  return p;
}

int first_set(const bool* flags) {
  for (int i = 0; i < kSide; ++i)
    if (flags[i]) return i;
  return -1;
}

int last_set(const bool* flags) {
  for (int i = kSide - 1; i >= 0; --i)
    if (flags[i]) return i;
  return -1;
}

}  // namespace

void copy_tile(tile4* dst, const tile4* src) { copy_through_views(dst, src); }
void copy_sc_tile(tile1* dst, const tile1* src) { copy_through_views(dst, src); }

void copy_or_clear_tile(tile4* dst, const tile4* src) {
  if (tile_has_data(src)) return copy_tile(dst, src);
  c_tile_w w(dst);
  if (!w.data()) throw "error";
  std::memset(w.data(), 0, static_cast<size_t>(w.size()));
}

void fill_tile(tile4* t, unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
  c_tile_w w(t);
  unsigned char* d = w.data();
  if (!d) return;
  const size_t pixels = static_cast<size_t>(w.size()) / 4;
  if (blue == green && green == red && red == alpha) {  // a new tile's clear
    std::memset(d, blue, pixels * 4);
    return;
  }
  const unsigned char px[4] = {blue, green, red, alpha};
  for (size_t i = 0; i < pixels; ++i) std::memcpy(d + 4 * i, px, 4);
}

void fill_sc_tile(tile1* t, unsigned char value) {
  c_sc_tile_w w(t);
  if (w.data()) std::memset(w.data(), value, static_cast<size_t>(w.size()));
}

bool tile_is_transparent(const tile4* t) {
  if (!t) throw "error";
  c_tile_r r(t);
  if (!r.data()) return true;
  for (int i = 0; i < r.size() / 4; ++i)
    if (r.data()[4 * static_cast<size_t>(i) + 3]) return false;
  return true;
}

int tile_content_left(const tile4* t) { return first_set(profile_of(t).column); }
int tile_content_right(const tile4* t) { return last_set(profile_of(t).column); }
int tile_content_top(const tile4* t) { return first_set(profile_of(t).row); }
int tile_content_bottom(const tile4* t) { return last_set(profile_of(t).row); }

}  // namespace paint
