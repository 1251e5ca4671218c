/*
 * Keeps one decoded picture in an image_kit and moves it between memory and BMP, JPEG or PNG
 * files. load reads a file whole and passes the bytes to decode; save has encode build the bytes
 * first and then writes them through a temporary stream. The public size fields are copies of the
 * kit's, so code that replaces the kit's contents must call refresh afterwards. save_jpeg_rows
 * works without a cx_image: it pulls rows from its caller and writes the file as they are encoded.
 */
#include "foundation/cx_image.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/base_helpers.h"
#include "foundation/image_codecs.h"
#include "foundation/language.h"
#include "foundation/safe_save.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace paint {
namespace {

// Shared by encode and save_jpeg_rows; the two must use the same value for their files to match.
constexpr int jpeg_save_quality = 90;

// Both texts serve as printf formats and must hold exactly one %s, which detail fills. A result
// longer than 1199 bytes is cut.
AnsiString message_with(const char* english, const char* japanese, const AnsiString& detail) {
  char text[1200];
  std::snprintf(text, sizeof text, tr(english, japanese), detail.c_str());
  return text;
}

AnsiString unknown_type_message(const AnsiString& path) {
  return message_with("Unsupported image file type: \"%s\" (use .bmp, .jpg, .jpeg or .png).",
                      "対応していない画像ファイル形式です: \"%s\"（.bmp、.jpg、.jpeg、.png のみ）。",
                      extract_file_ext(path));
}

// Saved as documents are: every write checked, flushed to the disk, moved over the old file only
// when complete, the old file's permissions kept. Empty on success, else why it failed.
AnsiString write_file_whole(const AnsiString& path, const std::string& bytes) {
  // Failure arrives in two ways, an exception from the stream or a false commit; both end up as
  // the returned text.
  try {
    c_write_stream_temp out(path);
    out.stream()->write(bytes.data(), bytes.size());
    if (out.commit()) return AnsiString();
    return out.error();
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

int image_type_of(const AnsiString& path) {
  const AnsiString ext = str_lower(extract_file_ext(path));
  if (ext == ".jpg" || ext == ".jpeg") return image_type_jpeg;
  if (ext == ".png") return image_type_png;
  if (ext == ".bmp") return image_type_bmp;
  return image_type_none;
}

// kit_ is set by both constructors and never reset, so the methods use it without testing for
// null. An empty picture is an empty kit, not a missing one.
cx_image::cx_image() : kit_(std::make_unique<image_kit>()) {}

cx_image::cx_image(int w, int h, int) : kit_(std::make_unique<image_kit>()) {
  // A constructor has no result to return: after a refused size the fields keep their zeros, and
  // the caller finds out through is_valid and last_error.
  if (!image_size_allowed(w, h, false, error_)) return;
  if (!kit_->allocate(w, h, false))
    error_ = tr("Not enough memory for the image.", "画像のためのメモリが足りません。");
  refresh();
}

// Defined here because the header only declares image_kit, and unique_ptr needs the complete type
// to delete it.
cx_image::~cx_image() = default;

void cx_image::refresh() {
  width = kit_->width;
  height = kit_->height;
  row_bytes = kit_->row_bytes;
  alpha = kit_->alpha != nullptr;
}

// The old picture is dropped before the path is even looked at, so every failure below leaves an
// empty image.
bool cx_image::load(const AnsiString& path) {
  error_.clear();
  kit_->allocate(0, 0, false);
  refresh();
  const int type = image_type_of(path);
  if (type == image_type_none) {
    error_ = unknown_type_message(path);
    return false;
  }
  std::string bytes;
  try {
    TFileStream file(path, fmOpenRead);
    const long long size = file.Size();
    // No picture within the limits needs a file much larger than its pixels.
    if (size < 0 || static_cast<unsigned long long>(size) > image_byte_limit() + (size_t{64} << 20)) {
      error_ = message_with("The image file \"%s\" is too large.", "画像ファイル \"%s\" が大きすぎます。", path);
      return false;
    }
    bytes.resize(static_cast<size_t>(size));
    file.ReadBuffer(bytes.data(), size);
  } catch (const std::exception&) {
    // A failed allocation in the resize above lands here too and is reported as an unreadable
    // file.
    error_ = message_with("Cannot read the image file \"%s\".", "画像ファイル \"%s\" を読み込めません。", path);
    return false;
  }
  // The extension alone picks the decoder: a PNG named .jpg goes to the JPEG decoder.
  return decode(bytes.data(), bytes.size(), type);
}

bool cx_image::decode(const void* data, size_t size, int type) {
  error_.clear();
  const auto* bytes = static_cast<const unsigned char*>(data);
  bool ok = false;
  switch (type) {
    case image_type_png: ok = decode_png(bytes, size, *kit_, error_); break;
    case image_type_jpeg: ok = decode_jpeg(bytes, size, *kit_, error_); break;
    case image_type_bmp: ok = decode_bmp(bytes, size, *kit_, error_); break;
    default: kit_->allocate(0, 0, false); break;
  }
  // A decoder may fail with part of the picture already stored, so the kit is emptied. One that
  // gives no reason is reported as out of memory.
  if (!ok) {
    kit_->allocate(0, 0, false);
    if (error_.empty()) error_ = tr("Not enough memory for the image.", "画像のためのメモリが足りません。");
  }
  refresh();
  return ok;
}

bool cx_image::encode(int type, std::string& out) {
  error_.clear();
  switch (type) {
    case image_type_png: return encode_png(*kit_, out, error_);
    case image_type_jpeg: return encode_jpeg(*kit_, jpeg_save_quality, out, error_);
    case image_type_bmp: return encode_bmp(*kit_, out, error_);
    default: return false;
  }
}

AnsiString save_jpeg_rows(const AnsiString& path, int width, int height, const jpeg_row_source& row) {
  AnsiString error;
  if (!image_size_allowed(width, height, false, error)) return error;
  const auto cannot_write = [&path](const AnsiString& failure) {
    return message_with("Cannot write the image file \"%s\".", "画像ファイル \"%s\" を書き込めません。", path) + " " +
           failure;
  };
  try {
    c_write_stream_temp out(path);
    AnsiString refused;
    const bool made = encode_jpeg_rows(
        width, height, jpeg_save_quality, row,
        [&](const unsigned char* bytes, size_t n) {
          // The exception is caught inside the callback, so it does not unwind through the
          // encoder. Its text waits in refused while false asks the encoder to stop.
          try {
            out.stream()->write(bytes, n);
            return true;
          } catch (const std::exception& e) {
            refused = e.what();
            return false;
          }
        },
        error);
    // A text in refused means that writing failed, and the message names the file. Otherwise the
    // encoder's own reason is returned as it is.
    if (!made) return refused.empty() ? error : cannot_write(refused);
    if (out.commit()) return AnsiString();
    return cannot_write(out.error());
  } catch (const std::exception& e) {
    return cannot_write(e.what());
  }
}

bool cx_image::save(const AnsiString& path) {
  const int type = image_type_of(path);
  if (type == image_type_none) {
    error_ = unknown_type_message(path);
    return false;
  }
  std::string bytes;
  // Encoding finishes in memory before the path is touched, so a picture that cannot be encoded
  // leaves the old file alone.
  if (!encode(type, bytes)) return false;
  const AnsiString failure = write_file_whole(path, bytes);
  if (failure.empty()) return true;
  error_ = message_with("Cannot write the image file \"%s\".", "画像ファイル \"%s\" を書き込めません。", path) + " " +
           failure;
  return false;
}

unsigned char* cx_image::pixel_address(int x, int y) const {
  return kit_->row(height - y - 1) + static_cast<size_t>(x) * 3;
}

unsigned char* cx_image::alpha_address(int x, int y) const {
  if (!kit_->alpha) return nullptr;
  return kit_->alpha_row(height - y - 1) + x;
}

bool cx_image::has_alpha() const { return kit_->alpha != nullptr; }

// An existing plane is kept with its values, so a second call changes nothing. If the memory is
// refused, the picture stays as it was, without a plane.
bool cx_image::create_alpha() {
  if (kit_->empty()) return false;
  if (!kit_->alpha) {
    kit_->alpha = allocate_bytes(static_cast<size_t>(width) * height);
    if (!kit_->alpha) return false;
    std::memset(kit_->alpha.get(), 255, static_cast<size_t>(width) * height);
  }
  refresh();
  return true;
}

// Every image here is kept at 24 bits, so there is never anything to raise.
bool cx_image::make_24bit() { return !kit_->empty(); }

bool cx_image::is_valid() const { return !kit_->empty(); }

// dest must be another image, since the source kit is read while dest's is replaced. The refresh
// runs on failure as well, to keep dest's fields in step with whatever its kit then holds.
bool cx_image::resample_to(int w, int h, cx_image* dest) const {
  if (!dest || dest == this) return false;
  const bool ok = resample_image(*kit_, *dest->kit_, w, h, resample_filter::linear);
  dest->refresh();
  return ok;
}

// Differs from resample_to in the filter alone; the same destinations are refused.
bool cx_image::resample2_to(int w, int h, cx_image* dest) const {
  if (!dest || dest == this) return false;
  const bool ok = resample_image(*kit_, *dest->kit_, w, h, resample_filter::cubic);
  dest->refresh();
  return ok;
}

}  // namespace paint
