// The option handler (every id outside the command blocks: brush size and opacity steps, colour
// commands, switches, canvas division, brush files and brush text) and the sample brushes.

#include "commands/option_commands.h"

#include <cstring>

#include "app/app_lists.h"
#include "app/color_mgr.h"
#include "app/key_routing.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_text.h"
#include "commands/block_handlers.h"
#include "commands/command_services.h"
#include "document/pic.h"
#include "files/dressup/kisekae.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config_globals.h"
#include "platform/gui/clipboard.h"
#include "platform/input_state.h"
#include "platform/language.h"
#include "platform/message_box_codes.h"
#include "view/canvas_view.h"

namespace paint {

const char* const sample_brush_preset_1 =
    "b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=3|b.n12=1|"
    "b.n3=19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
    "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|"
    "b.n42=1|b.n43=0|b.n44=10|b.n45=2|b.n46=0|b.n201=|b.n202=|b.n203=|b.n100=|b.n1=4.06349684895228|"
    "b.n8=通常|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=";
const char* const sample_brush_preset_2 =
    "b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=8|b.n12=1|"
    "b.n3=19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
    "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|"
    "b.n42=1|b.n43=0|b.n44=10|b.n45=7|b.n46=0|b.n201=|b.n202=|b.n203=|b.n100=|b.n1=4.06349684895228|"
    "b.n8=通常|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=";

namespace {

// The largest opacity the brush takes.
constexpr int full_opacity = 255;

Pic* current_pic() { return command_services().current_pic(); }

void set_brush_param(int id, double value) {
  c_brush* brush = get_cur_brush();
  if (brush && get_brush_mgr()) get_brush_mgr()->set_param(brush, id, value);
}

// 1 when the parameter is 0, else 0.
void flip_brush_param(int id) {
  c_brush* brush = get_cur_brush();
  if (!brush || !get_brush_mgr()) return;
  get_brush_mgr()->set_param(brush, id, get_brush_mgr()->get_param(brush, id) == 0 ? 1 : 0);
}

bool stroke_correction_on() {
  c_brush* brush = get_cur_brush();
  return brush && get_brush_mgr() && get_brush_mgr()->get_param(brush, 34) == 1;
}

void step_brush_size(bool up) {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  brush->set_size(up ? next_brush_size_up(brush->size) : next_brush_size_down(brush->size), true);
}

void toggle_hsv_control_style() {
  if (!get_color_mgr()) return;
  g_hsv_control_style = (g_hsv_control_style + 1) % 2;
}

void division_crop(Pic* pic) {
  const int w = pic->width, h = pic->height;
  switch (g_canvas_division) {
    case 1:
      pic->ResizeCanvas(-(w / 4), -(h / 4), -(w / 4), -(h / 4));
      break;
    case 2:
      pic->ResizeCanvas(-3 * (w / 8), -2 * (h / 8), -3 * (w / 8), -2 * (h / 8));
      break;
    case 3:
      pic->ResizeCanvas(-2 * (w / 8), -2 * (h / 8), -2 * (w / 8), -2 * (h / 8));
      break;
    default:
      break;
  }
}

void save_brush_settings() {
  const AnsiString path = command_services().choose_brush_file(true);
  if (path.empty()) return;
  try {
    save_brush_file(path);
  } catch (...) {
    command_services().save_failed_message();
  }
}

void load_brush_settings() {
  const AnsiString path = command_services().choose_brush_file(false);
  if (path.empty()) return;
  try {
    load_brush_file(path);
  } catch (...) {
    command_services().app_message_box(
        tr("The brush file could not be read.", "ブラシファイルを読み込めませんでした。"), MB_OK | MB_ICONWARNING);
  }
}

void paste_brush_settings() {
  if (!IsClipboardFormatAvailable(CF_TEXT)) return;
  AnsiString text;
  {
    c_clipboard clipboard;
    if (!clipboard.open(nullptr)) return;
    HGLOBAL block = GetClipboardData(CF_TEXT);
    if (!block) return;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  apply_brush_settings_text(text);
}

void copy_brush_settings() {
  const AnsiString text = get_brush_settings_text();
  c_clipboard clipboard;
  if (!clipboard.open(nullptr)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(0, text.size() + 1);
  if (!block) return;
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
}

void screen_eyedropper(bool background) {
  POINT p{};
  if (!GetCursorPos(&p)) return;
  if (background)
    spuit_screen_back_color(p.x, p.y);
  else
    spuit_screen_select_color(p.x, p.y);
}

}  // namespace

void exec_option_command(int id) {
  ColorMgr* colors = get_color_mgr();
  if (id >= 0x9031 && id <= 0x9039) {
    set_brush_param(2, (id - 0x9030) * 255 / 10);
    return;
  }
  switch (id) {
    case 0x9011:
      step_brush_size(true);
      break;
    case 0x9012:
      step_brush_size(false);
      break;
    case 0x9013:
      toggle_hsv_control_style();
      break;
    case 0x9018:
      screen_eyedropper(true);
      break;
    case 0x9019:
    case 0x9029:
      if (command_services().current_pic_view()) command_services().layer_eyedropper(id == 0x9019);
      break;
    case 0x9021:
      if (colors) colors->SwapColors();
      break;
    case 0x9022:
      screen_eyedropper(false);
      break;
    case 0x9023:
      if (colors) colors->ResetColors();
      break;
    case 0x9028:
      g_setting_30480 = !g_setting_30480;
      break;
    case 0x9040:
      set_brush_param(2, full_opacity);
      break;
    case 0x9050:
      if (colors) colors->SetTransparent(!colors->transparent);
      break;
    case 0x9051:
      if (colors) colors->SetLinked(!colors->linked);
      break;
    case 0x9052:
      if (colors) colors->hue_link = !colors->hue_link;
      break;
    case 0x9053:
      if (colors) colors->saturation_link = !colors->saturation_link;
      break;
    case 0x9054:
      if (colors) colors->value_link = !colors->value_link;
      break;
    case 0x9055:
      g_multi_touch_hand = !g_multi_touch_hand;
      break;
    case 0x905A:
      g_vector_auto_deselect = !g_vector_auto_deselect;
      break;
    case 0x9060:
      if (Pic* pic = current_pic()) division_crop(pic);
      break;
    case 0x9061:
    case 0x9062:
    case 0x9063:
    case 0x9064:
      g_canvas_division = id - 0x9061;
      break;
    case 0x9068:
      if (Pic* pic = current_pic()) export_kisekae(pic);
      break;
    case 0x9071:
      set_brush_param(44, 1.0);
      break;
    case 0x9075:
      set_brush_param(44, 5.0);
      break;
    case 0x907A:
      set_brush_param(44, 10.0);
      break;
    case 0x9081:
      choose_temp_dir();
      break;
    case 0x9082:
      g_line_eraser = !g_line_eraser;
      break;
    case 0x9083:
      g_brush_stamp = !g_brush_stamp;
      break;
    case 0x9085:
      if (current_pic()) command_services().clear_koma_guides();
      break;
    case 0x9090:
      save_brush_settings();
      break;
    case 0x9091:
      load_brush_settings();
      break;
    case 0x9092:
      paste_brush_settings();
      break;
    case 0x9093:
      copy_brush_settings();
      break;
    case 0x90A0:
      flip_brush_param(39);
      break;
    case 0x90A1:
      flip_brush_param(40);
      break;
    case 0x90A2:
      flip_brush_param(41);
      break;
    case 0x90A3:
      flip_brush_param(42);
      break;
    case 0x90B0:
      flip_brush_param(46);
      break;
    case 0x90C0:
    case 0x90C1:
    case 0x90C2:
    case 0x90C3:
    case 0x90C4:
      g_auto_save_minutes = (id - 0x90C0) * 5;
      break;
    case 0x90E0:
      g_simd_level = 0;
      break;
    case 0x90E4:
      if (has_sse2()) g_simd_level = 4;
      break;
    default:
      break;
  }
}

bool is_option_command_enabled(int id) {
  if (id >= 0x9031 && id <= 0x9039) return true;
  ColorMgr* colors = get_color_mgr();
  switch (id) {
    case 0x9011:
    case 0x9012:
    case 0x9013:
    case 0x9018:
    case 0x9021:
    case 0x9022:
    case 0x9023:
    case 0x9028:
    case 0x9040:
    case 0x9050:
    case 0x9051:
    case 0x9055:
    case 0x905A:
    case 0x9061:
    case 0x9062:
    case 0x9063:
    case 0x9064:
    case 0x9081:
    case 0x9082:
    case 0x9083:
    case 0x9090:
    case 0x9091:
    case 0x9093:
    case 0x90A0:
    case 0x90A1:
    case 0x90A2:
    case 0x90A3:
    case 0x90B0:
    case 0x90C0:
    case 0x90C1:
    case 0x90C2:
    case 0x90C3:
    case 0x90C4:
    case 0x90E0:
      return true;
    case 0x9052:
    case 0x9053:
    case 0x9054:
      return colors && colors->linked;
    case 0x9060:
      return current_pic() && g_canvas_division != 0;
    case 0x9085:
      return current_pic() != nullptr;
    case 0x9019:
    case 0x9029:
    case 0x9068:
      return current_pic() != nullptr;
    case 0x9071:
    case 0x9075:
    case 0x907A:
      return stroke_correction_on();
    case 0x9092:
      return IsClipboardFormatAvailable(CF_TEXT);
    case 0x90E4:
      return has_sse2();
    default:
      // The tool box width (0x9026, 0x9027) and replaying the drawing record (0x90EC) wait for
      // their operations.
      return false;
  }
}

void exec_sample_brush_command(int id) {
  if (id == 0x8901)
    apply_brush_settings_text(sample_brush_preset_1);
  else if (id == 0x8902)
    apply_brush_settings_text(sample_brush_preset_2);
}

}  // namespace paint
