#pragma once
// The numbered settings store. It registers every numbered parameter (id, name, range, display
// maximum, default and the global that holds the live value), loads the main settings file and
// the layout file, copies the stored values into the globals, and at destruction writes them back
// and saves both files. The store owns its two files, its parameter records and the shortcut
// table; while it exists, get_main_config and get_layout_config return its files.

#include <memory>

#include "foundation/config_file.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"

struct c_key_combo;

namespace paint {

class c_cmd_info_list;

// A number parameter: c_i_param (int) and c_d_param (double). The display maximum is what a
// slider shows for the maximum: the maximum itself, or 100 for opacities kept as 0..256.
template <typename T>
struct c_num_param {
  AnsiString name;
  int id = 0;
  T min = 0;
  T max = 0;
  T def = 0;
  T disp_max = 0;
  T* var = nullptr;
};
using c_i_param = c_num_param<int>;
using c_d_param = c_num_param<double>;

struct c_b_param {
  AnsiString name;
  int id = 0;
  bool def = false;
  bool* var = nullptr;
};

struct c_s_param {
  AnsiString name;
  int id = 0;
  AnsiString def;
  AnsiString* var = nullptr;
};

// The highest stored value an int parameter keeps at load: its declared maximum, except where the
// preferences dialog offers more (undo count up to 100, user brush sets up to 30).
int param_load_max(const c_i_param* p);

class c_config {
 public:
  c_config();
  // Writes the settings back and saves both files; a failure is reported on stderr, never thrown.
  virtual ~c_config();
  c_config(const c_config&) = delete;
  c_config& operator=(const c_config&) = delete;

  // Registers the parameters, loads the files, applies the stored values, creates the shortcut
  // table. A malformed stored value keeps the default and is reported once on stderr; a file that
  // exists but cannot be read is reported and its settings keep their defaults.
  void load();
  void register_params();
  c_i_param* add_i_param(int id, const AnsiString& name, int min, int max, int def, int* var);
  c_d_param* add_d_param(int id, const AnsiString& name, double min, double max, double def, double* var);
  c_b_param* add_b_param(int id, const AnsiString& name, bool def, bool* var);
  c_s_param* add_s_param(int id, const AnsiString& name, const AnsiString& def, AnsiString* var);

  // Reads every parameter of the main file into its variable, clamped to its range (the undo
  // count to 5..100 and the user brush sets to 10..30, what the preferences offer); then the
  // live undo limit becomes setting 30003. Returns the keys whose values were malformed.
  AnsiString apply();
  void store();
  // store, then saves the layout file and the main file (as the save switches allow), creating
  // the settings folder when it is missing. A file that existed but could not be read at load is
  // not replaced. Both files are tried; the first failure is then thrown as EWriteError.
  void save();

  c_i_param* find_i_param(int id) const;
  c_d_param* find_d_param(int id) const;
  c_b_param* find_b_param(int id) const;
  c_s_param* find_s_param(int id) const;
  // A double parameter takes the value, an int parameter the value truncated toward zero; an
  // unknown id throws "error".
  void set_number(int id, double value);
  void set_bool(int id, bool value);
  void refresh() {}

  // The command bound to a key in the shortcut table; 0x8000 (no command) for none.
  int find_command_by_key(const c_key_combo& key) const;

  c_config_file* main_file() const { return main_file_.get(); }
  c_config_file* layout_file() const { return layout_file_.get(); }
  const ptrvector<c_i_param>& i_params() const { return i_params_; }
  const ptrvector<c_d_param>& d_params() const { return d_params_; }
  const ptrvector<c_b_param>& b_params() const { return b_params_; }
  const ptrvector<c_s_param>& s_params() const { return s_params_; }

  int scroll_step = 0;

 private:
  c_cmd_info_list* cmd_list_ = nullptr;
  std::unique_ptr<c_config_file> main_file_;
  std::unique_ptr<c_config_file> layout_file_;
  ptrvector<c_i_param> i_params_;
  ptrvector<c_d_param> d_params_;
  ptrvector<c_b_param> b_params_;
  ptrvector<c_s_param> s_params_;
  hook<c_config_file*()>::fn_type previous_main_;
  hook<c_config_file*()>::fn_type previous_layout_;
  c_config* previous_store_;
  bool main_unreadable_ = false;
  bool layout_unreadable_ = false;
};

}  // namespace paint

// The settings store while one exists, else null.
paint::c_config* get_config();

// The screen size in pixels; 0 x 0 without a window system (no layout fallback, no screen-sized
// defaults). The window layer installs the real one.
struct c_screen_size {
  int width = 0;
  int height = 0;
};
extern hook<c_screen_size()> screen_size_hook;

// The shortcut table belongs to the commands library: it installs how the store creates, deletes
// and searches it. Without it there is no table and no key has a command.
extern hook<paint::c_cmd_info_list*()> create_shortcut_table;
extern hook<void(paint::c_cmd_info_list*)> delete_shortcut_table;
extern hook<int(paint::c_cmd_info_list*, const c_key_combo&)> find_shortcut_command;

// Sets every bound variable to its parameter's default, as a store does when it registers them;
// the program starts that way too, so code running without a store sees the defaults.
void set_config_defaults();
