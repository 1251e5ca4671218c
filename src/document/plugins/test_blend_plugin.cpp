// Blend plug-ins for the tests only, built in three variants: one without the required blend
// export, one without the optional merge and with keys of two, four and seven characters (the
// four-character one repeats the sample plug-in's key), and one whose names the layer panel's
// blend list sorts out.

#define QV_BLEND_PLUGIN
#include "document/compose/blend_plugin_api.h"

namespace {

struct mode {
  const char* key;
  const char* name;
};

#ifdef QV_TEST_PLUGIN_NO_BLEND
constexpr mode modes[] = {{"nob", "no blend"}};
#elif defined(QV_TEST_PLUGIN_NAMES)
// One name the built-in multiply entry already shows, one of its own.
constexpr mode modes[] = {{"mul2", "乗算"}, {"mlt3", "multiply"}};
#else
constexpr mode modes[] = {{"ab", "two letters"}, {"diff", "second difference"},
                          {"toolong", "long key"}};
#endif
constexpr int mode_count = sizeof modes / sizeof modes[0];

}  // namespace

extern "C" {

int get_blend_func_count(void) { return mode_count; }
const char* get_blend_func_key(int index) { return modes[index].key; }
const char* get_blend_func_name(int index) { return modes[index].name; }

#ifdef QV_TEST_PLUGIN_NO_BLEND
void merge(unsigned char*, const unsigned char*, const unsigned char*, const unsigned char*,
           const unsigned char*, int, int, int, int, int, int) {}
#else
// Writes 255 - source into every covered colour byte, so a test can tell it ran.
void blend(unsigned char* dst, const unsigned char* src, const unsigned char* alpha,
           int pixel_stride, int alpha_stride, int channels, int count, int) {
  for (int i = 0; i < count; ++i)
    if (alpha[i * alpha_stride])
      for (int c = 0; c < channels; ++c)
        dst[i * pixel_stride + c] = static_cast<unsigned char>(255 - src[i * pixel_stride + c]);
}
#endif

}  // extern "C"
