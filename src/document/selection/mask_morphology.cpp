#include "document/selection/mask_morphology.h"

#include <algorithm>

namespace paint {

namespace {

constexpr int block = 64;

int block_count(long long size) { return static_cast<int>((size + block - 1) / block); }

// Dilation walks on past neighbours below v and stamps where the target is below v; erosion
// mirrors both comparisons.
template <bool Grow>
bool yields(unsigned char a, unsigned char v) {
  return Grow ? a < v : a > v;
}

template <bool Grow>
void stamp(const mask_plane& s, int x, int y, int r, const mask8& disc, const mask_plane& t) {
  const unsigned char v = s.row(y)[x];
  // The identity value (0 growing, 255 shrinking) cannot change any target byte.
  if (v == (Grow ? 0 : 255)) return;

  const unsigned char* src_row = s.row(y);
  const int left_end = std::max(0, x - r), right_end = std::min(s.width - 1, x + r);
  int l = left_end, rr = right_end + 1;
  for (int i = x - 1; i >= left_end; --i)
    if (!yields<Grow>(src_row[i], v)) {
      l = i + 1;
      break;
    }
  for (int i = x + 1; i <= right_end; ++i)
    if (!yields<Grow>(src_row[i], v)) {
      rr = i;
      break;
    }
  const int top_end = std::max(0, y - r), bottom_end = std::min(s.height - 1, y + r);
  int top = top_end, bottom = bottom_end + 1;
  for (int j = y - 1; j >= top_end; --j)
    if (!yields<Grow>(s.row(j)[x], v)) {
      top = j + 1;
      break;
    }
  for (int j = y + 1; j <= bottom_end; ++j)
    if (!yields<Grow>(s.row(j)[x], v)) {
      bottom = j;
      break;
    }

  for (int j = top; j < bottom; ++j) {
    const unsigned char* d = disc.row(j - y + r) + (r - x + l);
    unsigned char* out = t.row(j);
    for (int i = l; i < rr; ++i, ++d)
      if (*d && yields<Grow>(out[i], v)) out[i] = v;
  }
}

template <bool Grow>
void morph_block(const mask8& source, int r, int col, int row, const mask8& disc, mask8& target) {
  const mask_plane s = plane_of(source), t = plane_of(target);
  const int x0 = col * block, y0 = row * block;
  const int x1 = std::min(s.width, x0 + block), y1 = std::min(s.height, y0 + block);
  for (int y = std::max(0, y0); y < y1; ++y)
    for (int x = std::max(0, x0); x < x1; ++x) stamp<Grow>(s, x, y, r, disc, t);
}

// The inclusive block range of dilate_rect_in_place and erode_rect_in_place.
struct block_range {
  int c0, c1, r0, r1;
};

block_range rect_blocks(const mask8& bitmap, int x0, int y0, int x1, int y1) {
  return {std::max(0, x0 / block), std::min((x1 - 1) / block, block_count(bitmap.width) - 1),
          std::max(0, y0 / block), std::min((y1 - 1) / block, block_count(bitmap.height) - 1)};
}

// The scratch starts at the identity; blocks of the range near content are stamped into it, and
// the quiet ones of an erosion (all zero, so their erosion is zero) are cleared; it then replaces
// the bitmap.
template <bool Grow>
void morph_rect_in_place(mask8& bitmap, int r, mask8& scratch, int x0, int y0, int x1, int y1) {
  scratch.fill_rect(0, 0, static_cast<int>(scratch.width), scratch.height, Grow ? 0 : 255);
  const TileProp grid = block_content_grid(bitmap);
  const auto disc = make_disc(r);
  const block_range b = rect_blocks(bitmap, x0, y0, x1, y1);
  for (int row = b.r0; row <= b.r1; ++row)
    for (int col = b.c0; col <= b.c1; ++col) {
      if (neighbourhood_has_content(col, row, grid))
        morph_block<Grow>(bitmap, r, col, row, *disc, scratch);
      else if (!Grow)
        clear_block(scratch, col, row);
    }
  bitmap.paste(0, 0, scratch);
}

}  // namespace

void stamp_dilate(const mask_plane& source, int x, int y, int r, const mask8& disc, const mask_plane& target) {
  stamp<true>(source, x, y, r, disc, target);
}

void stamp_erode(const mask_plane& source, int x, int y, int r, const mask8& disc, const mask_plane& target) {
  stamp<false>(source, x, y, r, disc, target);
}

std::unique_ptr<mask8> make_disc(int r) {
  auto disc = std::make_unique<mask8>(static_cast<unsigned>(2 * r + 1), 2 * r + 1);
  disc->fill_disc(r);
  return disc;
}

void dilate_block(const mask8& source, int r, int col, int row, const mask8& disc, mask8& target) {
  morph_block<true>(source, r, col, row, disc, target);
}

void erode_block(const mask8& source, int r, int col, int row, const mask8& disc, mask8& target) {
  morph_block<false>(source, r, col, row, disc, target);
}

bool neighbourhood_has_content(int col, int row, const TileProp& grid) {
  if (col < 0 || row < 0 || col >= grid.cols() || row >= grid.rows()) return false;
  for (int j = std::max(0, row - 1); j <= std::min(grid.rows() - 1, row + 1); ++j)
    for (int i = std::max(0, col - 1); i <= std::min(grid.cols() - 1, col + 1); ++i)
      if (grid.Get(i, j) != 0) return true;
  return false;
}

void clear_block(mask8& bitmap, int col, int row) {
  bitmap.fill_rect(col * block, row * block, block, block, 0);
}

TileProp block_content_grid(const mask8& bitmap) {
  TileProp grid(block_count(bitmap.width), block_count(bitmap.height));
  for (int row = 0; row < grid.rows(); ++row)
    for (int col = 0; col < grid.cols(); ++col)
      if (!bitmap.is_tile_empty(col, row)) grid.Set(col, row, 1);
  return grid;
}

void dilate_in_place(mask8& bitmap, int r, mask8& scratch) {
  dilate_rect_in_place(bitmap, r, scratch, 0, 0, static_cast<int>(bitmap.width), bitmap.height);
}

void dilate_rect_in_place(mask8& bitmap, int r, mask8& scratch, int x0, int y0, int x1, int y1) {
  morph_rect_in_place<true>(bitmap, r, scratch, x0, y0, x1, y1);
}

void erode_rect_in_place(mask8& bitmap, int r, mask8& scratch, int x0, int y0, int x1, int y1) {
  morph_rect_in_place<false>(bitmap, r, scratch, x0, y0, x1, y1);
}

void dilate(mask8& target, const mask8& source, int r, int x0, int y0, int x1, int y1) {
  if (target.width != source.width || target.height != source.height) throw "error";
  const int c0 = x0 / block, c_end = std::min(x1 / block + 1, block_count(source.width));
  const int r0 = y0 / block, r_end = std::min(y1 / block + 1, block_count(source.height));
  target.fill_rect(c0 * block, r0 * block, (c_end - c0) * block, (r_end - r0) * block, 0);
  // Only the range is surveyed: blocks outside it count as empty.
  TileProp grid(block_count(source.width), block_count(source.height));
  for (int row = r0; row < r_end; ++row)
    for (int col = c0; col < c_end; ++col)
      if (!source.is_tile_empty(col, row)) grid.Set(col, row, 1);
  const auto disc = make_disc(r);
  for (int row = r0; row < r_end; ++row)
    for (int col = c0; col < c_end; ++col)
      if (neighbourhood_has_content(col, row, grid)) dilate_block(source, r, col, row, *disc, target);
}

}  // namespace paint
