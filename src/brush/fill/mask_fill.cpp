// The engine's area fills: a byte mask (or the whole layer) painted tile by tile through a span
// kernel, each tile opened for painting only when it receives paint.

#include "brush/fill/mask_fill.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_math.h"
#include "brush/settings/brush.h"
#include "brush/settings/span_settings.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace paint {

// Read once at the start of each FillLayer call, so a change takes effect from the next layer
// fill; the mask fills never look at it.
bool g_fill_layer_direct = true;

namespace {

constexpr int side = 64;
constexpr int texture_effect_colours = 2;  // parameter 21: "foreground color・background color"
// 255 x 256, the word FillLayer also makes from a selection byte of 255, so a fully selected pixel
// and an unselected picture's pixel get equal coverage.
constexpr uint16_t full_coverage = 65280;

// Widens one byte of the packed colour to a 16-bit word with a zero low byte: 0x1e140a at shift 16
// gives 30 x 256 = 7680. Shifting the word right by 8 gives the byte back exactly, which
// opaque_tile_pixel relies on.
uint16_t colour_word(uint32_t rgb, int shift) { return static_cast<uint16_t>(((rgb >> shift) & 255) * 256); }

// Texture bytes of one picture row, the texture repeated both ways.
struct texture_rows {
  const c_bitmap<unsigned char>* bitmap;
  // Expects y >= 0, which holds because fill_rows clips to the picture first and multiply_tiled
  // counts from 0.
  const unsigned char* row(int y) const { return bitmap->row(y % bitmap->height); }
  unsigned char at(const unsigned char* r, int x) const { return r[static_cast<unsigned>(x) % bitmap->width]; }
};

// Must hold before texture_rows is read: row and at take remainders by height and width, so an
// empty texture would divide by zero.
bool usable_texture(const c_bitmap<unsigned char>* t) { return t && t->data && t->width > 0 && t->height > 0; }

// Every byte of the 64 x 64 selection block 255, as the layer fill reads it (whole tile rows).
bool selection_block_full(const c_bitmap_shift<unsigned char>& selection, int col, int row) {
  for (int y = row * side; y < row * side + side; ++y) {
    const unsigned char* s = selection.row(y) + col * side;
    // ANDing the 64 bytes leaves 255 only if each of them is 255; a single 254 makes the result
    // 254 and the block not full. The rows past the picture's edge count too, so an edge tile with
    // lower bytes out there is painted by the kernel instead.
    unsigned char all = 255;
    for (int i = 0; i < side; ++i) all &= s[i];
    if (all != 255) return false;
  }
  return true;
}

}  // namespace

// Does no clipping of its own, so fill_rows calls it only with a box already cut to the mask. It
// stops at the first non-zero byte, and costs a full scan only for a tile that is then skipped.
bool fill_mask_rows::has_content(int x0, int y0, int x1, int y1) const {
  for (int y = y0; y < y1; ++y) {
    const unsigned char* p = row(y);
    for (int x = x0; x < x1; ++x)
      if (p[x]) return true;
  }
  return false;
}

// The result borrows the mask's memory and must not outlive it. A mask without data gives a view
// with null data, which fill_rows turns into no painting.
fill_mask_rows mask_rows_of(const c_bitmap_shift<unsigned char>& mask) {
  if (!mask.data) return {};
  return {mask.data, static_cast<size_t>(mask.stride), mask.width, mask.height};
}

fill_mask_rows mask_rows_of(const c_bitmap<unsigned char>& bitmap) {
  if (!bitmap.data) return {};
  return {bitmap.data, bitmap.width, static_cast<int>(bitmap.width), bitmap.height};
}

// The 1024 makes a texture byte of 255 leave the mask byte as it was: 255 x 255 x 257 is 16711425,
// just short of 255 x 65536 = 16711680, and would shift down to 254 without it.
void multiply_tiled(c_bitmap<unsigned char>* bitmap, const c_bitmap<unsigned char>* texture) {
  if (!bitmap || !bitmap->data || !usable_texture(texture)) return;
  const texture_rows tex{texture};
  for (int y = 0; y < bitmap->height; ++y) {
    unsigned char* p = bitmap->row(y);
    const unsigned char* t = tex.row(y);
    for (unsigned x = 0; x < bitmap->width; ++x)
      p[x] = static_cast<unsigned char>((uint32_t{p[x]} * tex.at(t, static_cast<int>(x)) * 257u + 1024u) >> 16);
  }
}

