#pragma once
// The current brush's settings as settings-file text under "b", and applying such text: how key
// commands and option commands save and restore a brush.

#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

extern hook<AnsiString()> get_brush_settings_text;
extern hook<void(const AnsiString& text)> apply_brush_settings_text;

}  // namespace paint
