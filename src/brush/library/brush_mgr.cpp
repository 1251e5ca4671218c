#include "brush/library/brush_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "brush/kernels/dab_kernels.h"
#include "brush/library/brush_links.h"
#include "brush/library/brush_set.h"
#include "brush/settings/brush_io.h"
#include "brush/settings/legacy_text.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "document/brush_ref.h"
#include "document/paint/paint_services.h"
#include "foundation/base_helpers.h"
#include "foundation/config_globals.h"
#include "foundation/dprint.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {

namespace {

c_brush_mgr* g_brush_mgr = nullptr;

constexpr int tool_file_tag = 0;
const char* const tip_folder_name = "/brush_bitmap/";
const char* const texture_folder_name = "/texture/";

// Tool brush i is the brush of tool brush_tool_numbers[i]; -1 for other tools.
int tool_brush_index(int tool) {
  for (int i = 0; i < 4; ++i)
    if (brush_tool_numbers[i] == tool) return i;
  return -1;
}

// The truncation of set_param must stay inside the 32-bit words.
double to_slot_range(double value) { return std::clamp(value, -2147483648.0, 2147483647.0); }

// The painting side of the current brush, as the picture asks for it when a stroke begins and
// ends.
stroke_brush current_stroke_brush_of_manager() { return stroke_brush_of(get_cur_brush()); }

// Every image file of a folder of the data root: *.bmp, then *.png, directly in it with the
// folder "/", then the same in each sub-folder (one level) with the sub-folder's name. Names
// come sorted, so the order does not depend on the file system.
template <typename Add>
void walk_image_folder(const AnsiString& folder, Add add) {
  const AnsiString root = get_exe_dir() + folder;
  auto add_files = [&](const AnsiString& dir, const AnsiString& folder_name) {
    for (const char* ext : {"*.bmp", "*.png"})
      for (const dir_entry& e : find_files(dir + ext)) {
        if (e.is_dir) continue;
        const AnsiString ext_part = extract_file_ext(e.name);
        add(e.name.substr(0, e.name.size() - ext_part.size()), dir + e.name, folder_name);
      }
  };
  add_files(root, "/");
  for (const dir_entry& e : find_files(root + "*"))
    if (e.is_dir) add_files(root + e.name + "/", e.name);
}

template <typename T>
T* find_named(const ptrvector<T>& list, const AnsiString& name, const AnsiString& folder) {
  for (T* t : list)
    if (t->name == name && t->folder == folder) return t;
  for (T* t : list)
    if (t->name == name) return t;
  return nullptr;
}

void add_folder_once(c_string_list& folders, const AnsiString& folder) {
  if (folders.list().IndexOf(folder) < 0) folders.add(folder);
}

}  // namespace

c_brush_mgr* get_brush_mgr() { return g_brush_mgr; }

c_brush* get_cur_brush() { return g_brush_mgr ? g_brush_mgr->current : nullptr; }

AnsiString brush_config_path(const AnsiString& file_name) { return get_exe_dir() + "/config/" + file_name; }

AnsiString user_set_path(int i) { return brush_config_path("brushset0" + int_to_str(i) + ".cfg"); }

void c_brush_mgr::c_brush_mgr_app_ui::OnToolChanged(int tool) { mgr->select_tool_brush(tool); }

c_brush_mgr::c_brush_mgr() : previous_(g_brush_mgr) {
  build_brush_param_tables(param_infos, text_param_infos);
  g_brush_mgr = this;
  // The document holds brushes (pen strokes, their undo records) and asks for the current one
  // when a stroke begins; from now on both questions have a brush library to answer them.
  delete_brush.install([](c_brush* b) { delete b; });
  copy_brush.install([](const c_brush* b) -> c_brush* {
    if (!b) return nullptr;
    auto copy = std::make_unique<c_brush>();
    copy->assign(*b);
    return copy.release();
  });
  current_stroke_brush.install(current_stroke_brush_of_manager);
}

c_brush_mgr::~c_brush_mgr() {
  if (loaded_) {
    save_tool_brushes();
    save_user_sets();
  }
  if (listening_) remove_app_listener(&app_listener);
  tool_file.reset();
  for (c_brush_set* s : sample_sets) delete s;
  for (c_brush_set* s : user_sets) delete s;
  for (BrushBitmapSource* s : tip_sources) delete s;
  for (c_texture_bitmap* t : textures) delete t;
  for (c_brush_param_info* p : param_infos) delete p;
  for (c_brush_param_info_s* p : text_param_infos) delete p;
  for (c_brush* b : tool_brushes) delete b;
  current = nullptr;
  if (g_brush_mgr == this) g_brush_mgr = previous_;
}

