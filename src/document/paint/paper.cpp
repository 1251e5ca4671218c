/*
 * Keeps a picture's work pixels in one buffer rounded up to whole 64 x 64 tiles, and copies single
 * tiles between that buffer and the layer's 8-bit tiles or mask tiles. Loads and stores are
 * addressed by a tile's top-left pixel, the per-tile records by column and row. Between a load and
 * a store, writers note their rectangles in the tile's record. A load drops that record, while a
 * store leaves it alone, so the caller has to ask written_box before storing and call mark_stored
 * afterwards.
 */
#include "document/paint/paper.h"

#include <algorithm>
#include <cstring>

#include "document/paint/paper_rows.h"
#include "document/tiles/tile_view.h"
#include "foundation/task_mem.h"

namespace paint {

namespace {

// The header's shifts by 6, masks with 63 and divisions by 64 rely on the same size, so they must
// change together.
constexpr int side = 64;

// Leaves the accumulators, tag and spare byte as they are.
inline void clear_pixel(paper_pixel& p) { p.a = p.b = p.g = p.r = 0; }

}  // namespace

be_bitmap::be_bitmap(int w, int h) : width(w), height(h), row_count(h + 2), row_length(w + 2) {
  const size_t pitch = static_cast<size_t>(row_length);
  // Every byte starts at 0, the frame and also the tag and spare bytes, which loading a tile does
  // not write but the brush kernels read. Fresh zero pages cost nothing until a tile is touched.
  const size_t bytes = pitch * static_cast<size_t>(row_count) * sizeof(paper_pixel);
  block = static_cast<paper_pixel*>(task_mem_alloc_zeroed(bytes));
  if (!block) throw qv_bad_alloc();
  row_table = std::make_unique<paper_pixel*[]>(static_cast<size_t>(row_count));
  // Each entry skips the left margin pixel. For width 64 a row takes 66 pixels, so entry 0 is
  // block + 1 and entry 1, which row(0) returns, is block + 67.
  for (int i = 0; i < row_count; ++i) row_table[static_cast<size_t>(i)] = block + static_cast<size_t>(i) * pitch + 1;
  rows = row_table.get() + 1;
}

be_bitmap::~be_bitmap() { task_mem_free(block); }

CPaper::~CPaper() = default;

// Sizes round up to whole tiles: a width of 65 gives 2 columns and a 128 pixel wide buffer.
c_paper::c_paper(Pic* owner, int width, int height)
    : tiles_x((width + 63) >> 6), tiles_y((height + 63) >> 6), pic(owner) {
  const int w = tiles_x * side, h = tiles_y * side;
  snapshots = std::make_unique<CanvasTile[]>(static_cast<size_t>(tiles_x) * static_cast<size_t>(tiles_y));
  buffer = std::make_unique<be_bitmap>(w, h);
  auto bits = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(w + 15), h + 15,
                                                        c_bitmap<unsigned char>::zeroed);
  selection = std::make_unique<c_bitmap_shift<unsigned char>>(bits.get(), 1, 1, w, h, true);
  // Released only once the wrapper exists, so that a throw while making it still frees the bitmap.
  bits.release();
  states = std::make_unique<c_paper_tiles_info>(tiles_x, tiles_y);
}

// CanvasTile has no destructor, so its blocks must be freed here, before the array goes.
c_paper::~c_paper() {
  const size_t n = static_cast<size_t>(tiles_x) * static_cast<size_t>(tiles_y);
  for (size_t i = 0; i < n; ++i) task_mem_free(snapshots[i].block);
}

// Row by row: with 3 columns, column 1 of row 2 is entry 7. The surface still owns the entry.
CanvasTile* c_paper::get_canvas_tile(int col, int row) {
  return &snapshots[static_cast<size_t>(row) * static_cast<size_t>(tiles_x) + static_cast<size_t>(col)];
}

bool c_paper::mask_tile_used(int col, int row) { return selection->block_has_content(col, row); }

// Changes the state alone; the stamp, the stored flag and the noted box survive until a load or
// mark_stored.
void c_paper::reset_tile_states(int value) {
  for (size_t i = 0; i < states->count(); ++i) (*states)[i].state = value;
}

// Compares tile counts, not exact pixels, so widths 65 and 128 fit the same surface.
void c_paper::check_size(int width, int height) const {
  const int columns = (width + 63) >> 6, rows = (height + 63) >> 6;
  if (tiles_x != columns || tiles_y != rows || states->cols() != columns || states->rows() != rows) throw "error";
  if (!buffer || buffer->width != columns * side || buffer->height != rows * side) throw "error";
  const c_bitmap<unsigned char>* bits = selection ? selection->bitmap : nullptr;
  if (!bits || bits->width != static_cast<uint32_t>(columns * side + 15) || bits->height != rows * side + 15)
    throw "error";
}

void c_paper::bind_layer(Layer*) { reset_tile_states(paper_not_loaded); }

void c_paper::stamp_tile(int col, int row, int counter) { states->get(col, row).stamp = counter; }

void c_paper::mark_stored(int col, int row, bool stored) {
  c_paper_tile_info& s = states->get(col, row);
  s.stored = stored ? 1 : 0;
  s.whole = 0;
  // A right edge of 0 marks the box as empty, so the next noted rectangle replaces it instead of
  // growing it.
  s.left = s.top = s.right = s.bottom = 0;
}

// True with a right edge of 0 means nothing was noted since the store. On false the box is left
// unfilled.
bool c_paper::written_box(int col, int row, uint8_t box[4]) const {
  const c_paper_tile_info& s = states->get(col, row);
  if (!s.stored || s.whole) return false;
  box[0] = s.left;
  box[1] = s.top;
  box[2] = s.right;
  box[3] = s.bottom;
  return true;
}

