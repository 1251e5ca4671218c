// The key-command file may be damaged or come from another version: any bytes must read without a
// crash or an allocation the data does not back, and every record read must write back as bytes
// that read as the same record. Texts are compared only when plain ASCII: damaged bytes are
// decoded as Shift-JIS with "?" for what it lacks, which need not give the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/key_cmd.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"

namespace {

bool ascii(const AnsiString& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The record with every text that is not plain ASCII emptied.
paint::c_key_cmd2 ascii_texts(paint::c_key_cmd2 record) {
  for (AnsiString* text : {&record.brush_text, &record.layer_name, &record.reserved_text_a, &record.reserved_text_b})
    if (!ascii(*text)) text->clear();
  return record;
}

std::string bytes_of(const paint::c_key_cmd2& record) {
  auto* mem = new TMemoryStream;
  c_write_stream out(mem);
  record.write(out);
  out.flush();
  return mem->bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  paint::key_cmd_tables tables;
  paint::create_default_key_tables(tables);
  try {
    c_read_stream in(new TMemoryStream(std::string(reinterpret_cast<const char*>(data), size)));
    paint::read_key_tables(in, tables);
  } catch (...) {
  }
  for (int t = 0; t < paint::key_cmd_table_count; ++t) {
    if (tables[t].size() != paint::key_cmd_table_size) __builtin_trap();
  }
  // Round trip of table 0's first records.
  for (int key = 0; key < 4; ++key) {
    const std::string once = bytes_of(ascii_texts(*tables[0][key]));
    paint::c_key_cmd2 back;
    c_read_stream in(new TMemoryStream(once));
    back.read(in);
    if (bytes_of(back) != once) __builtin_trap();
  }
  paint::delete_key_tables(tables);
  return 0;
}