void c_brush_mgr::load() {
  if (listening_) return;
  walk_image_folder(tip_folder_name, [this](const AnsiString& name, const AnsiString& path, const AnsiString& folder) {
    add_tip_source(name, path, folder);
  });
  walk_image_folder(texture_folder_name,
                    [this](const AnsiString& name, const AnsiString& path, const AnsiString& folder) {
                      add_texture(name, path, folder);
                    });
  for (int i = 0; i < 4; ++i) {
    auto* b = new c_brush;
    if (i == 1) {
      b->size = 20.0;
      b->slots[bp_opacity].set(50);
      b->slots[bp_stroke_correct].set(0);
      b->slots[bp_correct].set(1);
    }
    b->tip = tip_sources.empty() ? nullptr : tip_sources[0];
    tool_brushes.push_back(b);
  }
  current = tool_brushes[0];
  add_app_listener(&app_listener);
  listening_ = true;
  load_sets();
  tool_file = std::make_unique<c_config_file>(tool_file_tag);
  load_tool_brushes();
  loaded_ = true;
}

void c_brush_mgr::add_brush_ui(c_brush_ui* listener) {
  if (listener) listeners.push_back(listener);
}

void c_brush_mgr::remove_brush_ui(c_brush_ui* listener) { listeners.remove(listener); }

void c_brush_mgr::notify_brush_changed(c_brush* brush, int id) {
  // A listener may add or remove listeners while it is told: the count is read at every step.
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->on_brush_changed(brush, id);
}

void c_brush_mgr::select_brush(c_brush* brush, bool notify) {
  if (!brush || brush == current) return;
  c_brush* old = current;
  current = brush;
  if (notify)
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->on_cur_brush_changed(brush, old);
  hand_tip_to_engine(brush);
}

void c_brush_mgr::hand_tip_to_engine(c_brush* brush) {
  BrushBitmapSource* source = brush->tip;
  if (!source) return;
  if (!source->tip) source->load_tip();
  set_engine_brush_bitmap(source->tip);
}

void c_brush_mgr::select_tool_brush(int tool) {
  const int i = tool_brush_index(tool);
  if (i < 0 || i >= tool_brushes.size()) return;
  select_brush(tool_brushes[i], true);
}

double c_brush_mgr::get_param(const c_brush* brush, int id) const {
  if (!brush) throw "error";
  switch (id) {
    case bp_size:
      return brush->size;
    case bp_mix_mode:
      return brush->mix_mode;
    case bp_aa:
      return brush->aa ? 1.0 : 0.0;
    case bp_prs_size:
      return (brush->prs_bits & 1) ? 1.0 : 0.0;
    case bp_prs_opacity:
      return (brush->prs_bits & 2) ? 1.0 : 0.0;
    default:
      break;
  }
  const c_brush_param_info* e = find_param_info(id);
  if (!e) throw "error";
  const c_brush_slot& slot = brush->slots[e->id];
  switch (e->kind) {
    case param_kind_d:
      return slot.d;
    case param_kind_w1:
      return slot.w1;
    case param_kind_w0:
      return static_cast<uint32_t>(slot.w0);
    default:
      throw "error";
  }
}

void c_brush_mgr::set_param(c_brush* brush, int id, double value) {
  if (!brush || std::isnan(value)) return;
  // Scripts and key records set any value; every numeric parameter keeps to the range a brush
  // file load gives it, so painting never meets a value no control or file can make.
  if (id == bp_size || id == bp_mix_mode || find_param_info(id)) clamp_brush_param(id, &value);
  value = to_slot_range(value);
  switch (id) {
    case bp_size:
      brush->size = value;
      break;
    case bp_mix_mode:
      brush->mix_mode = static_cast<int32_t>(value);
      brush->kernel = blend_kernel_for_name(brush->blend_name, brush->mix_mode);
      notify_brush_changed(brush, bp_mix_mode);
      break;
    case bp_aa:
      brush->aa = value != 0;
      break;
    case bp_prs_size:
    case bp_prs_opacity: {
      const int bit = id == bp_prs_size ? 1 : 2;
      brush->prs_bits = value != 0 ? (brush->prs_bits | bit) : (brush->prs_bits & ~bit);
      return;
    }
    default:
      break;
  }
  if (id < 0 || id >= brush_slot_count) return;
  brush->slots[id].set(value);
  notify_brush_changed(brush, id);
}

const c_brush_param_info* c_brush_mgr::find_param_info(int id) const {
  for (const c_brush_param_info* e : param_infos)
    if (e->id == id) return e;
  return nullptr;
}

const c_brush_param_info_s* c_brush_mgr::find_text_param(int id) const {
  for (const c_brush_param_info_s* e : text_param_infos)
    if (e->id == id) return e;
  return nullptr;
}

AnsiString c_brush_mgr::get_text_param(const c_brush* brush, int id) const {
  return brush ? brush->get_text_param(id) : AnsiString();
}

void c_brush_mgr::set_text_param(c_brush* brush, int id, const AnsiString& text) {
  if (!brush) return;
  brush->set_text_param(id, text);
  notify_brush_changed(brush, id);
}

BrushBitmapSource* c_brush_mgr::find_tip_source(const AnsiString& name, const AnsiString& folder) const {
  return find_named(tip_sources, name, folder);
}

c_texture_bitmap* c_brush_mgr::find_texture(const AnsiString& name, const AnsiString& folder) const {
  return find_named(textures, name, folder);
}

