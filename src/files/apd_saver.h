#pragma once
// The APD writer: the header, a preview of the composite at most 180 pixels a side (halved until
// one side fits), then every layer of the list, bottom first, with its pixels as one zlib stream.
// The format has no folders, clipping, masks, alpha channels, pen strokes, colour types or
// resolution: folders and their end markers are written as empty normal layers, the rest is
// dropped. apd_keeps_everything says whether a picture loses anything that way, so that the save
// operation marks the picture saved only when it does not.
//
// A layer's pixels are compressed band by band (one tile row at a time) through a fixed output
// buffer, so neither the layer nor its compressed form is held whole. Like the PSD writer it
// writes into a stream that a safe-save writer commits only after success; every failure is
// thrown ("error") and leaves the target untouched.

#include "files/psd_saver.h"

class c_write_stream;

namespace paint {

class CPicture;
class Pic;
class Layer;

// The little-endian twin of c_save_len_b: construction writes a 32-bit 0 and remembers where;
// end() writes the length of everything written since and returns to the end. A length beyond
// 32 bits is "error".
class c_save_len {
 public:
  explicit c_save_len(c_write_stream& out);
  void end();

 private:
  c_write_stream& out_;
  long long at_;
};

class ApdSaver : public PsdSaver {
 public:
  // The compressor's output goes to the file in pieces of this size.
  static constexpr int out_buffer_size = 10000;

  using PsdSaver::PsdSaver;

  void WriteHeader();
  void WritePreview();
  void WriteLayers() override;
  void WriteLayer(Layer* layer);
  static int BlendIndex(const Layer* layer);

  // The size WritePreview gives a picture of w x h: both halved while both exceed 180.
  static void preview_size(int& w, int& h);
};

// Writes the picture; false, writing nothing, without one.
bool write_apd(Pic* pic, c_write_stream& out);
// The same for the picture behind the interface.
bool save_apd(CPicture* pic, c_write_stream& out);
// Saves through "<path>.qvtmp" and a rename; false when the file could not be put in place.
// A thrown failure leaves the target as it was.
bool save_apd_file(CPicture* pic, const AnsiString& path);

// The bytes of a layer name as the writer stores them (code page 932, at most 31 bytes, cut at a
// character boundary); the field holds them and zeros after.
std::string apd_stored_name(const AnsiString& name);

// Whether an APD file holds all of the picture: no folders, clipped layers, masks, alpha
// channels, pen strokes, one-bit or eight-bit layers, blend modes outside the format's table, a
// resolution other than a new picture's, or names the name field cannot hold as they are.
// A picture saved as APD is marked saved only when this holds, so that closing still asks.
bool apd_keeps_everything(const Pic& pic);

}  // namespace paint
