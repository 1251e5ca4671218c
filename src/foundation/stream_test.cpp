/*
 * Checks the byte streams by writing to memory or a scratch file and comparing exact bytes,
 * positions and thrown texts. Most cases produce bytes with a writer, or list them by hand, and
 * then feed them to a fresh reader. Buffered output shows up in the underlying stream only after a
 * flush or a write too large for the buffer, so the helper that collects written bytes flushes
 * first. Failures are plain C strings, which a second helper turns into comparable text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/stream.h"
#include "test_support.h"

namespace {

// The text a call threw as a plain string, or "" when it threw nothing.
template <typename F>
std::string thrown_text(F&& f) {
  // Only a thrown C string is caught; an exception of another type leaves the helper and fails the
  // test.
  try {
    f();
  } catch (const char* e) {
    return e;
  }
  return "";
}

std::string bytes_of(std::initializer_list<int> list) {
  std::string s;
  // The list holds ints so that values above 127, such as 0xFF, can be written without a narrowing
  // error; the cast keeps the low byte.
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Writes through a c_write_stream and returns the bytes it produced.
template <typename F>
std::string written(F&& f) {
  // The writer owns the memory stream, so mem is valid only while w lives; the result is built
  // before w is destroyed.
  auto* mem = new TMemoryStream;
  c_write_stream w(mem);
  f(w);
  w.flush();
  return mem->bytes();
}

}  // namespace

TEST(Stream, TypedValuesHaveTheirByteOrder) {
  std::string out = written([](c_stream& w) {
    write_int(w, -2);
    write_long(w, 0x01020304);
    write_short(w, -3);
    write_char(w, -1);
    write_uchar(w, 200);
    write_byte(w, 7);
    write_bool(w, true);
    write_double(w, 1.0);
    write_float(w, -2.5f);
    write_short_be(w, 0x0102);
    write_ushort_be(w, 0xFFFE);
    write_int_be(w, 0x01020304);
  });
  // Little-endian up to the float: -2 gives FE FF FF FF, 1.0 ends in F0 3F and -2.5f is 00 00 20
  // C0. The last eight bytes come from the big-endian helpers, high byte first.
  EXPECT_EQ(out, bytes_of({0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0xFD, 0xFF, 0xFF, 200, 7, 1,
                           0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0x20, 0xC0, 1, 2, 0xFF, 0xFE,
                           1, 2, 3, 4}));

  c_read_stream r(new TMemoryStream(out));
  EXPECT_EQ(read_int(r), -2);
  EXPECT_EQ(read_long(r), 0x01020304);
  EXPECT_EQ(read_short(r), -3);
  EXPECT_EQ(read_char(r), -1);
  EXPECT_EQ(read_uchar(r), 200);
  EXPECT_EQ(read_byte(r), 7);
  EXPECT_TRUE(read_bool(r));
  EXPECT_EQ(read_double(r), 1.0);
  EXPECT_EQ(read_float(r), -2.5);
  // 4 + 4 + 2 + 1 + 1 + 1 + 1 + 8 + 4 = 26; the eight big-endian bytes stay unread.
  EXPECT_EQ(r.position(), 26);
  c_read_stream b(new TMemoryStream(bytes_of({0, 2, 255})));
  EXPECT_FALSE(read_bool(b));
  EXPECT_TRUE(read_bool(b));
  EXPECT_TRUE(read_bool(b));
}

TEST(Stream, StringsRoundTripAndCountsAreBounded) {
  std::string long_text(300, 'x');
  // A zero byte inside the text shows that the count, not a terminator, decides where it ends.
  long_text[150] = '\0';
  std::string out = written([&](c_stream& w) {
    write_string(w, "");
    write_string(w, "abc");
    write_string(w, long_text);
  });
  // Each text costs a 4-byte count plus its bytes: 4 + 0, 4 + 3 and 4 + 300.
  EXPECT_EQ(out.size(), 4u + 7u + 304u);
  c_read_stream r(new TMemoryStream(out));
  EXPECT_EQ(read_string(r), "");
  EXPECT_EQ(read_string(r), "abc");
  EXPECT_EQ(read_string(r), long_text);

  // A negative count is an empty text and reads nothing more.
  c_read_stream neg(new TMemoryStream(bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 'z'})));
  EXPECT_EQ(read_string(neg), "");
  EXPECT_EQ(read_uchar(neg), 'z');

  // A count beyond the data is refused before anything is allocated for it.
  for (std::string data : {bytes_of({4, 0, 0, 0, 'a', 'b', 'c'}), bytes_of({0xFF, 0xFF, 0xFF, 0x7F})}) {
    // The first data claims 4 bytes where 3 follow, the second claims 2147483647 where none do.
    c_read_stream bad(new TMemoryStream(data));
    EXPECT_EQ(thrown_text([&] { read_string(bad); }), "error");
  }
}

TEST(Stream, ReadPastTheEndThrowsInsteadOfReturningStaleBytes) {
  std::string data(1500, 'a');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  // With 1500 bytes of data, 1497 + 4 passes the end by one. 1000 + 501 also crosses the 1024-byte
  // buffer edge, 0 + 1501 asks for more than a buffer at once, and 1500 + 1 starts exactly at the
  // end.
  struct {
    size_t first, second;  // two reads; the second passes the end
  } cases[] = {{1497, 4}, {1000, 501}, {0, 1501}, {1500, 1}, {10, 2000}};
  for (const auto& c : cases) {
    c_read_stream r(new TMemoryStream(data));
    std::string got(c.first, '\0');
    r.read(got.data(), c.first);
    EXPECT_EQ(got, data.substr(0, c.first));
    std::string more(c.second, '\0');
    EXPECT_EQ(thrown_text([&] { r.read(more.data(), c.second); }), "error")
        << c.first << "+" << c.second;
    // Nothing was taken: the bytes that are there can still be read.
    EXPECT_EQ(r.position(), static_cast<long long>(c.first));
  }
  c_read_stream empty(new TMemoryStream);
  EXPECT_EQ(thrown_text([&] { read_int(empty); }), "error");
  // The unbuffered base must refuse a short read too: an int needs 4 bytes and only 2 are there.
  c_stream plain(new TMemoryStream(bytes_of({1, 2})));
  EXPECT_EQ(thrown_text([&] { read_int(plain); }), "error");
}

TEST(Stream, BufferedPositionSkipAndLargeReads) {
  qvtest::scratch_dir dir;
  std::string data(5000, '\0');
  // 251 does not divide the buffer size, so bytes 1024 apart differ and a chunk taken from the
  // wrong buffer load would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  qvtest::write_file(dir.file("d.bin"), data);

  c_read_stream r(new TFileStream(dir.file("d.bin"), fmOpenRead));
  char buf[3000];
  r.read(buf, 10);
  EXPECT_EQ(r.position(), 10);  // although a whole buffer was fetched
  EXPECT_EQ(r.remaining(), 4990);
  r.skip(100);
  EXPECT_EQ(r.position(), 110);
  EXPECT_EQ(read_uchar(r), 110 % 251);
  r.read(buf, 3000);  // larger than the buffer: straight from the file
  EXPECT_EQ(std::string(buf, 3000), data.substr(111, 3000));
  // 111 + 3000 = 3111 bytes are taken by now, so this returns to the start, behind anything the
  // buffer could still hold.
  r.skip(-3111);
  EXPECT_EQ(read_uchar(r), 0);

  auto* mem = new TMemoryStream;
  c_write_stream w(mem);
  w.write(data.data(), 1000);
  EXPECT_EQ(w.position(), 1000);
  EXPECT_EQ(mem->bytes().size(), 0u);  // still buffered
  w.write(data.data() + 1000, 2000);   // flushes, then bypasses the buffer
  EXPECT_EQ(mem->bytes(), data.substr(0, 3000));
  // Byte 2 is overwritten, the skip leaves byte 3 as it was, and byte 4 is overwritten, which the
  // last check reads back.
  w.seek(2);
  write_byte(w, 0xAA);
  w.skip(1);
  write_byte(w, 0xBB);
  w.flush();
  EXPECT_EQ(mem->bytes().substr(0, 5), data.substr(0, 2) + "\xAA" + data[3] + "\xBB");
}

TEST(Stream, DirectionMisuseAndIoOperations) {
  // One routine serves both directions: a writer stores the field it is given, a reader ignores it
  // and returns the value from the data.
  struct rec {
    int i = 0;
    unsigned char b = 0;
    bool f = false;
    AnsiString s;
    void io(c_stream& st) {
      i = st.io_int(i);
      b = st.io_byte(b);
      f = st.io_bool(f);
      s = st.io_string(s);
    }
  };
  rec a{-5, 9, true, "name"};
  std::string bytes = written([&](c_stream& w) { a.io(w); });
  // Starts from defaults that differ from a in each field, so a match can only come from the
  // stream.
  rec back;
  c_read_stream r(new TMemoryStream(bytes));
  back.io(r);
  EXPECT_EQ(back.i, -5);
  EXPECT_EQ(back.b, 9);
  EXPECT_TRUE(back.f);
  EXPECT_EQ(back.s, "name");

  char c = 0;
  EXPECT_EQ(thrown_text([&] { r.write(&c, 1); }), "error");
  c_write_stream w(new TMemoryStream);
  EXPECT_EQ(thrown_text([&] { w.read(&c, 1); }), "error");
  c_stream plain(new TMemoryStream);
  EXPECT_EQ(thrown_text([&] { plain.io_int(1); }), "nop");
  EXPECT_EQ(thrown_text([&] { plain.io_byte(1); }), "nop");
  EXPECT_EQ(thrown_text([&] { plain.io_bool(true); }), "nop");
  EXPECT_EQ(thrown_text([&] { plain.io_string("x"); }), "nop");
}

TEST(Stream, CheckRemaining) {
  c_read_stream r(new TMemoryStream(std::string(8, 'q')));
  read_int(r);
  // Four of the eight bytes are left, so asking for exactly 4 must pass; a throw here would fail
  // the test.
  check_remaining(r, 4);
  EXPECT_EQ(thrown_text([&] { check_remaining(r, 5); }), "error");
  // A negative count is below what remains, so a plain comparison would let it through; it has to
  // be refused separately.
  EXPECT_EQ(thrown_text([&] { check_remaining(r, -1); }), "error");
}
