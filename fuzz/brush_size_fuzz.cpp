// The brush-size list is a text file a user may edit or spoil: any bytes give one size text a
// line, and only a file that is not there gives the 28 built-in sizes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "app/app_lists.h"
#include "own_data_root.h"
#include "platform/text_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzzing::own_data_root("qv_brush_size_fuzz") + "/config/brush_size.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), text.size());
  const auto sizes = paint::load_brush_sizes();
  TStringList expected;
  expected.SetText(text);
  if (sizes->lines() != expected.lines()) __builtin_trap();
  return 0;
}
