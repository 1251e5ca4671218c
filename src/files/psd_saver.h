#pragma once
// The PSD writer: a picture as an 8-bit RGB layered file that the PSD reader reads back into the
// same layers, folders, masks, alpha channels, resolution and current layer, and that other
// programs open as an ordinary layered file. Names carry the tags of the layer's colour type and
// colour, and also go in Unicode so that other programs show them as they are.
//
// Layer pixels are written tile row by tile row as PackBits rows: a channel's row byte counts are
// filled in once its rows are out, so no channel plane and no encoded plane is held whole. The
// writer only reads the picture, apart from bringing stale composite tiles up to date before it
// writes the merged image. It writes into a stream that a safe-save writer commits only after
// success; every failure is thrown ("error" for what the format cannot hold) and leaves the
// target untouched.

#include <vector>

#include "files/psd_form.h"
#include "platform/ansi_string.h"

class c_write_stream;

namespace paint {

class CPicture;
class Pic;
class Layer;

// A 32-bit length placeholder: construction writes 0 and remembers where; end() writes the
// length of everything written since and returns to the end. A length beyond 32 bits is "error".
class c_save_len_b {
 public:
  explicit c_save_len_b(c_write_stream& out);
  void end();

 private:
  c_write_stream& out_;
  long long at_;
};

class PsdSaver {
 public:
  // One channel of a layer record whose data is still to be written.
  struct c_saver_channel {
    Layer* layer = nullptr;
    int row0 = 0, col0 = 0, row1 = 0, col1 = 0;  // tile rectangle, end exclusive
    int id = 0;
    long long length_at = 0;  // the record's length field for this channel
  };

  PsdSaver(Pic* pic, c_write_stream* out);
  virtual ~PsdSaver();
  PsdSaver(const PsdSaver&) = delete;
  PsdSaver& operator=(const PsdSaver&) = delete;

  virtual void WriteLayers();

  void WriteHeader();
  void WriteColorModeData();
  void WriteImageResources();
  void WriteLayerAndMaskInfo();
  void WriteImageData();
  void WriteLayerRecord(Layer* layer);
  void WriteMaskData(Layer* layer, const c_saver_channel* mask);
  void WriteName(Layer* layer);
  void WriteSectionDivider(Layer* layer);
  void WriteUnicodeName(Layer* layer);
  void WriteChannel(const c_saver_channel& channel);

  c_write_stream* out;
  Pic* pic;
  PsdForm form;
  std::vector<c_saver_channel> channels;

 private:
  // Writes the rows of one plane PackBits-encoded at the stream's end, taking them band by band
  // from fill(first row, row count, rows of `width` bytes); then writes their byte counts at
  // counts_at and returns to the end.
  template <typename Fill>
  void write_plane_rows(long long counts_at, int width, int rows, Fill fill);

 protected:
  // Brings every composite tile up to date, those never composed since the picture was made too.
  void recompose_stale_tiles();

 private:

  std::vector<unsigned char> band_, packed_;
  std::vector<uint16_t> counts_;
};

// Writes the picture; false, writing nothing, without one.
bool write_psd(Pic* pic, c_write_stream& out);
// The same for the picture behind the interface.
bool save_psd(CPicture* pic, c_write_stream& out);
// Saves through "<path>.qvtmp" and a rename; false when the file could not be put in place.
// A thrown failure leaves the target as it was.
bool save_psd_file(CPicture* pic, const AnsiString& path);

}  // namespace paint
