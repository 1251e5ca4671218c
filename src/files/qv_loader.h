#pragma once
// The reader of our older layered format (".qv", never written any more): a PSD container whose
// layer pixels are stored in a block of our own after the layer records, one block per layer in
// record order, and whose layers may be vector layers holding recorded pen strokes instead of
// pixels. Everything else (header, resources, records, masks, merged image) is the PSD reader's.
//
// Own block of a layer: a vector-layer byte. A vector layer then gives a big-endian stroke count,
// and per stroke a reserved byte, a big-endian point count and the points (four little-endian
// doubles: x, y, pressure, stamp). A raster layer gives, for every tile of the picture's grid
// (rows from the top, columns from the left), a byte: 0 empty, or 1 followed by a big-endian byte
// count and that many PackBits bytes that unpack to exactly four planes of 64 x 64 (blue, green,
// red, alpha). In the channel data that follows only a user mask carries rows; every other
// channel holds just its compression code.
//
// Any malformed field throws "error" (an unsupported variant "nop") and the partly built picture
// goes with the loader. The strokes of vector layers are drawn once the whole picture is read.

#include <memory>

#include "files/psd_loader.h"

namespace paint {

class c_qv_loader : public PsdLoader {
 public:
  using PsdLoader::PsdLoader;

  void ReadLayers() override;
  void FinishLayer(psd_record& record) override;
  void ReadLayerData(psd_record& record);

 private:
  void read_strokes(Layer* layer);
  void read_tiles(Layer* layer);
  void read_channel_data(psd_record& record);

  bool own_layers_ = false;  // while the layers of the file are read (not the merged image)
};

// The whole read; the caller owns the picture and recomposes it.
std::unique_ptr<Pic> load_qv(TileMgr* mgr, c_read_stream& in);
// Opens the file and reads it; the file's open failure passes through as the platform's error.
std::unique_ptr<Pic> load_qv_file(TileMgr* mgr, const AnsiString& path);

}  // namespace paint
