#pragma once
// The complete setting of one brush, and the stored form that brush sets and brush files hold.

#include <cstdint>

#include "brush/kernels/kernel_choice.h"
#include "brush/settings/brush_params.h"
#include "foundation/bitmap.h"
#include "platform/ansi_string.h"

namespace paint {

class BrushBitmapSource;
class c_texture_bitmap;
class c_custom_brush;
struct stroke_brush;

// One numeric parameter. Writing by id stores the value in all three words (w0 and w1 truncated
// toward zero), so a reader of any word sees the last value written; the parameter's storage kind
// says which word is its value (w0 read back unsigned).
struct c_brush_slot {
  int32_t w0 = 0;
  int32_t w1 = 0;
  double d = 0;
  // A value inside the 32-bit range, as every writer by id stores it.
  void set(double value) {
    d = value;
    w0 = w1 = static_cast<int32_t>(value);
  }
};

// Slots are indexed by parameter id 0..55. Size, pressure bits, antialiasing, mix mode, blend
// name (with its kernel), tip, texture, name and the five pressure-curve texts live in own fields;
// the slots of those ids are written only by the manager's set_param. The brush owns its texts
// only: tip and texture belong to the brush manager. Setters whose notify flag is set tell the
// manager's brush listeners; without a manager nobody hears, and the tip and texture setters do
// nothing at all (there is nothing to find them in).
class c_brush {
 public:
  c_brush();
  virtual ~c_brush();
  c_brush(const c_brush&) = delete;
  c_brush& operator=(const c_brush&) = delete;

  // A new brush with every slot and own field of source except the curve texts, which keep their
  // defaults. The caller owns it.
  static c_brush* clone(const c_brush& source);

  // Table slots, curves, tip, texture, size, aa, pressure bits, blend mode and mix mode of other,
  // without notifying; the name stays.
  void assign(const c_brush& other);
  // Applies a stored brush: looks its tip and texture up by name and folder, then notifies 999
  // once. The name stays; callers that want it copy it.
  void assign_custom(const c_custom_brush& stored);

  // Clamped to 0.1 .. the maximum brush size.
  void set_size(double value, bool notify);
  void set_blend_mode(const AnsiString& name, bool notify);
  void set_mix_mode(int mode, bool notify);
  void set_texture(c_texture_bitmap* texture, bool notify);
  void set_texture_by_name(const AnsiString& name, const AnsiString& folder, bool notify);
  void set_bitmap(const AnsiString& name, const AnsiString& folder, bool notify);
  // "なし", "ｻｲｽﾞ", "濃度" or "ｻｲｽﾞ+濃度"; any other text keeps the bits. Notifies 10 always.
  void set_prs_mode_text(const AnsiString& text, bool notify);
  AnsiString get_prs_mode_text() const;
  void set_aa(bool flag, bool notify);
  void set_curve_interp(bool flag, bool notify);

  // 8 sets the blend mode (notifying); 201-205 the curve texts (not notifying); other ids nothing.
  void set_text_param(int id, const AnsiString& text);
  AnsiString get_text_param(int id) const;

  // "なし" without tip or texture.
  AnsiString get_bitmap_name() const;
  AnsiString get_texture_name() const;
  // The texture's value plane, or its inverted plane when parameter 30 is 0; null without a
  // texture or before its planes are loaded.
  c_bitmap<unsigned char>* get_texture_plane() const;

  // Parameter 48 as painting uses it: 0 .. 256.
  int ps_opacity() const;

  c_brush_slot slots[brush_slot_count];
  double size = 5.0;
  int32_t prs_bits = 1;  // bit 0 pressure changes the size, bit 1 the opacity
  uint8_t aa = 1;
  int32_t mix_mode = 1;
  AnsiString blend_name;
  span_kernel kernel = nullptr;  // the kernel of (blend_name, mix_mode)
  BrushBitmapSource* tip = nullptr;   // not owned
  c_texture_bitmap* texture = nullptr;  // not owned
  AnsiString name;
  AnsiString curves[brush_curve_count];  // parameters 201 .. 205

 protected:
  // Table slots and curve texts of other; the part that assign and assign_custom share.
  void copy_tables(const c_brush& other);
};

// A brush as a set slot, a single-brush file or a brush text holds it: the settings plus the
// names and folders of its tip and texture. Its tip, texture and kernel never paint.
class c_custom_brush : public c_brush {
 public:
  c_custom_brush() = default;
  ~c_custom_brush() override;

  // Stores a live brush: its settings and the names and folders of its tip and texture; the name
  // stays as it is. Nothing for a null brush or without a manager.
  void assign_brush(const c_brush* brush);

  AnsiString bitmap_file;
  AnsiString bitmap_folder;
  AnsiString texture_file;
  AnsiString texture_folder;
};

// The painting side of a brush as the picture asks for it when a stroke begins and ends: its
// stroke opacity and whether its dabs multiply or screen (the finished stroke is laid over the
// layer the same way). Not present for a null brush.
stroke_brush stroke_brush_of(const c_brush* brush);

// Sends on_brush_changed (brush, id) to the manager's listeners; nothing without a manager.
void notify_brush(c_brush* brush, int id);

}  // namespace paint
