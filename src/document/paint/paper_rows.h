#pragma once
// One row of work pixels into tile bytes: the conversion every stored tile goes through, with a
// vector form and the plain statements it must match.

#include <cstdint>

#include "document/paint/paper.h"

namespace paint {

// The n pixels at p into n tile pixels at d (blue, green, red, alpha bytes: each the word's high
// byte). With kept alpha the alpha byte is kept[i], and where that is 0 the colour bytes at d
// stay. Picks the AVX2 form where the blend kernel level allows.
void store_colour_row(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n);

// The plain statements: the reference of the vector form and its tail.
void store_colour_row_plain(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n);

}  // namespace paint
