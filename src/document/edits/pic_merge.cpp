// Merging a layer down into the one below it, so that the merged layer composites as the two did.
//
// Unclipped, both layers are baked together with their masks and opacities (the lower layer's
// mask goes into the record, its opacity becomes 255); over opaque lower pixels the upper layer
// is blended the compositor's way, which gives the very pixels the two layers showed, and
// elsewhere the merge kernels combine two transparent layers. Clipped onto the lower layer, the
// upper layer is blended onto the lower layer's own pixels exactly as the compositor blends a
// clip group, and the lower layer keeps its mask and opacity, which still shape the result.

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_dispatch.h"
#include "document/compose/blend_plugin.h"
#include "document/compose/compose_tile.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/compose/layer_kernels.h"
#include "document/compose/merge_kernels.h"
#include "document/pic.h"
#include "document/edits/pic_layer_ops.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_layer.h"

namespace paint {

bool g_merge_down_direct = true;

namespace {

// A layer's pixels at one tile with its mask applied; a missing tile reads as transparent.
class masked_tile {
 public:
  masked_tile(Layer* layer, int col, int row) : view_(layer->GetImageTile(col, row)) {
    if (!view_.data()) {
      std::memset(buffer_, 0, sizeof buffer_);
      pixels = buffer_;
      return;
    }
    pixels = view_.data();
    if (!layer->mask) return;
    const tile1* mask_tile = layer->mask->grid->get(col, row);
    if (!tile_has_data(mask_tile)) return;
    c_sc_tile_r mask(mask_tile);
    pixels = apply_layer_mask(view_.data(), mask.data(), buffer_);
  }
  masked_tile(const masked_tile&) = delete;
  masked_tile& operator=(const masked_tile&) = delete;

  const uint8_t* pixels;

