// The brush-size list is a text file a user may edit or spoil: any bytes give one size text a
// line, and only a file that is not there gives the 28 built-in sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "app/app_lists.h"
#include "platform/file_system.h"
#include "platform/text_list.h"

namespace {

std::string data_root() {
  static const std::string root = [] {
    char name[] = "/tmp/qv_brush_size_fuzz_XXXXXX";
    const std::string dir = mkdtemp(name);
    setenv("QUORVALIN_HOME", dir.c_str(), 1);
    force_directories(dir + "/config");
    return dir;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::ofstream(data_root() + "/config/brush_size.txt", std::ios::binary | std::ios::trunc).write(text.data(), text.size());
  const auto sizes = paint::load_brush_sizes();
  TStringList expected;
  expected.SetText(text);
  if (sizes->lines() != expected.lines()) __builtin_trap();
  return 0;
}
