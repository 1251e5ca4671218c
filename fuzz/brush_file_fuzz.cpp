// Brush sets, brush.cfg, single-brush files and brush texts come from the user's folder and the
// clipboard, in UTF-8 or in the Windows version's Shift-JIS: any bytes must read into a set and
// into the current brush without a crash, and every value read must be one painting can take.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "brush/library/brush_text.h"
#include "brush/settings/brush_io.h"
#include "brush/settings/legacy_text.h"

namespace {

void check(const paint::c_brush& b) {
  using namespace paint;
  if (!(b.size >= 0.1 && b.size <= max_brush_size())) __builtin_trap();
  if (b.mix_mode < 1 || b.mix_mode > 5) __builtin_trap();
  if (b.prs_bits < 0 || b.prs_bits > 3) __builtin_trap();
  if (!(b.slots[bp_spacing].d >= 0.7 && b.slots[bp_spacing].d <= 512)) __builtin_trap();
  if (b.slots[bp_blur].w1 < 0 || b.slots[bp_blur].w1 > 256) __builtin_trap();
  if (b.kernel != blend_kernel_for_name(b.blend_name, b.mix_mode)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("QUORVALIN_HOME", "/nonexistent-quorvalin-fuzz", 1);  // no tips or textures on disk
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace paint;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  c_brush_mgr mgr;  // never loaded: it writes nothing back
  auto* current = new c_brush;
  mgr.tool_brushes.push_back(current);
  mgr.current = current;

  // As a set file.
  c_brush_set set(4);  // every slot reads alike; a few keep the runs fast
  for (const AnsiString& line : split_outside_text(text, 0)) set.file->parse_line(line);
  set.read_slots();
  for (c_custom_brush* slot : set.slots) {
    current->assign_custom(*slot);
    check(*current);
  }
  c_config_file written(0);
  for (int i = 0; i < set.slots.size(); ++i) save_custom_brush(&written, brush_slot_prefix(i), set.slots[i]);

  // As a brush text on the clipboard, and as a tool brush in brush.cfg.
  set_brush_text(AnsiString(text));
  check(*current);
  load_tool_brush(set.file.get(), brush_slot_prefix(0), current);
  check(*current);
  (void)get_brush_text();
  return 0;
}
