#pragma once
// The slot of one 64x64 tile. A slot either holds no block (an empty tile: every pixel
// transparent, or 0 in a 1-byte tile) or owns exactly one data block whose byte length is `size`.
// The kind byte says how the block is shaped (full pixels, 1-bit mask, alpha plane); `mode`
// says how a full 4-byte block is stored (raw, refused for packing, colour plus alpha, packed).
// Kind and colour outlive the block, so an empty tile of a one-colour layer still knows the
// shape of its next block. Inside a grid, the grid's pool hands out and takes back the blocks;
// a standalone slot frees its block when it dies. A block may have come from one of a pool's
// slabs, so tile blocks are freed with tile_block_free, never straight to the heap.

#include <cstdint>
#include <utility>

#include "foundation/task_mem.h"

namespace paint {

// Frees a tile's data block: a block carved from a pool's slab goes back to that slab, any other
// block to the heap. Null is ignored.
void tile_block_free(void* p) noexcept;

constexpr unsigned char tile_kind_full = 0;   // one whole pixel per position
constexpr unsigned char tile_kind_bits = 1;   // one colour, 1-bit mask (bit set = alpha 255)
constexpr unsigned char tile_kind_alpha = 2;  // one colour, 8-bit alpha plane

constexpr unsigned char tile_mode_raw = 0;
constexpr unsigned char tile_mode_refused = 1;      // raw; packing gave no gain, so it is not tried again
constexpr unsigned char tile_mode_color_alpha = 3;  // blue, green, red, then one alpha byte per pixel
constexpr unsigned char tile_mode_packed = 4;       // the four planes run-length coded back to back

template <int N, int B>
class t_tile {
 public:
  static constexpr int side = N;
  static constexpr int bytes_per_pixel = B;
  static constexpr int pixels = N * N;
  static constexpr int full_size = N * N * B;  // a raw kind-0 block
  static constexpr int mask_size = N * N / 8;  // a kind-1 block
  static constexpr int alpha_size = N * N;     // a kind-2 block

  t_tile() = default;
  virtual ~t_tile() { tile_block_free(data); }
  t_tile(const t_tile&) = delete;
  t_tile& operator=(const t_tile&) = delete;

  // Kind in bits 0-7, then red, green and blue.
  uint32_t kind_color() const {
    return static_cast<uint32_t>(kind) | static_cast<uint32_t>(color[0]) << 8 |
           static_cast<uint32_t>(color[1]) << 16 | static_cast<uint32_t>(color[2]) << 24;
  }
  void set_kind_color(uint32_t word) {
    kind = static_cast<unsigned char>(word);
    set_color(word);
  }
  // Takes the colour from bits 8-31 of a kind-and-colour word.
  void set_color(uint32_t word) {
    color[0] = static_cast<unsigned char>(word >> 8);
    color[1] = static_cast<unsigned char>(word >> 16);
    color[2] = static_cast<unsigned char>(word >> 24);
  }

  // Moves a tile between grids: block, size, mode, kind and colour trade places.
  void exchange(t_tile& other) noexcept {
    std::swap(size, other.size);
    std::swap(data, other.data);
    std::swap(mode, other.mode);
    uint32_t mine = kind_color();
    set_kind_color(other.kind_color());
    other.set_kind_color(mine);
  }

  // Frees the block (tile_block_free) and leaves the slot empty in mode 0.
  void free_block() noexcept {
    tile_block_free(data);
    data = nullptr;
    size = 0;
    mode = tile_mode_raw;
  }

  int size = 0;
  unsigned char* data = nullptr;
  unsigned char mode = tile_mode_raw;
  unsigned char kind = tile_kind_full;
  unsigned char color[3] = {0, 0, 0};  // red, green, blue
};

using tile4 = t_tile<64, 4>;
using tile1 = t_tile<64, 1>;

template <int N, int B>
inline bool tile_has_data(const t_tile<N, B>* t) {
  return t && t->data;
}

}  // namespace paint
