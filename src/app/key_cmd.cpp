/*
 * Saves and loads tables of key command records as a flat binary stream. Records carry no tags and
 * tables carry no counts, so reading depends on visiting the same tables, entries and fields in
 * the order they were written. The table reader fills records that already exist, so the tables
 * must be populated first, as the default builder does.
 */
#include "app/key_cmd.h"

#include <cstring>

#include "files/text_codec.h"
#include "foundation/stream.h"
#include "platform/data_root.h"
#include "platform/text_encoding.h"

namespace paint {

namespace {

bool read_flag(c_stream& s) {
  unsigned char b = 0;
  s.read(&b, 1);
  return b != 0;
}

void write_flag(c_stream& s, bool v) {
  const unsigned char b = v ? 1 : 0;
  s.write(&b, 1);
}

int32_t read_i32(c_stream& s) {
  unsigned char b[4];
  s.read(b, 4);
  // Assembles the value low byte first, whatever the host's byte order: bytes 1, 2, 0, 0 give 1 +
  // 512 = 513.
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void write_i32(c_stream& s, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  s.write(b, 4);
}

// The length is checked against what remains before the text's bytes are allocated.
AnsiString read_text(c_stream& s) {
  const int32_t n = read_i32(s);
  // Must precede the cast to size_t, where -1 would become a huge size. The thrown value is a
  // const char*, which a handler for std::exception does not catch.
  if (n < 0) throw "error";
  if (n == 0) return AnsiString();
  check_remaining(s, n);
  std::string bytes(static_cast<size_t>(n), '\0');
  s.read(bytes.data(), bytes.size());
  return utf8_or_cp932(bytes);
}

void write_text(c_stream& s, const AnsiString& text) {
  // Convert before measuring, because the prefix counts the encoded bytes: one hiragana letter
  // takes 3 bytes in UTF-8 but 2 in CP932, so the prefix is 2.
  const std::string bytes = utf8_to_cp932(text);
  write_i32(s, static_cast<int32_t>(bytes.size()));
  if (!bytes.empty()) s.write(bytes.data(), bytes.size());
}

}  // namespace

void c_key_cmd2::read(c_stream& s) {
  enabled = read_flag(s);
  temporary = read_flag(s);
  reserved_flag1 = read_flag(s);
  reserved_flag2 = read_flag(s);
  reserved_flag3 = read_flag(s);
  apply_color = read_flag(s);
  apply_back = read_flag(s);
  apply_brush = read_flag(s);
  apply_layer = read_flag(s);
  reserved_flag4 = read_flag(s);
  for (double& d : reserved_num) d = read_double(s);
  reserved_flag5 = read_flag(s);
  reserved_flag6 = read_flag(s);
  reserved_num5 = read_double(s);
  reserved_num6 = read_double(s);
  // Takes four bytes in the stream though the field keeps 16 bits; a stored -1 comes back as -1.
  reserved_mode = static_cast<int16_t>(read_i32(s));
  s.read(color, 3);
  s.read(back, 3);
  brush_text = read_text(s);
  layer_name = read_text(s);
  reserved_text_a = read_text(s);
  reserved_text_b = read_text(s);
  reserved_int1 = read_i32(s);
  reserved_int2 = read_i32(s);
}

void c_key_cmd2::write(c_stream& s) const {
  // The list order is the stream order and has to match the reads in read().
  for (bool f : {enabled, temporary, reserved_flag1, reserved_flag2, reserved_flag3, apply_color, apply_back,
                 apply_brush, apply_layer, reserved_flag4})
    write_flag(s, f);
  for (double d : reserved_num) write_double(s, d);
  write_flag(s, reserved_flag5);
  write_flag(s, reserved_flag6);
  write_double(s, reserved_num5);
  write_double(s, reserved_num6);
  write_i32(s, reserved_mode);
  s.write(color, 3);
  s.write(back, 3);
  write_text(s, brush_text);
  write_text(s, layer_name);
  write_text(s, reserved_text_a);
  write_text(s, reserved_text_b);
  write_i32(s, reserved_int1);
  write_i32(s, reserved_int2);
}

void create_default_key_tables(key_cmd_tables& tables) {
  for (int t : key_cmd_file_order)
    for (int key = 0; key < key_cmd_table_size; ++key) tables[t].push_back(new c_key_cmd2);
  // The character code is the index, so 'T' changes entry 84; the table has to be filled before
  // this.
  for (char key : {'T', 'R', 'V', 'C', 'E', 'F', 'W', 'D', 'G'}) tables[0][static_cast<size_t>(key)]->reserved_flag4 = false;
}

void delete_key_tables(key_cmd_tables& tables) {
  for (auto& table : tables) delete_all(table);
}

void read_key_tables(c_stream& s, key_cmd_tables& tables) {
  // Consumed to reach the first record; the value does not affect how the rest is read.
  read_i32(s);  // version
  for (int t : key_cmd_file_order)
    for (int key = 0; key < tables[t].size(); ++key) tables[t][key]->read(s);
}

void write_key_tables(c_stream& s, const key_cmd_tables& tables) {
  write_i32(s, 1);
  for (int t : key_cmd_file_order)
    for (int key = 0; key < tables[t].size(); ++key) tables[t][key]->write(s);
}

// Rejects just these four codes and checks no range, so -1 also gives true.
bool is_bindable_key(int key) { return key != 16 && key != 17 && key != 18 && key != 32; }

AnsiString key_cmd_file_path() { return get_exe_dir() + "/config/key2.dat"; }

}  // namespace paint
