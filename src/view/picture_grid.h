#pragma once
// The picture's perspective guide grid as the canvas view keeps it: the picture owns it through
// its keepsake slot, one grid at a time.

#include <memory>

namespace paint {

class Grid;
class Pic;

// The picture's current grid; null without a picture or a grid.
Grid* picture_grid(const Pic* pic);
// The grid becomes the picture's current one; the one it replaces is deleted.
void set_picture_grid(Pic* pic, std::unique_ptr<Grid> grid);

}  // namespace paint
