#pragma once
// The bytes of a key-command file for the tests that write one: the default tables, changed by
// `edit` before they are written.

#include <functional>
#include <string>

#include "app/key_cmd.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"

namespace paint {

inline std::string key_file_bytes(const std::function<void(key_cmd_tables&)>& edit) {
  key_cmd_tables tables;
  create_default_key_tables(tables);
  edit(tables);
  auto* mem = new TMemoryStream;
  std::string bytes;
  {
    c_write_stream out(mem);
    write_key_tables(out, tables);
    out.flush();
    bytes = mem->bytes();
  }
  delete_key_tables(tables);
  return bytes;
}

}  // namespace paint
