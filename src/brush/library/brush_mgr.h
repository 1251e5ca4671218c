#pragma once
// The application's one brush manager: the four tool brushes and which one is current, the user
// and sample brush sets, every tip source and texture found on disk, the parameter tables, and
// the listeners that hear about brush changes.

#include <memory>

#include "brush/settings/brush.h"
#include "document/pic_listener.h"
#include "foundation/config_file.h"
#include "foundation/ptrvector.h"
#include "foundation/string_list.h"

namespace paint {

class BrushBitmapSource;
class c_texture_bitmap;
class c_brush_set;

// Hears about the current brush and about changes of any brush's settings. The id is a parameter
// id, or 7 (texture changed), 9 (tip changed), 999 (everything changed).
class c_brush_ui {
 public:
  virtual ~c_brush_ui() = default;
  virtual void on_cur_brush_changed(c_brush* /*new_brush*/, c_brush* /*old_brush*/) {}
  virtual void on_brush_changed(c_brush* /*brush*/, int /*id*/) {}
};

// Hears that the list of user sets changed (a set moved).
class c_brush_set_ui {
 public:
  virtual ~c_brush_set_ui() = default;
  virtual void on_user_sets_changed() {}
};

// Tool numbers of the four tool brushes, in the order of tool_brushes.
constexpr int brush_tool_numbers[4] = {2, 3, 5, 6};

// Owns everything in its lists except the listeners. The constructor makes the parameter tables
// and becomes the global manager (get_brush_mgr) until it is destroyed; load, run once, reads the
// tips, textures, sets and tool brushes. Only a manager whose load ran to its end writes
// brush.cfg and the user sets when it is destroyed, so a manager that never read the user's files
// never overwrites them; a set or brush.cfg that exists but could not be read is not written
// either. Everything runs on the main thread.
class c_brush_mgr {
 public:
  // Makes the manager's tool brush current when the selected tool changes.
  class c_brush_mgr_app_ui : public AppListener {
   public:
    explicit c_brush_mgr_app_ui(c_brush_mgr* owner) : mgr(owner) {}
    void OnToolChanged(int tool) override;
    c_brush_mgr* mgr;
  };

  c_brush_mgr();
  virtual ~c_brush_mgr();
  c_brush_mgr(const c_brush_mgr&) = delete;
  c_brush_mgr& operator=(const c_brush_mgr&) = delete;

  void load();

  void add_brush_ui(c_brush_ui* listener);
  void remove_brush_ui(c_brush_ui* listener);
  void notify_brush_changed(c_brush* brush, int id);
  void select_brush(c_brush* brush, bool notify);
  void select_tool_brush(int tool);

  // Parameter access by id. get_param throws "error" for an id without a numeric entry.
  double get_param(const c_brush* brush, int id) const;
  void set_param(c_brush* brush, int id, double value);
  const c_brush_param_info* find_param_info(int id) const;
  const c_brush_param_info_s* find_text_param(int id) const;
  AnsiString get_text_param(const c_brush* brush, int id) const;
  void set_text_param(c_brush* brush, int id, const AnsiString& text);

  // The first entry with both name and folder equal; else the first with the name; else null.
  BrushBitmapSource* find_tip_source(const AnsiString& name, const AnsiString& folder) const;
  c_texture_bitmap* find_texture(const AnsiString& name, const AnsiString& folder) const;
  void add_tip_source(const AnsiString& name, const AnsiString& path, const AnsiString& folder);
  void add_texture(const AnsiString& name, const AnsiString& path, const AnsiString& folder);

  // Moves a user set before or after another one; a set moved onto itself stays where it is.
  void move_set_before(c_brush_set* set, c_brush_set* target);
  void move_set_after(c_brush_set* set, c_brush_set* target);

  void load_sets();
  void load_tool_brushes();
  // Both report a failed write on the debug output and go on: shutdown never stops on a file.
  void save_tool_brushes();
  void save_user_sets();

  ptrvector<c_brush_ui> listeners;
  ptrvector<c_brush> tool_brushes;
  c_brush* current = nullptr;
  ptrvector<c_brush_set> sample_sets;
  ptrvector<c_brush_set> user_sets;
  ptrvector<c_brush_set_ui> set_listeners;
  c_string_list texture_folders;
  c_string_list tip_folders;
  ptrvector<BrushBitmapSource> tip_sources;
  ptrvector<c_texture_bitmap> textures;
  c_brush_mgr_app_ui app_listener{this};
  std::unique_ptr<c_config_file> tool_file;
  ptrvector<c_brush_param_info> param_infos;
  ptrvector<c_brush_param_info_s> text_param_infos;

 private:
  void move_set(c_brush_set* set, c_brush_set* target, int offset);
  void hand_tip_to_engine(c_brush* brush);

  bool loaded_ = false;     // load ran to its end: the files are ours to write back
  bool listening_ = false;  // registered with the application
  c_brush_mgr* previous_;
};

// The global manager; null when none exists.
c_brush_mgr* get_brush_mgr();
// The current brush of the global manager; null without one.
c_brush* get_cur_brush();

// The paths below the data root the manager reads and writes.
AnsiString brush_config_path(const AnsiString& file_name);  // <root>/config/<file_name>
AnsiString user_set_path(int i);                              // <root>/config/brushset0<i>.cfg

// Tool brushes in brush.cfg: the brush and the names and folders of its tip and texture.
void save_tool_brush(c_config_file* file, const AnsiString& prefix, c_brush* brush);
void load_tool_brush(c_config_file* file, const AnsiString& prefix, c_brush* brush);

}  // namespace paint
