#include "files/psd_planes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <immintrin.h>

#include "files/psd_io.h"

namespace paint {

namespace {

// Reads n big-endian 16-bit row byte counts; a negative count is malformed.
void read_counts(c_read_stream& in, uint16_t* counts, size_t n, long long& total) {
  total = 0;
  if (n == 0) return;
  std::vector<unsigned char> bytes(n * 2);
  in.read(bytes.data(), bytes.size());
  for (size_t i = 0; i < n; ++i) {
    uint16_t v = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    if (v & 0x8000) throw "error";
    counts[i] = v;
    total += v;
  }
}

}  // namespace

void scan_psd_plane(c_read_stream& in, psd_plane& plane) {
  plane.compression = read_u16_be(in);
  const long long rows = plane.height;
  if (plane.compression == 0) {
    const long long bytes = rows * plane.width;
    check_remaining(in, bytes);
    plane.rows_at = in.position();
    in.skip(bytes);
    return;
  }
  if (plane.compression != 1) throw "nop";
  check_remaining(in, rows * 2);
  plane.counts.resize(static_cast<size_t>(rows));
  long long total = 0;
  read_counts(in, plane.counts.data(), plane.counts.size(), total);
  check_remaining(in, total);
  plane.rows_at = in.position();
  in.skip(total);
}

void scan_psd_merged_planes(c_read_stream& in, int compression, std::vector<psd_plane>& planes) {
  if (planes.empty()) return;
  const long long rows = planes[0].height, plane_bytes = rows * planes[0].width;
  const long long n = static_cast<long long>(planes.size());
  if (compression == 0) {
    check_remaining(in, plane_bytes * n);
    long long at = in.position();
    for (psd_plane& p : planes) {
      p.compression = 0;
      p.rows_at = at;
      at += plane_bytes;
    }
    return;
  }
  if (compression != 1) throw "nop";
  check_remaining(in, rows * 2 * n);
  long long sums = 0;
  for (psd_plane& p : planes) {
    p.compression = 1;
    p.counts.resize(static_cast<size_t>(rows));
    long long total = 0;
    read_counts(in, p.counts.data(), p.counts.size(), total);
    p.rows_at = sums;  // relative until the counts have all been read
    sums += total;
  }
  check_remaining(in, sums);
  const long long base = in.position();
  for (psd_plane& p : planes) p.rows_at += base;
}

namespace {

// Room after a decoded or packed buffer for the fixed-size moves below.
constexpr size_t slack = psd_row_slack;

// Makes a buffer hold at least n bytes. Buffers only grow: bytes past what a request uses are
// never read as data, and a buffer shrunk and grown again would be cleared anew each time.
void grow(std::vector<unsigned char>& buffer, size_t n) {
  if (buffer.size() < n) buffer.resize(n);
}

// Decodes exactly `width` bytes from exactly `packed` bytes of PackBits data, else "error". The
// destination's rows are decoded in order and it and the source have `slack` bytes after them:
// every packet moves a whole packet's worth of bytes, so the moves have one size and need no call.
// What lands past the row is overwritten by the rows after it.
void decode_row_with_slack(const unsigned char* src, size_t packed, unsigned char* dst, size_t width) {
  size_t in = 0, out = 0;
  while (in < packed) {
    const int h = static_cast<signed char>(src[in]);
    if (h < 0) {
      const size_t n = static_cast<size_t>(1 - h);
      if (in + 2 > packed || n > width - out) throw "error";
      std::memset(dst + out, src[in + 1], slack);
      in += 2;
      out += n;
    } else {
      const size_t n = static_cast<size_t>(h) + 1;
      if (in + 1 + n > packed || n > width - out) throw "error";
      std::memcpy(dst + out, src + in + 1, 128);
      in += n + 1;
      out += n;
    }
  }
  if (out != width) throw "error";
}

// decode_row_with_slack with 32-byte moves and no branch between the packet kinds (which follow
// each other in no order a processor can foresee): every packet loads what a literal would copy,
// puts the repeated byte over it where the packet repeats, and stores 160 bytes.
__attribute__((target("avx2"))) void decode_row_wide(const unsigned char* src, size_t packed, unsigned char* dst,
                                                     size_t width) {
  size_t in = 0, out = 0;
  while (in < packed) {
    // All by arithmetic on the header's sign (-1 for a repeat, else 0), which compilers would
    // otherwise turn back into a branch: n is 1 - h or h + 1, the bytes used 2 or n + 1.
    const int h = static_cast<signed char>(src[in]);
    const int sign = h >> 31;
    const size_t n = static_cast<size_t>((h ^ sign) - sign + 1);
    const size_t repeat = static_cast<size_t>(static_cast<ptrdiff_t>(sign));
    const size_t used = ((n + 1) & ~repeat) | (2 & repeat);
    if ((in + used > packed) | (n > width - out)) throw "error";
    const __m256i pick = _mm256_set1_epi8(static_cast<char>(sign));
    const __m256i same = _mm256_set1_epi8(static_cast<char>(src[in + 1]));
    const unsigned char* from = src + in + 1;
    unsigned char* to = dst + out;
    for (size_t k = 0; k < slack; k += 32) {
      const __m256i literal = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), _mm256_blendv_epi8(literal, same, pick));
    }
    in += used;
    out += n;
  }
  if (out != width) throw "error";
}

