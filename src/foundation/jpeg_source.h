#pragma once

// What both JPEG decoders (the whole-image one and the row-by-row import) share: the scan limit
// and a source manager over bytes in memory whose end is an error, never grey padding.

#include <cstddef>
#include <cstdio>  // jpeglib needs FILE and size_t declared first

#include <jpeglib.h>

namespace paint {

// A progressive file can hold any number of scans, each a pass over the whole picture; more than
// this is a file made to exhaust the decoder, not a picture.
constexpr int jpeg_max_scans = 500;

// A source manager over data[0, size): reading or skipping past the end raises the library's
// input-ended error through the decompressor's error manager.
jpeg_source_mgr jpeg_memory_source(const unsigned char* data, size_t size);

}  // namespace paint
