#pragma once
// The single tool state of the application: the selected tool, the temporary tool that held
// modifier keys put in force, the sub-mode of every tool family, the tool-option objects and the
// modifier-key bindings.
//
// Tool ids: 1 hand, 2 brush, 3 eraser, 4 move, 5 selection brush, 6 selection eraser, 7 magic
// wand, 8 bucket, 9 zoom, 10 rotate view, 11 eyedropper, 12 path, 13 lasso, 15 shape, 16 vector,
// 17 gradation, 29 comic-panel guide. Only as temporary tools: 18 pivot rotate, 19 centre on a
// point, 20 rotate by pen azimuth, 21 zoom by pen altitude, 22 both, 26 rotate about the set
// centre, 35 and 1100 pick the layer under the pointer, 36 brush size by drag, 37 zoom in, 38 zoom
// out, 39 the eraser of the selected kind, 1002 delete the nearest pen stroke. In a binding, 1000
// stands for any brush-type tool, 1001 for the brush on a vector layer that is not a pen-stroke
// layer, and 0 for any tool.
//
// Sub-modes: brush-type tools 1 freehand, 2 line, 3 polyline, 4 curve, 5 ellipse, 6 rectangle,
// 7 Bezier, 8 trace Bezier; lasso 1 fill, 2 select; shape 1..10 (select and fill of ellipse,
// rectangle, curve, polygon, vector, odd ids select); vector 20 point edit, 7 freehand, 2 ellipse,
// 4 rectangle, 6 curve; gradation 1 linear, 2 circular.
//
// Protocol: the temporary tool changes only in resolve_temporary_tool, that is on key events, on
// the idle poll and on the view's pen poll while hovering. The sub-modes are read from the main
// settings file at construction and written back at destruction; the option objects and the
// bindings exist from create_option_objects on. While an object exists, get_tool_data returns it.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "tools/tool_services.h"

// The sub-modes of the shape, vector and gradation tools and the eyedropper source (1 all
// layers, 2 the active layer, 4 the screen); the option panels read them directly. The lasso
// sub-mode is g_lasso_mode and the invert flag g_tool_flag_b (foundation/tool_kinds.h).
extern int g_shape_mode;
extern int g_vector_mode;
extern int g_gradation_mode;
extern int g_eyedropper_source;

namespace paint {

// Where the last freehand stroke ended: the picture point and the brush size there.
struct stroke_end_record {
  double x = 0;
  double y = 0;
  double size = 0;
};

// One modifier-key binding: while exactly its keys are held over its tool (and sub-mode), the
// target becomes the temporary tool and the invert flag takes its invert byte.
struct c_key_data {
  unsigned char invert = 0;
  unsigned char alt = 0;
  unsigned char shift = 0;
  unsigned char ctrl = 0;
  unsigned char space = 0;
  unsigned char muhenkan = 0;
  unsigned char henkan = 0;
  // Applies only while the current picture has a multi-click command pending.
  unsigned char command_only = 0;
  uint16_t tool = 0;
  uint16_t target = 0;  // 0: no temporary tool, the keys are left to the tool itself
  int32_t sub_mode = 0;  // 0: any
};

class c_tool_data {
 public:
  c_tool_data();
  // Writes the sub-modes back when there is a main settings file.
  virtual ~c_tool_data();
  c_tool_data(const c_tool_data&) = delete;
  c_tool_data& operator=(const c_tool_data&) = delete;

  // The host panel, the eight option objects and the default bindings, with the click actions
  // stored in the main settings file applied. Called once, after the constructor.
  void create_option_objects();
  // The same bindings, but each option object is made when it is first asked for (through
  // get_option_panel or option_object): start-up shows its first window without building the
  // panels of tools nobody has chosen yet. Called once, after the constructor, instead of
  // create_option_objects.
  void create_option_objects_on_demand();
  // The option object of a kind; made now when objects are made on demand and it does not exist
  // yet; null when it does not exist otherwise.
  c_tool_option_object* option_object(tool_option_kind kind);
  void add_default_key_bindings();

