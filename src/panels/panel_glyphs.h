#pragma once
// The small button glyphs the layer and channel panels draw themselves: "new_layer" (a sheet
// with a turned corner), "del_layer" (a waste bin), "new_folder" (a folder), and "up_arrow" and
// "down_arrow" (triangles) of the brush list panel. 16 x 16, the
// bottom-left pixel the key colour left out when drawn.

class TBitmap;
class TSpeedButton;

// False for a name it does not know.
bool draw_panel_glyph(const char* name, TBitmap* bitmap);
// Gives the button the named glyph.
void set_panel_glyph(TSpeedButton* button, const char* name);
