#pragma once
// What the fuzz targets of the layered picture files share: tile pools behind the application's
// pool hooks, limits that keep every input small enough to run quickly, and a quiet debug output.

#include <string>

#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "files/psd_loader.h"
#include "foundation/cx_image.h"
#include "foundation/stream.h"
#include "one_worker.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"

namespace fuzzing {

struct pools {
  paint::TileMgr mgr;
  paint::ScTileMgr sc_mgr;
};

inline pools& the_pools() {
  one_worker();
  static pools p;
  static hook_scope<hook<paint::TileMgr*()>> a(get_tile_mgr, [] { return &p.mgr; });
  static hook_scope<hook<paint::ScTileMgr*()>> b(get_sc_tile_mgr, [] { return &p.sc_mgr; });
  // Pictures of a thousand pixels a side reach every path; larger ones only spend time.
  static hook_scope<hook<size_t()>> planes(image_byte_limit, [] { return size_t{1} << 20; });
  static hook_scope<hook<long long()>> tiles(psd_decoded_byte_limit, [] { return 64LL << 20; });
  static hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
  return p;
}

// Reads the bytes with one of the readers (load_psd, load_apd).
template <typename Reader>
std::unique_ptr<paint::Pic> load(Reader reader, const std::string& bytes) {
  c_read_stream in(new TMemoryStream(bytes));
  return reader(&the_pools().mgr, in);
}

}  // namespace fuzzing
