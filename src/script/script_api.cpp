/*
 * Gives scripts their vocabulary: plain value types, global functions and an enum of command
 * numbers, entered into one AngelScript engine by register_script_api. Many entries bind a host
 * function directly. The small functions here stand in between where a script signature needs a
 * fixed operation number, loose numbers packed into a struct, text converted, or the engine's
 * generic call form. Two pieces of state are shared: the replaceable clock script_local_time, read
 * by both time functions, and the random state, used by scripts and by C++ callers of script_rand
 * alike. Types must be registered before the functions whose declarations name them.
 */
#include "script/script_api.h"
#include "script/script_string.h"

#include <angelscript.h>

#include <ctime>
#include <string>
#include <type_traits>

#include "foundation/base_helpers.h"
#include "foundation/color_helpers.h"
#include "foundation/dprint.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "script/angel_script.h"
#include "script/script_host.h"
#include "script/script_world.h"

using namespace AngelScript;

namespace paint::vsk {

// The tm fields count years from 1900 and months from 0, so December 2009 arrives as 109 and 11
// and leaves as 2009 and 12.
hook<qv_time()> script_local_time([] {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, where plain localtime would return a static one that a later
  // call overwrites.
  localtime_r(&now, &local);
  // The values are matched to qv_time's fields by position, so this order must follow the struct's
  // declaration.
  return qv_time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
});

namespace {

using namespace host_api;

// The whole state of the generator. Starting at 1, an unseeded run gives the same numbers each
// time the program starts, the first being 41.
uint32_t g_rand_state = 1;


// The argument is ignored: a script gets 12.21 back whatever it passes.
float testf(float) { return 12.21f; }

// Drawing: rectangles and ellipses.
void fill_ellipse(qv_canvas c, double x1, double y1, double x2, double y2) { script_ellipse_op(c, x1, y1, x2, y2, 2); }
// The last argument selects the operation: 1 draws, 2 fills, 3 selects. The corners go on as
// given, so x1 may be greater than x2 when they reach script_ellipse_op.
void draw_ellipse(qv_canvas c, double x1, double y1, double x2, double y2) { script_ellipse_op(c, x1, y1, x2, y2, 1); }
void select_ellipse(qv_canvas c, double x1, double y1, double x2, double y2) { script_ellipse_op(c, x1, y1, x2, y2, 3); }
// The rectangle functions use the same three operation numbers as the ellipses; keep the two sets
// in step.
void fill_rect(qv_canvas c, double x1, double y1, double x2, double y2) { script_rect_op(c, x1, y1, x2, y2, 2); }
void draw_rect(qv_canvas c, double x1, double y1, double x2, double y2) { script_rect_op(c, x1, y1, x2, y2, 1); }
void select_rect(qv_canvas c, double x1, double y1, double x2, double y2) { script_rect_op(c, x1, y1, x2, y2, 3); }

// Colours.
qv_rgb to_rgb(qv_hsv hsv) {
  Hsv in;
  in.h = hsv.h;
  // The cast keeps the low 8 bits and does not clamp: 255 stays 255, but 256 becomes 0 and -1
  // becomes 255. The same holds for v.
  in.s = static_cast<unsigned char>(hsv.s);
  in.v = static_cast<unsigned char>(hsv.v);
  const Rgb out = hsv_to_rgb_360(in);
  return {out.r, out.g, out.b};
}
qv_hsv to_hsv(qv_rgb rgb) {
  // Packs red into bits 0-7, green into 8-15 and blue into 16-23: (255, 128, 0) becomes 0x0080FF.
  // The masks stop a value out of range from spilling into its neighbour; without them a red of
  // 256 would add 1 to green.
  const uint32_t color = (rgb.r & 0xFF) | (rgb.g & 0xFF) << 8 | (rgb.b & 0xFF) << 16;
  const Hsv out = rgb_to_hsv(color);
  return {out.h, out.s, out.v};
}
// The three-number form of set_select_color. It has a C++ name of its own because asFUNCTION needs
// a name that stands for one function; scripts see both forms under one name, told apart by their
// arguments.
void set_select_color_rgb(int r, int g, int b) { set_select_color(qv_rgb{r, g, b}); }
void set_back_color_rgb(int r, int g, int b) { set_back_color(qv_rgb{r, g, b}); }

// Brush.
void get_brush_size(asIScriptGeneric* gen) { *static_cast<double*>(gen->GetAddressOfReturnLocation()) = get_brush_param(1); }
// Generic call form: the argument is read from the call object and the result is written as a
// double where the engine will look for it. GetArgDWord yields an unsigned word, so the cast
// brings a negative id back: 0xFFFFFFFF becomes -1 again.
void get_brush_dparam(asIScriptGeneric* gen) {
  *static_cast<double*>(gen->GetAddressOfReturnLocation()) = get_brush_param(static_cast<int>(gen->GetArgDWord(0)));
}
// The size is brush parameter 1, so set_brush_size(8) and set_brush_dparam(1, 8) make the same
// call, and get_brush_size reads that parameter back.
void set_brush_size(double value) { set_brush_param(1, value); }
void set_brush_dparam(int id, double value) { set_brush_param(id, value); }

// Output and system.
void puts_text(const script_string& text) { script_puts(std::string_view(text.data(), text.size())); }
void puts_number(double x) { script_puts(double_to_str(x)); }
// Joined first and sent in one script_puts call, with no separator: a space between text and
// number has to be part of the text.
void puts_text_number(const script_string& text, double x) { script_puts(ansi(text) + double_to_str(x)); }
void qv_dputs(const script_string& text) { dprint(ansi(text)); }
void show_console() { show_script_window(); }
script_string get_qv_dir() { return script_text(get_exe_dir()); }
// Goes through the hook, so a replaced clock shows up here and in get_current_time_string1
// together.
qv_time get_current_time() { return script_local_time(); }
// Reads the clock again, so its minute can be later than the one a script got from
// get_current_time just before.
script_string get_current_time_string1() { return script_text(script_time_string(script_local_time())); }
bool is_esc_pressed() { return is_key_down_now(VK_ESCAPE); }
// Scripts know this and double_text as to_s; the type of the argument decides which of them runs.
script_string int_text(int n) { return script_text(int_to_str(n)); }
script_string double_text(double x) { return script_text(double_to_str(x)); }
// Draws from the same state as script_rand, so a C++ caller and a script advance one common
// sequence.
int rand_number() { return script_rand(); }
void srand_seed(uint32_t seed) { script_srand(seed); }
uint32_t time_get_time_unsigned() { return timeGetTime(); }
// The same counter seen as signed: from 2147483648 on the result is negative, beginning at
// -2147483648. Scripts that compare long spans are better served by the unsigned form, whose
// differences survive a wrap to 0.
int time_get_time() { return static_cast<int>(timeGetTime()); }

// Registers T as a value the engine stores inline and copies as bytes, so T must own nothing and
// need no destructor. app_flags states whether the members are all integers or all floating point;
// native calls rely on it to find a returned struct, and a wrong flag would make them read the
// wrong registers.
template <typename T>
void register_value_type(asIScriptEngine* engine, const char* name, asQWORD app_flags) {
  engine->RegisterObjectType(name, sizeof(T), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<T>() | app_flags);
}

// One entry of the script enum.
struct c_command_name {
  // The identifier as scripts write it; it must be unique within the enum.
  const char* name;
  // The number without the 0x8000 offset: QV_UNDO is 769, and qv_cmd turns it into 33537.
  int value;
};

// qv_cmd (value) runs command value + 0x8000.
constexpr c_command_name command_names[] = {
    {"QV_NEW", 513},
    {"QV_OPEN", 514},
    {"QV_SAVE", 515},
    {"QV_SAVE_AS", 516},
    {"QV_SAVE_WEB_AS", 518},
    {"QV_CLOSE", 520},
    {"QV_OPTION", 529},
    {"QV_UNDO", 769},
    {"QV_REDO", 770},
    {"QV_CLEAR_UNDO", 771},
    {"QV_FILL", 778},
    {"QV_COPY_CLIPBOARD", 785},
    {"QV_COPY_CLIPBOARD_WITH_ALPHA", 806},
    {"QV_CUT", 786},
    {"QV_PASTE_CLIPBOARD", 787},
    {"QV_PASTE_CLIPBOARD_WITH_ALPHA", 805},
    {"QV_ERASE", 788},
    {"QV_MOVE_UP1", 790},
    {"QV_MOVE_DOWN1", 791},
    {"QV_MOVE_LEFT1", 792},
    {"QV_MOVE_RIGHT1", 793},
    {"QV_CANVAS_SIZE", 1025},
    {"QV_TONE_CURVE", 1026},
    {"QV_TONE_CURVE_HSV", 1027},
    {"QV_CANVAS_SIZE_SELECT", 1028},
    {"QV_NEW_LAYER", 1281},
    {"QV_DUPLICATE_LAYER", 1282},
    {"QV_DUPLICATE_FOLDER", 1303},
    {"QV_DUPLICATE_FOLDER_VISIBLE_ONLY", 1304},
    {"QV_DELETE_LAYER", 1283},
    {"QV_MERGE_DOWN_LAYER", 1284},
    {"QV_CLEAR_LAYER", 1290},
    {"QV_EXTRACT_LINE", 1296},
    {"QV_HREVERSE_LAYER", 1297},
    {"QV_VREVERSE_LAYER", 1298},
    {"QV_NEW_GROUP", 1337},
    {"QV_DRY_LAYER", 1362},
    {"QV_SELECT_ALL", 1537},
    {"QV_DESELECT", 1538},
    {"QV_SELECT_INVERSE", 1539},
    {"QV_SELECT_MODIFY_EXPAND", 1552},
    {"QV_SELECT_MODIFY_CONTRACT", 1553},
    {"QV_SELECT_MODIFY_EXPAND_1px", 1584},
    {"QV_SELECT_MODIFY_CONTRACT_1px", 1585},
    {"QV_NEW_VIEW", 2817},
    {"QV_NEW_TAB", 2819},
    {"QV_VIEW_RESET", 2833},
    {"QV_ZOOMIN", 2834},
    {"QV_ZOOMOUT", 2835},
    {"QV_ZOOM_RESET", 2836},
    {"QV_VIEW_WHOLE", 2837},
    {"QV_VIEW_WHOLE_ROT0", 2838},
    {"QV_VIEW_ROT0", 2839},
    {"QV_HREVERSE", 2848},
    {"QV_VREVERSE", 2849},
    {"QV_SAVE_LAYOUT1", 3377},
    {"QV_SAVE_LAYOUT2", 3378},
    {"QV_SAVE_LAYOUT3", 3379},
    {"QV_SAVE_LAYOUT4", 3380},
    {"QV_LOAD_LAYOUT1", 3393},
    {"QV_LOAD_LAYOUT2", 3394},
    {"QV_LOAD_LAYOUT3", 3395},
    {"QV_LOAD_LAYOUT4", 3396},
};
// Catches a row lost or added by accident. A deliberate change to the table needs this number
// changed too; a wrong value in a row is not noticed here.
static_assert(std::size(command_names) == 63);

}  // namespace

int script_rand() {
  // Unsigned arithmetic wraps at 2^32, which the generator depends on; in signed numbers the
  // overflow would be undefined.
  g_rand_state = g_rand_state * 214013u + 2531011u;
  // The mask leaves 15 bits, so the result lies in 0 to 32767 and is never negative. From state 1
  // the step gives 2745024, whose upper half is 41.
  return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}

// The seed becomes the state unmixed, so equal seeds replay equal sequences. Zero is a usable
// seed, with 38 as its first number. The top bit has no effect, since it never carries down into
// the bits script_rand returns.
void script_srand(uint32_t seed) { g_rand_state = seed; }

AnsiString script_time_string(const qv_time& t) {
  // The year is not padded: 2009 gives "9" and 2024 gives "24", so the length of the text varies.
  // A year before 2000 gives a minus sign.
  AnsiString text = std::to_string(t.year - 2000);
  // Appends to text through the reference, so the order of the calls below is the order of the
  // digits. 5 becomes "05" and 12 stays "12".
  auto two = [&text](int n) {
    if (n < 10) text += '0';
    text += std::to_string(n);
  };
  two(t.month);
  two(t.day);
  text += '_';
  two(t.hour);
  two(t.minute);
  // Seconds are left out, so two calls within one minute return the same text; a file name built
  // from it alone may repeat.
  return text;
}

// Call it once for each engine, as a second call would offer names already taken. The declarations
// use string, which is not registered here, so the engine must know that type beforehand.
void register_script_api(c_angel_script& host) {
  asIScriptEngine* e = host.engine();
  // Types, each followed by its fields. Plain data, copied byte by byte; the platform's calling
  // convention returns them by their members' kind.
  register_value_type<qv_image>(e, "qv_image", asOBJ_APP_CLASS_ALLINTS);
  // The three handle types get no properties, so scripts can hold and pass them but not read the
  // number inside. Being distinct types, they also let get_width or get_name be overloaded by what
  // they are given.
  register_value_type<qv_layer>(e, "qv_layer", asOBJ_APP_CLASS_ALLINTS);
  register_value_type<qv_canvas>(e, "qv_canvas", asOBJ_APP_CLASS_ALLINTS);
  // Two doubles, hence the floating-point flag where the other types carry the integer one.
  register_value_type<qv_point>(e, "qv_point", asOBJ_APP_CLASS_ALLFLOATS);
  // Here and below, the declared script type must match the width of the C++ field: double for
  // double, and int for int32_t, both 32 bits.
  e->RegisterObjectProperty("qv_point", "double x", offsetof(qv_point, x));
  e->RegisterObjectProperty("qv_point", "double y", offsetof(qv_point, y));
  register_value_type<qv_rgb>(e, "qv_rgb", asOBJ_APP_CLASS_ALLINTS);
  e->RegisterObjectProperty("qv_rgb", "int r", offsetof(qv_rgb, r));
  e->RegisterObjectProperty("qv_rgb", "int g", offsetof(qv_rgb, g));
  e->RegisterObjectProperty("qv_rgb", "int b", offsetof(qv_rgb, b));
  register_value_type<qv_hsv>(e, "qv_hsv", asOBJ_APP_CLASS_ALLINTS);
  e->RegisterObjectProperty("qv_hsv", "int h", offsetof(qv_hsv, h));
  e->RegisterObjectProperty("qv_hsv", "int s", offsetof(qv_hsv, s));
  e->RegisterObjectProperty("qv_hsv", "int v", offsetof(qv_hsv, v));
  register_value_type<qv_time>(e, "qv_time", asOBJ_APP_CLASS_ALLINTS);
  e->RegisterObjectProperty("qv_time", "int year", offsetof(qv_time, year));
  e->RegisterObjectProperty("qv_time", "int month", offsetof(qv_time, month));
  e->RegisterObjectProperty("qv_time", "int day", offsetof(qv_time, day));
  e->RegisterObjectProperty("qv_time", "int hour", offsetof(qv_time, hour));
  e->RegisterObjectProperty("qv_time", "int minute", offsetof(qv_time, minute));
  e->RegisterObjectProperty("qv_time", "int second", offsetof(qv_time, second));
  register_value_type<qv_size>(e, "qv_size", asOBJ_APP_CLASS_ALLINTS);
  e->RegisterObjectProperty("qv_size", "int width", offsetof(qv_size, width));
  e->RegisterObjectProperty("qv_size", "int height", offsetof(qv_size, height));

  // The functions, in their order.
  host.register_function("bool qv_clipboard_image_exists()", asFUNCTION(clipboard_image_exists));
  host.register_function("qv_size qv_clipboard_image_size()", asFUNCTION(clipboard_image_size));
  // Takes a plain int, to which enum values convert, so qv_cmd(QV_UNDO) and qv_cmd(769) are the
  // same call, and the enum can be registered after this line.
  host.register_function("void qv_cmd(int)", asFUNCTION(qv_cmd));
  host.register_function("qv_image get_active_image()", asFUNCTION(get_active_image));
  host.register_function("qv_canvas get_active_canvas()", asFUNCTION(get_active_canvas));
  host.register_function("qv_image open_image(string)", asFUNCTION(open_image));
  host.register_function("qv_image open_image(string,int)", asFUNCTION(open_image_in));
  host.register_function("qv_image new_image(qv_size,int)", asFUNCTION(new_image_of_size));
  host.register_function("qv_image new_image(int,int,int)", asFUNCTION(new_image));
  host.register_function("qv_layer paste(qv_image,bool)", asFUNCTION(paste));
  host.register_function("qv_layer get_active_layer(qv_image)", asFUNCTION(get_active_layer));
  host.register_function("void set_active_layer(qv_image,qv_layer)", asFUNCTION(set_active_layer));
  host.register_function("int get_layer_count(qv_image)", asFUNCTION(get_layer_count));
  host.register_function("qv_layer get_layer(qv_image,int)", asFUNCTION(get_layer));
  host.register_function("int get_width(qv_image)", asFUNCTION(image_width));
  host.register_function("int get_height(qv_image)", asFUNCTION(image_height));
  host.register_function("bool add_size(qv_image,int,int,int,int)", asFUNCTION(add_size));
  host.register_function("qv_rgb get_color(qv_image,int,int)", asFUNCTION(get_color));
  host.register_function("string get_name(qv_image)", asFUNCTION(image_name));
  host.register_function("void set_name(qv_image,string)", asFUNCTION(set_image_name));
  host.register_function("void set_confirm_save_changes(qv_image,bool)", asFUNCTION(set_confirm_save_changes));
  e->RegisterGlobalFunction("float testf(float)", asFUNCTION(testf), asCALL_CDECL);
  host.register_function("void set_visible(qv_layer,bool)", asFUNCTION(set_visible));
  host.register_function("bool get_visible(qv_layer)", asFUNCTION(get_visible));
  host.register_function("void set_opacity(qv_layer,int)", asFUNCTION(set_opacity));
  host.register_function("int get_opacity(qv_layer)", asFUNCTION(get_opacity));
  host.register_function("void set_name(qv_layer,string)", asFUNCTION(set_layer_name));
  host.register_function("string get_name(qv_layer)", asFUNCTION(layer_name));
  host.register_function("int get_level(qv_layer)", asFUNCTION(get_level));
  host.register_function("bool is_folder(qv_layer)", asFUNCTION(is_folder));
  host.register_function("bool is_open_folder(qv_layer)", asFUNCTION(is_open_folder));
  host.register_function("bool is_close_folder(qv_layer)", asFUNCTION(is_close_folder));
  host.register_function("bool is_group(qv_layer)", asFUNCTION(is_group));
  host.register_function("int get_id(qv_layer)", asFUNCTION(get_id));
  host.register_function("void add_koma_guide_line(qv_canvas,qv_point,qv_point)", asFUNCTION(add_koma_guide_line));
  host.register_function("void add_koma_guide_line(qv_canvas,double,double,double,double)",
                         asFUNCTION(add_koma_guide_line_xy));
  host.register_function("void set_scale(qv_canvas,double)", asFUNCTION(set_scale));
  host.register_function("double get_scale(qv_canvas)", asFUNCTION(get_scale));
  host.register_function("void set_rotate(qv_canvas,double)", asFUNCTION(set_rotate));
  host.register_function("double get_rotate(qv_canvas)", asFUNCTION(get_rotate));
  host.register_function("void set_origin(qv_canvas,qv_point)", asFUNCTION(set_origin));
  host.register_function("qv_point get_origin(qv_canvas)", asFUNCTION(get_origin));
  host.register_function("int get_width(qv_canvas)", asFUNCTION(canvas_width));
  host.register_function("int get_height(qv_canvas)", asFUNCTION(canvas_height));
  host.register_function("void read_mouse_input(qv_canvas)", asFUNCTION(read_mouse_input));
  host.register_function("void read_mouse_input(qv_canvas,string)", asFUNCTION(read_mouse_input_prompt));
  host.register_function("qv_point get_mouse_point(qv_canvas)", asFUNCTION(get_mouse_point));
  host.register_function("int get_mouse_input_status(qv_canvas)", asFUNCTION(get_mouse_input_status));
  host.register_function("void draw_line(qv_canvas,qv_point,qv_point)", asFUNCTION(draw_line));
  host.register_function("void draw_line(qv_canvas,double,double,double,double)", asFUNCTION(draw_line_xy));
  host.register_function("void draw_line_prs(qv_canvas,qv_point,double,qv_point,double)", asFUNCTION(draw_line_prs));
  host.register_function("void begin_draw_line_(qv_canvas)", asFUNCTION(begin_draw_line_));
  host.register_function("void draw_line_prs_(qv_canvas,qv_point,double,qv_point,double)",
                         asFUNCTION(draw_line_prs_));
  host.register_function("void end_draw_line_(qv_canvas)", asFUNCTION(end_draw_line_));
  host.register_function("void fill_ellipse(qv_canvas,double,double,double,double)", asFUNCTION(fill_ellipse));
  host.register_function("void draw_ellipse(qv_canvas,double,double,double,double)", asFUNCTION(draw_ellipse));
  host.register_function("void select_ellipse(qv_canvas,double,double,double,double)", asFUNCTION(select_ellipse));
  host.register_function("void fill_rect(qv_canvas,double,double,double,double)", asFUNCTION(fill_rect));
  host.register_function("void draw_rect(qv_canvas,double,double,double,double)", asFUNCTION(draw_rect));
  host.register_function("void select_rect(qv_canvas,double,double,double,double)", asFUNCTION(select_rect));
  host.register_function("qv_rgb to_rgb(qv_hsv)", asFUNCTION(to_rgb));
  host.register_function("qv_hsv to_hsv(qv_rgb)", asFUNCTION(to_hsv));
  host.register_function("qv_rgb get_select_color()", asFUNCTION(get_select_color));
  host.register_function("qv_rgb get_back_color()", asFUNCTION(get_back_color));
  host.register_function("void set_select_color(qv_rgb)", asFUNCTION(set_select_color));
  host.register_function("void set_back_color(qv_rgb)", asFUNCTION(set_back_color));
  host.register_function("void set_select_color(int,int,int)", asFUNCTION(set_select_color_rgb));
  host.register_function("void set_back_color(int,int,int)", asFUNCTION(set_back_color_rgb));
  // asCALL_GENERIC has to match the asIScriptGeneric parameter of this function and the next;
  // under another convention they would be called without the object they read from and write to.
  e->RegisterGlobalFunction("double get_brush_size()", asFUNCTION(get_brush_size), asCALL_GENERIC);
  e->RegisterGlobalFunction("double get_brush_dparam(int)", asFUNCTION(get_brush_dparam), asCALL_GENERIC);
  host.register_function("void set_brush_size(double)", asFUNCTION(set_brush_size));
  host.register_function("void set_brush_dparam(int,double)", asFUNCTION(set_brush_dparam));
  host.register_function("void puts(string)", asFUNCTION(puts_text));
  host.register_function("void puts(double)", asFUNCTION(puts_number));
  host.register_function("void puts(string,double)", asFUNCTION(puts_text_number));
  host.register_function("void qv_dputs(string)", asFUNCTION(qv_dputs));
  host.register_function("void message_box_ok(string)", asFUNCTION(message_box_ok));
  host.register_function("void show_script_window()", asFUNCTION(show_console));
  host.register_function("string get_qv_dir()", asFUNCTION(get_qv_dir));
  host.register_function("string get_open_file_name()", asFUNCTION(get_open_file_name));
  host.register_function("qv_time get_current_time()", asFUNCTION(get_current_time));
  host.register_function("string get_current_time_string1()", asFUNCTION(get_current_time_string1));
  host.register_function("bool is_esc_pressed()", asFUNCTION(is_esc_pressed));
  host.register_function("void set_window_title(string)", asFUNCTION(set_window_title));
  host.register_function("string to_s(int)", asFUNCTION(int_text));
  host.register_function("string to_s(double)", asFUNCTION(double_text));
  host.register_function("int rand()", asFUNCTION(rand_number));
  host.register_function("void srand(uint32)", asFUNCTION(srand_seed));
  host.register_function_stdcall("uint32 timeGetTime()", asFUNCTION(time_get_time_unsigned));
  host.register_function_stdcall("int time_get_time()", asFUNCTION(time_get_time));

  // The enum must exist before values can be added to it.
  e->RegisterEnum("qv_command_id");
  for (const c_command_name& c : command_names) e->RegisterEnumValue("qv_command_id", c.name, c.value);
}

}  // namespace paint::vsk
