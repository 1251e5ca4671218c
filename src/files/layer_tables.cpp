/*
 * Works out the tile table bytes of a layered picture and compares them with one limit, so that
 * the check before saving and the number of layers named in its message rest on the same sums.
 */
#include "files/layer_tables.h"

#include <cstdio>

#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/tile.h"
#include "files/file_ui_hooks.h"
#include "foundation/cx_image.h"
#include "platform/language.h"

namespace paint {

namespace {

constexpr long long per_layer_tile = 2 * sizeof(tile4) + sizeof(LayerTileInfo);
constexpr long long per_channel_tile = sizeof(tile1);

}  // namespace

// With 4 layers, 5 channels and 2 x 3 tiles this is 6 times the sum of 4 layer shares and 5
// channel shares.
long long layer_table_bytes(long long tiles_x, long long tiles_y, long long layers, long long channels) {
  return (layers * per_layer_tile + channels * per_channel_tile) * tiles_x * tiles_y;
}

long long layer_table_limit() { return 2 * static_cast<long long>(image_byte_limit()); }

bool layer_tables_fit(long long tiles_x, long long tiles_y, long long layers, long long channels) {
  return layer_table_bytes(tiles_x, tiles_y, layers, channels) <= layer_table_limit();
}

bool layer_tables_writable(Pic& pic, long long channels) {
  const long long layers = pic.GetLayerCount();
  if (layer_tables_fit(pic.tiles_x, pic.tiles_y, layers, channels)) return true;
  // The most layers a picture of this size may have in a file.
  const long long tiles = static_cast<long long>(pic.tiles_x) * pic.tiles_y;
  // Solves the size formula for the layers, rounding down. With a limit of 1000, 4 tiles, 50 bytes
  // of channels and 60 per layer, (250 - 50) / 60 gives 3: three layers take 920 bytes, four 1160.
  // A negative result means the channels alone pass the limit, and is shown as 0.
  const long long most = (layer_table_limit() / tiles - channels * per_channel_tile) / per_layer_tile;
  char text[400];
  std::snprintf(text, sizeof text,
                tr("Nothing was saved: a picture of %d x %d pixels can be saved with at most %lld layers, and this "
                   "one has %lld. Merge or delete layers, then save again.",
                   "保存していません: %d x %d ピクセルの画像で保存できるレイヤーは %lld 枚までですが、この画像には "
                   "%lld 枚あります。レイヤーを結合するか削除してから、もう一度保存してください。"),
                pic.width, pic.height, most < 0 ? 0 : most, layers);
  file_message(text, tr("Save", "保存"));
  return false;
}

}  // namespace paint
