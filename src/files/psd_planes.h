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

// The PackBits row decoders of the plane reader, for tests: exactly `width` bytes from exactly
// `packed` bytes, else "error"; source and destination need psd_row_slack bytes of room after
// them, which the decoders may overwrite. `wide` takes the form with 32-byte moves and no branch
// between the packet kinds, where the processor has them (psd_wide_rows); the reader uses it then.
constexpr size_t psd_row_slack = 160;
void decode_psd_row(const unsigned char* src, size_t packed, unsigned char* dst, size_t width, bool wide);
bool psd_wide_rows();

// The buffers a plane reader reads and decodes into. A reader given them by its owner works in
// them and hands them back grown, so the planes of the next layer find their pages present
// instead of each plane faulting in memory of its own.
struct psd_row_buffers {
  std::vector<unsigned char> rows, packed;
};

// Hands out the rows of one plane in increasing order, decoded into a buffer it owns (or borrows,
// `buffers`, for its life). With the file's bytes mapped (`mapped`, null for none), packed rows are
// decoded where they lie instead of being read through the stream first.
class psd_plane_rows {
 public:
  psd_plane_rows(c_read_stream& in, const psd_plane& plane, const unsigned char* mapped = nullptr,
                 psd_row_buffers* buffers = nullptr);
  ~psd_plane_rows();
  psd_plane_rows(const psd_plane_rows&) = delete;
  psd_plane_rows& operator=(const psd_plane_rows&) = delete;
  // Rows [first, first + count) of the plane, `width` bytes each, back to back. first must not
  // be below the end of the previous request.
  const unsigned char* read(int first, int count);
  // The same rows cut to the columns [from, to) of the plane: (to - from) bytes each. A plane
  // wider than the window is decoded without holding its whole rows.
  const unsigned char* read(int first, int count, int from, int to);

  // Row by row: begin_band makes rows [first, first + count) ready (their packed bytes read, or
  // for raw planes the rows cut to [from, to)); row then gives each of them, in increasing order,
  // cut to the columns [from, to), in a buffer of one row. first must not be below the end of the
  // previous band. Every row of a band must be taken before the next band.
  void begin_band(int first, int count, int from, int to);
  const unsigned char* row(int r);

 private:
  // Makes the packed bytes of rows [first, first + count) available from packed_at_ on and
  // returns their count.
  size_t read_packed(int first, int count);

  c_read_stream& in_;
  const psd_plane& plane_;
  int next_row_ = 0;          // the row that next_offset_ belongs to
  long long next_offset_ = 0;  // file position of that row's bytes
  std::vector<unsigned char> rows_, packed_;
  const unsigned char* mapped_;
  psd_row_buffers* borrowed_;
  const unsigned char* packed_at_ = nullptr;  // the packed bytes of the current rows
  // The band that begin_band made ready: its rows, window, next row and where its packed bytes
  // continue.
  int band_first_ = 0, band_end_ = 0, band_next_ = 0, from_ = 0, to_ = 0;
  const unsigned char* band_src_ = nullptr;
};

}  // namespace paint
