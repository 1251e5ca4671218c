#include "foundation/png_limits.h"

namespace paint {
namespace {

// Ancillary chunks libpng knows; listed, they are handled as unknown chunks and so skipped too.
// PLTE and tRNS are read (the expansion to BGR and alpha needs them).
constexpr png_byte skipped_chunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0"
    "tIME\0zTXt";
constexpr int skipped_chunk_count = 18;
static_assert(sizeof skipped_chunks == skipped_chunk_count * 5, "four letters and a nul per chunk");

// libpng's own defaults, set here so that a libpng built without them still has them. Image data is
// exempt from the chunk size: libpng bounds it by the picture's size. The side limit stays above the
// program's own, so that a picture past that gets the program's message, which names its size.
constexpr png_alloc_size_t chunk_byte_limit = 8000000;
constexpr png_uint_32 chunk_count_limit = 1000;
constexpr png_uint_32 side_limit = 1000000;

}  // namespace

void limit_png_reading(png_structp png) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped_chunks, skipped_chunk_count);
  png_set_chunk_malloc_max(png, chunk_byte_limit);
  png_set_chunk_cache_max(png, chunk_count_limit);
  png_set_user_limits(png, side_limit, side_limit);
}

}  // namespace paint
