// The zoom presets come from a text file the user may edit: any bytes must give steps that are
// positive numbers from the file, or the zoom asked about when there is none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text_list.h"
#include "view/zoom_steps.h"

namespace {

bool usable(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList steps;
  steps.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!usable(paint::largest_zoom_step(&steps)) || !usable(paint::smallest_zoom_step(&steps))) __builtin_trap();
  for (double z : {0.0, 1e-300, 0.0625, 0.3333, 1.0, 7.5, 16.0, 1e300}) {
    const double larger = paint::next_larger_zoom_step(&steps, z);
    const double smaller = paint::next_smaller_zoom_step(&steps, z);
    if (larger != z && (!usable(larger) || larger < z)) __builtin_trap();
    if (smaller != z && (!usable(smaller) || smaller > z)) __builtin_trap();
  }
  return 0;
}