void c_brush_mgr::add_tip_source(const AnsiString& name, const AnsiString& path, const AnsiString& folder) {
  tip_sources.push_back(new BrushBitmapSource(name, path, folder));
  add_folder_once(tip_folders, folder);
}

void c_brush_mgr::add_texture(const AnsiString& name, const AnsiString& path, const AnsiString& folder) {
  textures.push_back(new c_texture_bitmap(name, path, folder));
  add_folder_once(texture_folders, folder);
}

void c_brush_mgr::move_set(c_brush_set* set, c_brush_set* target, int offset) {
  if (!set || !target || set == target) return;
  if (user_sets.index_of(set) < 0 || user_sets.index_of(target) < 0) return;
  user_sets.remove(set);
  user_sets.insert(static_cast<unsigned>(user_sets.index_of(target) + offset), set);
  for (int i = 0; i < set_listeners.size(); ++i) set_listeners[i]->on_user_sets_changed();
}

void c_brush_mgr::move_set_before(c_brush_set* set, c_brush_set* target) { move_set(set, target, 0); }

void c_brush_mgr::move_set_after(c_brush_set* set, c_brush_set* target) { move_set(set, target, 1); }

void c_brush_mgr::load_sets() {
  const int count = std::clamp(g_setting_30540, 10, 20);
  for (int i = 0; i < count; ++i) {
    auto* set = new c_brush_set(c_brush_set::slot_count);
    user_sets.push_back(set);
    set->load(user_set_path(i));
  }
  auto add_sample = [this](const AnsiString& path) {
    if (!file_exists(path)) return;
    auto* set = new c_brush_set(c_brush_set::slot_count);
    sample_sets.push_back(set);
    set->load(path);
  };
  add_sample(brush_config_path("samplebs00.cfg"));
  const AnsiString set_folder = get_exe_dir() + "/brush_set/";
  for (const dir_entry& e : find_files(set_folder + "*.cfg"))
    if (!e.is_dir) add_sample(set_folder + e.name);
}

void c_brush_mgr::load_tool_brushes() {
  if (!tool_file) return;
  try {
    load_outside_config(*tool_file, brush_config_path("brush.cfg"));
  } catch (const Exception& e) {
    // Unreadable: the tool brushes keep their defaults, and the file is not written over.
    std::fprintf(stderr, "quorvalin: brush.cfg not read, the tool brushes keep their defaults and the file is left "
                 "as it is (%s)\n", e.what());
    tool_file.reset();
    return;
  }
  for (int i = 0; i < tool_brushes.size(); ++i) load_tool_brush(tool_file.get(), brush_slot_prefix(i), tool_brushes[i]);
}

void c_brush_mgr::save_tool_brushes() {
  if (!tool_file) return;
  for (int i = 0; i < tool_brushes.size(); ++i) save_tool_brush(tool_file.get(), brush_slot_prefix(i), tool_brushes[i]);
  try {
    tool_file->save(brush_config_path("brush.cfg"));
  } catch (const Exception& e) {
    dprint(AnsiString("brush.cfg not saved: ") + e.what());
  }
}

void c_brush_mgr::save_user_sets() {
  for (int i = 0; i < user_sets.size(); ++i) {
    if (user_sets[i]->unreadable) continue;
    try {
      user_sets[i]->save(user_set_path(i));
    } catch (const Exception& e) {
      dprint(AnsiString("brush set not saved: ") + e.what());
    }
  }
}

void save_tool_brush(c_config_file* file, const AnsiString& prefix, c_brush* brush) {
  save_brush(file, prefix, brush);
  if (!file || !brush) return;
  // The folders go with the names, so a tool brush finds the same tip after a restart even when
  // another folder holds a tip of the same name.
  file->set_string(prefix + key_bitmap_file, brush->tip ? brush->tip->name : AnsiString());
  file->set_string(prefix + key_bitmap_folder, brush->tip ? brush->tip->folder : AnsiString());
  file->set_string(prefix + key_texture_file, brush->texture ? brush->texture->name : AnsiString());
  file->set_string(prefix + key_texture_folder, brush->texture ? brush->texture->folder : AnsiString());
}

void load_tool_brush(c_config_file* file, const AnsiString& prefix, c_brush* brush) {
  if (!brush) return;
  load_brush(file, prefix, brush);
  const AnsiString bitmap_file = config_get_string(file, prefix + key_bitmap_file, "");
  const AnsiString bitmap_folder = config_get_string(file, prefix + key_bitmap_folder, "");
  const AnsiString texture_file = config_get_string(file, prefix + key_texture_file, "");
  const AnsiString texture_folder = config_get_string(file, prefix + key_texture_folder, "");
  if (!bitmap_file.empty()) brush->set_bitmap(bitmap_file, bitmap_folder, false);
  if (!texture_file.empty()) brush->set_texture_by_name(texture_file, texture_folder, false);
  brush->set_blend_mode(brush->blend_name, true);
}

}  // namespace paint