 private:
  c_tile_r view_;
  alignas(16) uint8_t buffer_[tile4::full_size];
};

int opaque_count(const uint8_t* pixels) {
  int n = 0;
  for (size_t i = 3; i < tile4::full_size; i += 4) n += pixels[i] == 255;
  return n;
}

// Whether the upper layer shows nothing at a tile whose lower pixels go into the merge as they
// are (clipped, where the lower layer keeps its mask and opacity, or at full opacity without a
// mask there): every merge and blend then gives the lower pixels back, so the lower tile keeps
// its block and the undo record needs no copy. A missing upper tile, or a raw one whose alphas are
// all 0 (a plug-in's merge is left to run).
bool upper_leaves_lower(Layer* lower, Layer* upper, int col, int row, bool clipped) {
  if (blend_of(upper).plugin) return false;
  if (!clipped) {
    if (lower->eff_opacity != 255) return false;
    if (lower->mask && tile_has_data(lower->mask->grid->get(col, row))) return false;
  }
  const tile4* t = upper->GetImageTile(col, row);
  if (!tile_has_data(t)) return true;
  if (t->mode != tile_mode_raw && t->mode != tile_mode_refused) return false;
  for (int i = 3; i < tile4::full_size; i += 4)
    if (t->data[i]) return false;
  return true;
}

// From this many merged tiles (4 MB of blocks) on, the merged pixels go straight to memory: the
// caches would not keep them for the composite that follows anyway, and each block is then
// written without being read first.
constexpr size_t stream_tiles = 256;

// How many tiles ahead the search for tiles to merge asks for the upper layer's pixels.
constexpr int scan_ahead = 4;

// Where the lower pixel is opaque, the pixel blended the compositor's way replaces the merged one.
void take_over_opaque(uint8_t* out, const uint8_t* blended, const uint8_t* lower) {
  for (size_t i = 0; i < tile4::full_size; i += 4)
    if (lower[i + 3] == 255) std::memcpy(out + i, blended + i, 4);
}

// The table of the upper layer's coverage where it is blended the compositor's way: its own
// alphas at full effective opacity, else its opacity table.
const uint8_t* coverage_table(const Layer* upper) {
  return upper->eff_opacity != 255 ? upper->opacity_table : identity_alpha_table();
}

// The upper layer blended onto the lower layer's pixels as the compositor blends it onto what
// lies below; the lower alpha stays. Exact wherever the lower layer is what shows.
void blend_over_lower(uint8_t* out, const uint8_t* lower, const uint8_t* upper, Layer* upper_layer) {
  std::memcpy(out, lower, tile4::full_size);
  alignas(16) uint8_t scaled[tile4::pixels];
  const uint8_t* coverage = upper + 3;
  int step = 4;
  if (upper_layer->eff_opacity != 255) {
    layer_scale_alpha(blend_of(upper_layer), scaled, upper + 3, 4, tile4::pixels);
    coverage = scaled;
    step = 1;
  }
  blend_onto_composite(out, upper, coverage, step, tile4::pixels, blend_of(upper_layer));
}

// The two transparent layers merged by the upper layer's plug-in, or by the kernel of its key when
// the plug-in has no merge function.
void merge_unclipped(uint8_t* out, const uint8_t* lower, const uint8_t* upper, Layer* lower_layer,
                     Layer* upper_layer) {
  const layer_blend u = blend_of(upper_layer), l = blend_of(lower_layer);
  if (u.plugin->merge) {
    alignas(16) uint8_t upper_alpha[tile4::pixels], lower_alpha[tile4::pixels];
    layer_scale_alpha(u, upper_alpha, upper + 3, 4, tile4::pixels);
    layer_scale_alpha(l, lower_alpha, lower + 3, 4, tile4::pixels);
    u.plugin->merge(out, upper, lower, upper_alpha, lower_alpha, 4, 1, 1, 3, tile4::pixels, u.plugin->index);
    return;
  }
  switch (u.key) {
    case blend_key_multiply: return merge_multiply_float(out, lower, upper, tile4::pixels, l, u);
    case blend_key_add: return merge_add(out, lower, upper, tile4::pixels, l, u);
    case blend_key_screen: return merge_screen(out, lower, upper, tile4::pixels, l, u);
    default: return merge_normal(out, lower, upper, tile4::pixels, l, u);
  }
}

// A plug-in's blend and merge are separate passes: the merge over the whole tile, then the
// blend where the lower pixels are opaque.
void merge_with_plugin(uint8_t* out, const uint8_t* lower, const uint8_t* upper, Layer* lower_layer,
                       Layer* upper_layer, uint8_t* scratch) {
  const int opaque = lower_layer->eff_opacity == 255 ? opaque_count(lower) : 0;
  if (opaque == tile4::pixels) return blend_over_lower(out, lower, upper, upper_layer);
  merge_unclipped(out, lower, upper, lower_layer, upper_layer);
  if (!opaque) return;
  blend_over_lower(scratch, lower, upper, upper_layer);
  take_over_opaque(out, scratch, lower);
}

// One tile to merge: its place, the lower layer's slot, the record's slot holding the merged
// block until the lower layer takes it, and the two layers' pixels as they go into the merge
// where those can be read in place (null: through the tile views).
struct merge_job {
  int col, row;
  tile4* lower;
  tile4* result;
  const uint8_t* lower_px;
  const uint8_t* upper_px;
  bool keep_upper;  // onto a blank tile, the merge gives the upper pixels (keep_upper_pixels)
};

// What a missing tile reads as: transparent black.
alignas(64) const uint8_t blank_tile[tile4::full_size] = {};

// A layer's pixels at a tile as the merge reads them, where they can be read where they lie: a
// full-colour block as it is, not packed, and with no mask tile to apply (masked: the layer's
// mask counts), or the blank tile for a missing one. Null otherwise, for the tile views.
const uint8_t* in_place(const Layer* layer, const tile4* t, int col, int row, bool masked) {
  if (!t->data) return blank_tile;
  if (t->kind != tile_kind_full || (t->mode != tile_mode_raw && t->mode != tile_mode_refused)) return nullptr;
  if (masked && layer->mask && tile_has_data(layer->mask->grid->get(col, row))) return nullptr;
  return t->data;
}

// Whether merging the upper layer onto a tile the lower layer leaves empty gives the upper pixels
// themselves, transparent ones as transparent black: every merge kernel but multiply's (which
// divides in floating point) computes exactly that where the lower alpha is 0 (the colour s, the
// alpha b), and b is the upper alpha itself at full effective opacity.
bool onto_blank_keeps_upper(const Layer* upper) {
  if (upper->blend_plugin || upper->blend_key == blend_key_multiply) return false;
  return std::equal(upper->opacity_table, upper->opacity_table + 256, identity_alpha_table());
}

// Whether an opaque upper tile merges into itself whatever lies below: normal blends an opaque
// pixel at full effective opacity over any lower one as the upper pixel (b = 255 in the merge,
// coverage 255 onto an opaque lower pixel).
bool opaque_keeps_upper(const Layer* upper) {
  if (upper->blend_plugin || (upper->blend_key != blend_key_normal && upper->blend_key != blend_key_plugin))
    return false;
  return std::equal(upper->opacity_table, upper->opacity_table + 256, identity_alpha_table());
}

// How far ahead of its reads keep_upper_pixels asks for the upper pixels (across into the next
// tile's block at the end of one).
constexpr size_t keep_ahead = 1024;

// Writes the upper pixels as they merge where they are kept (see onto_blank_keeps_upper and
// opaque_keeps_upper): each pixel as it is, or 0 where its alpha is 0. With opaque_only set, stops
// at the first line of 16 pixels that is not all opaque and returns false, out then written in
// part. With stream set (and out on a 16-byte boundary), the pixels go straight to memory, fenced
// after the series as the kernel's are. next: the next tile's upper pixels, or null.
bool keep_upper_pixels(uint8_t* out, const uint8_t* upper, const uint8_t* next, bool opaque_only, bool stream) {
  stream = stream && reinterpret_cast<uintptr_t>(out) % 16 == 0;
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  for (size_t i = 0; i < tile4::full_size; i += 64) {
    const size_t ask = i + keep_ahead;
    if (ask < tile4::full_size)
      _mm_prefetch(reinterpret_cast<const char*>(upper + ask), _MM_HINT_T0);
    else if (next)
      _mm_prefetch(reinterpret_cast<const char*>(next + ask - tile4::full_size), _MM_HINT_T0);
    __m128i px[4];
    for (int k = 0; k < 4; ++k) px[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i + 16 * k));
    if (opaque_only) {
      const __m128i all = _mm_and_si128(_mm_and_si128(px[0], px[1]), _mm_and_si128(px[2], px[3]));
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(all, ones)) & 0x8888) != 0x8888) return false;
    } else {
      for (__m128i& v : px) v = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_srli_epi32(v, 24), zero), v);
    }
    for (int k = 0; k < 4; ++k) {
      auto* to = reinterpret_cast<__m128i*>(out + i + 16 * k);
      if (stream)
        _mm_stream_si128(to, px[k]);
      else
        _mm_storeu_si128(to, px[k]);
    }
  }
  return true;
}

