#pragma once
// Helpers of the PSD tests: a builder of PSD bytes for hand-made files, a plain reader of the
// parts of a written file the tests look at (layer records, the merged image), and a fixture
// with tile pools that loads from bytes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_view.h"
#include "files/psd_form.h"
#include "files/psd_loader.h"
#include "foundation/packbits.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"

namespace psdtest {

// Big-endian bytes.
struct bytes {
  std::string s;
  bytes& u8(int v) {
    s += static_cast<char>(v & 255);
    return *this;
  }
  bytes& u16(int v) { return u8(v >> 8).u8(v); }
  bytes& u32(long long v) { return u16(static_cast<int>(v >> 16)).u16(static_cast<int>(v & 0xFFFF)); }
  bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
  // A length-byte string padded to a multiple of pad.
  bytes& pascal(const std::string& t, int pad) {
    u8(static_cast<int>(t.size())).text(t);
    for (size_t used = t.size() + 1; used % static_cast<size_t>(pad) != 0; ++used) u8(0);
    return *this;
  }
  bytes& block(const std::string& body) { return u32(static_cast<long long>(body.size())).text(body); }
};

inline std::string header(int channels, int rows, int columns, int depth = 8, int mode = 3) {
  return bytes().text("8BPS").u16(1).text(std::string(6, '\0')).u16(channels).u32(rows).u32(columns).u16(depth).u16(mode).s;
}

inline std::string resource(int id, const std::string& data) {
  bytes b;
  b.text("8BIM").u16(id).u16(0).block(data);
  if (data.size() & 1) b.u8(0);
  return b.s;
}

// Rows of a plane as PackBits literals of at most 128 bytes: the counts, then the rows.
inline std::string rle_plane(const std::string& plane, int width) {
  bytes counts, rows;
  for (size_t y = 0; width > 0 && y < plane.size() / static_cast<size_t>(width); ++y) {
    std::string row = plane.substr(y * static_cast<size_t>(width), static_cast<size_t>(width));
    bytes packed;
    for (size_t i = 0; i < row.size(); i += 128) {
      std::string part = row.substr(i, 128);
      packed.u8(static_cast<int>(part.size()) - 1).text(part);
    }
    counts.u16(static_cast<int>(packed.s.size()));
    rows.text(packed.s);
  }
  return counts.s + rows.s;
}

struct channel_desc {
  channel_desc(int i, std::string p, int c = 0, long long l = -1, std::string e = "")
      : id(i), plane(std::move(p)), compression(c), length(l), encoded(std::move(e)) {}
  int id;
  std::string plane;  // raw bytes of the plane, row by row
  int compression;
  long long length;     // stored length; -1: the data's
  std::string encoded;  // the data after the compression code in place of the plane's
};

struct layer_desc {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::vector<channel_desc> channels;
  std::string key = "norm";
  int opacity = 255, clipping = 0, flags = 0;
  bool has_mask = false;
  int mask_top = 0, mask_left = 0, mask_bottom = 0, mask_right = 0, mask_default = 0, mask_flags = 0;
  std::string mask_data;  // mask data after its size in place of the one the fields give
  std::string ranges;  // the blending ranges after their size
  std::string name;    // stored bytes
  std::string extra;   // additional information blocks
};

inline std::string channel_data(const channel_desc& c, int width) {
  bytes b;
  b.u16(c.compression);
  if (!c.encoded.empty())
    b.text(c.encoded);
  else if (c.compression == 1)
    b.text(rle_plane(c.plane, width));
  else
    b.text(c.plane);
  return b.s;
}

inline std::string extra_block(const std::string& key, const std::string& body) {
  return bytes().text("8BIM").text(key).block(body).s;
}

inline std::string layer_info(const std::vector<layer_desc>& layers, bool negative = false) {
  bytes records, data;
  for (const layer_desc& l : layers) {
    records.u32(l.top).u32(l.left).u32(l.bottom).u32(l.right).u16(static_cast<int>(l.channels.size()));
    for (const channel_desc& c : l.channels) {
      const int width = c.id == -2 && l.has_mask ? l.mask_right - l.mask_left : l.right - l.left;
      const std::string d = channel_data(c, width);
      records.u16(c.id).u32(c.length >= 0 ? c.length : static_cast<long long>(d.size()));
      data.text(d);
    }
    std::string mask = l.mask_data;
    if (l.has_mask && mask.empty())
      mask = bytes().u32(l.mask_top).u32(l.mask_left).u32(l.mask_bottom).u32(l.mask_right).u8(l.mask_default)
                 .u8(l.mask_flags).u16(0).s;
    bytes extra;
    extra.block(mask).block(l.ranges).pascal(l.name, 4).text(l.extra);
    records.text("8BIM").text(l.key).u8(l.opacity).u8(l.clipping).u8(l.flags).u8(0).block(extra.s);
  }
  const int count = static_cast<int>(layers.size());
  return bytes().u16(negative ? -count : count).text(records.s).text(data.s).s;
}

// The layer and mask section around a layer info.
inline std::string layer_section(const std::string& info) { return bytes().block(bytes().block(info).u32(0).s).s; }

// A merged image of RLE planes.
inline std::string merged_image(const std::vector<std::string>& planes, int width) {
  bytes counts, rows;
  for (const std::string& p : planes) {
    std::string r = rle_plane(p, width);
    const size_t n = width > 0 ? p.size() / static_cast<size_t>(width) * 2 : 0;
    counts.text(r.substr(0, n));
    rows.text(r.substr(n));
  }
  return bytes().u16(1).text(counts.s).text(rows.s).s;
}

struct file_desc {
  int channels = 3, rows = 1, columns = 1, mode = 3;
  std::string resources;  // resource blocks
  std::vector<layer_desc> layers;
  bool negative = false;
  std::vector<std::string> merged;  // planes; by default every channel is 0
};

inline std::string build(const file_desc& f) {
  bytes b;
  b.text(header(f.channels, f.rows, f.columns, 8, f.mode)).u32(0).block(f.resources);
  if (f.layers.empty())
    b.u32(0);
  else
    b.text(layer_section(layer_info(f.layers, f.negative)));
  std::vector<std::string> planes = f.merged;
  planes.resize(static_cast<size_t>(f.channels), std::string(static_cast<size_t>(f.rows * f.columns), '\0'));
  b.text(merged_image(planes, f.columns));
  return b.s;
}

// One plane of n bytes, all v.
inline std::string plane(int n, int v) { return std::string(static_cast<size_t>(n), static_cast<char>(v)); }

// ---- reading back what the writer wrote

struct record_view {
  int32_t top, left, bottom, right;
  std::vector<std::pair<int, uint32_t>> channels;  // id, length
  std::string key;
  int opacity, clipping, flags;
  std::string mask;  // mask data after its size
  std::string name;  // stored bytes
  std::string extra;  // additional information blocks
};

struct file_view {
  int channels = 0, rows = 0, columns = 0;
  std::string resources;
  int layer_count = 0;
  std::vector<record_view> records;
  long long image_data_at = 0;
};

class byte_reader {
 public:
  explicit byte_reader(const std::string& s) : s_(s) {}
  uint32_t u32() {
    uint32_t v = static_cast<uint32_t>(u16()) << 16;
    return v | u16();
  }
  int u16() {
    int v = u8() << 8;
    return v | u8();
  }
  int u8() {
    if (at_ >= s_.size()) throw "short";
    return static_cast<unsigned char>(s_[at_++]);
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
  r.take(12);
  f.channels = r.u16();
  f.rows = static_cast<int>(r.u32());
  f.columns = static_cast<int>(r.u32());
  r.take(4);
  r.take(r.u32());
  f.resources = r.take(r.u32());
  const uint32_t section = r.u32();
  const size_t section_end = r.at_ + section;
  if (section > 0) {
    r.u32();
    f.layer_count = static_cast<int16_t>(r.u16());
    for (int i = 0; i < std::abs(f.layer_count); ++i) {
      record_view v;
      v.top = static_cast<int32_t>(r.u32());
      v.left = static_cast<int32_t>(r.u32());
      v.bottom = static_cast<int32_t>(r.u32());
      v.right = static_cast<int32_t>(r.u32());
      const int n = r.u16();
      for (int k = 0; k < n; ++k) {
        const int id = static_cast<int16_t>(r.u16());
        v.channels.push_back({id, r.u32()});
      }
      r.take(4);
      v.key = r.take(4);
      v.opacity = r.u8();
      v.clipping = r.u8();
      v.flags = r.u8();
      r.u8();
      const size_t end = r.u32() + r.at_;
      v.mask = r.take(r.u32());
      r.take(r.u32());
      const int len = r.u8();
      v.name = r.take(static_cast<size_t>(len));
      r.take((4 - (len + 1) % 4) % 4);
      v.extra = r.take(end - r.at_);
      f.records.push_back(v);
    }
  }
  f.image_data_at = static_cast<long long>(section_end);
  return f;
}

// The additional-information block of a key in a record's extra data; "" when absent.
inline std::string extra_of(const record_view& v, const std::string& key) {
  byte_reader r(v.extra);
  while (r.at_ + 12 <= v.extra.size()) {
    r.take(4);
    const std::string k = r.take(4);
    const std::string body = r.take(r.u32());
    if (k == key) return body;
  }
  return "";
}

// The merged image's planes, decoded with the foundation's PackBits reader.
inline std::vector<std::string> merged_planes(const std::string& s) {
  const file_view f = parse(s);
  byte_reader r(s);
  r.at_ = static_cast<size_t>(f.image_data_at);
  const int compression = r.u16();
  const size_t plane = static_cast<size_t>(f.rows) * static_cast<size_t>(f.columns);
  std::vector<std::string> out(static_cast<size_t>(f.channels), std::string(plane, '\0'));
  if (compression == 0) {
    for (auto& p : out) p = r.take(plane);
    return out;
  }
  std::vector<int> counts(static_cast<size_t>(f.channels * f.rows));
  for (int& c : counts) c = r.u16();
  c_read_stream in(new TMemoryStream(s.substr(r.at_)));
  for (size_t ch = 0; ch < out.size(); ++ch)
    for (int y = 0; y < f.rows; ++y)
      packbits_read(in, reinterpret_cast<unsigned char*>(out[ch].data()) + static_cast<size_t>(y) * f.columns,
                    static_cast<size_t>(f.columns), static_cast<size_t>(counts[ch * f.rows + y]));
  return out;
}

// A progress window that writes down what it is told.
struct log_window : paint::i_progress_window {
  std::vector<std::string>* log;
  explicit log_window(std::vector<std::string>* l) : log(l) {}
  void set_caption(const AnsiString& text) override { log->push_back("caption " + text); }
  void set_label(const AnsiString& text) override { log->push_back("label " + text); }
  void set_bar(int position, int, int maximum) override {
    log->push_back("bar " + std::to_string(position) + "/" + std::to_string(maximum));
  }
  void repaint_bar() override {}
  void repaint_label() override {}
  void repaint() override {}
};

// ---- pictures

struct fixture : ::testing::Test {
  pictest::pools p;
  std::unique_ptr<paint::Pic> load(const std::string& file) {
    c_read_stream in(new TMemoryStream(file));
    return paint::load_psd(&p.mgr, in);
  }
  std::string load_error(const std::string& file) {
    return pictest::thrown([&] { load(file); });
  }
};

// A mask value, 255 for a tile without data (such a tile masks nothing).
inline int mask_at(const paint::Layer* l, int x, int y) {
  const paint::tile1* t = l->mask->grid->get(x / 64, y / 64);
  paint::c_sc_tile_r view(t);
  return view.data() ? view.data()[(y % 64) * 64 + x % 64] : 255;
}

inline int channel_at(const paint::AlphaChannel* c, int x, int y) {
  paint::c_sc_tile_r view(c->grid->get(x / 64, y / 64));
  return view.data() ? view.data()[(y % 64) * 64 + x % 64] : 0;
}

// Every tile flagged and composed again.
inline void recompose_all(paint::Pic& pic) {
  for (int r = 0; r < pic.tiles_y; ++r)
    for (int c = 0; c < pic.tiles_x; ++c) pic.InvalidateTile(nullptr, c, r);
  pic.RecomposeAll(3);
}

inline std::array<int, 3> composite_at(paint::Pic& pic, int x, int y) {
  unsigned char rgb[3];
  pic.GetCompositeColor(x, y, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace psdtest
