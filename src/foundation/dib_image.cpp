/*
 * Carries pictures between image files and 24-bit DIBs, with a cx_image in the middle that does
 * the decoding, encoding and resampling. Saving and resampling copy the DIB into a cx_image first;
 * loading and resampling end in copy_cx_image_to_dib24, which creates the DIB only once the
 * picture is ready, so an unreadable file leaves it fresh. Lines are copied one at a time through
 * pixel_address, so the two sides need not share row order or padding.
 */
#include "foundation/dib_image.h"

#include <algorithm>
#include <cstring>

#include "foundation/config_globals.h"
#include "foundation/cx_image.h"
#include "platform/file_system.h"

namespace {

// Enlarging a small tip stops short of this many pixels a side.
constexpr long long max_enlarged_side = 2000;

double max_brush_size() { return g_max_brush_size; }

// Takes width x 3 bytes a line, so the image must already be 24-bit and match the DIB's size.
void copy_lines(c_dib24_base& dib, const paint::cx_image& image) {
  const size_t bytes = static_cast<size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) std::memcpy(dib.pixel_address(0, y), image.pixel_address(0, y), bytes);
}

bool fill_image_from_dib(paint::cx_image& image, const c_dib24_base& dib) {
  if (!image.is_valid() || image.width != dib.width || image.height != dib.height) return false;
  const size_t bytes = static_cast<size_t>(dib.width) * 3;
  for (int y = 0; y < dib.height; ++y) std::memcpy(image.pixel_address(0, y), dib.pixel_address(0, y), bytes);
  return true;
}

}  // namespace

bool save_dib24_file(const AnsiString& path, const c_dib24_base* dib) {
  if (!dib || dib->is_null()) return false;
  paint::cx_image image(dib->width, dib->height, 24);
  return fill_image_from_dib(image, *dib) && image.save(path);
}

bool copy_cx_image_to_dib24(c_dib24& dib, const paint::cx_image& image) {
  if (!image.is_valid()) return false;
  if (!dib.create(image.width, image.height)) return false;
  copy_lines(dib, image);
  return true;
}

bool load_dib24_file(c_dib24& dib, const AnsiString& path) {
  if (!file_exists(path)) return false;
  paint::cx_image image;
  if (!image.load(path) || !image.make_24bit()) return false;
  return copy_cx_image_to_dib24(dib, image);
}

bool load_dib24_scaled(c_dib24& dib, const AnsiString& path, int n) {
  if (!file_exists(path)) return false;
  paint::cx_image image;
  if (!image.load(path)) return false;  // also every image with a zero side
  const long long w = image.width, h = image.height, m = std::min(w, h);
  // Brings the short side m to n: 100 x 50 with n = 200 gives 400 x 200. The division relies on
  // load having refused a zero side.
  const long long w2 = n * w / m, h2 = n * h / m;
  long long tw = w, th = h;
  if ((w < n || h < n) && w2 < max_enlarged_side && h2 < max_enlarged_side) {
    tw = w2;
    th = h2;
  } else {
    // Also reached by a small image whose enlargement would be too long: 1500 x 100 with n = 200
    // would become 3000 x 200, so with a maximum brush size of 400 it shrinks to 600 x 40.
    const double limit = 1.5 * max_brush_size();
    const double longest = static_cast<double>(std::max(w, h));
    if (longest > limit) {
      // A very thin image keeps at least one pixel across.
      tw = std::max(1LL, static_cast<long long>(limit * w / longest));
      th = std::max(1LL, static_cast<long long>(limit * h / longest));
    }
  }
  if (tw == w && th == h) {
    image.make_24bit();
    return copy_cx_image_to_dib24(dib, image);
  }
  paint::cx_image scaled(static_cast<int>(tw), static_cast<int>(th), 24);
  if (!image.resample_to(static_cast<int>(tw), static_cast<int>(th), &scaled)) return false;
  scaled.make_24bit();
  return copy_cx_image_to_dib24(dib, scaled);
}

std::unique_ptr<c_dib24> resample_dib24(const c_dib24_base* dib, int w, int h) {
  if (!dib || dib->is_null()) return nullptr;
  paint::cx_image image(dib->width, dib->height, 24);
  if (!fill_image_from_dib(image, *dib)) return nullptr;
  paint::cx_image scaled;
  if (!image.resample_to(w, h, &scaled)) return nullptr;
  auto result = std::make_unique<c_dib24>();
  if (!copy_cx_image_to_dib24(*result, scaled)) return nullptr;
  return result;
}
