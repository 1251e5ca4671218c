#pragma once
// The channel planes of a PSD file as the reader meets them: where each plane's rows lie in the
// file, found by one pass over its compression code and row byte counts, and a reader that
// decodes the rows of a plane band by band, seeking to them, so no plane is ever held whole.

#include <cstddef>
#include <cstdint>
#include <vector>

class c_read_stream;

namespace paint {

// One plane: its rectangle's row width and row count, its compression and where its rows are.
struct psd_plane {
  int width = 0, height = 0;
  int compression = 0;            // 0 raw, 1 RLE
  long long rows_at = 0;          // file position of the first row's bytes
  std::vector<uint16_t> counts;   // RLE byte count of each row
};

// Reads a plane's compression code and (for RLE) its row byte counts at the stream's position,
// fills the plane and leaves the stream after the plane's data. Raw and RLE only ("nop" for any
// other code); a plane whose data would pass the end of the file or its counts the limits of a
// row gives "error" before anything is allocated for it.
void scan_psd_plane(c_read_stream& in, psd_plane& plane);

// Reads the row byte counts of `planes` RLE planes of one size stored back to back (the merged
// image), then places each plane's rows after the previous one's. Same checks as above.
void scan_psd_merged_planes(c_read_stream& in, int compression, std::vector<psd_plane>& planes);

// Hands out the rows of one plane in increasing order, decoded into a buffer it owns.
class psd_plane_rows {
 public:
  psd_plane_rows(c_read_stream& in, const psd_plane& plane);
  // Rows [first, first + count) of the plane, `width` bytes each, back to back. first must not
  // be below the end of the previous request.
  const unsigned char* read(int first, int count);
  // The same rows cut to the columns [from, to) of the plane: (to - from) bytes each. A plane
  // wider than the window is decoded without holding its whole rows.
  const unsigned char* read(int first, int count, int from, int to);

 private:
  // Reads the packed bytes of rows [first, first + count) into packed_ and returns their count.
  size_t read_packed(int first, int count);

  c_read_stream& in_;
  const psd_plane& plane_;
  int next_row_ = 0;          // the row that next_offset_ belongs to
  long long next_offset_ = 0;  // file position of that row's bytes
  std::vector<unsigned char> rows_, packed_;
};

}  // namespace paint
