#include "brush/settings/brush.h"

#include <algorithm>
#include <cmath>

#include "brush/kernels/dab_kernels.h"
#include "brush/library/brush_links.h"
#include "brush/library/brush_mgr.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "document/paint/paint_services.h"
#include "foundation/dprint.h"

namespace paint {

namespace {

const char* const default_blend_name = "通常";
const char* const zero_curve = "0 0 4096 0";
const char* const prs_none = "なし";
const char* const prs_size = "ｻｲｽﾞ";
const char* const prs_opacity = "濃度";

// Loads a texture's planes the first time a brush takes it.
void load_texture_planes(c_texture_bitmap* texture) {
  if (texture && !texture->inverted) texture->load();
}

}  // namespace

stroke_brush stroke_brush_of(const c_brush* brush) {
  if (!brush) return {};
  dab_blend blend = dab_blend::normal;
  if (brush->kernel == kernel_multiply) blend = dab_blend::multiply;
  if (brush->kernel == kernel_screen) blend = dab_blend::screen;
  return stroke_brush{true, brush->ps_opacity(), blend};
}

void notify_brush(c_brush* brush, int id) {
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->notify_brush_changed(brush, id);
}

c_brush::c_brush() : blend_name(default_blend_name) {
  int count = 0;
  const c_brush_param_info* table = brush_numeric_table(&count);
  for (int i = 0; i < count; ++i) slots[table[i].id].set(brush_param_default(table[i].id));
  kernel = blend_kernel_for_name(blend_name, mix_mode);
  curves[bp_curve_supplement_back - brush_curve_first] = zero_curve;
  curves[bp_curve_erase - brush_curve_first] = zero_curve;
}

c_brush::~c_brush() = default;

c_brush* c_brush::clone(const c_brush& source) {
  auto* b = new c_brush;
  std::copy(std::begin(source.slots), std::end(source.slots), b->slots);
  b->size = source.size;
  b->prs_bits = source.prs_bits;
  b->aa = source.aa;
  b->mix_mode = source.mix_mode;
  b->blend_name = source.blend_name;
  b->kernel = source.kernel;
  b->tip = source.tip;
  b->texture = source.texture;
  b->name = source.name;
  return b;
}

void c_brush::copy_tables(const c_brush& other) {
  int count = 0;
  const c_brush_param_info* table = brush_numeric_table(&count);
  for (int i = 0; i < count; ++i) slots[table[i].id] = other.slots[table[i].id];
  for (int k = 0; k < brush_curve_count; ++k) set_text_param(brush_curve_first + k, other.curves[k]);
}

void c_brush::assign(const c_brush& other) {
  if (&other == this) return;
  copy_tables(other);
  tip = other.tip;
  texture = other.texture;
  set_size(other.size, false);
  set_aa(other.aa != 0, false);
  set_prs_mode_text(other.get_prs_mode_text(), false);
  set_blend_mode(other.blend_name, false);
  set_mix_mode(other.mix_mode, false);
}

void c_brush::assign_custom(const c_custom_brush& stored) {
  if (!get_brush_mgr()) {
    dprint("set param error");
    return;
  }
  if (&stored != this) copy_tables(stored);
  set_size(stored.size, false);
  set_texture_by_name(stored.texture_file, stored.texture_folder, false);
  set_bitmap(stored.bitmap_file, stored.bitmap_folder, false);
  set_aa(stored.aa != 0, false);
  set_prs_mode_text(stored.get_prs_mode_text(), false);
  set_blend_mode(stored.blend_name, false);
  set_mix_mode(stored.mix_mode, false);
  notify_brush(this, bp_all_changed);
}

void c_brush::set_size(double value, bool notify) {
  if (std::isnan(value)) return;
  value = std::clamp(value, 0.1, max_brush_size());
  if (value == size) return;
  size = value;
  if (notify) notify_brush(this, bp_size);
}

void c_brush::set_blend_mode(const AnsiString& new_name, bool notify) {
  blend_name = new_name;
  kernel = blend_kernel_for_name(blend_name, mix_mode);
  if (notify) notify_brush(this, bp_blend_mode);
}

void c_brush::set_mix_mode(int mode, bool notify) {
  if (mode == mix_mode) return;
  mix_mode = mode;
  kernel = blend_kernel_for_name(blend_name, mix_mode);
  if (notify) notify_brush(this, bp_mix_mode);
}

void c_brush::set_texture(c_texture_bitmap* new_texture, bool notify) {
  if (!get_brush_mgr()) return;
  texture = new_texture;
  if (notify) notify_brush(this, bp_texture_changed);
  load_texture_planes(texture);
}

void c_brush::set_texture_by_name(const AnsiString& texture_name, const AnsiString& folder, bool notify) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return;
  texture = mgr->find_texture(texture_name, folder);
  if (notify) notify_brush(this, bp_texture_changed);
  load_texture_planes(texture);
}