// A tile whose pixels are packed, masked, missing or of a one-colour kind: read and written
// through the tile views.
void merge_through_views(const merge_job& job, Layer* lower, Layer* upper, bool clipped, uint8_t* scratch) {
  masked_tile upper_pixels(upper, job.col, job.row);
  c_tile_w out(job.result);
  if (clipped) {
    c_tile_r lower_pixels(job.lower);
    blend_over_lower(out.data(), lower_pixels.data(), upper_pixels.pixels, upper);
    return;
  }
  masked_tile lower_pixels(lower, job.col, job.row);
  if (!merge_down_pixels(out.data(), lower_pixels.pixels, upper_pixels.pixels, tile4::pixels, blend_of(lower),
                         blend_of(upper), coverage_table(upper), lower->eff_opacity == 255))
    merge_with_plugin(out.data(), lower_pixels.pixels, upper_pixels.pixels, lower, upper, scratch);
}

}  // namespace

bool PicLayerOps::CanMergeDown(Layer* layer) {
  const int at = IndexOfLayer(layer);
  if (at <= 0 || GetLayerCount() <= 1) return false;
  Layer* lower = GetLayer(at - 1);
  if (!layer->visible || !lower->visible) return false;
  if (!layer->image->objects.empty() || !lower->image->objects.empty()) return false;
  if (layer->IsFolder() || lower->IsFolder()) return false;
  // Merging into or out of a folder's end marker would take the marker out of the list or hide
  // pixels in it.
  if (layer->IsFolderEnd() || lower->IsFolderEnd()) return false;
  return layer->color_word == lower->color_word;
}

bool PicLayerOps::MergeDown(Layer* layer) {
  if (!CanMergeDown(layer)) return false;
  pic->PushUndo(DoMergeDown(layer, true));
  return true;
}

