/*
 * Codes a brush as its difference from a reference brush, and applies such a difference to a
 * brush. Tagged fields come first, closed by an end byte; the tip and the texture follow without
 * tags, so their order is fixed. Nothing in the bytes names the reference: the reader must be
 * given a brush with the settings the writer compared against, or the fields left out keep wrong
 * values. Numbers are brought into range as they are read, and the kernel is derived again from
 * what was read.
 */
#include "files/pen_stroke_file_brush.h"

#include <algorithm>

#include "brush/kernels/kernel_choice.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_io.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "files/pen_stroke_file_io.h"
#include "foundation/dprint.h"
#include "foundation/stream.h"

namespace paint {

namespace {

// 255 serves twice, and only its place tells which is meant: it ends the tagged fields, or says
// that there is no tip or texture.
enum : unsigned char { tag_end = 255, same_as_reference = 0, named = 1, none = 255 };

bool is_text_param(int id) { return id >= brush_curve_first && id < brush_curve_first + brush_curve_count; }

const c_brush_param_info* numeric_entry(int id) {
  int count = 0;
  const c_brush_param_info* table = brush_numeric_table(&count);
  const c_brush_param_info* end = table + count;
  const c_brush_param_info* e = std::find_if(table, end, [id](const c_brush_param_info& x) { return x.id == id; });
  return e == end ? nullptr : e;
}

// Tip or texture: unchanged, its name and folder, or none.
template <typename T>
void write_named(c_stream& out, const T* item, const T* reference_item, bool has_reference) {
  // Compares pointers, not names. The separate flag matters when both are null: with a reference
  // that writes 0, without one it writes 255.
  if (has_reference && item == reference_item) {
    write_byte(out, same_as_reference);
  } else if (item) {
    write_byte(out, named);
    write_string(out, item->name);
    write_string(out, item->folder);
  } else {
    write_byte(out, none);
  }
}

// What a tip or texture byte says: keep (false), or look up name and folder ("" for none).
bool read_named(c_stream& in, AnsiString& name, AnsiString& folder) {
  const int code = read_byte(in);
  if (code == same_as_reference) return false;
  if (code == none) return true;
  if (code != named) throw "error";
  name = read_file_text(in);
  folder = read_file_text(in);
  return true;
}

}  // namespace

c_brush* copy_brush_settings(const c_brush& brush) {
  c_brush* copy = c_brush::clone(brush);
  // The writer leaves out a curve that equals the reference's, so the copy has to carry them all.
  std::copy(std::begin(brush.curves), std::end(brush.curves), copy->curves);
  return copy;
}

void write_brush_delta(c_stream& out, const c_brush& brush, const c_brush* reference) {
  const c_brush* r = reference;
  // Without a reference each of these tests holds, which is how the first brush comes out whole.
  if (!r || r->size != brush.size) {
    write_byte(out, bp_size);
    write_float(out, static_cast<float>(brush.size));
  }
  if (!r || r->blend_name != brush.blend_name) {
    write_byte(out, bp_blend_mode);
    write_string(out, brush.blend_name);
  }
  if (!r || r->prs_bits != brush.prs_bits) {
    write_byte(out, bp_prs_mode);
    write_int(out, brush.prs_bits);
  }
  if (!r || r->aa != brush.aa) {
    write_byte(out, bp_aa);
    write_bool(out, brush.aa != 0);
  }
  if (!r || r->mix_mode != brush.mix_mode) {
    write_byte(out, bp_mix_mode);
    write_int(out, brush.mix_mode);
  }
  for (int id = brush_curve_first; id < brush_curve_first + brush_curve_count; ++id) {
    if (r && r->get_text_param(id) == brush.get_text_param(id)) continue;
    write_byte(out, static_cast<unsigned char>(id));
    write_string(out, brush.get_text_param(id));
  }
  int count = 0;
  const c_brush_param_info* table = brush_numeric_table(&count);
  for (int i = 0; i < count; ++i) {
    const c_brush_param_info& e = table[i];
    const c_brush_slot& slot = brush.slots[e.id];
    write_byte(out, static_cast<unsigned char>(e.id));
    // The kind sets how many bytes follow the id. The reader looks it up by id in the same table,
    // so changing an entry's kind shifts everything after it in existing files.
    if (e.kind == param_kind_w0)
      write_int(out, slot.w0);
    else if (e.kind == param_kind_w1)
      write_int(out, slot.w1);
    else if (e.kind == param_kind_d)
      write_double(out, slot.d);
    else
      dprint("save brush error");
  }
  write_byte(out, tag_end);
  write_named(out, brush.tip, r ? r->tip : nullptr, r != nullptr);
  write_named(out, brush.texture, r ? r->texture : nullptr, r != nullptr);
}

void read_brush_delta(c_stream& in, c_brush& brush) {
  for (int tag = read_byte(in); tag != tag_end; tag = read_byte(in)) {
    double v = 0;
    if (tag == bp_size) {
      v = read_finite_float(in);
      clamp_brush_param(bp_size, &v);
      brush.size = v;
    } else if (tag == bp_blend_mode) {
      brush.blend_name = read_file_text(in);
    } else if (tag == bp_prs_mode) {
      const int bits = read_int(in);
      // The number is consumed either way; a value such as 5 is dropped and the brush keeps the
      // bits it had.
      if (bits >= 0 && bits <= 3) brush.prs_bits = bits;
    } else if (tag == bp_aa) {
      brush.aa = read_bool(in) ? 1 : 0;
    } else if (tag == bp_mix_mode) {
      v = read_int(in);
      clamp_brush_param(bp_mix_mode, &v);
      brush.mix_mode = static_cast<int32_t>(v);
    } else if (is_text_param(tag)) {
      // A text that is no curve would fail every stroke drawn with it; the curve stays as it was.
      const AnsiString text = read_file_text(in);
      if (is_curve_text(text)) brush.curves[tag - brush_curve_first] = text;
    } else if (const c_brush_param_info* e = numeric_entry(tag)) {
      if (e->kind == param_kind_w0 || e->kind == param_kind_w1)
        v = read_int(in);
      else if (e->kind == param_kind_d)
        v = read_finite_double(in);
      else
        continue;
      // Clamping works on a double, so integer kinds pass through one as well.
      clamp_brush_param(e->id, &v);
      brush.slots[e->id].set(v);
    }
  }
  // A kernel that disagrees with the name would paint with the mode of the brush before.
  brush.kernel = blend_kernel_for_name(brush.blend_name, brush.mix_mode);

  c_brush_mgr* mgr = get_brush_mgr();
  AnsiString name, folder;
  if (read_named(in, name, folder)) brush.tip = mgr && !name.empty() ? mgr->find_tip_source(name, folder) : nullptr;
  // For "none" the strings are left untouched, so a tip's name still in them would be looked up as
  // a texture.
  name.clear();
  folder.clear();
  if (read_named(in, name, folder)) {
    if (mgr && !name.empty())
      brush.set_texture(mgr->find_texture(name, folder), false);
    else
      brush.texture = nullptr;
  }
}

}  // namespace paint
