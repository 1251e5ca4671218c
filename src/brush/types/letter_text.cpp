/*
 * Defines the letter brush's two shared globals; glyph drawing starts as a callable no-op.
 */
#include "brush/types/letter_text.h"

namespace paint {

letter_text_options g_letter_options;

hook<void(const glyph_request&, c_dib24_base&)> draw_glyph([](const glyph_request&, c_dib24_base&) {});

}  // namespace paint
