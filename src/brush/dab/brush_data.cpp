#include "brush/dab/brush_data.h"

#include <algorithm>

#include "brush/kernels/dab_simd.h"
#include "brush/settings/brush.h"
#include "brush/tips/texture_bitmap.h"
#include "document/pic.h"

namespace paint {

namespace {

// Texture plane access that wraps in both directions, also for negative coordinates.
struct texture_sampler {
  const c_bitmap<unsigned char>* plane;
  bool pow2;
  int mask_x, mask_y, w, h;

  const unsigned char* row(int y) const {
    int r = pow2 ? (y & mask_y) : y % h;
    if (r < 0) r += h;
    return plane->row(r);
  }
  int column(int x) const {
    if (pow2) return x & mask_x;
    const int c = x % w;
    return c < 0 ? c + w : c;
  }
  // Calls run(j, end, p) for the stretches of dab columns j .. end - 1 (from first to end_col)
  // that read the plane row contiguously, p[k] being the texture value of column j + k. Without
  // a wrap inside a stretch its loop is plain and vectorises.
  template <typename Run>
  void for_runs(const unsigned char* plane_row, int x0, int first, int end_col, Run run) const {
    int col = column(x0 + first);
    for (int j = first; j < end_col;) {
      const int end = std::min(end_col, j + (w - col));
      run(j, end, plane_row + col);
      j = end;
      col = 0;
    }
  }
};

// out[j] = t[j] x op for j < n, sixteen words a step.
QV_AVX2 void scale_row_avx2(const uint16_t* t, uint16_t* out, int n, uint32_t op) {
  const __m256i m = _mm256_set1_epi16(static_cast<short>(op));
  int j = 0;
  for (; j + 16 <= n; j += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                        _mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + j)), m));
  scale_row_plain(t + j, out + j, n - j, op);
}

// The same for the first n words of rows 0 .. n - 1 of tip into coverage, thirty-two words a
// step, the last few of a row under a mask (nothing past them read or written).
QV_AVX512 void scale_rows_avx512(const BrushBitmap& tip, BrushBitmap& coverage, int n, uint32_t op) {
  const __m512i m = _mm512_set1_epi16(static_cast<short>(op));
  const int whole = n - n % 32;
  const __mmask32 last = static_cast<__mmask32>((uint64_t{1} << (n % 32)) - 1);
  for (int i = 0; i < n; ++i) {
    const uint16_t* t = tip.row(i);
    uint16_t* out = coverage.row(i);
    for (int j = 0; j < whole; j += 32)
      _mm512_storeu_si512(out + j, _mm512_mullo_epi16(_mm512_loadu_si512(t + j), m));
    if (last != 0)
      _mm512_mask_storeu_epi16(out + whole, last, _mm512_mullo_epi16(_mm512_maskz_loadu_epi16(last, t + whole), m));
  }
}

uint32_t param_0_256(const c_brush* brush, int id) {
  return std::min<uint32_t>(static_cast<uint32_t>(brush->slots[id].w0), 256);
}

// Whether the brush's texture modulates its dabs (a texture with planes, at some strength, and an
// effect other than 2).
bool textured_by(const c_brush* brush) {
  const c_texture_bitmap* tex = brush->texture;
  const c_bitmap<unsigned char>* plane = brush->get_texture_plane();
  return brush->slots[bp_texture_effect].w1 != 2 && param_0_256(brush, bp_texture_strength) != 0 && tex && plane &&
         tex->plane && tex->inverted && tex->width() > 0 && tex->height() > 0;
}

}  // namespace

void scale_row_plain(const uint16_t* t, uint16_t* out, int n, uint32_t op) {
  for (int j = 0; j < n; ++j) out[j] = static_cast<uint16_t>(t[j] * op);
}

void scale_row(const uint16_t* t, uint16_t* out, int n, uint32_t op) {
  if (g_dab_kernel_level >= 2)
    scale_row_avx2(t, out, n, op);
  else
    scale_row_plain(t, out, n, op);
}

c_brush_data::c_brush_data(int side) : coverage(side), floor(side) {
  coverage.size = 0;
  floor.size = 0;
}

