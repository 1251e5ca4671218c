#pragma once
// Helpers of the APD tests: a builder of APD bytes that compresses with zlib itself, a plain
// reader of what the writer wrote, and a fixture with tile pools that loads from bytes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_view.h"
#include "files/apd_loader.h"
#include "files/apd_saver.h"
#include "foundation/stream.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"

namespace apdtest {

// Little-endian bytes.
struct bytes {
  std::string s;
  bytes& u8(int v) {
    s += static_cast<char>(v & 255);
    return *this;
  }
  bytes& u16(int v) { return u8(v).u8(v >> 8); }
  bytes& u32(long long v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
  bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
};

inline std::string deflated(const std::string& raw) {
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
                      static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION),
            Z_OK);
  out.resize(n);
  return out;
}

inline std::string inflated(const std::string& data, size_t size) {
  std::string out(size, '\0');
  uLongf n = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                       static_cast<uLong>(data.size())),
            Z_OK);
  EXPECT_EQ(n, size);
  return out;
}

using pixel_fn = std::function<std::array<int, 4>(int x, int y)>;  // red, green, blue, alpha

// A layer's pixel buffer as the format stores it: blue, green, red, alpha, bottom row first.
inline std::string pixel_buffer(int w, int h, const pixel_fn& f) {
  std::string b;
  b.reserve(static_cast<size_t>(w) * h * 4);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const std::array<int, 4> c = f(x, y);
      b += static_cast<char>(c[2]);
      b += static_cast<char>(c[1]);
      b += static_cast<char>(c[0]);
      b += static_cast<char>(c[3]);
    }
  return b;
}

struct layer_desc {
  std::string name;  // stored bytes, at most 32
  int blend = 0, opacity = 128, flags = 1;
  std::string header_extra;  // bytes of the layer header beyond 35
  std::string data;          // the compressed pixels
  long long size = -1;       // stored data size; -1: the data's
};

struct file_desc {
  std::string signature = "AZPDATA";
  int width = 1, height = 1, serial = 0, current = 0;
  int count = -1;  // stored layer count; -1: the layers'
  long long header_size = -1;  // -1: 10 + the extra bytes
  std::string header_extra;
  int preview_w = 1, preview_h = 1;
  long long layer_header_size = 35;
  std::vector<layer_desc> layers;
};

inline std::string build(const file_desc& f) {
  bytes b;
  b.text(f.signature).u8(0);
  b.u32(f.header_size >= 0 ? f.header_size : 10 + static_cast<long long>(f.header_extra.size()));
  b.u16(f.width).u16(f.height).u16(f.count >= 0 ? f.count : static_cast<int>(f.layers.size()));
  b.u16(f.serial).u16(f.current).text(f.header_extra);
  const long long preview = static_cast<long long>(f.preview_w) * f.preview_h * 4;
  b.u16(f.preview_w).u16(f.preview_h).u32(preview).text(std::string(static_cast<size_t>(preview), '\x7f'));
  b.u32(f.layer_header_size);
  for (const layer_desc& l : f.layers) {
    std::string name = l.name;
    name.resize(32, '\0');
    b.text(name).u8(l.blend).u8(l.opacity).u8(l.flags).text(l.header_extra);
    b.u32(l.size >= 0 ? l.size : static_cast<long long>(l.data.size())).text(l.data);
  }
  return b.s;
}

// ---- reading back what the writer wrote

struct layer_view {
  std::string name;  // the 32 stored bytes
  int blend = 0, opacity = 0, flags = 0;
  std::string data;
};

struct file_view {
  std::string signature;
  int version = 0;
  long long header_size = 0;
  int width = 0, height = 0, count = 0, serial = 0, current = 0;
  int preview_w = 0, preview_h = 0;
  long long preview_size = 0;
  std::string preview;
  long long layer_header_size = 0;
  std::vector<layer_view> layers;
};

class byte_reader {
 public:
  explicit byte_reader(const std::string& s) : s_(s) {}
  int u8() {
    if (at_ >= s_.size()) throw "short";
    return static_cast<unsigned char>(s_[at_++]);
  }
  int u16() {
    const int lo = u8();
    return lo | u8() << 8;
  }
  long long u32() {
    const long long lo = u16();
    return lo | static_cast<long long>(u16()) << 16;
  }
  std::string take(size_t n) {
    if (n > s_.size() - at_) throw "short";
    std::string t = s_.substr(at_, n);
    at_ += n;
    return t;
  }
  size_t at_ = 0;

 private:
  const std::string& s_;
};

inline file_view parse(const std::string& s) {
  file_view f;
  byte_reader r(s);
  f.signature = r.take(7);
  f.version = r.u8();
  f.header_size = r.u32();
  f.width = r.u16();
  f.height = r.u16();
  f.count = r.u16();
  f.serial = r.u16();
  f.current = r.u16();
  f.preview_w = r.u16();
  f.preview_h = r.u16();
  f.preview_size = r.u32();
  f.preview = r.take(static_cast<size_t>(f.preview_size));
  f.layer_header_size = r.u32();
  for (int i = 0; i < f.count; ++i) {
    layer_view l;
    l.name = r.take(32);
    l.blend = r.u8();
    l.opacity = r.u8();
    l.flags = r.u8();
    l.data = r.take(static_cast<size_t>(r.u32()));
    f.layers.push_back(l);
  }
  if (r.at_ != s.size()) throw "trailing bytes";
  return f;
}

// Red, green, blue, alpha of a pixel of a layer's own tiles; 0, 0, 0, 0 where a tile is empty.
inline std::array<int, 4> pixel(const paint::Layer* l, int x, int y) {
  return pictest::tile_pixel(l->image->image->get(x / 64, y / 64), x % 64, y % 64);
}

struct fixture : ::testing::Test {
  pictest::pools p;
  hook_scope<hook<void(const char*)>> quiet{debug_output_hook, [](const char*) {}};
  std::unique_ptr<paint::Pic> load(const std::string& file) {
    c_read_stream in(new TMemoryStream(file));
    return paint::load_apd(&p.mgr, in);
  }
  std::string load_error(const std::string& file) {
    return pictest::thrown([&] { load(file); });
  }
  std::string write(paint::Pic* pic) {
    auto* memory = new TMemoryStream;
    c_write_stream out(memory);
    EXPECT_TRUE(paint::write_apd(pic, out));
    out.flush();
    return memory->bytes();
  }
};

}  // namespace apdtest
