/*
 * Both hooks start out forwarding to the brush library's own text functions, and each can be
 * replaced.
 */
#include "app/brush_settings_text.h"

#include "brush/library/brush_text.h"

namespace paint {

hook<AnsiString()> get_brush_settings_text([] { return get_brush_text(); });
hook<void(const AnsiString& text)> apply_brush_settings_text([](const AnsiString& text) { set_brush_text(text); });

}  // namespace paint