  // Appends a binding for the keys named in the text ("alt", "shift", "ctrl", "space",
  // "muhenkan", "henkan_"), with no target.
  c_key_data* add_key_binding(const AnsiString& keys, uint16_t tool, int sub_mode);
  // The first binding for exactly the held keys that applies to the tool in the sub-mode (0: in
  // any sub-mode, and bindings for any tool count); null when none.
  c_key_data* find_key_binding(uint16_t tool, int sub_mode) const;
  // The first binding for exactly the keys of the text, for exactly that tool and sub-mode.
  c_key_data* find_key_binding_exact(const AnsiString& keys, uint16_t tool, int sub_mode) const;
  // Sets the temporary tool from the held keys; fallback is what the pen's eraser end asks for
  // when no key does (0 from every caller but the view's pen poll).
  void resolve_temporary_tool(uint16_t fallback);

  // Key events of the canvas: shift state bits 1 Shift, 2 Alt, 4 Ctrl; virtual keys 32 Space,
  // 29 non-convert, 28 convert. key_down only sets flags, key_up only clears them.
  void key_down(int shift_state, int key);
  void key_up(int key);
  // Takes the held keys from GetKeyState, so keys released outside the window are noticed.
  void poll_modifier_keys();

  void set_tool(uint16_t id) { tool = id; }
  void set_brush_mode(int mode);
  void set_lasso_mode(int mode);
  void set_shape_mode(int mode);
  void set_vector_mode(int mode);
  void set_gradation_mode(int mode);

  // The option object whose panel the tool shows (made when it is made on demand and does not
  // exist yet; its mode refreshed first); the host panel for tools without options; null before
  // create_option_objects.
  c_tool_option_object* get_option_panel(uint16_t tool);
  // The option objects that exist (the host panel's included): all nine after
  // create_option_objects, those asked for so far when they are made on demand.
  std::vector<c_tool_option_object*> option_objects() const;
  int get_tool_mode(uint16_t tool) const;
  bool is_curve_mode(uint16_t tool) const;
  bool is_polyline_mode(uint16_t tool) const;
  stroke_end_record& get_last_stroke_end() { return last_stroke_end; }

  ptrvector<c_key_data> key_bindings;  // owned
  uint16_t tool = 2;
  uint16_t temp_tool = 0;
  int brush_mode = 1;
  stroke_end_record last_stroke_end;
  std::unique_ptr<c_tool_option_object> brush_object;
  std::unique_ptr<c_tool_option_object> magic_wand_object;
  std::unique_ptr<c_tool_option_object> bucket_object;
  std::unique_ptr<c_tool_option_object> lasso_object;
  std::unique_ptr<c_tool_option_object> shape_object;
  std::unique_ptr<c_tool_option_object> vector_object;
  std::unique_ptr<c_tool_option_object> eyedropper_object;
  std::unique_ptr<c_tool_option_object> gradation_object;
  std::unique_ptr<c_tool_option_object> host_panel;

 private:
  // The click actions the key panel stores ("ctrl_click1", ...) retarget the any-tool bindings.
  void apply_stored_click_actions();
  std::unique_ptr<c_tool_option_object>& option_slot(tool_option_kind kind);

  c_tool_data* previous_;
  bool objects_on_demand_ = false;
};

// set_brush_mode on the tool data when it exists (the brush sub-mode commands).
void set_brush_mode_of(c_tool_data* data, int mode);

// The tool state while it exists, else null.
c_tool_data* get_tool_data();
// The tool in force: the temporary tool when there is one (39 standing for 6 while the selection
// brush is selected, else 3), else the selected tool; 0 without tool data.
unsigned short get_current_tool();
// The brush sub-mode; 1 without tool data.
int get_brush_mode();

}  // namespace paint
