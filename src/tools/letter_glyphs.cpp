/*
 * Draws a glyph request's text in black over the image's existing pixels, once installed as the
 * draw_glyph hook.
 */
#include "tools/letter_glyphs.h"

#include "brush/types/letter_text.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/draw/gdi.h"

namespace paint {

namespace {

void rasterise_glyph(const glyph_request& request, c_dib24_base& image) {
  if (!image.bits || image.width <= 0 || image.height <= 0 || request.character.empty()) return;
  c_dib_dc dc(nullptr, &image);
  c_font font;
  font.set(request.face, request.height, 0, request.bold, request.italic);
  HGDIOBJ previous = SelectObject(dc.dc, font.font);
  SetTextColor(dc.dc, 0x000000);
  SetBkMode(dc.dc, TRANSPARENT);
  // The length counts bytes, not characters: a three-byte UTF-8 character passes 3.
  TextOutA(dc.dc, 0, 0, request.character.c_str(), static_cast<int>(request.character.size()));
  // Deselects font before it goes out of scope, as GDI requires before deletion.
  SelectObject(dc.dc, previous);
}

}  // namespace

void install_letter_glyphs() { draw_glyph.install(rasterise_glyph); }

}  // namespace paint
