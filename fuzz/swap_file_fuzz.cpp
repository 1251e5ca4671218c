// Undo swap files live in a temporary folder where other programs, a full disk or a crash can
// damage them. The first byte picks the record's grid (even: 4-byte image copies, odd: 1-byte
// selection copies), the rest stands in for its swap file. Reading back must succeed exactly
// when the bytes are the ones written, and otherwise leave every swapped-out tile empty.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/undo/record_test_fixtures.h"
#include "document/tiles/tile_view.h"
#include "platform/file_stream.h"

using namespace paint;

namespace {

template <class Entry, class Grid, class Mgr, class Fill>
void read_back(const std::string& file, int side, Fill fill) {
  Mgr mgr;
  Grid grid(&mgr, side, side);
  fill(grid, mgr);
  const int filled = tiletest::tiles_with_data(grid);
  Entry entry(nullptr, &grid);
  TMemoryStream written;
  tiletest::swap_out(entry, written);

  TMemoryStream in(file);
  bool ok = false;
  try {
    ok = entry.ReadBack(in);
  } catch (const EStreamError&) {
  }
  if (ok != (file == written.bytes())) std::abort();
  if (tiletest::tiles_with_data(grid) != (ok ? filled : 0)) std::abort();
  for (int r = 0; ok && r < side; ++r)
    for (int c = 0; c < side; ++c) t_tile_r<64, Grid::tile_type::bytes_per_pixel> view(grid.get(c, r));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    read_back<c_utf_select_paint, ScTiles, ScTileMgr>(file, 2, tiletest::fill_select_grid);
  else
    read_back<c_utf_paint, Tiles, TileMgr>(file, 3, tiletest::fill_paint_grid);
  return 0;
}
