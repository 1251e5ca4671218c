// Arbitrary bytes through each image decoder: no crash, leak or runaway memory, and a decoded
// image must be whole (every line addressable, resampling and encoding work on it).

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/cx_image.h"
#include "one_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::one_worker();
  // Pictures of a few thousand pixels a side are enough to reach every path; larger ones only
  // spend the fuzzer's time.
  static hook_scope<hook<size_t()>> limit(image_byte_limit, [] { return size_t{48} << 20; });
  for (int type : {paint::image_type_bmp, paint::image_type_png, paint::image_type_jpeg}) {
    paint::cx_image img;
    if (!img.decode(data, size, type)) continue;
    if (img.width <= 0 || img.height <= 0) __builtin_trap();
    volatile unsigned char sink = *img.pixel_address(0, 0) ^ *img.pixel_address(img.width - 1, img.height - 1);
    if (const unsigned char* a = img.alpha_address(img.width - 1, 0)) sink = sink ^ *a;
    (void)sink;
    paint::cx_image small;
    if (!img.resample2_to(5, 3, &small)) __builtin_trap();
    if (static_cast<long long>(img.width) * img.height <= 4096) {
      std::string out;
      if (!img.encode(type, out)) __builtin_trap();
    }
  }
  return 0;
}
