#pragma once
// What the script functions reach in the running program: handles resolved over the application's
// registries of pictures, layers and views, the open paint of a script's line bracket, and the
// script that waits for a click on a view.
//
// Every function here tolerates a program without an application, engine, colour manager or
// brush, and a handle that names nothing.

#include <cstdint>
#include <string>

#include "foundation/geometry.h"
#include "platform/hook.h"
#include "script/script_api.h"
#include "script/script_string.h"

namespace paint {
class BrushEngine;
class CanvasView;
class CLayer;
class CPicture;
class Layer;
class Pic;
}  // namespace paint

namespace paint::vsk {

// The picture, layer or view a handle names; null when the handle is outside its registry or the
// object is destroyed. A layer resolves only while it is in its picture's layer list (one kept
// alive by an undo record names nothing).
Pic* script_image_of(int32_t handle);
Layer* script_layer_of(int32_t handle);
CanvasView* script_canvas_of(int32_t handle);
// The handle of an object, -1 for null or an object the registries do not hold.
int32_t image_handle_of(CPicture* pic);
int32_t layer_handle_of(CLayer* layer);
int32_t canvas_handle_of(CanvasView* view);

// Where a script's line reaches the engine: the straight cubic with its three pressures (start,
// middle, end, 0..4096). Tests watch the segments here.
extern hook<void(BrushEngine* engine, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2)>
    script_line_segment;
// Where a rectangle or ellipse outline reaches the engine: one cubic with its end pressures.
extern hook<void(BrushEngine* engine, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q3)>
    script_shape_segment;

// The open paint of begin_draw_line_, if any: closed (kept as one undo step), or with take_back
// closed and taken back so the picture is as before the bracket. The host calls it whenever a
// run ends, fails or suspends.
void end_script_paint(bool take_back);
bool script_paint_open();

// The view a suspended script waits on (-1 when none); set by read_mouse_input.
extern int32_t script_waiting_canvas;
// A view is being destroyed: a script waiting on it is ended with a console line.
void script_view_closed(int32_t handle);
// Ends the script that waits for a click, with that console line; the view it waited on takes
// clicks as before.
void end_waiting_script(const AnsiString& line);

namespace host_api {

// Application and pictures.
bool clipboard_image_exists();
qv_size clipboard_image_size();
void qv_cmd(int n);
qv_image get_active_image();
qv_canvas get_active_canvas();
qv_image open_image(const script_string& path);
qv_image open_image_in(const script_string& path, int key);
qv_image new_image_of_size(qv_size size, int dpi);
qv_image new_image(int width, int height, int dpi);
qv_layer paste(qv_image image, bool keep_alpha);
qv_layer get_active_layer(qv_image image);
void set_active_layer(qv_image image, qv_layer layer);
int get_layer_count(qv_image image);
qv_layer get_layer(qv_image image, int index);
int image_width(qv_image image);
int image_height(qv_image image);
bool add_size(qv_image image, int left, int top, int right, int bottom);
qv_rgb get_color(qv_image image, int x, int y);
script_string image_name(qv_image image);
void set_image_name(qv_image image, const script_string& name);
void set_confirm_save_changes(qv_image image, bool flag);

// Layers.
void set_visible(qv_layer layer, bool flag);
bool get_visible(qv_layer layer);
void set_opacity(qv_layer layer, int value);
int get_opacity(qv_layer layer);
void set_layer_name(qv_layer layer, const script_string& name);
script_string layer_name(qv_layer layer);
int get_level(qv_layer layer);
bool is_folder(qv_layer layer);
bool is_open_folder(qv_layer layer);
bool is_close_folder(qv_layer layer);
bool is_group(qv_layer layer);
int get_id(qv_layer layer);

// Views.
void add_koma_guide_line(qv_canvas c, qv_point p1, qv_point p2);
void add_koma_guide_line_xy(qv_canvas c, double x1, double y1, double x2, double y2);
void set_scale(qv_canvas c, double zoom);
double get_scale(qv_canvas c);
void set_rotate(qv_canvas c, double radians);
double get_rotate(qv_canvas c);
void set_origin(qv_canvas c, qv_point p);
qv_point get_origin(qv_canvas c);
int canvas_width(qv_canvas c);
int canvas_height(qv_canvas c);
void read_mouse_input(qv_canvas c);
void read_mouse_input_prompt(qv_canvas c, const script_string& prompt);
qv_point get_mouse_point(qv_canvas c);
int get_mouse_input_status(qv_canvas c);

// Drawing.
void draw_line(qv_canvas c, qv_point p1, qv_point p2);
void draw_line_xy(qv_canvas c, double x1, double y1, double x2, double y2);
void draw_line_prs(qv_canvas c, qv_point p1, double pressure1, qv_point p2, double pressure2);
void begin_draw_line_(qv_canvas c);
void draw_line_prs_(qv_canvas c, qv_point p1, double pressure1, qv_point p2, double pressure2);
void end_draw_line_(qv_canvas c);
// Operation 1 outline, 2 fill, 3 add to the selection.
void script_rect_op(qv_canvas c, double x1, double y1, double x2, double y2, int op);
void script_ellipse_op(qv_canvas c, double x1, double y1, double x2, double y2, int op);

// Colours.
qv_rgb get_select_color();
qv_rgb get_back_color();
void set_select_color(qv_rgb rgb);
void set_back_color(qv_rgb rgb);

// Brush.
double get_brush_param(int id);
void set_brush_param(int id, double value);

// Output and system.
void message_box_ok(const script_string& text);
script_string get_open_file_name();
void set_window_title(const script_string& text);

}  // namespace host_api

}  // namespace paint::vsk