void c_brush_data::build_coverage(BrushBitmap* dab_tip, CPicture* pic, int x0, int y0, int o, const c_brush* brush,
                                  bool use_selection) {
  tip = dab_tip;
  effect = -1;
  if (!dab_tip || !pic || !brush) {
    coverage.size = 0;
    return;
  }
  const int n = std::min({dab_tip->size, coverage.capacity(), floor.capacity()});
  coverage.size = n;
  coverage.border_cleared = 0;
  const uint32_t op = static_cast<uint32_t>(std::clamp(o, 0, 256));
  const int pic_w = pic->width, pic_h = pic->height;

  const c_texture_bitmap* tex = brush->texture;
  const c_bitmap<unsigned char>* plane = brush->get_texture_plane();
  const uint32_t ts = param_0_256(brush, bp_texture_strength);
  const bool textured = textured_by(brush);
  texture_sampler tx{};
  // The masks are trusted only where they match the planes.
  if (textured)
    tx = {plane, tex->pow2 && tex->mask_x + 1 == tex->width() && tex->mask_y + 1 == tex->height(), tex->mask_x,
          tex->mask_y, tex->width(), tex->height()};
  const bool full_strength_pow2 = textured && tx.pow2 && ts == 256;

  // Rows and columns of the dab inside the picture.
  const int first_row = std::max(0, -y0), end_row = std::min(n, pic_h - y0);
  const int first_col = std::max(0, -x0), end_col = std::min(n, pic_w - x0);

  if (!use_selection) {
    if (textured) {
      for (int i = first_row; i < end_row; ++i) {
        const uint16_t* t_row = dab_tip->row(i);
        uint16_t* out = coverage.row(i);
        tx.for_runs(tx.row(y0 + i), x0, 0, n, [&](int j, int end, const unsigned char* p) {
          if (full_strength_pow2) {
            for (int k = 0; j < end; ++j, ++k)
              out[j] = static_cast<uint16_t>((static_cast<uint32_t>(t_row[j]) * op * p[k]) >> 8);
          } else {
            for (int k = 0; j < end; ++j, ++k) {
              const uint32_t tv = static_cast<uint32_t>(t_row[j]) * op;
              out[j] = static_cast<uint16_t>(tv - (((255 - p[k]) * tv * ts) >> 16));
            }
          }
        });
      }
    } else {
      if (g_dab_kernel_level >= 3)
        scale_rows_avx512(*dab_tip, coverage, n, op);
      else
        for (int i = 0; i < n; ++i) scale_row(dab_tip->row(i), coverage.row(i), n, op);
    }
  } else {
    const c_paper* paper = pic->GetPaper();
    const c_bitmap_shift<unsigned char>* sel = paper ? paper->selection.get() : nullptr;
    // The mask covers the picture rounded up to whole tiles; columns outside it are not painted.
    const int sel_rows = sel ? std::min(end_row, sel->height - y0) : first_row;
    const int sel_end_col = sel ? std::min(end_col, sel->width - x0) : first_col;
    const bool overlaps = x0 < pic_w && x0 + n >= 0;
    for (int i = first_row; i < end_row; ++i) {
      const uint16_t* t_row = dab_tip->row(i);
      uint16_t* out = coverage.row(i);
      std::fill(out, out + n, uint16_t{0});
      if (i >= sel_rows || (!textured && !overlaps)) continue;
      const unsigned char* m = sel->row(y0 + i);
      if (textured) {
        tx.for_runs(tx.row(y0 + i), x0, first_col, sel_end_col, [&](int j, int end, const unsigned char* p) {
          for (int k = 0; j < end; ++j, ++k) {
            const uint32_t v = (static_cast<uint32_t>(t_row[j]) * m[x0 + j] * op) >> 8;
            out[j] = static_cast<uint16_t>(v - (((255 - p[k]) * v * ts) >> 16));
          }
        });
      } else {
        for (int j = first_col; j < sel_end_col; ++j)
          out[j] = static_cast<uint16_t>((static_cast<uint32_t>(t_row[j]) * m[x0 + j] * op) >> 8);
      }
    }
  }

  if (!brush->aa) {
    const uint32_t threshold = op * 64, full = op * 255;
    for (int i = 0; i < n; ++i) {
      uint16_t* out = coverage.row(i);
      for (int j = 0; j < n; ++j) out[j] = static_cast<uint16_t>(out[j] > threshold ? full : 0);
    }
  }

  const int paint_kind = pic->paint_kind;
  if (textured && brush->slots[bp_texture_effect].w1 == 1 && (paint_kind == 2 || paint_kind == 3)) {
    effect = 1;
    floor.size = n;
    floor.border_cleared = 0;
    for (int i = tx.pow2 ? 0 : std::max(0, -y0); i < n; ++i) {
      uint16_t* out = floor.row(i);
      tx.for_runs(tx.row(y0 + i), x0, 0, n, [&](int j, int end, const unsigned char* p) {
        if (full_strength_pow2) {
          for (int k = 0; j < end; ++j, ++k) out[j] = static_cast<uint16_t>(p[k] * 256u);
        } else {
          for (int k = 0; j < end; ++j, ++k) out[j] = static_cast<uint16_t>(65535 - (255 - p[k]) * ts);
        }
      });
    }
  }
}

bool c_brush_data::plain(const c_brush* brush, bool use_selection) const {
  return brush && brush->aa && !use_selection && !textured_by(brush);
}

void texture_floor_span(const uint16_t* coverage, paper_pixel* dest, const uint16_t* floor, int count) {
  for (int i = 0; i < count; ++i) {
    const uint16_t c = coverage[i], f = floor[i];
    paper_pixel& px = dest[i];
    if (c == 0 || f >= px.a) continue;
    px.a = static_cast<uint16_t>(std::max<int>(f, px.a - c));
  }
}

}  // namespace paint
