// Arbitrary bytes opened as a picture, as each image type: a decoded image becomes a one-layer
// picture whose layer holds exactly the image's pixels (read back through the layer export's
// copy), and a refused one gives no picture; no crash, leak or runaway memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/raster/image_tiles.h"
#include "files/raster/jpeg_rows.h"
#include "files/raster/png_rows.h"
#include "files/raster/raster_file.h"
#include "foundation/cx_image.h"
#include "one_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::one_worker();
  // A picture costs several times its decoded pixels (tiles, composite, caches): a few megapixels
  // reach every path.
  static hook_scope<hook<size_t()>> limit(image_byte_limit, [] { return size_t{6} << 20; });
  static paint::tile_pools_scope p;
  for (int type : {paint::image_type_bmp, paint::image_type_png, paint::image_type_jpeg}) {
    paint::cx_image img;
    const bool decoded = img.decode(data, size, type);
    // The row-by-row imports take nothing the whole-image one refuses, and build the same.
    std::unique_ptr<paint::Pic> by_rows;
    if (type == paint::image_type_png) by_rows = paint::picture_from_png_rows(data, size);
    if (type == paint::image_type_jpeg) by_rows = paint::picture_from_jpeg_rows(data, size);
    if (by_rows && !decoded) std::abort();
    if (!decoded) continue;
    auto pic = paint::picture_from_image(img);
    if (by_rows) {
      paint::Layer* a = pic->GetLayer(0);
      paint::Layer* b = by_rows->GetLayer(0);
      for (int r = 0; r < pic->tiles_y; ++r)
        for (int c = 0; c < pic->tiles_x; ++c) {
          const paint::tile4* ta = a->GetImageTile(c, r);
          const paint::tile4* tb = b->GetImageTile(c, r);
          if (!ta->data != !tb->data) std::abort();
          if (ta->data && std::memcmp(ta->data, tb->data, paint::tile4::full_size)) std::abort();
        }
    }
    if (!pic || pic->width != img.width || pic->height != img.height || pic->GetLayerCount() != 1) std::abort();
    paint::cx_image back(img.width, img.height, 24);
    if (!back.create_alpha()) std::abort();
    paint::copy_tiles_to_image(back, pic->GetLayer(0), false);
    for (int y = 0; y < img.height; ++y) {
      if (std::memcmp(back.pixel_address(0, y), img.pixel_address(0, y), static_cast<size_t>(img.width) * 3))
        std::abort();
      for (int x = 0; x < img.width; ++x)
        if (*back.alpha_address(x, y) != (img.has_alpha() ? *img.alpha_address(x, y) : 255)) std::abort();
    }
  }
  return 0;
}