void normal_full_coverage_row(paper_pixel* p, int n, const uint16_t* colour) {
  // kernel_normal's blend at coverage k = 255: with ka the pixel's 8-bit alpha, m = (ka x 65535 +
  // 128) >> 8 is 256 ka for ka <= 128 and 256 ka - 1 above, so the weights are 65280 for the
  // colour and 0 or 1 for the old colour, over 65280 or 65281.
  constexpr uint32_t full = 65280;
  // Everything that depends on the colour alone is worked out once before the loop. The largest
  // sum, 65280 x 65535 + 65534 plus an old word of 65535, is 4278255869 and still fits in 32 bits.
  uint32_t light[3], heavy[3];
  for (int c = 0; c < 3; ++c) {
    heavy[c] = full * colour[c] + 65534u;
    light[c] = heavy[c] / full;
  }
  for (int i = 0; i < n; ++i) {
    paper_pixel& px = p[i];
    const uint32_t a = px.a;
    const uint32_t ka = dab::k8(a);
    if (ka == 0) {
      px.b = colour[0];
      px.g = colour[1];
      px.r = colour[2];
    } else if (ka <= 128) {
      px.b = static_cast<uint16_t>(light[0]);
      px.g = static_cast<uint16_t>(light[1]);
      px.r = static_cast<uint16_t>(light[2]);
    } else {
      // The old colour only adds to the rounding: colour 0 over an old 65535 gives (65534 + 65535)
      // / 65281 = 2, and over an old 0 gives 1.
      px.b = static_cast<uint16_t>((heavy[0] + px.b) / (full + 1));
      px.g = static_cast<uint16_t>((heavy[1] + px.g) / (full + 1));
      px.r = static_cast<uint16_t>((heavy[2] + px.r) / (full + 1));
    }
    px.a = static_cast<uint16_t>(dab::union16(a, full));
  }
}

uint32_t opaque_tile_pixel(const uint16_t* colour) {
  const uint32_t b = colour[0] >> 8, g = colour[1] >> 8, r = colour[2] >> 8;
  // Built as bytes and copied into the word, so the order in memory is blue, green, red, alpha
  // whatever the machine's byte order. Words 7680, 5120, 2560 give 30, 20, 10, 255.
  unsigned char bytes[4] = {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(r), 255};
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

void fill_tile_pixels(unsigned char* pixels, uint32_t pixel) {
  for (int i = 0; i < tile4::pixels; ++i) std::memcpy(pixels + i * 4, &pixel, 4);
}

// Shared by fill_rows and FillLayer so that both start from the drawing colour with the brush's
// settings applied after it. The callers then set the fields that change with each row: source,
// coverage, dest, mask, count and position.
void BrushEngine::init_fill_span(c_span& span) {
  InitSpan(span, colors()->drawing_color());
  fill_span_settings(span, GetBrush());
}

// All the mask fills end here. The rectangle is clipped, then walked tile by tile; a tile with no
// mask byte or no selection in it is passed over, the others are opened and handed to the kernel
// one row at a time, at most 64 pixels long. The rectangle's far edges x1 and y1 are exclusive.
void BrushEngine::fill_rows(const fill_mask_rows& mask, int x0, int y0, int x1, int y1, int alpha,
                            const c_bitmap<unsigned char>* texture, span_kernel kernel) {
  Pic* pic = pic_;
  if (!pic || !pic->work || !pic->work->buffer || !mask.data || !kernel) return;
  c_paper& paper = *pic->work;
  // Clipping has to come before the tile loop: has_content and the row pointers trust these
  // bounds. A rectangle from -50 to 1000 on a 100 x 70 picture becomes 0 to 100 by 0 to 70.
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min({x1, pic->width, mask.width});
  y1 = std::min({y1, pic->height, mask.height});
  if (x0 >= x1 || y0 >= y1) return;
  // Anything else would leave the 16-bit coverage range.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 256));
  const bool selected = pic->has_selection && paper.selection;

  c_span span;
  init_fill_span(span);
  const bool textured = usable_texture(texture);
  // Built even when the texture is null, and read only where textured is true.
  const texture_rows tex{texture};
  const uint16_t* gradient = colors()->gradient();
  c_brush* brush = GetBrush();
  // The clamp keeps the gradient index below within 0..255. With no brush the strength is 0 and
  // every pixel takes entry 255.
  const int strength = brush ? std::clamp(brush->slots[bp_texture_strength].w0, 0, 256) : 0;

  uint16_t coverage[side];
  uint16_t colours[side * 3];
  // The last tile comes from y1 - 1 because y1 is exclusive: y1 = 64 stays in tile row 0, y1 = 65
  // reaches row 1.
  for (int row = y0 / side; row <= (y1 - 1) / side; ++row) {
    const int by0 = std::max(y0, row * side), by1 = std::min(y1, row * side + side);
    for (int col = x0 / side; col <= (x1 - 1) / side; ++col) {
      const int bx0 = std::max(x0, col * side), bx1 = std::min(x1, col * side + side);
      // Both tests stand before BeginTilePaint because opening a tile puts it in the stroke's undo
      // record, even if no pixel of it then changes.
      if (!mask.has_content(bx0, by0, bx1, by1)) continue;
      if (selected && !paper.mask_tile_used(col, row)) continue;
      pic->BeginTilePaint(col, row);
      const int n = bx1 - bx0;
      for (int y = by0; y < by1; ++y) {
        const unsigned char* m = mask.row(y) + bx0;
        // The kernel gets the selection row as span.mask whenever a selection bitmap exists; only
        // the coverage depends on the picture's selection being on.
        unsigned char* s = paper.selection ? paper.selection->row(y) + bx0 : nullptr;
        // The largest value is 255 x 255 x 256 >> 8 = 65025, a little under the 65280 that the
        // unselected branch reaches with 255 x 256.
        if (selected)
          for (int i = 0; i < n; ++i) coverage[i] = static_cast<uint16_t>((uint32_t{s[i]} * m[i] * a) >> 8);
        else
          for (int i = 0; i < n; ++i) coverage[i] = static_cast<uint16_t>(m[i] * a);
        // Stride 0 makes the kernel use the one stroke colour for the whole row; the textured
        // branch replaces it with a colour for each pixel, three words apart.
        span.source = stroke_color;
        span.source_stride = 0;
        if (textured) {
          const unsigned char* t = tex.row(y);
          for (int i = 0; i < n; ++i) {
            // Strength pulls the index from 255 towards the texture byte. With t = 0 and strength
            // 128, 255 x 128 / 256 = 127 and the index is 128; t = 255 stays at 255 for any
            // strength.
            const int index = 255 - ((255 - tex.at(t, bx0 + i)) * strength) / 256;
            const uint16_t* entry = gradient + index * 3;  // red, green, blue
            // The gradient stores red first while span colours are blue first, so the words are
            // swapped here.
            colours[i * 3] = entry[2];
            colours[i * 3 + 1] = entry[1];
            colours[i * 3 + 2] = entry[0];
          }
          span.source = colours;
          span.source_stride = 3;
        }
        span.coverage = coverage;
        span.dest = paper.buffer->row(y) + bx0;
        span.mask = s;
        span.count = n;
        span.x = bx0;
        span.y = y;
        kernel(&span);
      }
    }
  }
}

void BrushEngine::FillMask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1, int alpha,
                           span_kernel kernel) {
  fill_rows(mask_rows_of(mask), x0, y0, x1, y1, alpha, nullptr, kernel);
}

