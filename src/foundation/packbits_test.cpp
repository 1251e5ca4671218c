#include <gtest/gtest.h>

#include <random>

#include "foundation/packbits.h"
#include "foundation/stream.h"

namespace {

std::string encode(const std::string& raw) {
  auto* mem = new TMemoryStream;
  c_write_stream w(mem);
  size_t n = packbits_write(w, reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  w.flush();
  EXPECT_EQ(n, mem->bytes().size());
  EXPECT_EQ(n, packbits_encoded_size(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
  return mem->bytes();
}

std::string decode(const std::string& packed, size_t capacity) {
  c_read_stream r(new TMemoryStream(packed));
  std::string out(capacity, '\0');
  packbits_read(r, reinterpret_cast<unsigned char*>(out.data()), capacity, packed.size());
  return out;
}

std::string bytes_of(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// No run of three: 0,1,0,1,...
std::string alternating(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 1);
  return s;
}

}  // namespace

TEST(PackBits, ExactEncodings) {
  struct {
    const char* what;
    std::string raw;
    std::string packed;
  } cases[] = {
      {"empty", "", ""},
      {"single byte", "A", bytes_of({0, 'A'})},
      {"run of 3", "aaa", bytes_of({0xFE, 'a'})},
      {"run of 127", std::string(127, 'z'), bytes_of({0x82, 'z'})},
      {"run of 128", std::string(128, 'z'), bytes_of({0x82, 'z', 0, 'z'})},
      {"run of 129", std::string(129, 'z'), bytes_of({0x82, 'z', 1, 'z', 'z'})},
      {"run of 130", std::string(130, 'z'), bytes_of({0x82, 'z', 0xFE, 'z'})},
      {"pair stays literal", "abbc", bytes_of({3, 'a', 'b', 'b', 'c'})},
      {"literal closed before a run", "xqqq", bytes_of({0, 'x', 0xFE, 'q'})},
      {"literal after a run", "qqqxy", bytes_of({0xFE, 'q', 1, 'x', 'y'})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.raw), c.packed) << c.what;
    EXPECT_EQ(decode(c.packed, c.raw.size()), c.raw) << c.what;
  }
}

TEST(PackBits, LiteralPacketsHoldAtMost127Bytes) {
  struct {
    size_t n;
    std::vector<size_t> literals;  // lengths of the packets in order
  } cases[] = {{127, {127}}, {128, {127, 1}}, {200, {127, 73}}, {254, {127, 127}}, {255, {127, 127, 1}}};
  for (const auto& c : cases) {
    std::string raw = alternating(c.n);
    std::string packed = encode(raw);
    size_t at = 0;
    for (size_t len : c.literals) {
      ASSERT_LT(at, packed.size());
      EXPECT_EQ(static_cast<unsigned char>(packed[at]), len - 1) << c.n;
      at += len + 1;
    }
    EXPECT_EQ(at, packed.size()) << c.n;
    EXPECT_EQ(decode(packed, c.n), raw);
  }
}

TEST(PackBits, RandomRoundTripsAndSizes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string raw;
    size_t n = rng() % 2000;
    while (raw.size() < n) {
      char b = static_cast<char>(rng() % 4);
      raw.append(rng() % 3 == 0 ? rng() % 300 + 1 : 1, b);
    }
    std::string packed = encode(raw);
    ASSERT_EQ(decode(packed, raw.size()), raw);
    EXPECT_LE(packed.size(), raw.size() + (raw.size() + 126) / 127);
  }
}

TEST(PackBits, DecoderHeadersAndOverflow) {
  // -128 repeats the next byte 129 times.
  EXPECT_EQ(decode(bytes_of({0x80, 'r'}), 129), std::string(129, 'r'));

  struct {
    const char* what;
    std::string packed;
    size_t capacity;
  } overflows[] = {
      {"run one past", bytes_of({0x80, 'r'}), 128},
      {"literal one past", bytes_of({2, 'a', 'b', 'c'}), 2},
      {"second packet past", bytes_of({0xFE, 'a', 0xFE, 'b'}), 5},
      {"truncated literal", bytes_of({5, 'a', 'b'}), 100},
      {"truncated run", bytes_of({0xFE}), 100},
  };
  for (const auto& c : overflows) {
    std::string out(c.capacity + 8, '#');
    c_read_stream r(new TMemoryStream(c.packed));
    try {
      packbits_read(r, reinterpret_cast<unsigned char*>(out.data()), c.capacity, c.packed.size() + 4);
      ADD_FAILURE() << c.what << ": no throw";
    } catch (const char* e) {
      EXPECT_STREQ(e, "error") << c.what;
    }
    EXPECT_EQ(out.substr(c.capacity), std::string(8, '#')) << c.what << ": wrote past the end";
  }
}

TEST(PackBits, DecodingStopsAtThePackedCount) {
  std::string packed = bytes_of({0xFE, 'a', 0, 'b', 0xFE, 'c'});
  c_read_stream r(new TMemoryStream(packed));
  std::string out(10, '.');
  packbits_read(r, reinterpret_cast<unsigned char*>(out.data()), out.size(), 4);
  EXPECT_EQ(out, "aaab......");
  EXPECT_EQ(r.position(), 4);
  // A count that ends inside a packet still finishes the packet.
  c_read_stream r2(new TMemoryStream(packed));
  std::string out2(10, '.');
  packbits_read(r2, reinterpret_cast<unsigned char*>(out2.data()), out2.size(), 3);
  EXPECT_EQ(out2, "aaab......");
}
