// Curve texts come from brush files and the clipboard: any text either gives a curve whose
// values are finite and whose text form reads back the same, or raises the conversion error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/spline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::unique_ptr<c_spline> s;
  try {
    s.reset(spline_from_text(AnsiString(reinterpret_cast<const char*>(data), size)));
  } catch (const EConvertError&) {
    return 0;
  }
  for (int i = -4; i <= 12; ++i)
    if (!std::isfinite(s->eval(i / 8.0))) __builtin_trap();
  AnsiString text = spline_to_text(s.get());
  std::unique_ptr<c_spline> back(spline_from_text(text));
  if (spline_to_text(back.get()) != text) __builtin_trap();
  return 0;
}
