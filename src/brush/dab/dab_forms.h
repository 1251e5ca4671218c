#pragma once
// Which form of each step of the dab path runs: the current one, or the one it replaced, which
// stays reachable so that tests compare the two byte for byte and benchmarks time them side by
// side. The program never leaves the current forms.

namespace paint {

struct dab_forms {
  // The straight pieces of a stroke's curves: the curve's bounds and walk area worked out once, a
  // segment's length only where a dab needs it, a segment inside the walk's rectangle kept whole
  // without clipping it, and the walk's steps between dabs in registers.
  bool stroke_pieces = true;
  // The pieces of a whole curve inside the picture (with lean_pieces): a piece's box checked
  // against the tiles already prepared in floating point, a piece's steps taken in one block with
  // the dab found on an estimate of the distance (the distance itself added up only where it is
  // wanted), and the segment's box and direction handed to the type only at a dab and when the
  // curve ends.
  bool counted_steps = true;
  // The halving of a whole curve walked in blocks (with counted_steps): each point's x and y (and
  // the ends' pressure and time) halved together in one register, a pending half kept as its
  // handles and end alone (its start is where the walk stands when it is taken up), a round of
  // pieces' ends found before they are walked, a piece's box tested in one register, and a piece
  // that ends well short of the spacing logged without the block's comparisons.
  bool paired_halves = true;
  // The normal kernel with the serial stamp (512-bit form): the tag bytes written by the colour
  // stores themselves, rather than by three stores of their own after them.
  bool stamp_in_stores = true;
  // The pieces of a curve drawn with fixed spacing and size (no pressure on either): what every
  // piece shares worked out once for the curve, and the walk along a piece that lies inside the
  // walk's rectangle stepped in one loop of its own.
  bool lean_pieces = true;
  // The 512-bit normal kernel: a group whose covered pixels are each empty or all but opaque
  // skips the steps that work the blend's terms out from alpha, the others take fewer steps to
  // them, and every quotient is taken in single precision (rather than in double where a divisor
  // is small).
  bool settled_groups = true;

  static dab_forms previous() {
    dab_forms f;
    f.stroke_pieces = false;
    f.counted_steps = false;
    f.paired_halves = false;
    f.stamp_in_stores = false;
    f.lean_pieces = false;
    f.settled_groups = false;
    return f;
  }
};

extern dab_forms g_dab_forms;

}  // namespace paint
