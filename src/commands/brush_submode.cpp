#include "commands/brush_submode.h"

namespace paint {

namespace {
constexpr int polyline_command = 0x8CA3;
constexpr int curve_command = 0x8CA4;
}  // namespace

AnsiString brush_submode_caption(int id) {
  if (id == polyline_command) return "連続直線";
  if (id == curve_command) return "曲線";
  return AnsiString();
}

AnsiString brush_submode_hint(int id) {
  if (id == polyline_command || id == curve_command) return "Ctrl+クリック 描画";
  return AnsiString();
}

}  // namespace paint
