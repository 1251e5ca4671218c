#pragma once
// One row of work pixels into tile bytes and back: the conversions every stored and every loaded
// tile goes through, each with a vector form and the plain statements it must match.

#include <cstdint>

#include "document/paint/paper.h"

namespace paint {

// The n pixels at p into n tile pixels at d (blue, green, red, alpha bytes: each the word's high
// byte). With kept alpha the alpha byte is kept[i], and where that is 0 the colour bytes at d
// stay. Picks the vector forms where the blend kernel level allows (512-bit byte permutes where
// the processor has them and no alpha is kept, else AVX2).
void store_colour_row(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n);

// The plain statements: the reference of the vector form and its tail.
void store_colour_row_plain(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n);

// The n tile pixels at s (blue, green, red, alpha bytes) into the n work pixels at p: each word the
// byte << 8, except that a pixel of alpha 0 becomes white (colour words 0xFFFF) with alpha 0; the
// accumulators 0; tag and spare bytes kept. Null s: every pixel white with alpha 0. Picks the
// vector form where the blend kernel level allows.
void load_colour_row(const unsigned char* s, paper_pixel* p, int n);

// The plain statements: the reference of the vector form and its tail.
void load_colour_row_plain(const unsigned char* s, paper_pixel* p, int n);

}  // namespace paint
