/*
 * Gives scripts their reach into the running program: pictures, layers, views, drawing, colours
 * and the brush. A script holds integer handles; a host call resolves its handle against the
 * application's registries, gives a neutral answer when that fails, and usually runs its work
 * inside guarded, which turns a C++ exception into a console line. Two pieces of state outlive a
 * call: g_paint, the line bracket begun by begin_draw_line_, and script_waiting_canvas, the view a
 * suspended script waits on. Calls that paint on their own or change a layer end the bracket
 * first, and script_view_closed settles both when a view goes away.
 */
#include "script/script_world.h"

#include <angelscript.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/app.h"
#include "app/clipboard_commands.h"
#include "app/color_mgr.h"
#include "app/ui_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "commands/command_dispatch.h"
#include "commands/command_services.h"
#include "document/app_services.h"
#include "document/cmd_scope.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "platform/language.h"
#include "platform/message_box_codes.h"
#include "script/script_host.h"
#include "tools/koma_guide.h"
#include "tools/shape_pressure.h"
#include "vector/fill_path.h"
#include "view/canvas_view.h"

using namespace AngelScript;

namespace paint::vsk {

// Without an engine the segment is dropped.
hook<void(BrushEngine*, Pos2d, Pos2d, Pos2d, Pos2d, double, double, double)> script_line_segment(
    [](BrushEngine* engine, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2) {
      if (engine) engine->DrawBezierSplit(p0, p1, p2, p3, q0, q1, q2);
    });
// Passes the engine on as it is; the rectangle and ellipse code return before this when there is
// none.
hook<void(BrushEngine*, Pos2d, Pos2d, Pos2d, Pos2d, double, double)> script_shape_segment(
    [](BrushEngine* engine, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q3) {
      brush_engine_draw_bezier(engine, p0, p1, p2, p3, q0, q3);
    });

// Set just before the context is suspended and cleared in abort_waiting_script.
int32_t script_waiting_canvas = -1;

namespace {

// Scripts give pressure as a fraction and the engine takes it on this scale: 0.5 becomes 2048.
constexpr int full_pressure = 4096;
constexpr int script_line_command = 37104;
constexpr int script_paint_kind = 2;
// The commands of the script menu: a script that ran them would start another script.
constexpr int script_menu_first = 0x9100;
// Both ends are inclusive and are compared after qv_cmd has added 0x8000, so a script's own
// numbers 0x1100 to 0x11FF are refused.
constexpr int script_menu_last = 0x91FF;
// Handle length as a fraction of the whole axis, not of the radius: half of 0.55228, the usual
// factor for drawing a quarter circle with one cubic.
constexpr double ellipse_handle = 0.27614;

// T is the type the registry stores and R the type the caller needs. A handle is simply an index
// into the registry, so range, empty slot and dead mark are checked before the object is touched;
// an object that is not an R gives null through the dynamic_cast.
template <typename T, typename R>
R* live_entry(const ptrvector<t_registry_entry<T>>& records, int32_t handle) {
  if (handle < 0 || handle >= static_cast<int32_t>(records.size())) return nullptr;
  const t_registry_entry<T>* entry = records[handle];
  if (!entry || entry->dead || !entry->object) return nullptr;
  return dynamic_cast<R*>(entry->object);
}

// NaN and the infinities are kept out of the view and engine arithmetic by these tests.
bool finite(double x) { return std::isfinite(x); }
bool finite(qv_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
Pos2d pos(qv_point p) { return Pos2d{p.x, p.y}; }

int clamp_byte(int v) { return std::clamp(v, 0, 255); }
// Red sits in the lowest byte: (255, 128, 0) gives 0x0080FF. Each channel is clamped first, since
// a value such as 300 would otherwise spill into the next channel's bits.
uint32_t packed(int r, int g, int b) {
  return static_cast<uint32_t>(clamp_byte(r)) | static_cast<uint32_t>(clamp_byte(g)) << 8 |
         static_cast<uint32_t>(clamp_byte(b)) << 16;
}
// The inverse of packed; bits above the third byte are ignored.
qv_rgb unpacked(uint32_t c) {
  return {static_cast<int32_t>(c & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF), static_cast<int32_t>((c >> 16) & 0xFF)};
}

// The text of the failure being handled, for the console.
AnsiString failure_text() {
  // Rethrows the current exception to find its type, so this may be called only from inside a
  // catch block; with no exception in flight the bare throw ends the program.
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* s) {
    // A thrown null pointer must not reach the string's constructor.
    return s ? s : "error";
  } catch (...) {
    return "error";
  }
}

// Has to be called from a catch block, because failure_text looks at the exception being handled.
// The name printed is the one the caller passes, which need not be the C++ function's name.
void report_failure(const char* function) {
  script_print(AnsiString("[") + tr("error", "エラー ") + "] " + function + ": " + failure_text());
}

// Runs work; a failure that escapes it is reported and the answer is the fallback.
template <typename R, typename F>
R guarded(const char* function, R fallback, F&& work) {
  try {
    return work();
  } catch (...) {
    report_failure(function);
    return fallback;
  }
}
// The form for work without an answer, chosen by the missing fallback argument. After a failure
// the caller simply carries on.
template <typename F>
void guarded(const char* function, F&& work) {
  try {
    work();
  } catch (...) {
    report_failure(function);
  }
}

// The open bracket of begin_draw_line_.
struct open_paint {
  // Doubles as the open flag: a negative value means no bracket.
  int32_t canvas = -1;
  Pic* pic = nullptr;
  // The newest undo record before the bracket began. It is only compared by address, to tell
  // whether the bracket added a record of its own.
  const UndoData* before = nullptr;
};
// One bracket at most is open in the whole program, whatever the number of views.
open_paint g_paint;

// Null stands for an empty stack, so a bracket begun on a picture without history still compares
// correctly.
const UndoData* undo_top(Pic* pic) { return pic->undo_stack.empty() ? nullptr : pic->undo_stack.back(); }

// A view and its picture, both resolved; false when either is missing.
bool view_and_pic(qv_canvas c, CanvasView*& view, Pic*& pic) {
  view = script_canvas_of(c.handle);
  pic = view ? view->pic : nullptr;
  // The picture has to resolve through its own handle back to the same object, which also refuses
  // one whose registry entry is marked dead. Both outputs are written even when the answer is
  // false.
  return view && pic && script_image_of(image_handle_of(pic)) == pic;
}

// One straight segment with its pressures as fractions of full pressure.
void line_segment(BrushEngine* e, qv_point p1, double pressure1, qv_point p2, double pressure2) {
  // Doubling each end point as its own control point makes the cubic a straight line. The middle
  // pressure is the mean: fractions 0.5 and 1.0 give 2048, 3072 and 4096.
  script_line_segment(e, pos(p1), pos(p1), pos(p2), pos(p2), full_pressure * pressure1,
                      full_pressure * (pressure1 + pressure2) / 2, full_pressure * pressure2);
}

// A complete line in one call, with its own paint pass. It ends an open bracket before anything is
// checked, so even a call refused for its handle or its numbers closes the bracket.
void paint_line(qv_canvas c, qv_point p1, double pressure1, qv_point p2, double pressure2) {
  end_script_paint(false);
  CanvasView* view;
  Pic* pic;
  BrushEngine* e = get_paint_engine();
  if (!view_and_pic(c, view, pic) || !e) return;
  if (!finite(p1) || !finite(p2) || !finite(pressure1) || !finite(pressure2)) return;
  // Declared ahead of the pass so that it lives until the pass has returned.
  c_pic_set_cmd command(pic, script_line_command);
  run_paint_pass(e, pic, view, script_paint_kind, [&] { line_segment(e, p1, pressure1, p2, pressure2); });
}

// Without a main configuration the lookup is skipped and no texture is used.
AnsiString texture_choice() {
  return get_main_config() ? get_string_param(10604, no_texture_option) : AnsiString(no_texture_option);
}

// Fills or selects the closed outline of the items (anchor, in handle, out handle).
void fill_or_select(CanvasView* view, const Pos2d (*items)[3], int count, int op) {
  SubPath sub;
  // The items hold the anchor first, but AddItem takes the in handle, then the anchor, then the
  // out handle; hence the indices 1, 0, 2.
  for (int i = 0; i < count; ++i) sub.AddItem(items[i][1], items[i][0], items[i][2], 1.0, 2.0);
  c_fill_path_data fill(view);
  fill.add_sub_path(&sub);
  // Operation 2 fills and any other selects; the callers have dealt with the outline, operation 1,
  // before coming here.
  if (op == 2)
    fill.fill(g_shape_opacity, 1, texture_choice());
  else
    fill.select(g_shape_opacity, 1, texture_choice(), 0);
}

// Ends the script that waits, with that line. Also called from the destructor of the view it waits
// on: the context only leaves its suspension here, nothing of the view is touched.
void abort_waiting_script(const AnsiString& line) {
  // Cleared before the early returns, so the view is forgotten even when there is no host or no
  // suspended context.
  script_waiting_canvas = -1;
  if (!script_host) return;
  asIScriptContext* ctx = script_host->context();
  // A context that is running or already finished is left alone.
  if (!ctx || ctx->GetState() != asEXECUTION_SUSPENDED) return;
  // Abort must come first: it takes the context out of its suspension, and Unprepare refuses a
  // context that is still suspended. Unprepare then lets go of what the stopped call held.
  ctx->Abort();
  ctx->Unprepare();
  script_host->print(line);
  script_host->give_back_finished_runs();
}

}  // namespace

// --- handles ---

Pic* script_image_of(int32_t handle) {
  c_paint_app* app = get_app();
  return app ? live_entry<CPicture, Pic>(app->pic_records, handle) : nullptr;
}

// Checked in three steps: the layer's own registry entry, then its picture's, then the picture's
// layer list.
Layer* script_layer_of(int32_t handle) {
  c_paint_app* app = get_app();
  if (!app) return nullptr;
  Layer* layer = live_entry<CLayer, Layer>(app->layer_records, handle);
  if (!layer) return nullptr;
  Pic* pic = layer->GetPic();
  if (!pic || script_image_of(image_handle_of(pic)) != pic) return nullptr;
  return pic->IndexOfCLayer(layer) >= 0 ? layer : nullptr;
}

CanvasView* script_canvas_of(int32_t handle) {
  c_paint_app* app = get_app();
  return app ? live_entry<CanvasView, CanvasView>(app->canvas_records, handle) : nullptr;
}

// Reads the index the picture carries and confirms that this slot really holds the picture: one
// numbered 3 while slot 3 holds another object gives -1. The dead mark is not looked at here;
// script_image_of does that.
int32_t image_handle_of(CPicture* pic) {
  c_paint_app* app = get_app();
  if (!app || !pic) return -1;
  const int n = pic->number;
  return n >= 0 && n < static_cast<int>(app->pic_records.size()) && app->pic_records[n]->object == pic ? n : -1;
}

int32_t layer_handle_of(CLayer* layer) {
  c_paint_app* app = get_app();
  if (!app || !layer) return -1;
  const int n = layer->id;
  // The layer's id is its slot in the registry. It is a different number from the serial that
  // get_id gives to scripts.
  return n >= 0 && n < static_cast<int>(app->layer_records.size()) && app->layer_records[n]->object == layer ? n : -1;
}

int32_t canvas_handle_of(CanvasView* view) {
  c_paint_app* app = get_app();
  if (!app || !view) return -1;
  const int n = view->view_index;
  return n >= 0 && n < static_cast<int>(app->canvas_records.size()) && app->canvas_records[n]->object == view ? n
                                                                                                             : -1;
}

// --- the bracket ---

bool script_paint_open() { return g_paint.canvas >= 0; }

// Closing twice is harmless: without an open bracket this returns at once, which is why so many
// host calls can start with it.
void end_script_paint(bool take_back) {
  if (g_paint.canvas < 0) return;
  const open_paint paint = g_paint;
  // The bracket is marked closed before EndPaint runs, so a call that comes back here meanwhile
  // finds nothing to close.
  g_paint = open_paint{};
  BrushEngine* e = get_paint_engine();
  Pic* pic = paint.pic;
  try {
    // The engine may have moved on to another picture; that paint is not this bracket's to end.
    if (e && e->picture() == pic) e->EndPaint();
  } catch (...) {
    report_failure("end_draw_line_");
  }
  // Undo runs only when the top record has changed since the bracket began. If nothing was
  // recorded, undoing would take back an earlier step that is not the script's.
  if (take_back && undo_top(pic) != paint.before) {
    pic->Undo();
    // Otherwise a redo could bring back the stroke that was just withdrawn.
    pic->ClearRedo();
  }
}

void script_view_closed(int32_t handle) {
  // -1 also means "none" in script_waiting_canvas, so without this test a view that has no handle
  // would match it and end a suspended script.
  if (handle < 0) return;
  if (g_paint.canvas == handle) end_script_paint(false);
  if (script_waiting_canvas == handle)
    abort_waiting_script(tr("[error] The view the script waited on was closed; the script was ended.",
                            "[エラー ] スクリプトがクリックを待っていたビューが閉じられたため、スクリプトを終了しました。"));
}

void end_waiting_script(const AnsiString& line) {
  // The view stops waiting: its next click is the user's again.
  if (CanvasView* view = script_canvas_of(script_waiting_canvas)) {
    // The view is found through script_waiting_canvas, so it has to be reset before
    // abort_waiting_script clears that variable.
    view->pick_pending = 0;
    view->pick_text = AnsiString();
    view->pick_result = 0;
  }
  abort_waiting_script(line);
}

namespace host_api {

// --- application and pictures ---

bool clipboard_image_exists() {
  return guarded("qv_clipboard_image_exists", false, [] { return command_services().clipboard_has_dib(); });
}

qv_size clipboard_image_size() {
  return guarded("qv_clipboard_image_size", qv_size{0, 0}, [] {
    const std::pair<int, int> size = clipboard_dib_size();
    return qv_size{size.first, size.second};
  });
}

// Runs a program command by number. Numbers 0 to 0x7FFF map to ids 0x8000 to 0xFFFF; a refused
// number does nothing and leaves an open bracket open.
void qv_cmd(int n) {
  // Added in 64 bits, since a number near the top of int would overflow before the range test.
  const int64_t id = static_cast<int64_t>(n) + 0x8000;
  if (id < 0x8000 || id > 0xFFFF || (id >= script_menu_first && id <= script_menu_last)) return;
  end_script_paint(false);
  exec_command(static_cast<int>(id));
}

qv_image get_active_image() { return {image_handle_of(get_current_pic())}; }

// A current view that is not a CanvasView gives the handle -1, just like no view at all.
qv_canvas get_active_canvas() {
  return {canvas_handle_of(dynamic_cast<CanvasView*>(get_current_pic_view()))};
}

// The answer is -1 both when the open yields no picture and when it throws; only the throw prints
// a line here.
qv_image open_image(const script_string& path) {
  c_paint_app* app = get_app();
  if (!app) return {-1};
  end_script_paint(false);
  return guarded("open_image", qv_image{-1}, [&] { return qv_image{image_handle_of(app->open_file(ansi(path)))}; });
}

qv_image open_image_in(const script_string& path, int key) {
  if (!get_app()) return {-1};
  // A key outside 0 to 9999 is ignored and the file opens as with open_image.
  if (key >= 0 && key <= 9999) pending_form_key = key;
  // An exception from the open is caught inside open_image, so the key is reset after a failed
  // open too.
  const qv_image image = open_image(path);
  // A key the open did not use must not send the next view elsewhere.
  pending_form_key = -1;
  return image;
}

qv_image new_image(int width, int height, int dpi) {
  c_paint_app* app = get_app();
  if (!app) return {-1};
  end_script_paint(false);
  return guarded("new_image", qv_image{-1}, [&] {
    return qv_image{image_handle_of(app->new_picture(width, height, static_cast<double>(dpi), ""))};
  });
}

qv_image new_image_of_size(qv_size size, int dpi) { return new_image(size.width, size.height, dpi); }

// The pasted layer is recognised by the layer count: it must have grown, and then the current
// layer is taken as the new one. With 3 layers before and 3 after, the answer is -1.
qv_layer paste(qv_image image, bool keep_alpha) {
  Pic* pic = script_image_of(image.handle);
  if (!pic) return {-1};
  end_script_paint(false);
  return guarded("paste", qv_layer{-1}, [&] {
    const int count = pic->GetLayerCount();
    command_services().paste_clipboard(pic, keep_alpha);
    // The handle is resolved again before the picture is used, in case the paste left it no longer
    // naming this picture.
    if (script_image_of(image.handle) != pic || pic->GetLayerCount() <= count) return qv_layer{-1};
    return qv_layer{layer_handle_of(pic->GetCurrentCLayer())};
  });
}

qv_layer get_active_layer(qv_image image) {
  Pic* pic = script_image_of(image.handle);
  return {pic ? layer_handle_of(pic->GetCurrentCLayer()) : -1};
}

void set_active_layer(qv_image image, qv_layer layer) {
  Pic* pic = script_image_of(image.handle);
  Layer* l = script_layer_of(layer.handle);
  if (!pic || !l) return;
  end_script_paint(false);
  guarded("set_active_layer", [&] { pic->SetCurrentLayer(l); });
}

int get_layer_count(qv_image image) {
  Pic* pic = script_image_of(image.handle);
  return pic ? pic->GetLayerCount() : 0;
}

// Indices run from 0 to get_layer_count - 1; others give -1, which names no layer in later calls.
qv_layer get_layer(qv_image image, int index) {
  Pic* pic = script_image_of(image.handle);
  if (!pic || index < 0 || index >= pic->GetLayerCount()) return {-1};
  return {layer_handle_of(pic->GetCLayer(index))};
}

int image_width(qv_image image) {
  Pic* pic = script_image_of(image.handle);
  return pic ? pic->width : 0;
}

int image_height(qv_image image) {
  Pic* pic = script_image_of(image.handle);
  return pic ? pic->height : 0;
}

// The answer is ResizeCanvas's own, or false when the handle names nothing or the resize throws.
bool add_size(qv_image image, int left, int top, int right, int bottom) {
  Pic* pic = script_image_of(image.handle);
  if (!pic) return false;
  end_script_paint(false);
  return guarded("add_size", false, [&] { return pic->ResizeCanvas(left, top, right, bottom); });
}

qv_rgb get_color(qv_image image, int x, int y) {
  Pic* pic = script_image_of(image.handle);
  // White stands for a missing picture, a picture without a composite and a point outside it. The
  // bounds are checked here before the composite is read: at width 100 the last valid x is 99.
  if (!pic || !pic->composite || x < 0 || y < 0 || x >= pic->width || y >= pic->height) return {255, 255, 255};
  unsigned char rgb[3];
  pic->GetCompositeColor(x, y, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

script_string image_name(qv_image image) {
  Pic* pic = script_image_of(image.handle);
  return pic ? script_text(pic->file_name) : script_string();
}

// A refused name leaves the old one in place. The set of forbidden characters is built with its
// length, 3, because a plain C string would stop before the zero byte and names containing one
// would pass.
void set_image_name(qv_image image, const script_string& name) {
  Pic* pic = script_image_of(image.handle);
  if (!pic) return;
  // Only a plain file name: the next save writes into the picture's folder under this name.
  if (name.empty() || name == "." || name == ".." || name.find_first_of(script_string("/\\\0", 3)) != script_string::npos)
    return;
  pic->file_name = ansi(name);
}

void set_confirm_save_changes(qv_image image, bool flag) {
  if (Pic* pic = script_image_of(image.handle)) pic->prompt_on_close = flag ? 1 : 0;
}

// --- layers ---

void set_visible(qv_layer layer, bool flag) {
  Layer* l = script_layer_of(layer.handle);
  if (!l) return;
  end_script_paint(false);
  guarded("set_visible", [&] { Pic::GetLayerOps(l->GetPic())->SetVisible(l, flag ? 1 : 0); });
}

bool get_visible(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l && l->visible;
}

// Out-of-range values are clamped, not refused: 300 becomes 255 and -5 becomes 0.
void set_opacity(qv_layer layer, int value) {
  Layer* l = script_layer_of(layer.handle);
  if (!l) return;
  end_script_paint(false);
  guarded("set_opacity", [&] { Pic::GetLayerOps(l->GetPic())->SetOpacity(l, clamp_byte(value)); });
}

// 0 is also the answer for a handle that names nothing, so a script cannot tell that from a layer
// of opacity 0.
int get_opacity(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l ? l->opacity : 0;
}

void set_layer_name(qv_layer layer, const script_string& name) {
  Layer* l = script_layer_of(layer.handle);
  if (!l) return;
  end_script_paint(false);
  guarded("set_name", [&] { Pic::GetLayerOps(l->GetPic())->SetName(l, ansi(name)); });
}

script_string layer_name(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l ? script_text(l->name) : script_string();
}

// -1 marks a handle that names nothing.
int get_level(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l ? l->depth : -1;
}

bool is_folder(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l && l->IsFolder();
}

bool is_open_folder(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l && l->IsOpenFolder();
}

bool is_close_folder(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l && l->IsClosedFolder();
}

// Answers the layer's clipping flag and says nothing about folders; is_folder does that.
bool is_group(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l && l->clipping;
}

// Gives the layer's serial, not its handle; it cannot be passed where a layer is expected.
int get_id(qv_layer layer) {
  Layer* l = script_layer_of(layer.handle);
  return l ? l->serial : -1;
}

// --- views ---

void add_koma_guide_line(qv_canvas c, qv_point p1, qv_point p2) {
  CanvasView* view = script_canvas_of(c.handle);
  if (!view || !finite(p1) || !finite(p2)) return;
  guarded("add_koma_guide_line", [&] { add_koma_guide(view, pos(p1), pos(p2)); });
}

void add_koma_guide_line_xy(qv_canvas c, double x1, double y1, double x2, double y2) {
  add_koma_guide_line(c, {x1, y1}, {x2, y2});
}

// Zero, NaN and the infinities are ignored; other values reach SetZoom as given.
void set_scale(qv_canvas c, double zoom) {
  CanvasView* view = script_canvas_of(c.handle);
  if (!view || zoom == 0 || !finite(zoom)) return;
  guarded("set_scale", [&] { view->SetZoom(zoom); });
}

double get_scale(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? view->GetZoom() : 1.0;
}

void set_rotate(qv_canvas c, double radians) {
  CanvasView* view = script_canvas_of(c.handle);
  if (!view || !finite(radians)) return;
  guarded("set_rotate", [&] { view->SetAngle(radians, true); });
}

double get_rotate(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? view->angle : 0.0;
}

// The origin is the view's centre. The current zoom and angle are handed back to SetView so that
// only the position changes.
void set_origin(qv_canvas c, qv_point p) {
  CanvasView* view = script_canvas_of(c.handle);
  if (!view || !finite(p)) return;
  guarded("set_origin", [&] { view->SetView(p.x, p.y, view->zoom, view->angle); });
}

qv_point get_origin(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? qv_point{view->center_x, view->center_y} : qv_point{0, 0};
}

int canvas_width(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? view->client_width : 0;
}

int canvas_height(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? view->client_height : 0;
}

// Does not block: it marks the view as waiting and asks the context to suspend, so control goes
// back to the host. Once the script is run on, it reads the outcome with get_mouse_point and
// get_mouse_input_status. Without a view or a running script nothing happens.
void read_mouse_input_prompt(qv_canvas c, const script_string& prompt) {
  CanvasView* view = script_canvas_of(c.handle);
  asIScriptContext* ctx = asGetActiveContext();
  if (!view || !ctx) return;
  // Only the script's own run can wait: a nested call (a sort's comparison, find's opEquals, a
  // constructor the array add-on calls) that suspended would be run on regardless, and the
  // add-on's next comparison fails an assertion that ends the program.
  if (!script_host || ctx != script_host->context() || ctx->IsNested()) {
    if (script_host)
      script_host->stop_running(tr("read_mouse_input cannot wait for a click inside a call the engine makes (a sort's "
                                   "comparison, a search, a constructor); the script was stopped",
                                   "read_mouse_input はエンジンが呼ぶ関数 (並べ替えの比較、検索、コンストラクタ) の中では"
                                   "クリックを待てないため、スクリプトを止めました"));
    return;
  }
  // The view and the waiting handle are filled in before Suspend, so the wait is fully described
  // by the time the script stops.
  view->pick_pending = 1;
  view->pick_text = ansi(prompt);
  script_waiting_canvas = c.handle;
  ctx->Suspend();
}

// Keeps whatever prompt the view already holds. A missing view gives an empty text, and the call
// it forwards to then returns without waiting.
void read_mouse_input(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  read_mouse_input_prompt(c, view ? script_text(view->pick_text) : script_string());
}

qv_point get_mouse_point(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? qv_point{view->picked_pos.x, view->picked_pos.y} : qv_point{0, 0};
}

int get_mouse_input_status(qv_canvas c) {
  CanvasView* view = script_canvas_of(c.handle);
  return view ? view->pick_result : 0;
}

// --- drawing ---

void draw_line(qv_canvas c, qv_point p1, qv_point p2) {
  // Pressure 1.0 at both ends, so the engine gets 4096 along the whole line.
  guarded("draw_line", [&] { paint_line(c, p1, 1.0, p2, 1.0); });
}

void draw_line_xy(qv_canvas c, double x1, double y1, double x2, double y2) {
  guarded("draw_line", [&] { paint_line(c, {x1, y1}, 1.0, {x2, y2}, 1.0); });
}

void draw_line_prs(qv_canvas c, qv_point p1, double pressure1, qv_point p2, double pressure2) {
  guarded("draw_line_prs", [&] { paint_line(c, p1, pressure1, p2, pressure2); });
}

void begin_draw_line_(qv_canvas c) {
  // A second begin ends the first.
  end_script_paint(false);
  CanvasView* view;
  Pic* pic;
  BrushEngine* e = get_paint_engine();
  if (!view_and_pic(c, view, pic) || !e) return;
  guarded("begin_draw_line_", [&] {
    // Read before BeginPaint, so a record added from then on counts as the bracket's own.
    const UndoData* before = undo_top(pic);
    e->BeginPaint(pic, view, script_paint_kind);
    // Stored only after BeginPaint has returned; if that throws, no bracket is open and later
    // draw_line_prs_ calls do nothing.
    g_paint = open_paint{c.handle, pic, before};
  });
}

void draw_line_prs_(qv_canvas c, qv_point p1, double pressure1, qv_point p2, double pressure2) {
  // A call for another view is ignored and the open bracket stays as it is.
  if (g_paint.canvas < 0 || g_paint.canvas != c.handle) return;
  CanvasView* view;
  Pic* pic;
  BrushEngine* e = get_paint_engine();
  // The bracket holds only while the view still shows the picture it began on and the engine is
  // still painting that picture. Otherwise it is closed, and what was drawn so far is kept.
  if (!view_and_pic(c, view, pic) || pic != g_paint.pic || !e || e->picture() != pic) {
    end_script_paint(false);
    return;
  }
  // A bad number skips this segment only; the bracket stays open for the next one.
  if (!finite(p1) || !finite(p2) || !finite(pressure1) || !finite(pressure2)) return;
  // Not run through guarded, because a failure here must also close the bracket and not just be
  // printed.
  try {
    c_pic_set_cmd command(pic, script_line_command);
    line_segment(e, p1, pressure1, p2, pressure2);
  } catch (...) {
    // The whole bracket is taken back: half a stroke is not kept.
    report_failure("draw_line_prs_");
    end_script_paint(true);
  }
}

void end_draw_line_(qv_canvas c) {
  if (g_paint.canvas < 0 || g_paint.canvas != c.handle) return;
  end_script_paint(false);
}

void script_rect_op(qv_canvas c, double x1, double y1, double x2, double y2, int op) {
  // A box without width or height is ignored, and since this comes first an open bracket survives
  // it.
  if (x1 == x2 || y1 == y2) return;
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return;
  end_script_paint(false);
  CanvasView* view;
  Pic* pic;
  if (!view_and_pic(c, view, pic)) return;
  guarded(op == 1 ? "draw_rect" : op == 2 ? "fill_rect" : "select_rect", [&] {
    // The two corners go to the screen and the other two are formed there, so the sides are
    // upright on the screen even when the view is rotated. With s1 (10, 20) and s2 (110, 70), a is
    // (110, 70), b (110, 20), k (10, 20) and d (10, 70), all taken back to picture coordinates.
    const Pos2d s1 = view->PicToScreen(x1, y1), s2 = view->PicToScreen(x2, y2);
    const Pos2d a = view->ScreenToPic(s2.x, s2.y), b = view->ScreenToPic(s2.x, s1.y),
                d = view->ScreenToPic(s1.x, s2.y), k = view->ScreenToPic(s1.x, s1.y);
    if (op == 1) {
      BrushEngine* e = get_paint_engine();
      if (!e) return;
      // The outline's pressure comes from the shape setting, while the ellipse below always draws
      // at full pressure.
      const double q = shape_pressure();
      // Walks round the box and repeats the first corner, so that segment i can run from corner i
      // to i + 1 for all four sides.
      const Pos2d corners[5] = {a, b, k, d, a};
      // All four sides share one paint pass.
      run_paint_pass(e, pic, view, script_paint_kind, [&] {
        for (int i = 0; i < 4; ++i)
          script_shape_segment(e, corners[i], corners[i], corners[i + 1], corners[i + 1], q, q);
      });
      e->UpdatePic();
      return;
    }
    // Handles that lie on their anchor give straight sides; the fifth item repeats the first.
    const Pos2d items[5][3] = {{a, a, a}, {b, b, b}, {k, k, k}, {d, d, d}, {a, a, a}};
    fill_or_select(view, items, 5, op);
  });
}

void script_ellipse_op(qv_canvas c, double x1, double y1, double x2, double y2, int op) {
  if (x1 == x2 || y1 == y2) return;
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return;
  end_script_paint(false);
  CanvasView* view;
  Pic* pic;
  if (!view_and_pic(c, view, pic)) return;
  guarded(op == 1 ? "draw_ellipse" : op == 2 ? "fill_ellipse" : "select_ellipse", [&] {
    const Pos2d s1 = view->PicToScreen(x1, y1), s2 = view->PicToScreen(x2, y2);
    // Sorted so that the box has a positive size whichever opposite corners the script gave; the
    // handle offsets below rely on it.
    const double min_x = std::min(s1.x, s2.x), max_x = std::max(s1.x, s2.x);
    const double min_y = std::min(s1.y, s2.y), max_y = std::max(s1.y, s2.y);
    const double cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
    // A box 200 wide on the screen has a radius of 100 and gets handles of about 55.2.
    const double kx = (max_x - min_x) * ellipse_handle, ky = (max_y - min_y) * ellipse_handle;
    auto back = [view](double x, double y) { return view->ScreenToPic(x, y); };
    // Anchor, in handle, out handle: top, left, bottom, right, and top again to close.
    const Pos2d items[5][3] = {
        {back(cx, min_y), back(cx + kx, min_y), back(cx - kx, min_y)},
        {back(min_x, cy), back(min_x, cy - ky), back(min_x, cy + ky)},
        {back(cx, max_y), back(cx - kx, max_y), back(cx + kx, max_y)},
        {back(max_x, cy), back(max_x, cy + ky), back(max_x, cy - ky)},
        {back(cx, min_y), back(cx + kx, min_y), back(cx - kx, min_y)},
    };
    if (op == 1) {
      BrushEngine* e = get_paint_engine();
      if (!e) return;
      // Arc i leaves its anchor by the out handle (index 2) and reaches the next anchor by that
      // one's in handle (index 1). Four arcs use all five items.
      run_paint_pass(e, pic, view, script_paint_kind, [&] {
        for (int i = 0; i < 4; ++i)
          script_shape_segment(e, items[i][0], items[i][2], items[i + 1][1], items[i + 1][0], full_pressure,
                               full_pressure);
      });
      e->UpdatePic();
      return;
    }
    fill_or_select(view, items, 5, op);
  });
}

// --- colours ---

qv_rgb get_select_color() {
  ColorMgr* colors = get_color_mgr();
  return colors ? unpacked(colors->GetColor()) : qv_rgb{0, 0, 0};
}

qv_rgb get_back_color() {
  ColorMgr* colors = get_color_mgr();
  return colors ? unpacked(colors->GetOtherColor()) : qv_rgb{0, 0, 0};
}

// Channels outside 0 to 255 are clamped by packed.
void set_select_color(qv_rgb rgb) {
  if (ColorMgr* colors = get_color_mgr())
    guarded("set_select_color", [&] { colors->SetColor(packed(rgb.r, rgb.g, rgb.b)); });
}

void set_back_color(qv_rgb rgb) {
  if (ColorMgr* colors = get_color_mgr())
    guarded("set_back_color", [&] { colors->SetOtherColor(packed(rgb.r, rgb.g, rgb.b)); });
}

// --- brush ---

double get_brush_param(int id) {
  c_brush_mgr* brushes = get_brush_mgr();
  c_brush* brush = get_cur_brush();
  if (!brushes || !brush) return 5.0;
  try {
    return brushes->get_param(brush, static_cast<uint16_t>(id));
  } catch (...) {
    return 5.0;
  }
}

void set_brush_param(int id, double value) {
  c_brush_mgr* brushes = get_brush_mgr();
  c_brush* brush = get_cur_brush();
  if (!brushes || !brush) return;
  // A failure appears on the console under the name set_brush_dparam.
  guarded("set_brush_dparam", [&] { brushes->set_param(brush, static_cast<uint16_t>(id), value); });
}

// --- output and system ---

void message_box_ok(const script_string& text) {
  // Ended first, so no stroke is left open while the box waits for the user.
  end_script_paint(false);
  guarded("message_box_ok", [&] { app_message_box(ansi(text), MB_OK); });
}

// An empty text covers a cancelled dialog, a missing dialog and a failure alike; scripts should
// test for it before opening the file.
script_string get_open_file_name() {
  c_paint_app* app = get_app();
  if (!app || !app->open_dialog) return {};
  end_script_paint(false);
  return guarded("get_open_file_name", script_string(), [&] {
    return app->open_dialog->execute() ? script_text(app->open_dialog->get_file_name()) : script_string();
  });
}

// Touches no picture, so an open bracket goes on across this call.
void set_window_title(const script_string& text) {
  guarded("set_window_title", [&] { set_main_form_caption(ansi(text)); });
}

}  // namespace host_api

}  // namespace paint::vsk
