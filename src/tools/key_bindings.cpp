// The modifier-key bindings of the tool data and the temporary tool they put in force.

#include <limits>

#include "document/layer.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

// The key flags named in a binding's key text. "henkan_" keeps "muhenkan" from setting the
// convert key.
c_key_data parse_keys(const AnsiString& keys) {
  // Pos gives a 1-based position, or 0 when the word is absent, so the order of the words does not
  // matter and unknown words are ignored.
  c_key_data k;
  k.alt = keys.Pos("alt") > 0;
  k.shift = keys.Pos("shift") > 0;
  k.ctrl = keys.Pos("ctrl") > 0;
  k.space = keys.Pos("space") > 0;
  k.muhenkan = keys.Pos("muhenkan") > 0;
  k.henkan = keys.Pos("henkan_") > 0;
  return k;
}

// All six flags must agree, so an extra held key prevents a match: with Ctrl and Alt down, a plain
// "ctrl" binding is not found.
bool same_keys(const c_key_data& a, const c_key_data& b) {
  return a.alt == b.alt && a.shift == b.shift && a.ctrl == b.ctrl && a.space == b.space &&
         a.muhenkan == b.muhenkan && a.henkan == b.henkan;
}

// Reads the shared key state, not the keyboard, so the key handlers must have updated it before a
// lookup.
c_key_data held_keys() {
  c_key_data k;
  k.alt = g_key_state.alt;
  k.shift = g_key_state.shift;
  k.ctrl = g_key_state.ctrl;
  k.space = g_key_state.space;
  k.muhenkan = g_key_state.nonconvert;
  k.henkan = g_key_state.convert;
  return k;
}

// The brush on a vector layer whose strokes are not pen-stroke records.
bool brush_on_vector_layer(uint16_t tool) {
  if (tool != tool_id::brush) return false;
  Pic* pic = get_current_pic();
  CLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  return layer && layer->vector && !layer->pen_stroke;
}

// Besides an equal id, a binding may name a group of tools. The vector-layer group depends on the
// current layer, so the same tool can match or not as the layer changes.
bool binding_tool_matches(uint16_t binding_tool, uint16_t tool) {
  return binding_tool == tool || (binding_tool == tool_id::any_brush && is_brush_tool(tool)) ||
         (binding_tool == tool_id::vector_layer_brush && brush_on_vector_layer(tool));
}

// GetKeyState sets the top bit of its short for a key that is down, which makes the value
// negative.
bool held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

struct default_binding {
  const char* keys;
  // With 0 the binding holds for any tool, but only in a search for sub-mode 0.
  uint16_t tool;
  int sub_mode;
  // With 0 no other tool is put in force, though invert still applies: Alt with tool 15 keeps the
  // tool and only sets the flag.
  uint16_t target;
  unsigned char invert;
  // Such a binding is passed over while the current picture's command_scope is unset.
  unsigned char command_only;
};

// Keys, tool, sub-mode, target, invert, command only. The first match wins, so "ctrl alt space"
// stands before "ctrl alt".
constexpr default_binding default_bindings[] = {
    {"alt",              15, 0,    0, 1, 0},
    {"alt",              13, 0,    0, 1, 0},
    {"ctrl alt space",    0, 0,   38, 0, 0},
    {"ctrl alt",          0, 0,   36, 0, 0},
    {"ctrl space",        0, 0,   37, 0, 0},
    {"alt space",         0, 0,   10, 0, 0},
    {"space",             0, 0,    1, 0, 0},
    {"ctrl",           1000, 7,    0, 0, 1},
    {"ctrl",           1000, 4,    0, 0, 1},
    {"ctrl",           1000, 3,    0, 0, 1},
    {"ctrl",             15, 5,    0, 0, 1},
    {"ctrl",             15, 6,    0, 0, 1},
    {"ctrl",             12, 0,    0, 0, 0},
    {"ctrl",              0, 0,    3, 0, 0},
    {"alt",            1001, 0, 1002, 0, 0},
    {"alt",               7, 0,    0, 0, 0},
    {"alt",               0, 0,   11, 0, 0},
    {"alt",            1000, 4,    0, 0, 1},
    {"alt",              15, 5,    0, 0, 1},
    {"alt",              15, 6,    0, 0, 1},
    {"alt",              15, 7,    0, 0, 1},
    {"alt",              15, 8,    0, 0, 1},
    {"shift",          1000, 4,    0, 0, 1},
    {"shift",            15, 5,    0, 0, 1},
    {"shift",            15, 6,    0, 0, 1},
    {"muhenkan",          0, 0,   37, 0, 0},
};

// The any-tool bindings the key panel retargets, and the main-settings keys it stores them under.
constexpr struct {
  // Must parse to the same keys as a row of the table with tool 0 and sub-mode 0; otherwise the
  // stored setting has no binding to change and is dropped silently.
  const char* keys;
  const char* setting;
} click_actions[] = {
    {"ctrl", "ctrl_click1"},
    {"alt", "alt_click1"},
    {"alt space", "alt_space_click1"},
    {"muhenkan", "muhenkan_click1"},
};

}  // namespace

// Appends without looking for duplicates, so an earlier binding for the same keys and tool keeps
// precedence. The caller fills in target and the flags through the returned pointer.
c_key_data* c_tool_data::add_key_binding(const AnsiString& keys, uint16_t binding_tool, int sub_mode) {
  auto* k = new c_key_data(parse_keys(keys));
  k->tool = binding_tool;
  k->sub_mode = sub_mode;
  key_bindings.push_back(k);
  return k;
}

void c_tool_data::add_default_key_bindings() {
  for (const default_binding& d : default_bindings) {
    c_key_data* k = add_key_binding(d.keys, d.tool, d.sub_mode);
    k->target = d.target;
    k->invert = d.invert;
    k->command_only = d.command_only;
  }
}

