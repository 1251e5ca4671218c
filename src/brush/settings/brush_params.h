#pragma once
// The vocabulary of brush settings: parameter ids, the two parameter tables every copy, save and
// load walks, and the slider metadata (captions, ranges, colours, enabling rules) the panels show.

#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class c_brush;

// Parameter ids. 7, 9 and 999 only name notifications: the texture changed, the tip changed,
// everything changed.
enum brush_param : int {
  bp_size = 1,
  bp_opacity = 2,
  bp_spacing = 3,
  bp_mix = 4,
  bp_supplement = 5,
  bp_texture_strength = 6,
  bp_texture_changed = 7,
  bp_blend_mode = 8,
  bp_tip_changed = 9,
  bp_prs_mode = 10,
  bp_aa = 11,
  bp_curve_interp = 12,
  bp_mix_s = 13,
  bp_supplement_s = 14,
  bp_mix_mode = 15,
  bp_correct = 16,
  bp_blur = 17,
  bp_blur_2 = 18,
  bp_texture_effect = 21,
  bp_type = 22,
  bp_spray = 23,
  bp_jitter = 24,
  bp_rot_mode = 25,
  bp_rand_min_size = 26,
  bp_rot_random = 27,
  bp_min_size = 28,
  bp_min_opacity = 29,
  bp_texture_invert = 30,
  bp_rot = 31,
  bp_rot_point = 32,
  bp_brush_circle = 33,
  bp_stroke_correct = 34,
  bp_lattice = 35,
  bp_lattice_snap = 36,
  bp_border_width = 37,
  bp_border_opacity = 38,
  bp_prs_jitter = 39,
  bp_prs_lattice = 40,
  bp_prs_supplement = 41,
  bp_prs_spacing = 42,
  bp_prs_border_width = 43,
  bp_correct_level = 44,
  bp_correct_strength = 45,
  bp_layer_opacity_jitter = 46,
  bp_ps_opacity = 48,
  bp_mix_a1 = 49,
  bp_mix_a2 = 50,
  bp_erase = 51,
  bp_mix_layer = 52,
  bp_jitter_h = 53,
  bp_jitter_s = 54,
  bp_jitter_v = 55,
  bp_prs_opacity = 98,
  bp_prs_size = 99,
  bp_name = 100,
  bp_curve_size = 201,
  bp_curve_opacity = 202,
  bp_curve_supplement = 203,
  bp_curve_supplement_back = 204,
  bp_curve_erase = 205,
  bp_all_changed = 999,
};

constexpr int brush_slot_count = 56;
constexpr int brush_curve_first = 201;
constexpr int brush_curve_count = 5;

// Storage kinds of a numeric parameter: which word of its slot holds the value.
enum : uint8_t { param_kind_w0 = 0, param_kind_w1 = 1, param_kind_d = 3 };

struct c_brush_param_info {
  uint8_t kind;
  uint16_t id;
};

struct c_brush_param_info_s {
  uint16_t id;
};

// The numeric table in the order every copy, save and load walks it.
const c_brush_param_info* brush_numeric_table(int* count);

// Appends new entries of the two tables in their fixed order; the caller owns them.
void build_brush_param_tables(ptrvector<c_brush_param_info>& numeric, ptrvector<c_brush_param_info_s>& texts);

// The default value of a numeric table parameter (0 for any other id).
double brush_param_default(int id);

// Slider metadata.
AnsiString brush_param_caption(int id);
double brush_param_min(int id);
double brush_param_max(int id);
double brush_param_display_max(int id);
bool brush_param_shows_decimal(int id);
// Red + green x 256 + blue x 65536.
uint32_t brush_param_color(int id);
bool brush_param_enabled(const c_brush* brush, int id);

// The range a value read from a file, a set or a brush text is clamped to: the slider range, or
// the span of the list for a parameter chosen from a list. Sizes, spacings and blur radii outside
// it would make drawing hang or index past the dab buffers.
void brush_param_file_range(int id, double* lo, double* hi);
// Clamps a value to that range; false for a NaN, which callers treat as absent.
bool clamp_brush_param(int id, double* value);

// The maximum brush size setting (fixed for the run by the buffers sized from it at start-up).
double max_brush_size();

}  // namespace paint
