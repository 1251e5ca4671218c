/* The interface of a blend plug-in: a shared object in <data root>/plugin/blend/ exporting these
   functions with C linkage. It is plain C so that a plug-in needs nothing else of the program.

   Pixels are 4 bytes (blue, green, red, alpha). Texts returned stay valid while the library is
   loaded; names are UTF-8. `blend` is called on worker threads, several calls at once on disjoint
   runs of one tile, so it must keep no shared state; everything else is called on the main
   thread. `merge` is optional. */
#ifndef QV_BLEND_PLUGIN_API_H
#define QV_BLEND_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*qv_blend_func_count_fn)(void);
typedef const char* (*qv_blend_func_text_fn)(int index);

/* Blends count source pixels onto opaque destination pixels in place; the destination alpha must
   stay as it is. Coverage of pixel i: alpha[i * alpha_stride] (4: the source's own alpha bytes,
   1: a packed array already scaled by the layer's opacity). pixel_stride is 4, channels 3. */
typedef void (*qv_blend_fn)(unsigned char* dst, const unsigned char* src,
                            const unsigned char* alpha, int pixel_stride, int alpha_stride,
                            int channels, int count, int index);

/* Blends upper over lower into out (which may be lower), both transparent; writes out's alpha.
   Upper alpha is already scaled by the upper layer's opacity. */
typedef void (*qv_merge_fn)(unsigned char* out, const unsigned char* upper,
                            const unsigned char* lower, const unsigned char* upper_alpha,
                            const unsigned char* lower_alpha, int pixel_stride,
                            int upper_alpha_stride, int lower_alpha_stride, int channels,
                            int count, int index);

/* The exports, by name. A plug-in's sources define QV_BLEND_PLUGIN before including this header
   to have them declared; the program looks them up by name and never declares them. */
#ifdef QV_BLEND_PLUGIN
int get_blend_func_count(void);
const char* get_blend_func_key(int index);  /* 3 or 4 characters */
const char* get_blend_func_name(int index);
void blend(unsigned char* dst, const unsigned char* src, const unsigned char* alpha,
           int pixel_stride, int alpha_stride, int channels, int count, int index);
void merge(unsigned char* out, const unsigned char* upper, const unsigned char* lower,
           const unsigned char* upper_alpha, const unsigned char* lower_alpha, int pixel_stride,
           int upper_alpha_stride, int lower_alpha_stride, int channels, int count, int index);
#endif

#ifdef __cplusplus
}
#endif

#endif
