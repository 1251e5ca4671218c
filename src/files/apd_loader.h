#pragma once
// The APD reader: a flat stack of raster layers, each with name, blend mode, opacity, visibility
// and preserve-transparency and its pixels as one zlib stream, all numbers little-endian. The
// preview the file carries is skipped. A layer's stream is inflated one band of tile rows at a
// time straight into its tiles, so a layer is never held whole; the stream must give exactly the
// picture's pixels. A malformed file fails with "error" and leaves nothing behind.

#include <memory>

#include "files/psd_loader.h"

class c_read_stream;

namespace paint {

class Pic;
class Layer;
class TileMgr;

class ApdLoader : public PsdLoader {
 public:
  using PsdLoader::PsdLoader;

  // The signature, the version and the header block; creates the picture.
  void ReadHeader();
  void SkipPreview();
  // The layer header size and every layer, bottom first.
  void ReadLayers() override;
  void ReadLayer(Layer* layer);

  int header_layer_count = 0;
  int layer_header_size = 0;

 private:
  // Inflates the layer's stream of `size` bytes into its tiles.
  void inflate_pixels(Layer* layer, long long size);
};

// The whole read: returns the picture, which the caller owns. The caller recomposes it.
std::unique_ptr<Pic> load_apd(TileMgr* mgr, c_read_stream& in);
// Opens the file and reads it; the file's open failure passes through as the platform's error.
std::unique_ptr<Pic> load_apd_file(TileMgr* mgr, const AnsiString& path);

}  // namespace paint