// Changes only bindings already in the list, so the defaults have to be added first. A stored
// ctrl_click1 of 10, for example, replaces target 3 of the any-tool "ctrl" row.
void c_tool_data::apply_stored_click_actions() {
  const c_config_file* file = get_main_config();
  if (!file) return;
  for (const auto& action : click_actions) {
    // Only a stored choice counts: without one the table's target stays, as with no key panel.
    if (!file->find_item(action.setting)) continue;
    int target = 0;
    try {
      target = file->get_int(action.setting, 0);
    } catch (const EConvertError&) {
      continue;
    }
    // The cast below would wrap a value out of range: 65537 would become tool 1.
    if (target < 0 || target > std::numeric_limits<uint16_t>::max()) continue;
    if (c_key_data* k = find_key_binding_exact(action.keys, 0, 0)) k->target = static_cast<uint16_t>(target);
  }
}

// Returns the first binding that fits the held keys, or null. A nonzero sub-mode must match
// exactly, which leaves out the any-tool rows; a search for sub-mode 0 does not compare the
// binding's own sub-mode.
c_key_data* c_tool_data::find_key_binding(uint16_t for_tool, int sub_mode) const {
  const c_key_data keys = held_keys();
  Pic* pic = get_current_pic();
  // Without a current picture nothing is skipped, and command-only bindings can match.
  const bool skip_command_only = pic && !pic->command_scope;
  for (c_key_data* k : key_bindings) {
    if (!same_keys(*k, keys)) continue;
    if (k->command_only && skip_command_only) continue;
    if (sub_mode != 0) {
      if (k->sub_mode == sub_mode && binding_tool_matches(k->tool, for_tool)) return k;
    } else if (k->tool == 0 || binding_tool_matches(k->tool, for_tool)) {
      return k;
    }
  }
  return nullptr;
}

// Compares tool and sub-mode literally, without tool groups, held keys or command scope, so it
// finds the any-tool row even when rows for particular tools stand before it.
c_key_data* c_tool_data::find_key_binding_exact(const AnsiString& keys, uint16_t for_tool, int sub_mode) const {
  const c_key_data wanted = parse_keys(keys);
  for (c_key_data* k : key_bindings)
    if (k->tool == for_tool && k->sub_mode == sub_mode && same_keys(*k, wanted)) return k;
  return nullptr;
}

// Every change of key state ends here. The result is built afresh from 0 each time, so releasing a
// key drops the temporary tool without any stored history.
void c_tool_data::resolve_temporary_tool(uint16_t fallback) {
  const uint16_t old = temp_tool;
  temp_tool = 0;
  g_tool_flag_b = 0;
  // Read from the keyboard before the lookup, so this value overrides what key_down or key_up has
  // just stored for the key.
  g_key_state.nonconvert = held(VK_NONCONVERT);

  // A binding for the tool's present sub-mode goes first; the general search follows only when
  // there is none.
  c_key_data* k = find_key_binding(tool, get_tool_mode(tool));
  if (!k) k = find_key_binding(tool, 0);
  if (k) {
    temp_tool = k->target;
    g_tool_flag_b = k->invert;
  } else if (g_key_state.shift && g_line_eraser && brush_mode == 1 && is_brush_tool(tool)) {
    // Shift draws a straight line from the last stroke only with the brush-type tools; the wand,
    // bucket, lasso, shape and view tools keep their own meaning of Shift.
    temp_tool = 3;
  }
  // The fallback also steps in when a binding was found but has target 0.
  if (temp_tool == 0) temp_tool = fallback;
  // The brush is selected again only when the temporary tool differs; a change of the invert flag
  // alone does not cause it.
  if (temp_tool != old) tool_services().select_tool_brush(get_current_tool());
}

// Only sets flags: a modifier bit missing from shift_state clears nothing, which is left to key_up
// and poll_modifier_keys.
void c_tool_data::key_down(int shift_state, int key) {
  if (shift_state & 1) g_key_state.shift = true;
  if (shift_state & 4) g_key_state.ctrl = true;
  if (shift_state & 2) g_key_state.alt = true;
  if (key == VK_SPACE) g_key_state.space = true;
  if (key == VK_NONCONVERT) g_key_state.nonconvert = true;
  if (key == VK_CONVERT) g_key_state.convert = true;
  resolve_temporary_tool(0);
}

void c_tool_data::key_up(int key) {
  switch (key) {
    case VK_SHIFT: g_key_state.shift = false; break;
    case VK_CONTROL: g_key_state.ctrl = false; break;
    case VK_MENU: g_key_state.alt = false; break;
    case VK_SPACE: g_key_state.space = false; break;
    case VK_NONCONVERT: g_key_state.nonconvert = false; break;
    case VK_CONVERT: g_key_state.convert = false; break;
    default: break;
  }
  resolve_temporary_tool(0);
}

// Brings the flags in line with the keyboard when a press or release reached no key handler. The
// convert key is not polled and keeps the state the key handlers gave it.
void c_tool_data::poll_modifier_keys() {
  const bool space = held(VK_SPACE), ctrl = held(VK_CONTROL), alt = held(VK_MENU), shift = held(VK_SHIFT),
             nonconvert = held(VK_NONCONVERT);
  c_key_state& s = g_key_state;
  // Without this return each poll would repeat the binding search.
  if (space == s.space && ctrl == s.ctrl && alt == s.alt && shift == s.shift && nonconvert == s.nonconvert) return;
  s.space = space;
  s.ctrl = ctrl;
  s.alt = alt;
  s.shift = shift;
  s.nonconvert = nonconvert;
  resolve_temporary_tool(0);
}

}  // namespace paint
