#pragma once
// Key-command records: a key bound to a set of changes (brush settings, drawing and background
// colours, current layer), and the file "config/key2.dat" that keeps five tables of 256 records.
//
// The file is little-endian: an int32 version (written as 1, ignored on reading), then the tables
// in the order 0, 2, 1, 3, 4, each 256 records for the key codes 0..255. A record is 10 flag
// bytes, four doubles, two flag bytes, two doubles, an int32 mode, six colour bytes, four texts
// (int32 byte length, then Shift-JIS bytes) and two int32. A record with empty texts is 94 bytes.
// Reserved fields are kept as read and never used.

#include <array>
#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

class c_stream;

namespace paint {

class CLayer;

class c_key_cmd2 {
 public:
  // Reads the record's fields in file order; a text length that is negative or past the end of
  // the data throws "error" before anything is allocated. Fields read before a failure keep their
  // file values.
  void read(c_stream& s);
  void write(c_stream& s) const;

  bool enabled = false;
  bool temporary = false;
  bool reserved_flag1 = false, reserved_flag2 = false, reserved_flag3 = false;
  bool apply_color = false;
  bool apply_back = false;
  bool apply_brush = false;
  bool apply_layer = false;
  bool reserved_flag4 = true;
  double reserved_num[4] = {0, 0, 0, 0};
  bool reserved_flag5 = false, reserved_flag6 = false;
  double reserved_num5 = 0, reserved_num6 = 0;
  int16_t reserved_mode = 2;
  uint8_t color[3] = {0, 0, 0};
  uint8_t back[3] = {0, 0, 0};
  AnsiString brush_text;
  AnsiString layer_name;
  AnsiString reserved_text_a, reserved_text_b;
  int32_t reserved_int1 = 0, reserved_int2 = 0;
};

constexpr int key_cmd_table_count = 5;
constexpr int key_cmd_table_size = 256;
// Table 0 a key alone (and Alt+key when looked up), 1 Ctrl+key, 2 Shift+key, 3 unused, 4 Alt+key.
using key_cmd_tables = std::array<ptrvector<c_key_cmd2>, key_cmd_table_count>;
// The order of the tables in the file (and of their creation).
constexpr int key_cmd_file_order[key_cmd_table_count] = {0, 2, 1, 3, 4};

// 256 default records in each table (owned by the tables; delete_key_tables frees them), with
// the reserved flag 4 cleared for the keys T, R, V, C, E, F, W, D, G of table 0.
void create_default_key_tables(key_cmd_tables& tables);
void delete_key_tables(key_cmd_tables& tables);
// Reads the version and every record in file order into the existing records; throws on short or
// malformed data, leaving what was read in place.
void read_key_tables(c_stream& s, key_cmd_tables& tables);
void write_key_tables(c_stream& s, const key_cmd_tables& tables);

// What a key-command press found and replaced, until the release of a bindable key.
struct key_cmd_press_state {
  bool key_down = false;
  c_key_cmd2* active = nullptr;
  uint32_t last_press_time = 0;
  bool slow_press = false;
  uint32_t saved_color = 0;
  uint32_t saved_back = 0;
  AnsiString saved_brush_text;
  // The layer that was current at the press, kept by identity: the layer may be deleted while
  // the key is held, so the pointer is only compared with the layers of the picture at release,
  // never followed.
  const CLayer* saved_layer = nullptr;
  int saved_layer_id = -1;
};

// Every key but Shift, Ctrl, Alt and Space.
bool is_bindable_key(int key);

// "<data root>/config/key2.dat".
AnsiString key_cmd_file_path();

}  // namespace paint
