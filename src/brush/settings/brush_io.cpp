#include "brush/settings/brush_io.h"

#include <cmath>
#include <memory>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "foundation/base_helpers.h"
#include "foundation/dprint.h"
#include "foundation/spline.h"

namespace paint {

namespace {

// A stored number, or nothing when the key is missing or its value is not a number.
bool read_number(const c_config_file* file, const AnsiString& key, bool integer, double* out) {
  const c_config_file::Item* item = file->find_item(key);
  if (!item) return false;
  try {
    *out = integer ? str_to_int(item->value) : str_to_double(item->value);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// A stored number clamped to the parameter's range; false when there is none.
bool read_param(const c_config_file* file, const AnsiString& prefix, int id, bool integer, double* out) {
  return read_number(file, brush_key(prefix, id), integer, out) && clamp_brush_param(id, out);
}

}  // namespace

bool is_curve_text(const AnsiString& text) {
  try {
    std::unique_ptr<c_spline> spline(spline_from_text(text));
    return true;
  } catch (const EConvertError&) {
    return false;
  } catch (const char*) {
    return false;
  }
}

AnsiString brush_key(const AnsiString& prefix, int id) { return prefix + ".n" + int_to_str(id); }

void save_brush(c_config_file* file, const AnsiString& prefix, const c_brush* brush) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr || !file || !brush) {
    dprint("save brush error");
    return;
  }
  for (const c_brush_param_info* e : mgr->param_infos) {
    if (e->id >= brush_slot_count) throw "error";
    const c_brush_slot& slot = brush->slots[e->id];
    const AnsiString key = brush_key(prefix, e->id);
    if (e->kind == param_kind_w0)
      config_set_int(file, key, slot.w0);
    else if (e->kind == param_kind_w1)
      config_set_int(file, key, slot.w1);
    else if (e->kind == param_kind_d)
      config_set_double(file, key, slot.d);
    else
      dprint("save brush error");
  }
  for (const c_brush_param_info_s* e : mgr->text_param_infos)
    config_set_string(file, brush_key(prefix, e->id), brush->get_text_param(e->id));
  config_set_string(file, brush_key(prefix, bp_name), brush->name);
  config_set_double(file, brush_key(prefix, bp_size), brush->size);
  config_set_string(file, brush_key(prefix, bp_blend_mode), brush->blend_name);
  config_set_int(file, brush_key(prefix, bp_prs_mode), brush->prs_bits);
  config_set_int(file, brush_key(prefix, bp_aa), brush->aa ? 1 : 0);
  config_set_int(file, brush_key(prefix, bp_mix_mode), brush->mix_mode);
}

void load_brush(const c_config_file* file, const AnsiString& prefix, c_brush* brush) {
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr || !brush) {
    dprint("load brush error");
    return;
  }
  if (!file) return;
  for (const c_brush_param_info* e : mgr->param_infos) {
    if (e->id >= brush_slot_count) throw "error";
    if (e->kind != param_kind_w0 && e->kind != param_kind_w1 && e->kind != param_kind_d) {
      dprint("load brush error");
      continue;
    }
    double v = 0;
    if (read_param(file, prefix, e->id, e->kind != param_kind_d, &v)) brush->slots[e->id].set(v);
  }
  for (const c_brush_param_info_s* e : mgr->text_param_infos) {
    const AnsiString text = file->get_string(brush_key(prefix, e->id), brush->get_text_param(e->id));
    if (is_curve_text(text)) brush->curves[e->id - brush_curve_first] = text;
  }
  brush->name = file->get_string(brush_key(prefix, bp_name), brush->name);
  double v = 0;
  if (read_param(file, prefix, bp_size, false, &v)) brush->size = v;
  brush->blend_name = file->get_string(brush_key(prefix, bp_blend_mode), brush->blend_name);
  if (read_number(file, brush_key(prefix, bp_prs_mode), true, &v) && v >= 0 && v <= 3)
    brush->prs_bits = static_cast<int32_t>(v);
  if (read_number(file, brush_key(prefix, bp_aa), true, &v)) brush->aa = v != 0;
  if (read_param(file, prefix, bp_mix_mode, true, &v)) brush->mix_mode = static_cast<int32_t>(v);
  // A kernel that disagrees with the name would paint with the mode of the brush before.
  brush->kernel = blend_kernel_for_name(brush->blend_name, brush->mix_mode);
}

void save_custom_brush(c_config_file* file, const AnsiString& prefix, const c_custom_brush* brush) {
  save_brush(file, prefix, brush);
  if (!file || !brush || !get_brush_mgr()) return;
  file->set_string(prefix + key_bitmap_file, brush->bitmap_file);
  file->set_string(prefix + key_bitmap_folder, brush->bitmap_folder);
  file->set_string(prefix + key_texture_file, brush->texture_file);
  file->set_string(prefix + key_texture_folder, brush->texture_folder);
}

void load_custom_brush(const c_config_file* file, const AnsiString& prefix, c_custom_brush* brush) {
  load_brush(file, prefix, brush);
  if (!file || !brush || !get_brush_mgr()) return;
  brush->bitmap_file = file->get_string(prefix + key_bitmap_file, brush->bitmap_file);
  brush->bitmap_folder = file->get_string(prefix + key_bitmap_folder, brush->bitmap_folder);
  brush->texture_file = file->get_string(prefix + key_texture_file, brush->texture_file);
  brush->texture_folder = file->get_string(prefix + key_texture_folder, brush->texture_folder);
}

}  // namespace paint
