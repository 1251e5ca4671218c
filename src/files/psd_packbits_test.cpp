/*
 * Checks the fast encoder against packets written out by hand, then against the foundation's
 * encoder on random rows, where any differing byte fails.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files/psd_packbits.h"
#include "foundation/packbits.h"
#include "foundation/stream.h"

namespace {

std::string fast(const std::string& raw) {
  std::string out(paint::psd_packbits_max_size(raw.size()), '\0');
  // The buffer starts at the worst-case size the encoder requires and is then cut to the bytes
  // stored.
  out.resize(paint::psd_packbits_encode(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
  return out;
}

// The foundation's encoder, one byte at a time: the form the fast one must match.
std::string plain(const std::string& raw) {
  auto* memory = new TMemoryStream;
  c_write_stream out(memory);
  packbits_write(out, reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  out.flush();
  return memory->bytes();
}

}  // namespace

TEST(PsdPackBits, Packets) {
  EXPECT_EQ(fast(""), "");
  // The explicit length keeps the zero header byte, which would otherwise end the string.
  EXPECT_EQ(fast("A"), std::string("\x00" "A", 2));
  EXPECT_EQ(fast("aaa"), "\xFE" "a");
  EXPECT_EQ(fast("xyqqq"), std::string("\x01xy\xFEq", 5));
  EXPECT_EQ(fast(std::string(130, 'z')), "\x82z\xFEz");
  EXPECT_EQ(fast(std::string(128, 'z')), std::string("\x82z\x00z", 4));
}

TEST(PsdPackBits, SameBytesAsTheFoundationEncoderOnRandomRows) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::string raw;
    const size_t n = rng() % 700;
    while (raw.size() < n) {
      // About a quarter of the pieces may reach 300 bytes, enough to cross the 127-byte packet
      // limit.
      const size_t len = 1 + rng() % (rng() % 4 == 0 ? 300 : 6);
      if (rng() & 1)
        raw.append(len, static_cast<char>(rng() % 4));
      else
        for (size_t i = 0; i < len; ++i) raw += static_cast<char>(rng() % 3);
    }
    // The last piece may overshoot n.
    raw.resize(n);
    ASSERT_EQ(fast(raw), plain(raw)) << round;
  }
}
