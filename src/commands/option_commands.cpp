// The option handler (every id outside the command blocks: brush size and opacity steps, colour
// commands, switches, canvas division, brush files and brush text) and the sample brushes.

#include "commands/option_commands.h"

#include <cstring>

#include "app/app_lists.h"
#include "app/color_mgr.h"
#include "app/brush_settings_text.h"
#include "app/brush_size_steps.h"
#include "app/tool_box.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_text.h"
#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "document/anime_logger.h"
#include "document/pic.h"
#include "files/dressup/kisekae.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config_globals.h"
#include "platform/gui/clipboard.h"
#include "platform/input_state.h"
#include "platform/language.h"
#include "platform/message_box_codes.h"
#include "view/canvas_view.h"
#include "widgets/hsv_picker.h"

namespace paint {

// The two sample texts are lists of name=value entries split by a bar, and they differ in just two
// entries: b.n16 is 3 here and 8 in the second, b.n45 is 2 here and 7 in the second. Any other
// entry changed in one must be changed in both if the samples are to stay a pair.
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

// Null when no picture is open, so the commands that need a picture test the result first.
Pic* current_pic() { return command_services().current_pic(); }

// Does nothing without a current brush or a brush manager, so commands can call it unguarded.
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

// Only the exact value 1 of parameter 34 counts as on. The three correction quality commands are
// enabled by this.
bool stroke_correction_on() {
  c_brush* brush = get_cur_brush();
  return brush && get_brush_mgr() && get_brush_mgr()->get_param(brush, 34) == 1;
}

void step_brush_size(bool up) {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  // The step goes to a neighbouring entry of the size list, not by a fixed amount: with 1, 5 and
  // 10 listed, 7 steps up to 10, and 10 stays where it is.
  brush->set_size(up ? next_brush_size_up(brush->size) : next_brush_size_down(brush->size), true);
  // The cast gives null both for no view and for a view of another kind, and the flash is then
  // skipped. The size is read again after set_size, so the circle shows the new size.
  if (auto* view = dynamic_cast<CanvasView*>(command_services().current_pic_view()))
    view->FlashBrushSizeCircle(brush->size);
}

void toggle_hsv_control_style() { toggle_hsv_picker_style(); }

// Keeps one central cell of the division by cutting equal margins from opposite sides. For 1000 x
// 600, division 1 cuts 250 and 150 per side and leaves 500 x 300; division 2 cuts 375 and 150 and
// leaves 250 x 300; division 3 leaves 500 x 300 again.
void division_crop(Pic* pic) {
  const int w = pic->width, h = pic->height;
  switch (g_canvas_division) {
    case 1:
      pic->ResizeCanvas(-(w / 4), -(h / 4), -(w / 4), -(h / 4));
      break;
    case 2:
      // The division by 8 comes before the multiplication, so a remainder stays in the kept part:
      // a width of 1001 loses 3 * 125 on each side and keeps 251.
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
  // An empty path means the dialog was cancelled, which is not an error and shows no message.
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
    // The inner block ends the clipboard object's life before the text is applied; only the copied
    // string is needed after that.
    c_clipboard clipboard;
    if (!clipboard.open(nullptr)) return;
    HGLOBAL block = GetClipboardData(CF_TEXT);
    if (!block) return;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    // The length is bounded by the block's size because clipboard data from another program may
    // lack a terminating zero. The copy must be made before the unlock.
    if (bytes) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  apply_brush_settings_text(text);
}

void copy_brush_settings() {
  // The text is built before the clipboard is opened, which keeps the time other programs are shut
  // out short.
  const AnsiString text = get_brush_settings_text();
  c_clipboard clipboard;
  if (!clipboard.open(nullptr)) return;
  EmptyClipboard();
  // One byte more than the text, since CF_TEXT data ends with a zero byte; the copy below takes it
  // from c_str().
  HGLOBAL block = GlobalAlloc(0, text.size() + 1);
  if (!block) return;
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // Once the system accepts the block it owns it, so the block is not freed here.
  SetClipboardData(CF_TEXT, block);
}

void screen_eyedropper(bool background) {
  // The position is in screen coordinates, so a colour can be picked outside the program's own
  // windows too.
  POINT p{};
  if (!GetCursorPos(&p)) return;
  if (background)
    spuit_screen_back_color(p.x, p.y);
  else
    spuit_screen_select_color(p.x, p.y);
}

}  // namespace

// Runs the command without asking is_option_command_enabled, so cases that need a colour manager,
// view or picture test for it themselves.
void exec_option_command(int id) {
  ColorMgr* colors = get_color_mgr();
  if (id >= cmd_brush_opacity_10 && id <= cmd_brush_opacity_90) {
    // The ids from 10 to 90 percent must stay consecutive, as the step is taken from the distance
    // to the first. Integer arithmetic drops the fraction: step 1 gives 25, step 5 gives 1275 / 10
    // = 127, step 9 gives 229. 100 percent has its own case below.
    set_brush_param(2, (id - cmd_brush_opacity_10 + 1) * 255 / 10);
    return;
  }
  switch (id) {
    case cmd_brush_size_up:
      step_brush_size(true);
      break;
    case cmd_brush_size_down:
      step_brush_size(false);
      break;
    case cmd_hsv_control_switch:
      toggle_hsv_control_style();
      break;
    case cmd_eyedropper_screen_back:
      screen_eyedropper(true);
      break;
    case cmd_eyedropper_layer_back:
    case cmd_eyedropper_layer:
      if (command_services().current_pic_view()) command_services().layer_eyedropper(id == cmd_eyedropper_layer_back);
      break;
    case cmd_colour_swap:
      if (colors) colors->SwapColors();
      break;
    case cmd_eyedropper_screen:
      screen_eyedropper(false);
      break;
    case cmd_colour_reset:
      if (colors) colors->ResetColors();
      break;
    case cmd_hsv_control_reverse:
      g_setting_30480 = !g_setting_30480;
      break;
    case cmd_brush_opacity_100:
      set_brush_param(2, full_opacity);
      break;
    case cmd_colour_transparent:
      if (colors) colors->SetTransparent(!colors->transparent);
      break;
    case cmd_colour_link:
      if (colors) colors->SetLinked(!colors->linked);
      break;
    case cmd_colour_link_h:
      // The three channel links are flipped even while the main link is off; only the enabled
      // check ties them to it.
      if (colors) colors->hue_link = !colors->hue_link;
      break;
    case cmd_colour_link_s:
      if (colors) colors->saturation_link = !colors->saturation_link;
      break;
    case cmd_colour_link_v:
      if (colors) colors->value_link = !colors->value_link;
      break;
    case cmd_multi_touch_hand:
      g_multi_touch_hand = !g_multi_touch_hand;
      break;
    case cmd_vector_auto_deselect:
      g_vector_auto_deselect = !g_vector_auto_deselect;
      break;
    case cmd_division_crop:
      if (Pic* pic = current_pic()) division_crop(pic);
      break;
    case cmd_division_none:
    case cmd_division_2x2:
    case cmd_division_4x4:
    case cmd_division_4x4_b:
      // The four ids must be consecutive and in this order, because the difference, 0 to 3, is the
      // value division_crop switches on.
      g_canvas_division = id - cmd_division_none;
      break;
    case cmd_dressup_export:
      if (Pic* pic = current_pic()) export_kisekae(pic);
      break;
    case cmd_correction_low:
      set_brush_param(44, 1.0);
      break;
    case cmd_correction_medium:
      set_brush_param(44, 5.0);
      break;
    case cmd_correction_high:
      set_brush_param(44, 10.0);
      break;
    case cmd_temp_dir:
      choose_temp_dir();
      break;
    case cmd_line_eraser:
      g_line_eraser = !g_line_eraser;
      break;
    case cmd_brush_stamp:
      g_brush_stamp = !g_brush_stamp;
      break;
    case cmd_koma_guide_clear:
      if (current_pic()) command_services().clear_koma_guides();
      break;
    case cmd_brush_file_save:
      save_brush_settings();
      break;
    case cmd_brush_file_load:
      load_brush_settings();
      break;
    case cmd_brush_text_paste:
      paste_brush_settings();
      break;
    case cmd_brush_text_copy:
      copy_brush_settings();
      break;
    case cmd_brush_pressure_jitter:
      flip_brush_param(39);
      break;
    case cmd_brush_pressure_lattice:
      flip_brush_param(40);
      break;
    case cmd_brush_pressure_supplement:
      flip_brush_param(41);
      break;
    case cmd_brush_pressure_spacing:
      flip_brush_param(42);
      break;
    case cmd_brush_layer_opacity_jitter:
      flip_brush_param(46);
      break;
    case cmd_auto_save_off:
    case cmd_auto_save_5:
    case cmd_auto_save_10:
    case cmd_auto_save_15:
    case cmd_auto_save_20:
      // Consecutive ids give multiples of five minutes: the third id is 2 past the first and sets
      // 10, and the first sets 0.
      g_auto_save_minutes = (id - cmd_auto_save_off) * 5;
      break;
    case cmd_simd_off:
      g_simd_level = 0;
      break;
    case cmd_simd_sse2:
      // Tested here as well as in the enabled check, so the level stays as it was on a processor
      // without SSE2.
      if (has_sse2()) g_simd_level = 4;
      break;
    case cmd_replay_record:
      replay_recording(current_pic());
      break;
    case cmd_toolbox_wider:
      resize_tool_box(1);
      break;
    case cmd_toolbox_narrower:
      resize_tool_box(-1);
      break;
    default:
      break;
  }
}

bool is_option_command_enabled(int id) {
  // The command table answers first. The switch below decides only the ids for which
  // enabled_by_row returns false, and enabled is read only when it returns true.
  if (bool enabled; enabled_by_row(id, enabled)) return enabled;
  ColorMgr* colors = get_color_mgr();
  switch (id) {
    case cmd_colour_link_h:
    case cmd_colour_link_s:
    case cmd_colour_link_v:
      return colors && colors->linked;
    case cmd_division_crop:
      // Without a division there is no cell to keep, so the crop needs both a picture and a
      // nonzero mode.
      return current_pic() && g_canvas_division != 0;
    case cmd_correction_low:
    case cmd_correction_medium:
    case cmd_correction_high:
      return stroke_correction_on();
    case cmd_brush_text_paste:
      return IsClipboardFormatAvailable(CF_TEXT);
    case cmd_simd_sse2:
      return has_sse2();
    case cmd_replay_record:
      return current_pic() && current_pic()->anime_logger;
    case cmd_toolbox_wider:
    case cmd_toolbox_narrower:
      return true;
    // An id that neither the table nor this switch knows is disabled.
    default:
      return false;
  }
}

void exec_sample_brush_command(int id) {
  if (id == cmd_sample_brush_1)
    apply_brush_settings_text(sample_brush_preset_1);
  else if (id == cmd_sample_brush_2)
    apply_brush_settings_text(sample_brush_preset_2);
}

}  // namespace paint
