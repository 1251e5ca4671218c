#pragma once
// DIBs into a layer's own pixels (clipboard pictures, imported images). Each takes any CLayer and
// does nothing for one that is not a Layer (or null); otherwise layer point (x + t, y + u) takes
// DIB point (sx + t, sy + u), clipped to the layer and the DIB as tiles_from_dib8/24/32 clip, and
// every picture tile touched is invalidated for the layer. Alpha is 255 except where a 32-bit
// DIB's fourth byte is taken (with_alpha). All or nothing: running out of memory (qv_bad_alloc)
// leaves the layer's pixels as they were. No undo record: the caller records what it needs.

namespace paint {

class CLayer;

}  // namespace paint

class c_dib8b_base;
class c_dib24_base;
class c_dib32b_base;

namespace paint {

void layer_from_dib8(CLayer* layer, int x, int y, int w, int h, const c_dib8b_base& dib, int sx, int sy);
void layer_from_dib24(CLayer* layer, int x, int y, int w, int h, const c_dib24_base& dib, int sx, int sy);
void layer_from_dib32(CLayer* layer, int x, int y, int w, int h, const c_dib32b_base& dib, int sx, int sy,
                      bool with_alpha);

}  // namespace paint
