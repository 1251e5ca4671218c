#pragma once
// A picture's layers: the layer record, its per-tile information, its mask, the picture's alpha
// channels and what a PSD file gave a layer. Layers live in the picture's layer list (which owns
// them) or, while removed, in the undo record that holds them.

#include <cstdint>
#include <memory>

#include "document/compose/blend_key.h"
#include "document/tiles/tiles.h"
#include "document/tiles/tile_info.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

class c_dib24;

namespace paint {

class Pic;
class LayerImage;
class LayerNode;
class c_pen_points;
class c_vec_object;
struct c_blend_func_data;

// The layer interface scripts and panels see. Owns the thumbnail and the pen strokes (deleted by
// Layer); registers itself in the application's layer registry for its lifetime.
class CLayer {
 public:
  CLayer();
  virtual ~CLayer();
  CLayer(const CLayer&) = delete;
  CLayer& operator=(const CLayer&) = delete;

  virtual void DetachObject(c_vec_object* object) = 0;
  virtual c_vec_object* NewVecObject() = 0;
  virtual Pic* GetPic() = 0;
  // Red, green, blue, alpha of the pixel at (x, y).
  virtual void GetPixel(int x, int y, unsigned char* rgba) = 0;
  virtual tile4* GetImageTile(int col, int row) = 0;
  virtual tile4* GetTile(int col, int row) = 0;
  virtual bool IsOpenFolder() { return false; }
  virtual bool IsFolder() { return false; }

  // A copy of the name; "" for a null layer.
  static AnsiString GetName(const CLayer* layer);

  int id = -1;
  unsigned char vector = 0;
  unsigned char pen_stroke = 0;
  AnsiString name;
  int kind = 0;  // 0 raster, 1 open folder, 2 closed folder, 3 folder end marker
  unsigned char clipping = 0;
  int depth = 0;
  unsigned char visible = 1;
  unsigned char listed = 1;
  unsigned char preserve_transparency = 0;
  unsigned char opacity = 255;
  unsigned char pass_through = 0;
  uint32_t blend_key = make_blend_key("norm");
  c_blend_func_data* blend_plugin = nullptr;  // not owned
  std::unique_ptr<c_dib24> thumbnail;
  ptrvector<c_pen_points> pen_strokes;  // owned, oldest first
};

// Per layer tile: how far compositing and the thumbnail have caught up with its changes.
struct LayerTileInfo {
  int32_t change_count = 1;
  int32_t composed_count = 0;
  uint8_t changed = 0;  // set when the tile is flagged and never cleared
  int32_t thumbnail_level = 0;
};

class LayerTilesInfo : public t_tile_info<LayerTileInfo> {
 public:
  using t_tile_info::t_tile_info;
};

// The layer's mask: a 1-byte grid from the picture's 1-byte pool. Owned by its layer.
class LayerMask {
 public:
  explicit LayerMask(class Layer* layer);  // throws "error" without a layer or picture
  virtual ~LayerMask();
  LayerMask(const LayerMask&) = delete;
  LayerMask& operator=(const LayerMask&) = delete;

  int default_value = 0;
  std::unique_ptr<ScTiles> grid;
  class Layer* layer;
  unsigned char flag1 = 0, flag2 = 0;  // switched off (compositing ignores the mask), inverted
};

// A named 1-byte channel of the picture. Owned by the picture's channel list.
class AlphaChannel {
 public:
  explicit AlphaChannel(Pic* pic);
  virtual ~AlphaChannel();
  AlphaChannel(const AlphaChannel&) = delete;
  AlphaChannel& operator=(const AlphaChannel&) = delete;

  std::unique_ptr<ScTiles> grid;
  Pic* pic;
  AnsiString name;
};

// A block of bytes kept from a PSD file to be written back. Owns its data (new[] of length bytes).
class c_psd_bytes {
 public:
  c_psd_bytes() = default;
  virtual ~c_psd_bytes();
  c_psd_bytes(const c_psd_bytes&) = delete;
  c_psd_bytes& operator=(const c_psd_bytes&) = delete;

