#pragma once
// The covered stretch of a coverage row: the columns from its first to its last covered pixel.
// A round tip leaves the ends of most rows uncovered, and the row painter skips them.

#include <cstdint>

namespace paint {

// Cuts columns a .. b - 1 of the row down to its covered stretch (a == b when none is covered):
// eight words at a time over the uncovered ends.
void covered_stretch(const uint16_t* cov, int& a, int& b);

// The same a word at a time: the reference of the form above.
void covered_stretch_plain(const uint16_t* cov, int& a, int& b);

}  // namespace paint
