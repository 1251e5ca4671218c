#pragma once
// PackBits run-length packing of image data. Packets: a signed header h, then for h >= 0 the
// h + 1 literal bytes, for h < 0 one byte repeated 1 - h times. The encoder writes literals of
// 1 to 127 bytes and runs of 3 to 127 (never the headers -127 and -128); the decoder takes every
// header, -128 included (129 repeats).

#include <cstddef>

class c_stream;

// How many bytes from p on, before limit, equal *p (at least 1).
size_t packbits_run_length(const unsigned char* p, const unsigned char* limit);
// Exactly what packbits_write would produce for the same bytes.
size_t packbits_encoded_size(const unsigned char* data, size_t n);
// Returns the number of bytes written.
size_t packbits_write(c_stream& s, const unsigned char* data, size_t n);
// Decodes packets until packed_count input bytes are consumed. A packet that would pass the end
// of the destination throws "error" before anything past it is touched; so does packed data that
// ends early. Returns the number of bytes decoded.
size_t packbits_read(c_stream& s, unsigned char* dest, size_t capacity, size_t packed_count);
