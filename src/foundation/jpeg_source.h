#pragma once

// What both JPEG decoders (the whole-image one and the row-by-row import) share: the scan limit,
// a source manager over bytes in memory whose end is an error, never grey padding, and the error
// manager that turns the library's errors into a jump back.

#include <csetjmp>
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

// libjpeg's error hook must not return: it longjmps back into the function that called setjmp on
// `jump`, with the library's message (or the scan limit's) in `message`. Such functions hold only
// trivially destructible locals; every C++ object lives in their callers.
struct jpeg_failure {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Errors jump back, messages stay silent, and the warnings of compressed data that stops early
// end the decoding as errors do (the library would go on with grey).
void install_jpeg_error_hooks(jpeg_failure& failure);

// A progress hook that ends the decoding of a file of more than jpeg_max_scans scans as an error.
void jpeg_watch_scans(j_common_ptr c);

// jpeg_create_decompress; false when memory runs out.
bool jpeg_create(jpeg_decompress_struct* d, jpeg_failure* failure);

}  // namespace paint
