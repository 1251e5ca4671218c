// The region of the magic wand and the bucket: which source the seed fill compares (an alpha
// channel, the composite, one layer, or a wall mask built from one of them), the gap closing, and
// the soft edge and growth of the result.

#include <chrono>
#include <string>
#include <utility>

#include "brush/fill/seed_fill.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/selection/mask_morphology.h"
#include "document/selection/mask_smooth.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "platform/debug_output.h"

namespace paint {

namespace {

constexpr int wait_cursor_delay_ms = 500;

struct window {
  int x0, x1, y0, y1;
};

Layer* source_layer(Pic* pic) {
  Layer* reference = pic->GetReferenceLayer();
  return reference ? reference : pic->GetCurrentLayer();
}

AlphaChannel* target_channel(Pic* pic, const seed_fill_param& param) {
  if (param.target != 1 || pic->channels.empty()) return nullptr;
  return pic->current_channel ? pic->current_channel : pic->channels[0];
}

window fill_window(const Pic* pic, int x, int y, bool use_size, int size) {
  if (!use_size) return {0, pic->width, 0, pic->height};
  return {std::max(0, x - size), std::min(pic->width, x + size), std::max(0, y - size), std::min(pic->height, y + size)};
}

// The wall mask for the applicable source: the alpha channel, else the composite with all layers,
// else the reference layer or the current layer.
void build_walls(Pic* pic, int x, int y, const seed_fill_param& param, c_bitmap<unsigned char>& walls) {
  if (AlphaChannel* channel = target_channel(pic, param)) {
    alpha_walls(pic, channel, param.tolerance, param.use_selection, walls);
  } else if (param.use_all_layers) {
    unsigned char rgb[3];
    pic->GetCompositeColor(x, y, rgb);
    composite_walls(pic, rgb, param.tolerance, param.use_selection, walls);
  } else {
    Layer* layer = source_layer(pic);
    unsigned char rgba[4];
    layer_pixel_at(layer, x, y, rgba);
    layer_walls(pic, layer, rgba, param.tolerance, param.use_selection, walls);
  }
}

void clear_window(c_bitmap<unsigned char>& mask, const window& w) {
  for (int y = w.y0; y < w.y1; ++y) std::memset(mask.row(y) + w.x0, 0, static_cast<size_t>(w.x1 - w.x0));
}

void clear_all(c_bitmap<unsigned char>& mask) {
  std::memset(mask.data, 0, static_cast<size_t>(mask.width) * static_cast<size_t>(std::max(0, mask.height)));
}

void copy_window(c_bitmap<unsigned char>& to, const c_bitmap<unsigned char>& from, const window& w) {
  for (int y = w.y0; y < w.y1; ++y)
    std::memcpy(to.row(y) + w.x0, from.row(y) + w.x0, static_cast<size_t>(w.x1 - w.x0));
}

long long ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Walls W in b; the region reaches up to W and into gaps of W up to about twice the gap size,
// but not through them. The result lands in a.
void close_gaps_fill(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>& a,
                     c_bitmap<unsigned char>& b, seed_fill_param& param, const window& w) {
  const unsigned width = static_cast<unsigned>(pic->width);
  c_bitmap<unsigned char>& walls = b;
  build_walls(pic, x, y, param, walls);
  c_bitmap<unsigned char> closed(width, pic->height, c_bitmap<unsigned char>::zeroed);
  c_bitmap<unsigned char> second(width, pic->height);
  copy_window(closed, walls, w);
  const auto start = std::chrono::steady_clock::now();
  dilate_rect_in_place(closed, param.gap_size, second, w.x0, w.y0, w.x1, w.y1);
  const long long dilation = ms_since(start);
  const auto eroding = std::chrono::steady_clock::now();
  erode_rect_in_place(closed, param.gap_size, second, w.x0, w.y0, w.x1, w.y1);
  const long long erosion = ms_since(eroding);
  const auto filling = std::chrono::steady_clock::now();
  // second: closed walls plus the region inside them; closed: closed walls plus the region inside
  // the walls as they are.
  copy_window(second, closed, w);
  seed_fill_param scratch = param;
  fill_mask_from_walls(cursor, closed, x, y, second, scratch, param.use_size, param.size, param.contiguous);
  fill_mask_from_walls(cursor, walls, x, y, closed, scratch, param.use_size, param.size, param.contiguous);
  // Open: the closed walls and what both fills reached, less the walls as they are.
  for (int j = w.y0; j < w.y1; ++j) {
    unsigned char* g = closed.row(j);
    const unsigned char* s = second.row(j);
    const unsigned char* wl = walls.row(j);
    for (int i = w.x0; i < w.x1; ++i) {
      const unsigned char kept = s[i] ? g[i] : 0;
      g[i] = wl[i] ? 255 : static_cast<unsigned char>(255 - kept);
    }
  }
  fill_mask_from_walls(cursor, closed, x, y, a, param, param.use_size, param.size, param.contiguous);
  const long long fills = ms_since(filling);
  OutputDebugStringA(std::to_string(dilation).c_str());
  OutputDebugStringA(std::to_string(erosion).c_str());
  OutputDebugStringA(std::to_string(fills).c_str());
}

}  // namespace

c_bitmap<unsigned char>* run_seed_fill_mask(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>* a,
                                            c_bitmap<unsigned char>* b, seed_fill_param& param) {
  if (!pic || !a || !b || !pic->GetPaper() || !source_layer(pic)) return nullptr;
  if (x < 0 || y < 0 || x >= pic->width || y >= pic->height) return nullptr;
  const window w = fill_window(pic, x, y, param.use_size, param.size);
  param.window_x0 = w.x0, param.window_x1 = w.x1, param.window_y0 = w.y0, param.window_y1 = w.y1;
  const int margin = param.expand + (param.antialias ? 1 : 0);
  // The grown window stops at the picture's edges: the masks are picture-sized.
  const window grown{std::max(0, w.x0 - margin), std::min(pic->width, w.x1 + margin), std::max(0, w.y0 - margin),
                     std::min(pic->height, w.y1 + margin)};
  clear_window(*a, grown);

  bool walls_in_b = true;
  if (param.close_gaps || g_key_state.shift) {
    close_gaps_fill(cursor, pic, x, y, *a, *b, param, w);
  } else if (param.use_selection || target_channel(pic, param) || (pic->GetReferenceLayer() && !param.use_all_layers)) {
    build_walls(pic, x, y, param, *b);
    fill_mask_from_walls(cursor, *b, x, y, *a, param, param.use_size, param.size, param.contiguous);
  } else if (param.use_all_layers) {
    walls_in_b = false;
    fill_mask_from_composite(cursor, pic, x, y, *a, param);
  } else {
    walls_in_b = false;
    pic->LoadRect(w.x0, w.y0, w.x1 - w.x0, w.y1 - w.y0);
    unsigned char rgba[4];
    layer_pixel_at(pic->GetCurrentLayer(), x, y, rgba);
    fill_mask_from_paper(cursor, pic, rgba, x, y, *a, param);
  }
  // The soft edge and the growth write into the other mask, which must hold nothing.
  if (walls_in_b && (param.antialias || param.expand >= 1)) clear_all(*b);

  param.result_x0 = std::max(0, param.result_x0 - margin);
  param.result_x1 = std::min(pic->width, param.result_x1 + margin);
  param.result_y0 = std::max(0, param.result_y0 - margin);
  param.result_y1 = std::min(pic->height, param.result_y1 + margin);
  c_bitmap<unsigned char>* current = a;
  c_bitmap<unsigned char>* other = b;
  if (param.antialias && param.result_x1 - param.result_x0 >= 2) {
    smooth_edges(*other, *current, param.result_x0, param.result_y0, param.result_x1, param.result_y1);
    std::swap(current, other);
  }
  if (param.expand >= 1) {
    dilate(*other, *current, param.expand, param.result_x0, param.result_y0, param.result_x1, param.result_y1);
    std::swap(current, other);
  }
  return current;
}

void run_magic_wand_select(Pic* pic, int x, int y) {
  c_set_cursor cursor(wait_cursor_delay_ms);
  if (!pic || !pic->GetPaper()) return;
  Layer* layer = source_layer(pic);
  if (!layer || x < 0 || y < 0 || x >= pic->width || y >= pic->height) return;
  const unsigned char value = g_key_state.alt ? 0 : 255;
  if (g_wand_use_all_layers) {
    select_from_composite(&cursor, pic, x, y, value, g_wand_tolerance, g_wand_use_size, g_wand_size,
                          g_wand_contiguous);
    return;
  }
  const window w = fill_window(pic, x, y, g_wand_use_size, g_wand_size);
  pic->LoadRect(w.x0, w.y0, w.x1 - w.x0, w.y1 - w.y0);
  unsigned char rgba[4];
  layer_pixel_at(layer, x, y, rgba);
  select_from_paper(&cursor, pic, rgba, x, y, value, g_wand_tolerance, g_wand_use_size, g_wand_size,
                    g_wand_contiguous);
}

}  // namespace paint