  int32_t length = 0;
  unsigned char* data = nullptr;
};

// An additional-information block of a PSD layer record; owned by its layer.
class LayerExtraData : public c_psd_bytes {
 public:
  AnsiString key;
};

// An image-resource block of a loaded PSD file; owned by the picture.
class PsdImageResource : public c_psd_bytes {
 public:
  AnsiString name;
};

// One entry of the layer list: a raster layer, a folder or a folder's end marker. Owns its
// image (grids and objects), tile records, mask, thumbnail, clip cache, pen strokes, extra data
// and PSD record; refers to its picture, its compositing node and its blend plug-in.
class Layer : public CLayer {
 public:
  // Keeps what a PSD file gave the layer. Owns the channel entries and the mask record; the five
  // channel pointers point into the entry list.
  class c_psd_channel : public c_psd_bytes {
   public:
    int16_t id = 0;
  };
  struct c_psd_layer_mask {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    unsigned char default_color = 0, flags = 0;
  };
  class c_psd_data {
   public:
    c_psd_data() = default;
    virtual ~c_psd_data();
    c_psd_data(const c_psd_data&) = delete;
    c_psd_data& operator=(const c_psd_data&) = delete;
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    unsigned char opacity = 0, flags = 0;
    c_psd_channel* channel[4] = {};
    c_psd_channel* mask_channel = nullptr;
    c_psd_layer_mask* layer_mask = nullptr;  // owned
    uint32_t blend_range[2] = {};
    ptrvector<c_psd_channel> channels;  // owned
  };

  // Takes its serial from the picture's counter and its grids from the application's pool.
  explicit Layer(Pic* pic);
  ~Layer() override;

  void DetachObject(c_vec_object* object) override;
  c_vec_object* NewVecObject() override;
  Pic* GetPic() override { return pic; }
  void GetPixel(int x, int y, unsigned char* rgba) override;
  tile4* GetImageTile(int col, int row) override;
  tile4* GetTile(int col, int row) override;
  bool IsOpenFolder() override { return kind == 1; }
  bool IsFolder() override { return kind == 1 || kind == 2; }
  virtual bool IsClosedFolder() { return kind == 2; }
  virtual bool IsFolderEnd() { return kind == 3; }

  void AttachObject(c_vec_object* object);
  void SwapObjects(c_vec_object* a, c_vec_object* b);
  // The tile a reader should use at (col, row): the composed tile when objects make one.
  tile4* RefreshComposedTile(int col, int row);

  void UpdateOpacityTable();
  void RefreshListed();
  void FlagTile(int col, int row, int value);
  void PackTiles(uint32_t deadline);
  void UpdateThumbnail(int& budget, bool& done, int level);

  std::unique_ptr<Tiles> clip_cache;
  int serial;
  ptrvector<LayerExtraData> extra_data;  // owned
  std::unique_ptr<LayerImage> image;
  unsigned char eff_visible = 1;
  unsigned char eff_clipping = 0;
  unsigned char eff_opacity = 255;
  Layer* parent_folder = nullptr;
  LayerNode* node = nullptr;  // owned by the compositing tree
  int thumbnail_serial = -1;
  int thumbnail_level = 0;
  int thumbnail_scale = 0;
  std::unique_ptr<LayerMask> mask;
  uint32_t color_word = 0;
  // The raw opacity (0..128) an APD file gave the layer, written back unchanged so that an APD
  // round trip does not drift; -1 when none. Any opacity change sets it back to -1.
  int apd_opacity = -1;
  unsigned char opacity_table[256];
  Pic* pic;  // the owner picture
  std::unique_ptr<LayerTilesInfo> tile_info;
  c_psd_data psd;

 private:
  void render_thumbnail_tile(int col, int row, int level);
};

// The identity table folder blending uses; refilled by every UpdateOpacityTable.
extern unsigned char g_identity_opacity_table[256];

void layer_pixel_at(Layer* layer, int x, int y, unsigned char* rgba);
c_dib24* layer_thumbnail(Layer* layer);
int get_layer_count(Pic* pic);
Layer* get_layer_at(Pic* pic, int index);
CLayer* get_clayer_at(Pic* pic, int index);
bool is_folder_layer(Layer* layer);
// Whether the folder lies above the layer along its parent-folder links, at any depth.
bool layer_in_folder(const Layer* folder, const Layer* layer);
bool is_1bit_layer(Layer* layer);
bool is_8bit_layer(Layer* layer);
bool has_layer_mask(Layer* layer);
bool layer_has_stroke(Layer* layer, c_pen_points* stroke);
CLayer* find_clayer_by_name(Pic* pic, const AnsiString& name);
void move_layer_below(Layer* layer, Layer* other);
void move_layer_above(Layer* layer, Layer* other);
// The index move_layer_below / move_layer_above move the layer to (i its index, j the other's).
int move_below_index(int i, int j);
int move_above_index(int i, int j);

}  // namespace paint
