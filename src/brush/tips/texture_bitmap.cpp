#include "brush/tips/texture_bitmap.h"

#include <cstring>
#include <memory>
#include <new>

#include "brush/tips/thumbnail_cache.h"
#include "foundation/dib_image.h"
#include "platform/file_system.h"

namespace paint {

namespace {

constexpr int thumbnail_side = 48;
const char* const cache_name = "texture_thumbnail";

}  // namespace

int32_t wrap_mask(int n) {
  for (int p = 1; p < 29999; p *= 2)
    if (p >= n) return p - 1;
  return 0;
}

c_dib24* tile_thumbnail(const c_dib24_base& image) {
  if (image.is_null() || image.width <= 0 || image.height <= 0) return nullptr;
  auto out = std::make_unique<c_dib24>();
  if (!out->create(thumbnail_side, thumbnail_side)) return nullptr;
  for (int y = 0; y < thumbnail_side; ++y)
    for (int x = 0; x < thumbnail_side; ++x)
      std::memcpy(out->pixel_address(x, y), image.pixel_address(x % image.width, y % image.height), 3);
  return out.release();
}

c_texture_bitmap::c_texture_bitmap(const AnsiString& name_, const AnsiString& path_, const AnsiString& folder_)
    : name(name_), path(path_), folder(folder_) {}

c_texture_bitmap::~c_texture_bitmap() {
  delete inverted;
  delete plane;
  delete thumbnail;
}

bool c_texture_bitmap::load() {
  if (!file_exists(path)) return false;
  try {
    c_dib24 image;
    if (!load_dib24_file(image, path) || image.is_null() || image.width <= 0 || image.height <= 0) return false;
    const int w = image.width, h = image.height;
    auto new_inverted = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(w), h);
    auto new_plane = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(w), h);
    for (int y = 0; y < h; ++y) {
      const unsigned char* p = image.pixel_address(0, y);
      unsigned char* v = new_plane->row(y);
      unsigned char* inv = new_inverted->row(y);
      for (int x = 0; x < w; ++x) {
        v[x] = p[x * 3];
        inv[x] = static_cast<unsigned char>(255 - p[x * 3]);
      }
    }
    delete inverted;
    delete plane;
    inverted = new_inverted.release();
    plane = new_plane.release();
    mask_x = wrap_mask(w);
    mask_y = wrap_mask(h);
    pow2 = mask_x + 1 == w && mask_y + 1 == h;
    if (!thumbnail) {
      thumbnail = tile_thumbnail(image);
      const AnsiString cache = thumbnail_cache_file(cache_name, folder, path);
      // A cache that cannot be written costs only the rebuild at the next start.
      if (thumbnail && !cache.empty() && make_thumbnail_cache_folder(cache_name, folder))
        save_dib24_file(cache, thumbnail);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

c_dib24* c_texture_bitmap::get_thumbnail() {
  if (thumbnail) return thumbnail;
  const AnsiString cache = thumbnail_cache_file(cache_name, folder, path);
  thumbnail = read_cached_thumbnail(path, cache, thumbnail_side);
  if (thumbnail) return thumbnail;
  load();
  return thumbnail;
}

}  // namespace paint
