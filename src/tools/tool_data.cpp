/*
 * Holds the tools' sub-modes, passes them on to the option objects and answers which tool is in
 * force. Constructing a c_tool_data makes it the one get_tool_data returns and loads the stored
 * sub-modes; destroying it writes them back and reinstates its predecessor. The brush sub-mode
 * lives in the object, the others in globals that outlive it. One of the two create_option_objects
 * methods has to follow construction, because the default bindings are added there. The set_
 * methods store the value before they call the option object, since UpdateMode carries no argument
 * and has to read it.
 */
#include "tools/tool_data.h"

#include <array>
#include <cstdio>
#include <utility>

#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/tool_kinds.h"
#include "tools/ctools.h"

int g_shape_mode = 3;
int g_vector_mode = 6;
int g_gradation_mode = 1;
int g_eyedropper_source = 1;

namespace paint {

namespace {

c_tool_data* g_tool_data = nullptr;

// The stored sub-modes: setting id and the variable that holds the value.
std::array<std::pair<int, int*>, 6> stored_modes(c_tool_data& data) {
  // The constructor reads and the destructor writes through this one table, so a setting added
  // here is both loaded and saved. The first pointer leads into data, so the array must not
  // outlive it.
  return {{{30201, &data.brush_mode},
           {30202, &g_lasso_mode},
           {30203, &g_shape_mode},
           {30204, &g_vector_mode},
           {30205, &g_gradation_mode},
           {10401, &g_eyedropper_source}}};
}

}  // namespace

// The predecessor is remembered before the global is overwritten; nested objects therefore have to
// be destroyed in reverse order of construction.
c_tool_data::c_tool_data() : previous_(g_tool_data) {
  g_tool_data = this;
  const c_config_file* file = get_main_config();
  if (!file) return;
  // A value spoilt by hand keeps the current one, like every other setting of the store.
  AnsiString bad;
  for (auto [id, var] : stored_modes(*this)) {
    // The try sits inside the loop so that one bad value does not stop the rest: with "x" for
    // 30203 and 2 for 30204, the shape sub-mode stays 3 and the vector one becomes 2.
    try {
      *var = file->get_int(param_key(id), *var);
    } catch (const EConvertError&) {
      bad += (bad.empty() ? "" : ", ") + param_key(id);
    }
  }
  if (!bad.empty()) std::fprintf(stderr, "Tool settings: malformed values ignored: %s\n", bad.c_str());
}

c_tool_data::~c_tool_data() {
  if (c_config_file* file = get_main_config())
    for (auto [id, var] : stored_modes(*this)) file->set_int(param_key(id), *var);
  g_tool_data = previous_;
  delete_all_items(key_bindings);
}

void c_tool_data::create_option_objects() {
  c_tool_services& services = tool_services();
  host_panel = services.create_option_object(tool_option_kind::host);
  brush_object = services.create_option_object(tool_option_kind::brush);
  magic_wand_object = services.create_option_object(tool_option_kind::magic_wand);
  bucket_object = services.create_option_object(tool_option_kind::bucket);
  lasso_object = services.create_option_object(tool_option_kind::lasso);
  shape_object = services.create_option_object(tool_option_kind::shape);
  vector_object = services.create_option_object(tool_option_kind::vector);
  eyedropper_object = services.create_option_object(tool_option_kind::eyedropper);
  gradation_object = services.create_option_object(tool_option_kind::gradation);
  // The stored click actions retarget bindings, so the defaults must be in the list first.
  add_default_key_bindings();
  apply_stored_click_actions();
}

void c_tool_data::create_option_objects_on_demand() {
  objects_on_demand_ = true;
  add_default_key_bindings();
  apply_stored_click_actions();
}

std::unique_ptr<c_tool_option_object>& c_tool_data::option_slot(tool_option_kind kind) {
  switch (kind) {
    case tool_option_kind::brush: return brush_object;
    case tool_option_kind::magic_wand: return magic_wand_object;
    case tool_option_kind::bucket: return bucket_object;
    case tool_option_kind::lasso: return lasso_object;
    case tool_option_kind::shape: return shape_object;
    case tool_option_kind::vector: return vector_object;
    case tool_option_kind::eyedropper: return eyedropper_object;
    case tool_option_kind::gradation: return gradation_object;
    // The host kind leaves the switch and shares the return below with any value outside the enum.
    case tool_option_kind::host: break;
  }
  return host_panel;
}

c_tool_option_object* c_tool_data::option_object(tool_option_kind kind) {
  // Taken by reference, so a new object lands in the member itself and the next call finds it
  // there.
  std::unique_ptr<c_tool_option_object>& slot = option_slot(kind);
  if (!slot && objects_on_demand_) slot = tool_services().create_option_object(kind);
  return slot.get();
}

namespace {

void update_mode(const std::unique_ptr<c_tool_option_object>& object) {
  if (object) object->UpdateMode();
}

}  // namespace

// Setting the sub-mode already in force leaves a pending path open, yet still calls SetMode and
// notifies.
void c_tool_data::set_brush_mode(int mode) {
  // A pending multi-click path ends with the sub-mode it was drawn in, whoever changes it.
  if (mode != brush_mode) commit_pending_curve(get_current_pic());
  brush_mode = mode;
  if (brush_object) brush_object->SetMode(mode);
  tool_services().notify_tool_option(tool, 0);
}

void c_tool_data::set_lasso_mode(int mode) {
  g_lasso_mode = mode;
  tool_services().update_tool_cursor();
  update_mode(lasso_object);
  tool_services().notify_tool_option(tool, 1);
}

void c_tool_data::set_shape_mode(int mode) {
  g_shape_mode = mode;
  update_mode(shape_object);
  tool_services().notify_tool_option(tool, 2);
}

// Unlike the other four setters, this one sends no notify_tool_option.
void c_tool_data::set_vector_mode(int mode) {
  g_vector_mode = mode;
  update_mode(vector_object);
}

void c_tool_data::set_gradation_mode(int mode) {
  g_gradation_mode = mode;
  update_mode(gradation_object);
  tool_services().notify_tool_option(tool, 3);
}

c_tool_option_object* c_tool_data::get_option_panel(uint16_t id) {
  tool_option_kind kind = tool_option_kind::host;
  bool refresh = true;
  // Tools whose panel shows a mode keep refresh on, because the mode may have changed since the
  // panel was last shown. The four brush-type tools share one object.
  switch (id) {
    case tool_id::brush: case tool_id::eraser: case tool_id::selection_brush: case tool_id::selection_eraser:
      kind = tool_option_kind::brush;
      break;
    case tool_id::magic_wand: kind = tool_option_kind::magic_wand; refresh = false; break;
    case tool_id::bucket: kind = tool_option_kind::bucket; refresh = false; break;
    case tool_id::eyedropper: kind = tool_option_kind::eyedropper; break;
    case tool_id::lasso: kind = tool_option_kind::lasso; break;
    case tool_id::shape: kind = tool_option_kind::shape; break;
    case tool_id::vector: kind = tool_option_kind::vector; break;
    case tool_id::gradation: kind = tool_option_kind::gradation; break;
    default: refresh = false; break;
  }
  c_tool_option_object* object = option_object(kind);
  if (refresh && object) object->UpdateMode();
  return object;
}

std::vector<c_tool_option_object*> c_tool_data::option_objects() const {
  std::vector<c_tool_option_object*> all;
  // The order is fixed, host first, whatever order the objects were made in. The pointers stay
  // owned by the members.
  for (const auto* o : {&host_panel, &brush_object, &magic_wand_object, &bucket_object, &lasso_object, &shape_object,
                        &vector_object, &eyedropper_object, &gradation_object})
    if (*o) all.push_back(o->get());
  return all;
}

int c_tool_data::get_tool_mode(uint16_t id) const {
  if (is_brush_tool(id)) return brush_mode;
  switch (id) {
    case tool_id::lasso: return g_lasso_mode;
    case tool_id::shape: return g_shape_mode;
    case tool_id::vector: return g_vector_mode;
    case tool_id::gradation: return g_gradation_mode;
    // The eyedropper ends here too: its source is stored along with the sub-modes but does not
    // count as one.
    default: return 0;
  }
}

bool c_tool_data::is_curve_mode(uint16_t id) const {
  if (is_brush_tool(id)) return brush_mode == brush_sub_mode::curve;
  if (id == tool_id::shape)
    return g_shape_mode == shape_sub_mode::curve_select || g_shape_mode == shape_sub_mode::curve_fill;
  if (id == tool_id::vector) return g_vector_mode == vector_sub_mode::curve;
  return false;
}

bool c_tool_data::is_polyline_mode(uint16_t id) const {
  return is_brush_tool(id) && brush_mode == brush_sub_mode::polyline;
}

void set_brush_mode_of(c_tool_data* data, int mode) {
  if (data) data->set_brush_mode(mode);
}

c_tool_data* get_tool_data() { return g_tool_data; }

unsigned short get_current_tool() {
  const c_tool_data* data = g_tool_data;
  if (!data) return 0;
  // Decided at each call from the selected tool: with 39 in temp_tool, tool 5 gives 6 and tool 2
  // gives 3, without resolving the keys again.
  if (data->temp_tool == tool_id::kind_eraser)
    return data->tool == tool_id::selection_brush ? tool_id::selection_eraser : tool_id::eraser;
  return data->temp_tool ? data->temp_tool : data->tool;
}

int get_brush_mode() { return g_tool_data ? g_tool_data->brush_mode : 1; }

}  // namespace paint
