/*
 * Passes debug text to a replaceable hook; a null pointer reaches it as an empty string.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstring>

hook<void(const char*)> debug_output_hook([](const char* text) {
  size_t n = std::strlen(text);
  std::fwrite(text, 1, n, stderr);
  if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
});

void OutputDebugStringA(const char* text) { debug_output_hook(text ? text : ""); }
