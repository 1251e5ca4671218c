#pragma once
// Byte streams for every binary file: buffered readers and writers over a platform stream, typed
// little-endian and big-endian helpers, length-prefixed texts, and io operations that let one
// routine serialise a record in both directions (it passes each field through io_int, io_byte,
// io_bool or io_string and assigns the result back).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/ansi_string.h"
#include "platform/file_stream.h"

// Owns its platform stream and deletes it with itself. The base reads and writes straight
// through; its io operations throw "nop". Reading past the end of the data throws "error".
class c_stream {
 public:
  // Takes ownership of s.
  explicit c_stream(TStream* s);
  virtual ~c_stream();
  c_stream(const c_stream&) = delete;
  c_stream& operator=(const c_stream&) = delete;

  virtual void read(void* dest, size_t n);
  virtual void write(const void* src, size_t n);
  virtual void skip(long long n);
  virtual long long position();
  virtual int io_int(int v);
  virtual unsigned char io_byte(unsigned char v);
  virtual bool io_bool(bool v);
  virtual AnsiString io_string(const AnsiString& text);

  // Bytes between the position and the end of the data.
  long long remaining();
  TStream* stream() { return stream_.get(); }

 protected:
  std::unique_ptr<TStream> stream_;
};

// Reads through a 1024-byte buffer; position() counts what the caller has taken, not what was
// fetched. A read that the data cannot satisfy throws "error" instead of handing out stale bytes.
class c_read_stream : public c_stream {
 public:
  static constexpr int buffer_size = 1024;

  explicit c_read_stream(TStream* s);
  ~c_read_stream() override;

  void read(void* dest, size_t n) override;
  void write(const void* src, size_t n) override;  // throws "error"
  void skip(long long n) override;
  long long position() override;
  int io_int(int v) override;
  unsigned char io_byte(unsigned char v) override;
  bool io_bool(bool v) override;
  AnsiString io_string(const AnsiString& text) override;

 private:
  std::unique_ptr<unsigned char[]> buffer_;
  int read_index_ = 0;
  int valid_ = 0;
  long long size_;  // of the underlying stream, taken once
};

// Writes through a 1024-byte buffer. The destructor flushes but cannot report a failure: a caller
// who must know that the bytes reached the stream calls flush() first (safe saving does).
class c_write_stream : public c_stream {
 public:
  static constexpr int buffer_size = 1024;

  explicit c_write_stream(TStream* s);
  ~c_write_stream() override;

  void read(void* dest, size_t n) override;  // throws "error"
  void write(const void* src, size_t n) override;
  void skip(long long n) override;
  long long position() override;
  int io_int(int v) override;
  unsigned char io_byte(unsigned char v) override;
  bool io_bool(bool v) override;
  AnsiString io_string(const AnsiString& text) override;
  virtual void seek(long long pos);

  // Hands the buffered bytes to the stream; throws the platform's EWriteError when it takes
  // fewer than given.
  void flush();

 private:
  std::unique_ptr<unsigned char[]> buffer_;
  int count_ = 0;
};

// Scratch space for a text of n bytes: inline below 256 bytes, else a heap block of n + 1.
class c_string_mem {
 public:
  explicit c_string_mem(size_t n);
  c_string_mem(const c_string_mem&) = delete;
  c_string_mem& operator=(const c_string_mem&) = delete;
  char* data() { return data_; }

 private:
  char inline_[256];
  std::unique_ptr<char[]> heap_;
  char* data_;
};

// Throws "error" unless n bytes remain to be read. Readers call it with every count taken from
// the data before they allocate for it.
void check_remaining(c_stream& s, long long n);

int read_int(c_stream& s);
int read_long(c_stream& s);
short read_short(c_stream& s);
signed char read_char(c_stream& s);
unsigned char read_uchar(c_stream& s);
unsigned char read_byte(c_stream& s);
bool read_bool(c_stream& s);  // any non-zero byte is true
double read_double(c_stream& s);
double read_float(c_stream& s);  // a 4-byte float, widened
// A 32-bit byte count and the bytes; a negative count gives "" and reads nothing more, a count
// beyond the data throws "error".
AnsiString read_string(c_stream& s);

void write_int(c_stream& s, int v);
void write_long(c_stream& s, int v);
void write_short(c_stream& s, short v);
void write_char(c_stream& s, signed char v);
void write_uchar(c_stream& s, unsigned char v);
void write_byte(c_stream& s, unsigned char v);
void write_bool(c_stream& s, bool v);
void write_double(c_stream& s, double v);
void write_float(c_stream& s, float v);
void write_string(c_stream& s, const AnsiString& text);
// Big-endian forms for the PSD writer.
void write_short_be(c_stream& s, short v);
void write_ushort_be(c_stream& s, unsigned short v);
void write_int_be(c_stream& s, int v);