bool wide_rows() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

void decode_row(const unsigned char* src, size_t packed, unsigned char* dst, size_t width) {
  if (wide_rows())
    decode_row_wide(src, packed, dst, width);
  else
    decode_row_with_slack(src, packed, dst, width);
}

// Decodes exactly `width` bytes from exactly `packed` bytes of PackBits data, else "error", and
// keeps only the bytes of columns [from, to), written to dst from its start.
void decode_row_window(const unsigned char* src, size_t packed, unsigned char* dst, size_t width, size_t from,
                       size_t to) {
  size_t in = 0, out = 0;
  while (in < packed) {
    const int h = static_cast<signed char>(src[in]);
    const bool repeat = h < 0;
    const size_t n = repeat ? static_cast<size_t>(1 - h) : static_cast<size_t>(h) + 1;
    const size_t used = repeat ? 2 : n + 1;
    if (in + used > packed || n > width - out) throw "error";
    const size_t a = std::max(out, from), b = std::min(out + n, to);
    if (a < b) {
      if (repeat)
        std::memset(dst + (a - from), src[in + 1], b - a);
      else
        std::memcpy(dst + (a - from), src + in + 1 + (a - out), b - a);
    }
    in += used;
    out += n;
  }
  if (out != width) throw "error";
}

}  // namespace

void decode_psd_row(const unsigned char* src, size_t packed, unsigned char* dst, size_t width, bool wide) {
  if (wide && wide_rows())
    decode_row_wide(src, packed, dst, width);
  else
    decode_row_with_slack(src, packed, dst, width);
}

bool psd_wide_rows() { return wide_rows(); }

psd_plane_rows::psd_plane_rows(c_read_stream& in, const psd_plane& plane, const unsigned char* mapped,
                               psd_row_buffers* buffers)
    : in_(in), plane_(plane), next_offset_(plane.rows_at), mapped_(mapped), borrowed_(buffers) {
  if (borrowed_) {
    rows_.swap(borrowed_->rows);
    packed_.swap(borrowed_->packed);
  }
}

psd_plane_rows::~psd_plane_rows() {
  if (borrowed_) {
    rows_.swap(borrowed_->rows);
    packed_.swap(borrowed_->packed);
  }
}

size_t psd_plane_rows::read_packed(int first, int count) {
  for (; next_row_ < first; ++next_row_) next_offset_ += plane_.counts[static_cast<size_t>(next_row_)];
  size_t total = 0;
  for (int r = first; r < first + count; ++r) total += plane_.counts[static_cast<size_t>(r)];
  if (mapped_) {
    // The plane's bytes were checked against the file's size when it was scanned.
    packed_at_ = mapped_ + next_offset_;
    return total;
  }
  grow(packed_, total + slack);
  seek_to(in_, next_offset_);
  in_.read(packed_.data(), total);
  packed_at_ = packed_.data();
  return total;
}

