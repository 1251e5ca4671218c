// The sample blend plug-in shipped with the program: "difference" (|lower - upper|) and "invert"
// (the lower colour inverted wherever the layer covers it). It shows the whole interface: a
// three-character key, blend for opaque composites and merge for transparent layers. It keeps no
// state, so blend may run on several threads at once.

#define QV_BLEND_PLUGIN
#include "document/compose/blend_plugin_api.h"

namespace {

struct mode {
  const char* key;
  const char* name;
};

constexpr mode modes[] = {{"diff", "difference"}, {"inv", "invert"}};
constexpr int mode_count = sizeof modes / sizeof modes[0];

unsigned mix(int index, unsigned d, unsigned s) {
  if (index == 0) return d > s ? d - s : s - d;
  return 255 - d;
}

}  // namespace

extern "C" {

int get_blend_func_count(void) { return mode_count; }

const char* get_blend_func_key(int index) {
  return index >= 0 && index < mode_count ? modes[index].key : "";
}

const char* get_blend_func_name(int index) {
  return index >= 0 && index < mode_count ? modes[index].name : "";
}

void blend(unsigned char* dst, const unsigned char* src, const unsigned char* alpha,
           int pixel_stride, int alpha_stride, int channels, int count, int index) {
  for (int i = 0; i < count; ++i) {
    unsigned char* d = dst + i * pixel_stride;
    const unsigned char* s = src + i * pixel_stride;
    const unsigned m = alpha[i * alpha_stride];
    for (int c = 0; c < channels; ++c)
      d[c] = static_cast<unsigned char>((mix(index, d[c], s[c]) * m + d[c] * (255 - m) + 127) / 255);
  }
}

void merge(unsigned char* out, const unsigned char* upper, const unsigned char* lower,
           const unsigned char* upper_alpha, const unsigned char* lower_alpha, int pixel_stride,
           int upper_alpha_stride, int lower_alpha_stride, int channels, int count, int index) {
  for (int i = 0; i < count; ++i) {
    unsigned char* o = out + i * pixel_stride;
    const unsigned char* s = upper + i * pixel_stride;
    const unsigned char* d = lower + i * pixel_stride;
    const unsigned a = lower_alpha[i * lower_alpha_stride];
    const unsigned b = upper_alpha[i * upper_alpha_stride];
    if (b == 0) {
      for (int c = 0; c < channels; ++c) o[c] = d[c];
      o[3] = static_cast<unsigned char>(a);
      continue;
    }
    // Where the lower layer is transparent the upper colour shows as it is.
    const unsigned k = 255 * a + 255 * b - a * b;
    for (int c = 0; c < channels; ++c)
      o[c] = static_cast<unsigned char>(
          (b * (a * mix(index, d[c], s[c]) + (255 - a) * s[c]) + d[c] * (255 * a - a * b)) / k);
    o[3] = static_cast<unsigned char>((k + 127) / 255);
  }
}

}  // extern "C"
