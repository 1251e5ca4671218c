#include "files/raster/raster_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_copy.h"
#include "document/tiles/tiles.h"
#include "files/file_ui_hooks.h"
#include "files/mapped_file.h"
#include "files/raster/image_tiles.h"
#include "files/raster/jpeg_rows.h"
#include "files/raster/png_rows.h"
#include "foundation/cx_image.h"
#include "foundation/dib.h"
#include "foundation/language.h"
#include "platform/file_system.h"

namespace paint {
namespace {

AnsiString with_path(const char* english, const char* japanese, const AnsiString& path) {
  char text[1400];
  std::snprintf(text, sizeof text, tr(english, japanese), path.c_str());
  return text;
}

AnsiString no_memory() { return tr("Not enough memory for the image.", "画像のためのメモリが足りません。"); }

AnsiString unknown_type(const AnsiString& path) {
  return with_path("Nothing was written: \"%s\" does not end in .bmp, .jpg, .jpeg or .png.",
                   "何も書き出していません: \"%s\" の拡張子が .bmp、.jpg、.jpeg、.png のどれでもありません。", path);
}

// Why an image cannot be had or kept: the wrapper's own words, else a plain reason.
AnsiString image_failure(const cx_image& image) {
  return image.last_error().empty() ? no_memory() : image.last_error();
}

// True for no failure; otherwise says what failed and returns false.
bool reported(const AnsiString& failure) {
  if (failure.empty()) return true;
  file_message(failure, tr("Save", "保存"));
  return false;
}

// Runs write (which makes and saves an image, returning why it could not) unless the path names no
// type this program writes; "" on success.
template <typename Write>
AnsiString checked_write(const AnsiString& path, Write write) {
  if (image_type_of(path) == image_type_none) return unknown_type(path);
  try {
    return write();
  } catch (const std::bad_alloc&) {
    return no_memory();
  }
}

// The composite shows what the layers hold only for tiles it has composed since their last change.
// Views compose the tiles flagged for display and the work surface flags what it paints, so both
// flags are taken here; a tile never composed at all (counter 0, as in a picture just built) is
// flagged too, or it would be written as whatever the composite held before.
void make_composite_current(Pic* pic) {
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) {
      c_pic_tile_info* info = pic->GetTileInfo(c, r);
      if (info->counter == 0) info->dirty |= 1;
    }
  pic->RecomposeAll(3);
}

// The flattened picture into a new image of its size; "" on success, else why not.
AnsiString flatten(Pic* pic, cx_image& image) {
  if (!image.is_valid()) return image_failure(image);
  make_composite_current(pic);
  const size_t row = static_cast<size_t>(pic->width) * 3;
  for (int y = 0; y < pic->height; ++y)
    std::memcpy(image.pixel_address(0, y), pic->composite->pixel_address(1, y + 1), row);
  return AnsiString();
}

AnsiString save(cx_image& image, const AnsiString& path) {
  if (image.save(path)) return AnsiString();
  return image.last_error().empty() ? with_path("Cannot write \"%s\".", "\"%s\" に書き込めません。", path)
                                    : image.last_error();
}

// Colours weighted by alpha, so resampling mixes only what shows; undone by unweight_by_alpha.
void weight_by_alpha(cx_image& image) {
  for (int y = 0; y < image.height; ++y) {
    unsigned char* p = image.pixel_address(0, y);
    const unsigned char* a = image.alpha_address(0, y);
    for (int x = 0; x < image.width; ++x, p += 3)
      for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((p[c] * a[x] + 127) / 255);
  }
}

void unweight_by_alpha(cx_image& image) {
  for (int y = 0; y < image.height; ++y) {
    unsigned char* p = image.pixel_address(0, y);
    const unsigned char* a = image.alpha_address(0, y);
    for (int x = 0; x < image.width; ++x, p += 3)
      for (int c = 0; c < 3; ++c)
        p[c] = a[x] ? static_cast<unsigned char>(std::min(255, (p[c] * 255 + a[x] / 2) / a[x])) : 0;
  }
}

}  // namespace

std::unique_ptr<Pic> picture_from_image(const cx_image& image) {
  TileMgr* pool = get_tile_mgr();
  if (!pool || !image.is_valid()) return nullptr;
  auto pic = std::make_unique<Pic>(pool, image.width, image.height);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = "layer1";
  paste_image_into_tiles(pool, layer->image->image.get(), 0, 0, image.width, image.height, image, 0, 0);
  pic->InvalidateLayer(layer);
  pic->SetCurrentLayer(layer);
  return pic;
}