void BrushEngine::FillMaskTextured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                   int alpha, const c_bitmap<unsigned char>* texture, span_kernel kernel) {
  fill_rows(mask_rows_of(mask), x0, y0, x1, y1, alpha, texture, kernel);
}

void BrushEngine::FillBitmap(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1, int alpha,
                             span_kernel kernel) {
  fill_rows(mask_rows_of(bitmap), x0, y0, x1, y1, alpha, nullptr, kernel);
}

void BrushEngine::FillBitmapTextured(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1,
                                     int alpha, const c_bitmap<unsigned char>* texture, span_kernel kernel) {
  fill_rows(mask_rows_of(bitmap), x0, y0, x1, y1, alpha, texture, kernel);
}

namespace {

// The transparent colour is asked first and so wins over the brush's own kernel; kernel_normal
// serves when there is no brush or it has no kernel.
span_kernel brush_kernel(BrushEngine& engine) {
  if (BrushEngine::colors()->transparent()) return kernel_erase;
  c_brush* brush = engine.GetBrush();
  return brush && brush->kernel ? brush->kernel : kernel_normal;
}

}  // namespace

void BrushEngine::FillMaskWithBrush(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                    int alpha) {
  FillMask(mask, x0, y0, x1, y1, alpha, brush_kernel(*this));
}

void BrushEngine::FillMaskTexturedWithBrush(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1,
                                            int y1, int alpha, const c_bitmap<unsigned char>* texture) {
  FillMaskTextured(mask, x0, y0, x1, y1, alpha, texture, brush_kernel(*this));
}

void BrushEngine::FillBitmapWithBrush(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1, int y1,
                                      int alpha) {
  FillBitmap(bitmap, x0, y0, x1, y1, alpha, colors()->transparent() ? kernel_erase : GetCombineFunc());
}

void BrushEngine::FillBitmapTexturedWithBrush(const c_bitmap<unsigned char>& bitmap, int x0, int y0, int x1,
                                              int y1, int alpha, const c_bitmap<unsigned char>* texture) {
  FillBitmapTextured(bitmap, x0, y0, x1, y1, alpha, texture, GetCombineFunc());
}

