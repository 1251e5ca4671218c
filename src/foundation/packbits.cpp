#include "foundation/packbits.h"

#include <cstring>

#include "foundation/stream.h"

namespace {

constexpr size_t max_packet = 127;

// Walks the encoder's packets, handing each to emit(header, bytes, count): a literal has count
// bytes at bytes, a run repeats *bytes count times.
template <typename Emit>
void packbits_encode(const unsigned char* data, size_t n, Emit&& emit) {
  const unsigned char* end = data + n;
  const unsigned char* p = data;
  size_t literal = 0;
  while (p < end) {
    const unsigned char* limit = end - p > static_cast<ptrdiff_t>(max_packet) ? p + max_packet : end;
    size_t run = packbits_run_length(p, limit);
    if ((run >= 3 && literal > 0) || literal >= max_packet) {
      emit(static_cast<signed char>(literal - 1), p - literal, literal);
      literal = 0;
    }
    if (run >= 3) {
      emit(static_cast<signed char>(1 - static_cast<int>(run)), p, run);
      p += run;
    } else {
      ++literal;
      ++p;
    }
  }
  if (literal > 0) emit(static_cast<signed char>(literal - 1), p - literal, literal);
}

}  // namespace

size_t packbits_run_length(const unsigned char* p, const unsigned char* limit) {
  const unsigned char* q = p + 1;
  while (q < limit && *q == *p) ++q;
  return static_cast<size_t>(q - p);
}

size_t packbits_encoded_size(const unsigned char* data, size_t n) {
  size_t total = 0;
  packbits_encode(data, n, [&](signed char h, const unsigned char*, size_t count) {
    total += h < 0 ? 2 : count + 1;
  });
  return total;
}

size_t packbits_write(c_stream& s, const unsigned char* data, size_t n) {
  size_t total = 0;
  packbits_encode(data, n, [&](signed char h, const unsigned char* bytes, size_t count) {
    unsigned char packet[max_packet + 1];
    packet[0] = static_cast<unsigned char>(h);
    size_t len = h < 0 ? 2 : count + 1;
    std::memcpy(packet + 1, bytes, len - 1);
    s.write(packet, len);
    total += len;
  });
  return total;
}

size_t packbits_read(c_stream& s, unsigned char* dest, size_t capacity, size_t packed_count) {
  size_t consumed = 0, out = 0;
  while (consumed < packed_count) {
    int h = static_cast<signed char>(read_byte(s));
    if (h < 0) {
      size_t n = static_cast<size_t>(1 - h);
      if (n > capacity - out) throw "error";
      std::memset(dest + out, read_byte(s), n);
      out += n;
      consumed += 2;
    } else {
      size_t n = static_cast<size_t>(h) + 1;
      if (n > capacity - out) throw "error";
      s.read(dest + out, n);
      out += n;
      consumed += n + 1;
    }
  }
  return out;
}