UndoData* PicLayerOps::DoMergeDown(Layer* upper, bool push_opacity) {
  const int at = IndexOfLayer(upper);
  if (at <= 0 || GetLayerCount() <= 1) return nullptr;
  FinishPaint();
  Layer* lower = GetLayer(at - 1);
  if (upper->IsFolderEnd() || lower->IsFolderEnd()) return nullptr;
  if (!pic->root) RebuildTree();  // the effective opacities come from the tree
  auto record = std::make_unique<UndoMergeDown>(pic->tile_mgr, pic->tiles_x, pic->tiles_y);
  record->current_before = GetCurrentLayer();
  record->upper_index = at;
  record->lower = lower;
  record->lower_opacity = lower->opacity;
  const bool clipped = upper->clipping && (at - 1 == 0 || !lower->clipping);
  // Every merged tile gets its block before the lower layer gives up one of its own, so running
  // out of memory leaves both layers as they were. Only a plug-in's merge needs a second block.
  std::unique_ptr<uint8_t[]> scratch;
  if (!clipped && blend_of(upper).plugin) scratch = std::make_unique<uint8_t[]>(tile4::full_size);
  std::vector<merge_job> jobs;
  jobs.reserve(static_cast<size_t>(pic->tiles_x) * static_cast<size_t>(pic->tiles_y));
  const bool direct = g_merge_down_direct && (upper->color_word & 0xFF) == tile_kind_full;
  const bool keep_upper_on_blank = !clipped && onto_blank_keeps_upper(upper);
  const bool keep_upper_if_opaque = !clipped && opaque_keeps_upper(upper);
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) {
      // upper_leaves_lower reads each upper tile's first bytes: asked for a few tiles ahead, they
      // come from memory together rather than one after the other.
      if (c + scan_ahead < pic->tiles_x)
        if (const tile4* ahead = upper->GetImageTile(c + scan_ahead, r); ahead->data) __builtin_prefetch(ahead->data);
      tile4* slot = record->saved->get(c, r);
      slot->set_kind_color(upper->color_word);
      tile4* lower_tile = lower->GetImageTile(c, r);
      const tile4* upper_tile = upper->GetImageTile(c, r);
      if (!tile_has_data(lower_tile) && !tile_has_data(upper_tile)) continue;
      if (clipped && !tile_has_data(lower_tile)) continue;
      if (upper_leaves_lower(lower, upper, c, r, clipped)) continue;
      pic->tile_mgr->alloc(slot);
      merge_job job{c, r, lower_tile, slot, nullptr, nullptr, false};
      if (direct) {
        job.lower_px = in_place(lower, lower_tile, c, r, !clipped);
        job.upper_px = in_place(upper, upper_tile, c, r, true);
        job.keep_upper = keep_upper_on_blank && job.lower_px == blank_tile && job.upper_px;
      }
      jobs.push_back(job);
    }
  const bool stream = jobs.size() >= stream_tiles;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const merge_job& job = jobs[i];
    if (!job.lower_px || !job.upper_px) {
      merge_through_views(job, lower, upper, clipped, scratch.get());
      continue;
    }
    uint8_t* out = job.result->data;
    const uint8_t* next_upper = i + 1 < jobs.size() ? jobs[i + 1].upper_px : nullptr;
    if (job.keep_upper) {
      keep_upper_pixels(out, job.upper_px, next_upper, false, stream);
      continue;
    }
    if (keep_upper_if_opaque && keep_upper_pixels(out, job.upper_px, next_upper, true, stream)) continue;
    if (clipped) {
      blend_over_lower(out, job.lower_px, job.upper_px, upper);
      continue;
    }
    merge_ahead ahead;
    ahead.stream = stream;
    if (i + 1 < jobs.size() && jobs[i + 1].lower_px && jobs[i + 1].upper_px) {
      ahead.lower = jobs[i + 1].lower_px;
      ahead.upper = jobs[i + 1].upper_px;
      ahead.out = jobs[i + 1].result->data;
    }
    if (!merge_down_pixels(out, job.lower_px, job.upper_px, tile4::pixels, blend_of(lower), blend_of(upper),
                           coverage_table(upper), lower->eff_opacity == 255, ahead))
      merge_with_plugin(out, job.lower_px, job.upper_px, lower, upper, scratch.get());
  }
  // A series of kernel merges fences its streamed pixels at its last merge, which here may have
  // been told of a next one that took no kernel, and kept upper pixels stream too: all are
  // ordered before the blocks change hands.
  if (stream) _mm_sfence();
  // The record's slot takes the lower tile and the lower layer the merged one. The tiles are
  // invalidated with the whole lower layer when the tree is rebuilt below.
  for (const merge_job& job : jobs) {
    job.result->exchange(*job.lower);
    record->marks->Set(job.col, job.row, 1);
  }
  if (!clipped) {
    record->lower_mask = std::move(lower->mask);
    if (push_opacity)
      SetOpacity(lower, 255);
    else
      delete DoSetOpacity(lower, 255);
  }
  SetCurrentLayer(lower);
  RemoveFromList(upper);
  record->upper.reset(upper);
  pic->notify_listeners([&](PicListener* l) { l->OnLayerRemoved(upper); });
  // Rebuilding the tree invalidates every layer it links, the lower one with all its tiles.
  RebuildTree();
  FlushPaper();
  return record.release();
}

}  // namespace paint