// Alpha 256 turns a bitmap byte of 255 into coverage 65280. The active selection still limits the
// erasing, as in the other mask fills. The null test is needed here since the picture's size is
// read before fill_rows makes its own.
void BrushEngine::EraseBitmap(const c_bitmap<unsigned char>& bitmap) {
  if (!pic_) return;
  FillBitmap(bitmap, 0, 0, pic_->width, pic_->height, 256, kernel_erase);
}

// Paints within a stroke the caller has begun. A textured selection goes through the mask fill and
// returns. Otherwise each tile takes the cheapest way open to it: written straight into the layer,
// painted by normal_full_coverage_row, or run through the kernel row by row.
void BrushEngine::FillLayer() {
  Pic* pic = pic_;
  if (!pic || !pic->work || !pic->work->buffer) return;
  c_paper& paper = *pic->work;
  const bool selected = pic->has_selection && paper.selection;
  c_brush* brush = GetBrush();
  c_bitmap<unsigned char>* texture = brush ? brush->get_texture_plane() : nullptr;
  if (texture && brush->slots[bp_texture_effect].w1 == texture_effect_colours && selected) {
    // The bitmap is cleared first and only the overlap copied, so where the selection is smaller
    // than the picture the remainder stays 0 and is not painted.
    c_bitmap<unsigned char> bitmap(static_cast<unsigned>(pic->width), pic->height);
    std::memset(bitmap.data, 0, static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height));
    const c_bitmap_shift<unsigned char>& sel = *paper.selection;
    const int w = std::min(pic->width, sel.width);
    for (int y = 0; y < std::min(pic->height, sel.height); ++y)
      std::memcpy(bitmap.row(y), sel.row(y), static_cast<size_t>(w));
    FillBitmapTexturedWithBrush(bitmap, 0, 0, pic->width, pic->height, 255, texture);
    return;
  }

  const uint32_t drawing = colors()->drawing_color();
  // Blue, green, red, the order the kernels and opaque_tile_pixel read; 0x1e140a gives 7680, 5120,
  // 2560. Set before solid is made from it.
  stroke_color[0] = colour_word(drawing, 16);
  stroke_color[1] = colour_word(drawing, 8);
  stroke_color[2] = colour_word(drawing, 0);
  c_span span;
  init_fill_span(span);
  const span_kernel kernel = GetCombineFunc();
  // Holds only without a selection, since normal_full_coverage_row has no coverage input. A
  // selected picture can still have its fully selected tiles written directly.
  const bool plain = kernel == kernel_normal && !selected;
  // The normal kernel at full coverage gives every pixel the drawing colour at full alpha,
  // whatever was there: the words normal_full_coverage_row writes lie between the colour word and
  // two above it, so they keep its high byte, and the alpha is at least 65280. Such tiles are
  // written straight into new layer blocks.
  const bool direct = g_fill_layer_direct && kernel == kernel_normal;
  const uint32_t solid = opaque_tile_pixel(stroke_color);
  // Ignores the old tile and writes alpha 255 throughout, also when the layer preserves
  // transparency; keeping the prior alpha is not done in this function.
  const auto paint_solid = [solid](const tile4*, unsigned char* pixels) { fill_tile_pixels(pixels, solid); };
  uint16_t coverage[side];
  std::fill(coverage, coverage + side, full_coverage);
  // Rows are whole tile rows: the part of the last tiles beyond the picture edge lies in the
  // work surface too and is never written back.
  for (int row = 0; row < pic->tiles_y; ++row)
    for (int col = 0; col < pic->tiles_x; ++col) {
      if (selected && !paper.mask_tile_used(col, row)) continue;
      // PaintTileDirect is the last condition, so it runs only for a tile whose result is the
      // plain colour. When it returns false the tile falls through and is painted on the work
      // surface, with the same result.
      if (direct && (!selected || selection_block_full(*paper.selection, col, row)) &&
          pic->PaintTileDirect(col, row, paint_solid))
        continue;
      pic->BeginTilePaint(col, row);
      for (int y = row * side; y < row * side + side; ++y) {
        if (plain) {
          normal_full_coverage_row(paper.buffer->row(y) + col * side, side, stroke_color);
          continue;
        }
        unsigned char* s = paper.selection ? paper.selection->row(y) + col * side : nullptr;
        // Times 256 and not 257, so 255 gives exactly full_coverage and 128 gives 32768, half
        // alpha over an empty pixel. Without a selection the array keeps its initial
        // full_coverage.
        if (selected)
          for (int i = 0; i < side; ++i) coverage[i] = static_cast<uint16_t>(s[i] * 256);
        span.source = stroke_color;
        span.source_stride = 0;
        span.coverage = coverage;
        span.dest = paper.buffer->row(y) + col * side;
        span.mask = s;
        span.count = side;
        span.x = col * side;
        span.y = y;
        kernel(&span);
      }
    }
}

}  // namespace paint
