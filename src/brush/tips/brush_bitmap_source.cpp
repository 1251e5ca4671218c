#include "brush/tips/brush_bitmap_source.h"

#include <new>

#include "brush/settings/brush_params.h"
#include "brush/tips/thumbnail_cache.h"
#include "foundation/dib_image.h"
#include "platform/file_system.h"

namespace paint {

namespace {

constexpr int thumbnail_side = 32;
const char* const cache_name = "bitmap_thumbnail";

bool read_scaled(c_dib24& dib, const AnsiString& path) {
  return load_dib24_scaled(dib, path, static_cast<int>(max_brush_size())) && !dib.is_null() && dib.width > 0 &&
         dib.height > 0;
}

}  // namespace

BrushBitmapSource::BrushBitmapSource(const AnsiString& name_, const AnsiString& path_, const AnsiString& folder_)
    : name(name_), path(path_), folder(folder_) {}

BrushBitmapSource::~BrushBitmapSource() {
  delete tip;
  delete thumbnail;
}

bool BrushBitmapSource::load_tip() {
  if (!file_exists(path)) return false;
  try {
    c_dib24 image;
    if (!read_scaled(image, path)) return false;
    auto* made = new BrushBitmap(image);
    delete tip;
    tip = made;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

c_dib24* BrushBitmapSource::get_thumbnail() {
  if (thumbnail) return thumbnail;
  const AnsiString cache = thumbnail_cache_file(cache_name, folder, path);
  if (!cache.empty()) make_thumbnail_cache_folder(cache_name, folder);
  thumbnail = read_cached_thumbnail(path, cache, thumbnail_side);
  if (thumbnail) return thumbnail;
  // The brush engine may be painting with the tip already loaded (it keeps the pointer, not a
  // copy): a loaded tip stays, only a missing one is read.
  if (!tip) load_tip();
  c_dib24 image;
  if (!read_scaled(image, path)) return nullptr;
  std::unique_ptr<c_dib24> small = resample_dib24(&image, thumbnail_side, thumbnail_side);
  if (!small) return nullptr;
  thumbnail = small.release();
  // A cache that cannot be written costs only the rebuild at the next start.
  if (!cache.empty()) save_dib24_file(cache, thumbnail);
  return thumbnail;
}

}  // namespace paint