void c_paper::note_spread(int x, int y, int w, int h) {
  // 64-bit sums keep x + w from overflowing before the clip.
  const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(int64_t{tiles_x} * side, int64_t{x} + w);
  const int64_t y1 = std::min<int64_t>(int64_t{tiles_y} * side, int64_t{y} + h);
  if (x0 >= x1 || y0 >= y1) return;
  // The far edge is exclusive, hence the - 1. With x 60 and w 10, x1 is 70, so tile 0 notes 60 to
  // 64 and tile 1 notes 0 to 6.
  const int c0 = static_cast<int>(x0 / side), c1 = static_cast<int>((x1 - 1) / side);
  const int r0 = static_cast<int>(y0 / side), r1 = static_cast<int>((y1 - 1) / side);
  for (int r = r0; r <= r1; ++r) {
    const auto top = static_cast<uint8_t>(r == r0 ? y0 - int64_t{r} * side : 0);
    const auto bottom = static_cast<uint8_t>(r == r1 ? y1 - int64_t{r} * side : side);
    for (int c = c0; c <= c1; ++c) {
      const auto left = static_cast<uint8_t>(c == c0 ? x0 - int64_t{c} * side : 0);
      const auto right = static_cast<uint8_t>(c == c1 ? x1 - int64_t{c} * side : side);
      note_in_tile(states->get(c, r), left, top, right, bottom);
    }
  }
}

void c_paper::load_tile(const tile4* tile, int x, int y) {
  loaded(x, y);
  c_tile_r view(tile);
  const unsigned char* src = view.data();
  for (int j = 0; j < side; ++j)
    load_colour_row(src ? src + static_cast<size_t>(j) * side * 4 : nullptr, buffer->row(y + j) + x, side);
}

// The mask value goes into the alpha word, 255 becoming 65280; the colour words and the tag keep
// what they held.
void c_paper::load_mask_tile(const tile1* tile, int x, int y, int default_value) {
  c_sc_tile_r view(tile);
  const unsigned char* src = view.data();
  loaded(x, y);
  const uint16_t fallback = static_cast<uint16_t>((default_value & 255) << 8);
  for (int j = 0; j < side; ++j) {
    paper_pixel* p = buffer->row(y + j) + x;
    const unsigned char* s = src ? src + static_cast<size_t>(j) * side : nullptr;
    for (int i = 0; i < side; ++i) {
      p[i].a = s ? static_cast<uint16_t>(s[i] << 8) : fallback;
      p[i].acc0 = p[i].acc1 = 0;
    }
  }
}

// Does not call loaded, because the alpha and colour words stay as they were.
void c_paper::load_reference_alpha(const tile4* tile, int x, int y) {
  c_tile_r view(tile);
  const unsigned char* src = view.data();
  for (int j = 0; j < side; ++j) {
    paper_pixel* p = buffer->row(y + j) + x;
    const unsigned char* s = src ? src + static_cast<size_t>(j) * side * 4 + 3 : nullptr;
    for (int i = 0; i < side; ++i) p[i].tag = s ? s[static_cast<size_t>(i) * 4] : 0;
  }
}

void c_paper::store_tile(tile4* tile, int x, int y) const { store_colour(tile, x, y, nullptr); }

// Colour bytes are the words >> 8; with kept alpha, only where it is not 0, and the alpha is kept.
void c_paper::store_colour(tile4* tile, int x, int y, const unsigned char* kept_alpha) const {
  c_tile_w view(tile);
  unsigned char* dst = view.data();
  if (!dst) throw "error";
  for (int j = 0; j < side; ++j)
    store_colour_row(buffer->row(y + j) + x, dst + static_cast<size_t>(j) * side * 4,
                     kept_alpha ? kept_alpha + j * side : nullptr, side);
}

// Dropping the low byte returns exactly what load_mask_tile put in for pixels not painted since.
void c_paper::store_mask_tile(tile1* tile, int x, int y) const {
  c_sc_tile_w view(tile);
  unsigned char* dst = view.data();
  if (!dst) throw "error";
  for (int j = 0; j < side; ++j) {
    const paper_pixel* p = buffer->row(y + j) + x;
    unsigned char* d = dst + static_cast<size_t>(j) * side;
    for (int i = 0; i < side; ++i) d[i] = static_cast<unsigned char>(p[i].a >> 8);
  }
}

void c_paper::store_tile_keep_alpha(tile4* tile, int x, int y, const tile4* prior) const {
  // Read the prior alpha before the write view may unpack the tile in place (prior may be tile).
  unsigned char alpha[side * side];
  {
    // The inner block closes this read view before store_colour opens its write view.
    c_tile_r before(prior);
    const unsigned char* s = before.data();
    for (int i = 0; i < side * side; ++i) alpha[i] = s ? s[static_cast<size_t>(i) * 4 + 3] : 0;
  }
  store_colour(tile, x, y, alpha);
}

void c_paper::clear_left_margin(int first_row, int count) {
  for (int j = 0; j < count; ++j) clear_pixel(buffer->row(first_row + j)[-1]);
}

// first_column may be -1, which reaches the corner pixel; first_column + count must not pass width
// + 1.
void c_paper::clear_top_margin(int first_column, int count) {
  paper_pixel* p = buffer->row(-1) + first_column;
  for (int i = 0; i < count; ++i) clear_pixel(p[i]);
}

}  // namespace paint
