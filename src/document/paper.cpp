#include "document/paper.h"

namespace paint {

c_paper::c_paper(Pic* owner, int width, int height)
    : tiles_x((width + 63) >> 6), tiles_y((height + 63) >> 6), pic(owner) {
  states = std::make_unique<c_paper_tiles_info>(tiles_x, tiles_y);
}

c_paper::~c_paper() = default;

// The surface keeps no pixels of its own yet: nothing can be painted, so no mask tile is used and
// there is no alpha to load.
bool c_paper::mask_tile_used(int, int) { return false; }

void c_paper::load_reference_alpha(Layer*, int, int) {}

void c_paper::reset_tile_states(int value) {
  for (size_t i = 0; i < states->count(); ++i) (*states)[i].state = value;
}

void c_paper::check_size(int width, int height) const {
  int columns = (width + 63) >> 6, rows = (height + 63) >> 6;
  if (tiles_x != columns || tiles_y != rows || states->cols() != columns || states->rows() != rows)
    throw "error";
}

void c_paper::bind_layer(Layer*) { reset_tile_states(0); }

void c_paper::stamp_tile(int col, int row, int counter) { states->get(col, row).stamp = counter; }

}  // namespace paint