const unsigned char* psd_plane_rows::read(int first, int count) {
  if (first < next_row_ || count < 0 || first + count > plane_.height) throw "error";
  const size_t width = static_cast<size_t>(plane_.width);
  const size_t bytes = width * static_cast<size_t>(count);
  if (bytes == 0) return rows_.data();
  grow(rows_, bytes + slack);
  if (plane_.compression == 0) {
    seek_to(in_, plane_.rows_at + static_cast<long long>(first) * plane_.width);
    in_.read(rows_.data(), bytes);
    next_row_ = first + count;
    return rows_.data();
  }
  const size_t total = read_packed(first, count);
  const unsigned char* src = packed_at_;
  for (int r = 0; r < count; ++r) {
    const size_t n = plane_.counts[static_cast<size_t>(first + r)];
    decode_row(src, n, rows_.data() + width * static_cast<size_t>(r), width);
    src += n;
  }
  next_row_ = first + count;
  next_offset_ += static_cast<long long>(total);
  return rows_.data();
}

const unsigned char* psd_plane_rows::read(int first, int count, int from, int to) {
  if (from == 0 && to == plane_.width) return read(first, count);
  if (first < next_row_ || count < 0 || first + count > plane_.height || from < 0 || to > plane_.width || from > to)
    throw "error";
  const size_t window = static_cast<size_t>(to - from);
  const size_t bytes = window * static_cast<size_t>(count);
  grow(rows_, bytes + slack);
  if (plane_.compression == 0) {
    for (int r = 0; r < count; ++r) {
      seek_to(in_, plane_.rows_at + static_cast<long long>(first + r) * plane_.width + from);
      in_.read(rows_.data() + window * static_cast<size_t>(r), window);
    }
    next_row_ = first + count;
    return rows_.data();
  }
  const size_t total = read_packed(first, count);
  const unsigned char* src = packed_at_;
  for (int r = 0; r < count; ++r) {
    const size_t n = plane_.counts[static_cast<size_t>(first + r)];
    decode_row_window(src, n, rows_.data() + window * static_cast<size_t>(r), static_cast<size_t>(plane_.width),
                      static_cast<size_t>(from), static_cast<size_t>(to));
    src += n;
  }
  next_row_ = first + count;
  next_offset_ += static_cast<long long>(total);
  return rows_.data();
}

void psd_plane_rows::begin_band(int first, int count, int from, int to) {
  if (first < next_row_ || count < 0 || first + count > plane_.height || from < 0 || to > plane_.width || from > to)
    throw "error";
  band_first_ = band_next_ = first;
  band_end_ = first + count;
  from_ = from;
  to_ = to;
  if (plane_.compression == 0) {
    read(first, count, from, to);
    return;
  }
  const size_t total = read_packed(first, count);
  band_src_ = packed_at_;
  next_row_ = first + count;
  next_offset_ += static_cast<long long>(total);
  grow(rows_, static_cast<size_t>(plane_.width) + slack);
}

const unsigned char* psd_plane_rows::row(int r) {
  if (r != band_next_ || r >= band_end_) throw "error";
  ++band_next_;
  const size_t window = static_cast<size_t>(to_ - from_);
  if (plane_.compression == 0) return rows_.data() + window * static_cast<size_t>(r - band_first_);
  const size_t n = plane_.counts[static_cast<size_t>(r)];
  const size_t width = static_cast<size_t>(plane_.width);
  if (window == width)
    decode_row(band_src_, n, rows_.data(), width);
  else
    decode_row_window(band_src_, n, rows_.data(), width, static_cast<size_t>(from_), static_cast<size_t>(to_));
  band_src_ += n;
  return rows_.data();
}

}  // namespace paint
