#pragma once
// The fixed-point steps the dab kernels share. Everything is unsigned 32-bit: a product or sum
// that passes 32 bits wraps, and the kernels' results are defined with that wrapping (the unions
// below stay exact under it because their true values never pass 2^32).

#include <cstdint>

namespace paint::dab {

// A 16-bit value on a 0..256 scale; 0 exactly for values up to 254.
inline uint32_t k8(uint32_t v) { return (v * 257u + 127u) >> 16; }

// A product of two 0..65280 values back on the 0..65280 scale.
inline uint32_t n16(uint32_t v) { return ((v >> 8) * 257u + 255u) >> 16; }

// The alpha of two coverages laid over each other on the 0..65535 scale.
inline uint32_t union16(uint32_t a, uint32_t c) { return ((a + c) * 65536u - a * c) >> 16; }

// The same on the 0..65280 scale; union255(0, 65280) is 65279.
inline uint32_t union255(uint32_t a, uint32_t c) { return n16(65280u * (a + c) - a * c); }

}  // namespace paint::dab
