#include "foundation/stream.h"

#include <bit>
#include <climits>
#include <cstring>

#include "foundation/base_helpers.h"

namespace {

template <typename U>
U load_le(const unsigned char* b) {
  U v = 0;
  for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
  return v;
}

template <typename U>
void store_le(unsigned char* b, U v) {
  for (size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <typename U>
U read_le(c_stream& s) {
  unsigned char b[sizeof(U)];
  s.read(b, sizeof b);
  return load_le<U>(b);
}

template <typename U>
void write_le(c_stream& s, U v) {
  unsigned char b[sizeof(U)];
  store_le(b, v);
  s.write(b, sizeof b);
}

template <typename U>
void write_be(c_stream& s, U v) {
  unsigned char b[sizeof(U)];
  for (size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<unsigned char>(v >> (8 * (sizeof(U) - 1 - i)));
  s.write(b, sizeof b);
}

}  // namespace

// ---- c_stream

c_stream::c_stream(TStream* s) : stream_(s) {}

c_stream::~c_stream() = default;

void c_stream::read(void* dest, size_t n) {
  if (n && stream_->Read(dest, static_cast<long long>(n)) != static_cast<long long>(n)) throw "error";
}

void c_stream::write(const void* src, size_t n) { stream_->WriteBuffer(src, static_cast<long long>(n)); }

void c_stream::skip(long long n) { stream_->Seek(n, soFromCurrent); }

long long c_stream::position() { return stream_->Position(); }

int c_stream::io_int(int) { throw "nop"; }
unsigned char c_stream::io_byte(unsigned char) { throw "nop"; }
bool c_stream::io_bool(bool) { throw "nop"; }
AnsiString c_stream::io_string(const AnsiString&) { throw "nop"; }

long long c_stream::remaining() {
  long long left = stream_->Size() - position();
  return left > 0 ? left : 0;
}

// ---- c_read_stream

c_read_stream::c_read_stream(TStream* s)
    : c_stream(s), buffer_(new unsigned char[buffer_size]), size_(stream_->Size()) {}

c_read_stream::~c_read_stream() = default;

void c_read_stream::read(void* dest, size_t n) {
  auto* out = static_cast<unsigned char*>(dest);
  size_t unread = static_cast<size_t>(valid_ - read_index_);
  if (n <= unread) {
    std::memcpy(out, buffer_.get() + read_index_, n);
    read_index_ += static_cast<int>(n);
    return;
  }
  size_t rest = n - unread;
  long long left = size_ - stream_->Position();
  if (left < 0 || static_cast<unsigned long long>(left) < rest) throw "error";  // nothing taken
  std::memcpy(out, buffer_.get() + read_index_, unread);
  read_index_ = valid_ = 0;
  out += unread;
  if (rest < static_cast<size_t>(buffer_size)) {
    long long fill = left < buffer_size ? left : buffer_size;
    if (stream_->Read(buffer_.get(), fill) != fill) throw "error";
    valid_ = static_cast<int>(fill);
    std::memcpy(out, buffer_.get(), rest);
    read_index_ = static_cast<int>(rest);
    return;
  }
  if (stream_->Read(out, static_cast<long long>(rest)) != static_cast<long long>(rest)) throw "error";
}

void c_read_stream::write(const void*, size_t) { throw "error"; }

void c_read_stream::skip(long long n) {
  long long target = position() + n;
  read_index_ = valid_ = 0;
  stream_->Seek(target, soFromBeginning);
}

long long c_read_stream::position() { return stream_->Position() - (valid_ - read_index_); }

int c_read_stream::io_int(int) { return read_int(*this); }
unsigned char c_read_stream::io_byte(unsigned char) { return read_byte(*this); }
bool c_read_stream::io_bool(bool) { return read_bool(*this); }
AnsiString c_read_stream::io_string(const AnsiString&) { return read_string(*this); }

// ---- c_write_stream

c_write_stream::c_write_stream(TStream* s) : c_stream(s), buffer_(new unsigned char[buffer_size]) {}

c_write_stream::~c_write_stream() {
  try {
    flush();
  } catch (...) {
    // Nothing can be reported from here; callers who care flush before.
  }
}

void c_write_stream::read(void*, size_t) { throw "error"; }

void c_write_stream::write(const void* src, size_t n) {
  if (count_ + n > static_cast<size_t>(buffer_size)) flush();
  if (n > static_cast<size_t>(buffer_size)) {
    stream_->WriteBuffer(src, static_cast<long long>(n));
    return;
  }
  if (n) std::memcpy(buffer_.get() + count_, src, n);
  count_ += static_cast<int>(n);
}

void c_write_stream::skip(long long n) {
  flush();
  stream_->Seek(n, soFromCurrent);
}

long long c_write_stream::position() { return stream_->Position() + count_; }

int c_write_stream::io_int(int v) {
  write_int(*this, v);
  return v;
}

unsigned char c_write_stream::io_byte(unsigned char v) {
  write_byte(*this, v);
  return v;
}

bool c_write_stream::io_bool(bool v) {
  write_bool(*this, v);
  return v;
}

AnsiString c_write_stream::io_string(const AnsiString& text) {
  write_string(*this, text);
  return text;
}

void c_write_stream::seek(long long pos) {
  flush();
  stream_->Seek(pos, soFromBeginning);
}

void c_write_stream::flush() {
  if (count_ == 0) return;
  int n = count_;
  count_ = 0;  // a failed flush is not retried by the destructor
  stream_->WriteBuffer(buffer_.get(), n);
}

// ---- texts

c_string_mem::c_string_mem(size_t n) : data_(inline_) {
  if (n >= sizeof inline_) {
    heap_.reset(new char[n + 1]);
    data_ = heap_.get();
  }
}

void check_remaining(c_stream& s, long long n) {
  if (n < 0 || n > s.remaining()) throw "error";
}

AnsiString read_string(c_stream& s) {
  int n = read_int(s);
  if (n <= 0) return AnsiString();
  check_remaining(s, n);
  c_string_mem mem(static_cast<size_t>(n));
  s.read(mem.data(), static_cast<size_t>(n));
  return string_from_bytes(mem.data(), n);
}

void write_string(c_stream& s, const AnsiString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) throw "error";
  write_int(s, static_cast<int>(text.size()));
  s.write(text.data(), text.size());
}

// ---- typed values

int read_int(c_stream& s) { return static_cast<int>(read_le<uint32_t>(s)); }
int read_long(c_stream& s) { return read_int(s); }
short read_short(c_stream& s) { return static_cast<short>(read_le<uint16_t>(s)); }
signed char read_char(c_stream& s) { return static_cast<signed char>(read_le<uint8_t>(s)); }
unsigned char read_uchar(c_stream& s) { return read_le<uint8_t>(s); }
unsigned char read_byte(c_stream& s) { return read_le<uint8_t>(s); }
bool read_bool(c_stream& s) { return read_le<uint8_t>(s) != 0; }
double read_double(c_stream& s) { return std::bit_cast<double>(read_le<uint64_t>(s)); }
double read_float(c_stream& s) { return std::bit_cast<float>(read_le<uint32_t>(s)); }

void write_int(c_stream& s, int v) { write_le(s, static_cast<uint32_t>(v)); }
void write_long(c_stream& s, int v) { write_int(s, v); }
void write_short(c_stream& s, short v) { write_le(s, static_cast<uint16_t>(v)); }
void write_char(c_stream& s, signed char v) { write_le(s, static_cast<uint8_t>(v)); }
void write_uchar(c_stream& s, unsigned char v) { write_le(s, v); }
void write_byte(c_stream& s, unsigned char v) { write_le(s, v); }
void write_bool(c_stream& s, bool v) { write_le(s, static_cast<uint8_t>(v ? 1 : 0)); }
void write_double(c_stream& s, double v) { write_le(s, std::bit_cast<uint64_t>(v)); }
void write_float(c_stream& s, float v) { write_le(s, std::bit_cast<uint32_t>(v)); }
void write_short_be(c_stream& s, short v) { write_be(s, static_cast<uint16_t>(v)); }
void write_ushort_be(c_stream& s, unsigned short v) { write_be(s, static_cast<uint16_t>(v)); }
void write_int_be(c_stream& s, int v) { write_be(s, static_cast<uint32_t>(v)); }
