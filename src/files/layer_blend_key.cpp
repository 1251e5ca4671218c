/*
 * Translates between the four characters of a file's blend key and a layer's blend_key and
 * blend_plugin, which are set together because the pointer counts only while blend_key is
 * blend_key_plugin.
 */
#include "files/layer_blend_key.h"

#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/layer.h"

namespace paint {

void set_layer_blend_key(Layer* layer, const AnsiString& key) {
  AnsiString four = key.substr(0, 4);
  four.resize(4, ' ');
  // A closing zero byte counts as a blank, so "inv\0" and "inv " find the same plug-in.
  if (four[3] == '\0') four[3] = ' ';
  if (const c_blend_func_data* plugin = find_blend_func_by_key(four)) {
    layer->blend_key = blend_key_plugin;
    // The registry is read-only once loaded; a layer only refers to its record.
    layer->blend_plugin = const_cast<c_blend_func_data*>(plugin);
    return;
  }
  // The first character takes the lowest byte: "norm" is stored as 0x6D726F6E.
  layer->blend_key = static_cast<uint32_t>(static_cast<unsigned char>(four[0])) |
                     static_cast<uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
                     static_cast<uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
                     static_cast<uint32_t>(static_cast<unsigned char>(four[3])) << 24;
  // Drops the record of an earlier plug-in mode.
  layer->blend_plugin = nullptr;
}

AnsiString layer_file_blend_key(const Layer* layer) {
  if (layer->blend_key == blend_key_plugin) {
    if (!layer->blend_plugin) return "norm";
    AnsiString key = layer->blend_plugin->key.substr(0, 4);
    key.resize(4, ' ');
    return key;
  }
  if (layer->pass_through) return "pass";
  return blend_key_chars(layer->blend_key);
}

}  // namespace paint
