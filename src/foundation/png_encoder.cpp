// PNG writing. The picture is cut into bands of whole rows, about a megabyte of pixels each; the
// worker pool filters and deflates the bands side by side, each band on its own, and the bands are
// joined into one zlib stream: every band but the last ends on a byte boundary with a sync flush
// (an empty stored block that is not final), the stream's check sum is combined from the bands'.
// Rows use the "up" filter at zlib level png_save_level. The band size depends only on the row
// length, so a picture gives the same file on every machine, however many processors it has.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/image_codecs.h"
#include "foundation/language.h"
#include "foundation/task_mgr.h"

namespace paint {
namespace {

constexpr size_t band_bytes = size_t{1} << 20;

void put_u32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  out.append(b, 4);
}

// One chunk: length, type, data, and the check sum over type and data. The data may be given in
// two parts, so a band's bytes are not copied to put the stream's header or check sum beside them.
void put_chunk(std::string& out, const char* type, const std::string& head, const std::string& data,
               const std::string& tail) {
  put_u32(out, static_cast<uint32_t>(head.size() + data.size() + tail.size()));
  out.append(type, 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  for (const std::string* part : {&head, &data, &tail}) {
    out += *part;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(part->data()), static_cast<uInt>(part->size()));
  }
  put_u32(out, static_cast<uint32_t>(crc));
}

// Rows first_row to end_row - 1 (counted from the top), filtered and deflated.
class band_task : public c_task {
 public:
  band_task(const image_kit* image, int first_row, int end_row, bool last)
      : c_task(false), image_(image), first_(first_row), end_(end_row), last_(last) {}

  void run() override {
    const int w = image_->width, channels = image_->alpha ? 4 : 3;
    const size_t line = static_cast<size_t>(w) * channels + 1;
    std::vector<unsigned char> filtered(line * static_cast<size_t>(end_ - first_));
    std::vector<unsigned char> previous(line - 1, 0), current(line - 1);
    if (first_ > 0) interleave(first_ - 1, previous.data());
    for (int y = first_; y < end_; ++y) {
      interleave(y, current.data());
      unsigned char* out = filtered.data() + line * static_cast<size_t>(y - first_);
      out[0] = 2;  // up: each byte minus the one above it
      for (size_t i = 0; i + 1 < line; ++i) out[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
      previous.swap(current);
    }
    adler = adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));
    length = filtered.size();
    deflate_band(filtered);
  }

  std::string compressed;
  uLong adler = 1;
  size_t length = 0;

 private:
  // Row y as red, green, blue (and alpha) bytes.
  void interleave(int y, unsigned char* out) const {
    const int r = image_->height - 1 - y;
    const unsigned char* p = image_->row(r);
    const unsigned char* a = image_->alpha ? image_->alpha_row(r) : nullptr;
    for (int x = 0; x < image_->width; ++x, p += 3) {
      *out++ = p[2];
      *out++ = p[1];
      *out++ = p[0];
      if (a) *out++ = a[x];
    }
  }

  void deflate_band(std::vector<unsigned char>& data) {
    z_stream z{};
    if (deflateInit2(&z, png_save_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    struct ender {
      z_stream* z;
      ~ender() { deflateEnd(z); }
    } end{&z};
    // The bound holds for one call that takes all the input, and the sync flush adds its empty
    // block to it.
    compressed.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_out = static_cast<uInt>(compressed.size());
    const int done = deflate(&z, last_ ? Z_FINISH : Z_SYNC_FLUSH);
    if (z.avail_in != 0 || (last_ ? done != Z_STREAM_END : done != Z_OK)) throw std::bad_alloc();
    compressed.resize(compressed.size() - z.avail_out);
  }

  const image_kit* image_;
  int first_;
  int end_;
  bool last_;
};

}  // namespace

bool encode_png(const image_kit& image, std::string& out, AnsiString& error) {
  out.clear();
  if (image.empty()) return false;
  const int channels = image.alpha ? 4 : 3;
  const size_t line = static_cast<size_t>(image.width) * channels + 1;
  const int rows_per_band = static_cast<int>(std::max<size_t>(1, band_bytes / line));
  try {
    std::vector<std::unique_ptr<band_task>> bands;
    for (int y = 0; y < image.height; y += rows_per_band) {
      const int end = std::min(image.height, y + rows_per_band);
      bands.push_back(std::make_unique<band_task>(&image, y, end, end == image.height));
    }
    // Inside a batch of the pool (a task saving a picture) the bands run here.
    c_task_mgr* pool = running_task_mgr() || bands.size() < 2 ? nullptr : get_task_mgr("png");
    if (pool) {
      for (auto& band : bands) pool->add_task(band.get());
      pool->run_tasks();
    } else {
      for (auto& band : bands) band->run();
    }

    size_t total = 64;
    for (auto& band : bands) total += band->compressed.size() + 12;
    out.reserve(total);
    out.append("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_u32(header, static_cast<uint32_t>(image.width));
    put_u32(header, static_cast<uint32_t>(image.height));
    header.append({8, static_cast<char>(image.alpha ? 6 : 2), 0, 0, 0});  // depth, colour type, methods
    put_chunk(out, "IHDR", std::string(), header, std::string());
    uLong adler = 1;
    for (size_t i = 0; i < bands.size(); ++i) {
      const band_task& band = *bands[i];
      adler = i ? adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length)) : band.adler;
      std::string tail;
      if (i + 1 == bands.size()) put_u32(tail, static_cast<uint32_t>(adler));
      // zlib's header for a 32 KiB window and the fastest levels, its check bits included.
      put_chunk(out, "IDAT", i ? std::string() : std::string("\x78\x01", 2), band.compressed, tail);
    }
    put_chunk(out, "IEND", std::string(), std::string(), std::string());
  } catch (const std::bad_alloc&) {
    out.clear();
    error = tr("Not enough memory for the image.", "画像のためのメモリが足りません。");
    return false;
  }
  return true;
}

}  // namespace paint