void c_brush::set_bitmap(const AnsiString& tip_name, const AnsiString& folder, bool notify) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return;
  tip = mgr->find_tip_source(tip_name, folder);
  if (notify) notify_brush(this, bp_tip_changed);
  if (!tip) return;
  if (!tip->tip) tip->load_tip();
  // A tip image that cannot be read leaves the engine without a tip, so the brush draws nothing
  // rather than painting with the shape of the brush before it.
  set_engine_brush_bitmap(tip->tip);
}

void c_brush::set_prs_mode_text(const AnsiString& text, bool notify) {
  if (text == prs_none)
    prs_bits = 0;
  else if (text == prs_size)
    prs_bits = 1;
  else if (text == prs_opacity)
    prs_bits = 2;
  else if (text == AnsiString(prs_size) + "+" + prs_opacity)
    prs_bits = 3;
  if (notify) notify_brush(this, bp_prs_mode);
}

AnsiString c_brush::get_prs_mode_text() const {
  const bool by_size = prs_bits & 1, by_opacity = prs_bits & 2;
  if (by_size && by_opacity) return AnsiString(prs_size) + "+" + prs_opacity;
  if (by_size) return prs_size;
  if (by_opacity) return prs_opacity;
  return prs_none;
}

void c_brush::set_aa(bool flag, bool notify) {
  if ((aa != 0) == flag) return;
  aa = flag ? 1 : 0;
  if (notify) notify_brush(this, bp_aa);
}

void c_brush::set_curve_interp(bool flag, bool notify) {
  if ((slots[bp_curve_interp].w1 != 0) == flag) return;
  slots[bp_curve_interp].set(flag ? 1 : 0);
  if (notify) notify_brush(this, bp_curve_interp);
}

void c_brush::set_text_param(int id, const AnsiString& text) {
  if (id == bp_blend_mode) {
    set_blend_mode(text, true);
  } else if (id >= brush_curve_first && id < brush_curve_first + brush_curve_count) {
    curves[id - brush_curve_first] = text;
  }
}

AnsiString c_brush::get_text_param(int id) const {
  if (id == bp_blend_mode) return blend_name;
  if (id >= brush_curve_first && id < brush_curve_first + brush_curve_count) return curves[id - brush_curve_first];
  return AnsiString();
}

AnsiString c_brush::get_bitmap_name() const { return tip ? tip->name : AnsiString(prs_none); }

AnsiString c_brush::get_texture_name() const { return texture ? texture->name : AnsiString(prs_none); }

c_bitmap<unsigned char>* c_brush::get_texture_plane() const {
  if (!texture) return nullptr;
  return slots[bp_texture_invert].w1 != 0 ? texture->plane : texture->inverted;
}

int c_brush::ps_opacity() const {
  return static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(slots[bp_ps_opacity].w0), 256));
}

c_custom_brush::~c_custom_brush() = default;

void c_custom_brush::assign_brush(const c_brush* brush) {
  if (!brush) return;
  if (!get_brush_mgr()) {
    dprint("save brush error");
    return;
  }
  if (brush != this) copy_tables(*brush);
  size = brush->size;
  prs_bits = brush->prs_bits;
  aa = brush->aa;
  blend_name = brush->blend_name;
  // The folders go with the names: a tip or texture of the same name in another folder must not
  // take its place when the slot is applied again.
  tip = brush->tip;
  bitmap_file = tip ? tip->name : AnsiString();
  bitmap_folder = tip ? tip->folder : AnsiString();
  texture = brush->texture;
  texture_file = texture ? texture->name : AnsiString();
  texture_folder = texture ? texture->folder : AnsiString();
  mix_mode = brush->mix_mode;
  kernel = blend_kernel_for_name(blend_name, mix_mode);
}

}  // namespace paint
