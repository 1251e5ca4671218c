#pragma once
// The row span every dab kernel works on: one horizontal run of coverage values and the matching
// run of work pixels, with the paint to put there. Whoever builds a span (the row painter of the
// brush types, the engine's fills and gradients) owns every row it points at; a kernel touches
// only those rows, the process-wide stroke tags and, for the alpha mix, the sums it is handed.
// A span is built per row on the stack and never allocates.

#include <cstdint>

#include "document/paint/paper.h"

namespace paint {

class c_brush;
struct c_span;

// A dab kernel: combines the span's paint into its work pixels.
using span_kernel = void (*)(c_span* span);

// The brush settings the kernels read. The span's builder copies them from the span's brush
// (border opacity: parameter 38; mix: parameter 4; supplement: parameter 5) so that the kernels
// need not know the brush record; the defaults are those of a span without a brush.
struct span_brush_settings {
  int border_opacity = 140;
  uint32_t mix = 0;
  uint32_t supplement = 0;
};

struct c_span {
  // Coverage per pixel: 0 none, 65280 full.
  const uint16_t* coverage = nullptr;
  paper_pixel* dest = nullptr;
  // The texture floor row of the layer-opacity effect, one value per pixel.
  const uint16_t* aux = nullptr;
  // Selection mask bytes of the run (selection kernels only).
  uint8_t* mask = nullptr;
  int count = 0;
  int x = 0;
  int y = 0;
  // The span's colour, each word the 8-bit channel times 256.
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  // Colour per pixel: blue, green, red at the pointer (the wet-mixing kernels also read and write
  // a fourth word, alpha), then the pointer moves on by source_stride words. A stride of 0 is one
  // colour for the whole run. The wet-mixing kernels write the colour they pick up back here.
  uint16_t* source = nullptr;
  int source_stride = 0;
  // The canvas colours the colour-mixing data saved for this run, four words a pixel (mix mode 2).
  uint16_t* saved = nullptr;
  c_brush* brush = nullptr;
  span_brush_settings settings;
};

}  // namespace paint
