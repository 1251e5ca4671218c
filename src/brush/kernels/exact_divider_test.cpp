#include <gtest/gtest.h>

#include <random>

#include "brush/kernels/kernel_pixels.h"

namespace {

TEST(exact_divider, AgreesWithIntegerDivisionOnEdgesAndRandomInput) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<uint32_t> any;
  std::uniform_int_distribution<uint32_t> divisor(1, 131072);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t q = divisor(gen);
    const paint::dab::exact_divider d(q);
    const uint32_t n = any(gen);
    ASSERT_EQ(d(n), n / q) << n << " / " << q;
    // Exact multiples and their neighbours, where rounding of the reciprocal would show.
    const uint32_t m = (n / q) * q;
    ASSERT_EQ(d(m), m / q);
    if (m > 0) {
      ASSERT_EQ(d(m - 1), (m - 1) / q);
    }
  }
  EXPECT_EQ(paint::dab::exact_divider(65280)(4294967295u), 4294967295u / 65280u);
  EXPECT_EQ(paint::dab::exact_divider(1)(4294967295u), 4294967295u);
}

}  // namespace