std::unique_ptr<Pic> import_image(const AnsiString& path) {
  if (!file_exists(path)) return nullptr;
  // PNG and JPEG rows go straight into the tiles; whatever that way does not take goes the
  // whole-image way below, which explains a refusal.
  const int type = image_type_of(path);
  if (type == image_type_png || type == image_type_jpeg) {
    const mapped_file bytes(path.c_str());
    try {
      auto pic = type == image_type_png ? picture_from_png_rows(bytes.data(), bytes.size())
                                        : picture_from_jpeg_rows(bytes.data(), bytes.size());
      if (pic) return pic;
    } catch (const std::bad_alloc&) {
    }
  }
  return import_image_whole(path);
}

std::unique_ptr<Pic> import_image_whole(const AnsiString& path) {
  if (!file_exists(path)) return nullptr;
  const char* caption = tr("Open", "開く");
  cx_image image;
  if (!image.load(path)) {
    file_message(with_path("\"%s\" could not be opened.", "\"%s\" を開けませんでした。", path) + " " +
                     image_failure(image),
                 caption);
    return nullptr;
  }
  try {
    return picture_from_image(image);
  } catch (const std::bad_alloc&) {
    file_message(with_path("\"%s\" could not be opened.", "\"%s\" を開けませんでした。", path) + " " + no_memory(),
                 caption);
    return nullptr;
  }
}

AnsiString write_flattened_image(const AnsiString& path, Pic* pic) {
  // A JPEG is encoded straight from the composite's rows, which are the flattened picture's.
  if (image_type_of(path) == image_type_jpeg)
    return checked_write(path, [&] {
      make_composite_current(pic);
      const c_dib24* composite = pic->composite.get();
      return save_jpeg_rows(path, pic->width, pic->height,
                            [composite](int y) -> const unsigned char* { return composite->pixel_address(1, y + 1); });
    });
  return checked_write(path, [&] {
    cx_image image(pic->width, pic->height, 24);
    const AnsiString failure = flatten(pic, image);
    return failure.empty() ? save(image, path) : failure;
  });
}

bool export_image(const AnsiString& path, CPicture* picture) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  return pic && reported(write_flattened_image(path, pic));
}

bool save_pic_image_scaled(const AnsiString& path, CPicture* picture, int width, int height) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  return pic && reported(checked_write(path, [&] {
           cx_image image(pic->width, pic->height, 24);
           const AnsiString failure = flatten(pic, image);
           if (!failure.empty()) return failure;
           cx_image scaled;
           if (image.resample_to(width, height, &scaled)) return save(scaled, path);
           char text[300];
           std::snprintf(text, sizeof text,
                         tr("The picture cannot be resized to %d x %d pixels.", "画像を %d x %d ピクセルにできません。"),
                         width, height);
           return AnsiString(text);
         }));
}

bool export_layer_image(const AnsiString& path, CPicture* picture, CLayer* clayer) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  Layer* layer = Pic::AsLayer(clayer);
  if (!pic || !layer || layer->GetPic() != pic) return false;
  return reported(checked_write(path, [&] {
    cx_image image(pic->width, pic->height, 32);
    if (!image.is_valid() || !image.create_alpha()) return image_failure(image);
    pic->FlushPaperToLayer();
    copy_tiles_to_image(image, layer, true);
    return save(image, path);
  }));
}

bool copy_layer_resampled(CPicture* target, CLayer* target_layer, CPicture* source, CLayer* source_layer) {
  Pic* tp = dynamic_cast<Pic*>(target);
  Pic* sp = dynamic_cast<Pic*>(source);
  Layer* tl = Pic::AsLayer(target_layer);
  Layer* sl = Pic::AsLayer(source_layer);
  if (!tp || !sp || !tl || !sl || tl->GetPic() != tp || sl->GetPic() != sp) return false;
  sp->FlushPaperToLayer();  // what is painted so far belongs to the layer
  Tiles& grid = *tl->image->image;
  Tiles fresh(grid.mgr(), grid.cols(), grid.rows());
  if (tp->width == sp->width && tp->height == sp->height) {
    for (int r = 0; r < grid.rows(); ++r)
      for (int c = 0; c < grid.cols(); ++c) copy_tile_into(fresh, fresh.get(c, r), sl->GetImageTile(c, r));
  } else {
    cx_image whole(sp->width, sp->height, 24);
    if (!whole.is_valid() || !whole.create_alpha()) return false;
    copy_tiles_to_image(whole, sl, false);
    weight_by_alpha(whole);
    cx_image scaled;
    if (!whole.resample2_to(tp->width, tp->height, &scaled)) return false;
    unweight_by_alpha(scaled);
    paste_image_with_alpha(nullptr, &fresh, scaled);
  }
  // Everything is made: the exchange below cannot fail.
  tp->InvalidateLayer(tl);
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) grid.get(c, r)->exchange(*fresh.get(c, r));
  tp->InvalidateLayer(tl);
  return true;
}

}  // namespace paint
