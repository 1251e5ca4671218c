#pragma once
// The PSD reader: 8 bits per channel, RGB or grayscale, raster layers, folders, one user mask per
// layer, alpha channels, the resolution and the current layer. It builds a new picture section by
// section and streams: a layer's channel rows are decoded straight into the layer's tiles (row
// by row, or band by band of 64 rows), so no plane is ever held whole. Every count and offset the file gives is
// checked against what remains of the file and against the limits before anything is allocated
// for it; a malformed file fails with "error", an unsupported variant with "nop".
//
// A loader lives on the caller's stack for one load and owns the picture until it is handed
// over; a failure deletes the partly built picture with the loader. The progress window exists
// for the loader's whole life.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "files/psd_form.h"
#include "document/tiles/tile.h"
#include "files/psd_planes.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"

class c_read_stream;

namespace paint {

class mapped_file;
class Pic;
class Layer;
class TileMgr;
class ScTiles;
class Tiles;

// What one layer record holds beyond the layer's own fields: its channel entries and, once the
// channel data has been scanned, where the planes lie. Lives until the layer is converted.
struct psd_record {
  struct channel {
    int16_t id = 0;
    uint32_t length = 0;  // stored data length, compression code included
    bool slotted = false;  // the plane that the layer takes for its id
    psd_plane plane;
  };
  Layer* layer = nullptr;
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  bool has_mask = false;
  int32_t mask_top = 0, mask_left = 0, mask_bottom = 0, mask_right = 0;
  unsigned char mask_default = 0, mask_flags = 0;
  std::vector<channel> channels;
  // The entry whose plane the layer takes for an id (-1, 0, 1, 2 or -2), or null.
  channel* slot(int id);
};

class PsdLoader {
 public:
  PsdLoader(TileMgr* mgr, c_read_stream* in);
  virtual ~PsdLoader();
  PsdLoader(const PsdLoader&) = delete;
  PsdLoader& operator=(const PsdLoader&) = delete;

  virtual void ReadLayers();
  virtual void ReadExtraInfo(Layer* layer, long long end);
  virtual void FinishLayer(psd_record& record);

  void ReadHeader();
  void ReadColorModeData();
  void ReadImageResources();
  void ReadLayerAndMaskInfo();
  void ReadImageData();
  // The layer count and every layer record (each layer inserted bottom first); sets the progress
  // bar up to count the layers. Empty for a file without layers.
  std::vector<psd_record> ReadLayerRecords();
  void ReadLayerRecord(psd_record& record);
  void ReadMaskData(psd_record& record);
  void ReadBlendingRanges(psd_record& record);
  // Finds where each channel's plane lies, from the stream's position on, and leaves the stream
  // after the record's channel data.
  void ReadChannelData(psd_record& record);
  void ChooseCurrentLayer();
  // Every section in file order, then the current layer.
  void ReadFile();
  std::unique_ptr<Pic> TakePic();

  bool ReadSignature(const char* signature);
  AnsiString ReadKey();
  // A length-byte string whose total size is padded to a multiple of `pad` (1 for none).
  std::string ReadPascalString(int pad);

  TileMgr* tile_mgr;
  c_read_stream* in;
  int channel_count = 0, width = 0, height = 0, depth = 0, color_mode = 0;
  bool grayscale = false;
  int layer_count = 0;
  bool negative_layer_count = false;
  std::vector<AnsiString> alpha_names;
  std::unique_ptr<Pic> pic;
  PsdForm form;
  int current_layer_index = 0;
  // The file's bytes when they are held in memory (load_psd_file_in_memory), else null: channel rows
  // are then decoded where they lie. Must hold the bytes of the stream `in` reads.
  const unsigned char* mapped = nullptr;
  // The mapping itself, when there is one: a layer's channel data is let go once converted.
  mapped_file* mapping = nullptr;
  // Layer channels are converted row by row straight into the tiles; false takes the earlier
  // form, a band of 64 decoded rows per channel at a time, which the tests compare it with.
  bool row_conversion = true;

 protected:
  // Charges the tile blocks a conversion is about to allocate against the load's byte limit.
  void charge(long long bytes);
  // Gives a layer tile a block and returns where its 64 x 64 pixels (blue, green, red, alpha) are
  // to be written: the block itself for a whole raw tile, else scratch that end_layer_tile moves
  // in through a view.
  unsigned char* begin_layer_tile(Tiles& grid, tile4* tile);
  void end_layer_tile(tile4* tile, const unsigned char* pixels);
  // Refuses a file whose count of layers (with `channels` channels) would take more memory for
  // their tile tables alone than the layered files' limit (files/layer_tables.h), which the
  // writers keep too.
  void check_layer_tables(long long count, long long channels) const;
  // Refuses a width and height whose plane would pass the pixel limit.
  void check_picture_size() const;
  void fill_layer_tiles(psd_record& record);
  void fill_layer_tiles_banded(psd_record& record);
  void fill_mask_tiles(psd_record& record);
  void fill_channel_tiles(ScTiles& grid, const psd_plane& plane);
  void check_folders();

  long long decoded_bytes_ = 0, decoded_limit_;
  std::optional<AnsiString> unicode_name_;  // of the record being read
  std::vector<unsigned char> scratch_;      // one tile of a compact kind, or of a mask
  std::vector<unsigned char> zeros_, opaque_;  // stand-ins for missing planes, one row
  std::vector<unsigned char*> blocks_;         // the blocks a band fills
  // What the plane readers read and decode into, kept from layer to layer: one for each of the
  // transparency and colour channels, one for masks and alpha channels.
  psd_row_buffers row_buffers_[5];
};

// The whole read: returns the picture, which the caller owns. The caller recomposes it.
std::unique_ptr<Pic> load_psd(TileMgr* mgr, c_read_stream& in);
// Opens the file and reads it; the file's open failure passes through as the platform's error.
// Channel rows are read a band at a time into buffers the readers reuse.
std::unique_ptr<Pic> load_psd_file(TileMgr* mgr, const AnsiString& path);
// The same read with the whole file first copied into memory of its own and the rows decoded
// where they lie there (the earlier form of load_psd_file; tests compare the two). Falls back to
// the stream when the file cannot be read whole.
std::unique_ptr<Pic> load_psd_file_in_memory(TileMgr* mgr, const AnsiString& path);

}  // namespace paint

// The most bytes of tile data a load may allocate: by default the memory the machine has free
// (with swap), so that a small file whose layers expand past it (a mask whose default fills the
// whole picture, layer after layer) is refused instead of exhausting the machine. The fuzz target
// lowers it.
extern hook<long long()> psd_decoded_byte_limit;
