#pragma once
// Layer blend modes: the keys a layer stores, their display names in both languages, and what a
// kernel needs to know of a layer to blend it (key, plug-in record, opacity table).

#include <cstdint>

#include "document/compose/blend_key.h"
#include "platform/ansi_string.h"

namespace paint {

struct c_blend_func_data;

constexpr uint32_t blend_key_normal = make_blend_key("norm");
constexpr uint32_t blend_key_multiply = make_blend_key("mul ");
constexpr uint32_t blend_key_add = make_blend_key("lddg");
constexpr uint32_t blend_key_screen = make_blend_key("scrn");
constexpr uint32_t blend_key_overlay = make_blend_key("over");
constexpr uint32_t blend_key_pass = make_blend_key("pass");
// A plug-in mode: the layer's plug-in record decides the kernel.
constexpr uint32_t blend_key_plugin = make_blend_key("qass");

// The shared table whose entry i is i: the opacity table of a fully opaque layer, and the table
// folder blending uses for the folder's own alpha.
const uint8_t* identity_alpha_table();

// The blend state of one layer as the kernels read it. The opacity table (256 entries,
// entry i = i x effective opacity / 255) and the plug-in record belong to the layer and the
// application; this view only points at them and must not outlive them.
struct layer_blend {
  uint32_t key = blend_key_normal;
  const c_blend_func_data* plugin = nullptr;
  const uint8_t* opacity_table = identity_alpha_table();
};

}  // namespace paint

// The display name of a key in the current language; "?" for a plug-in mode; "" for a key
// that is not listed.
AnsiString blend_key_to_name(uint32_t key);
// The key of an English or Japanese display name, whatever the language; "norm" for any text
// that names no mode (plug-in names included).
uint32_t blend_name_to_key(const AnsiString& name);
