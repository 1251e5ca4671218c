// The magic wand and the bucket: the seed fill of the canvas tools finds the clicked region, and
// the engine merges it into the selection or paints it through the area fills.

#include <cstring>
#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/fill/mask_fill.h"
#include "brush/fill/seed_fill_hooks.h"
#include "brush/fill/status_puts.h"
#include "brush/settings/brush.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/base_helpers.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/wait_cursor.h"

namespace paint {

// By default nothing is found: the null result equals neither work bitmap, so both click handlers
// stop before they touch the selection or the layer.
hook<c_bitmap<unsigned char>*(c_set_cursor*, Pic*, int, int, c_bitmap<unsigned char>*, c_bitmap<unsigned char>*,
                              seed_fill_param&)>
    seed_fill_mask([](c_set_cursor*, Pic*, int, int, c_bitmap<unsigned char>*, c_bitmap<unsigned char>*,
                      seed_fill_param&) -> c_bitmap<unsigned char>* { return nullptr; });

hook<void(Pic*, int, int)> magic_wand_select([](Pic*, int, int) {});

namespace {

constexpr int wait_cursor_delay_ms = 500;
constexpr int wand_texture_option = 10108;
constexpr int bucket_texture_option = 10209;
constexpr int texture_effect_colours = 2;
const char* const option_none = "なし";
const char* const option_brush_texture = "ﾌﾞﾗｼﾃｸｽﾁｬ";

bool brush_texture_chosen(int option) {
  return config_get_string(get_main_config(), param_key(option), option_none) == option_brush_texture;
}

AnsiString click_label(int x, int y) { return int_to_str(x) + "," + int_to_str(y); }

// Gap closing is shared with the bucket through g_close_gaps and g_gap_size; the other settings
// are the wand's own.
seed_fill_param wand_param() {
  seed_fill_param p;
  p.expand = g_wand_expand;
  p.tolerance = g_wand_tolerance;
  p.use_all_layers = g_wand_use_all_layers;
  p.antialias = g_wand_aa;
  p.use_size = g_wand_use_size;
  p.size = g_wand_size;
  p.contiguous = g_wand_contiguous;
  p.close_gaps = g_close_gaps;
  p.gap_size = g_gap_size;
  p.target = g_wand_target;
  p.use_selection = g_wand_use_selection;
  return p;
}

seed_fill_param bucket_param() {
  seed_fill_param p;
  p.expand = g_bucket_expand;
  p.tolerance = g_bucket_tolerance;
  p.use_all_layers = g_bucket_use_all_layers;
  p.antialias = g_bucket_aa;
  p.use_size = g_bucket_use_size;
  p.size = g_bucket_size;
  p.contiguous = g_bucket_contiguous;
  p.close_gaps = g_close_gaps;
  p.gap_size = g_gap_size;
  p.target = g_bucket_target;
  p.use_selection = g_bucket_use_selection;
  return p;
}

// The two picture-sized work bitmaps of one seed fill, cleared.
struct work_bitmaps {
  // The byte count is width x height, so a bitmap's rows must lie end to end, one byte per pixel.
  // Both factors are widened first, so the product is not formed in int.
  explicit work_bitmaps(const Pic& pic)
      : a(static_cast<unsigned>(pic.width), pic.height), b(static_cast<unsigned>(pic.width), pic.height) {
    const size_t n = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
    std::memset(a.data, 0, n);
    std::memset(b.data, 0, n);
  }
  c_bitmap<unsigned char> a, b;
};

// The tests run left to right, so a null picture is never dereferenced.
bool can_click(const Pic* pic, int x, int y) { return pic && pic->work && pic->Contains(x, y); }

}  // namespace

void BrushEngine::MagicWand(int x, int y) {
  Pic* pic = pic_;
  if (!can_click(pic, x, y)) return;
  const c_status_puts status(click_label(x, y));
  // The quick path needs all five settings at rest and comes before the work bitmaps, so it does
  // without those picture-sized buffers. An expand of 2 alone sends the click on to the seed fill.
  if (!g_wand_aa && g_wand_expand == 0 && !g_close_gaps && !g_wand_use_selection && g_wand_target == 0) {
    magic_wand_select(pic, x, y);
    return;
  }
  work_bitmaps bitmaps(*pic);
  c_set_cursor cursor(wait_cursor_delay_ms);
  seed_fill_param param = wand_param();
  // A usable mask is one of the two bitmaps, so it is valid only while they live in this function.
  // The region's box comes back in param, which is why that is not const.
  c_bitmap<unsigned char>* mask = seed_fill_mask(&cursor, pic, x, y, &bitmaps.a, &bitmaps.b, param);
  if (mask != &bitmaps.a && mask != &bitmaps.b) return;
  c_brush* brush = GetBrush();
  // The texture scales the mask in place, so this must come before the window on it is handed to
  // the selection.
  if (brush_texture_chosen(wand_texture_option) && brush && brush->get_texture_plane())
    multiply_tiled(mask, brush->get_texture_plane());
  const c_bitmap_shift<unsigned char> window(mask, 0, 0, pic->width, pic->height, false);
  // Only adding is given the seed fill's box; subtracting gets just the window, which spans the
  // picture.
  if (g_key_state.alt)
    pic->SubtractFromSelection(window);
  else
    pic->SelectFromMask(window, param.result_x0, param.result_y0, param.result_x1, param.result_y1, 256, 0, 0);
}

void BrushEngine::Bucket(int x, int y) {
  Pic* pic = pic_;
  if (!can_click(pic, x, y)) return;
  const c_status_puts status(click_label(x, y));
  work_bitmaps bitmaps(*pic);
  c_set_cursor cursor(wait_cursor_delay_ms);
  seed_fill_param param = bucket_param();
  c_bitmap<unsigned char>* mask = seed_fill_mask(&cursor, pic, x, y, &bitmaps.a, &bitmaps.b, param);
  if (mask != &bitmaps.a && mask != &bitmaps.b) return;
  c_brush* brush = GetBrush();
  // Null without a brush, so a non-null texture also proves that brush may be dereferenced below.
  c_bitmap<unsigned char>* texture = brush ? brush->get_texture_plane() : nullptr;
  if (brush_texture_chosen(bucket_texture_option) && texture) {
    // With the colours effect the texture goes to the fill itself, so the return keeps it from
    // being multiplied into the mask as well.
    if (brush->slots[bp_texture_effect].w1 == texture_effect_colours) {
      FillBitmapTexturedWithBrush(*mask, param.result_x0, param.result_y0, param.result_x1, param.result_y1,
                                  g_bucket_opacity, texture);
      return;
    }
    multiply_tiled(mask, texture);
  }
  // Erasing takes neither the box nor the opacity: it follows the mask over the whole picture,
  // whereas the fill stops at the box.
  if (g_key_state.alt)
    EraseBitmap(*mask);
  else
    FillBitmapWithBrush(*mask, param.result_x0, param.result_y0, param.result_x1, param.result_y1,
                        g_bucket_opacity);
}

}  // namespace paint
