#include "commands/brush_submode.h"

#include "commands/command_ids.h"

namespace paint {

AnsiString brush_submode_caption(int id) {
  if (id == cmd_brush_mode_polyline) return "連続直線";
  if (id == cmd_brush_mode_curve) return "曲線";
  return AnsiString();
}

AnsiString brush_submode_hint(int id) {
  if (id == cmd_brush_mode_polyline || id == cmd_brush_mode_curve) return "Ctrl+クリック 描画";
  return AnsiString();
}

}  // namespace paint
