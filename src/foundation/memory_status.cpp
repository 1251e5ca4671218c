#include "foundation/memory_status.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The number after a name's colon as the scan "%63[^:]: %llu" reads it: white space, an optional
// sign, then at least one digit (strtoull's value, wrapped for a minus, saturated on overflow).
bool read_kb(const char* from, const char* end, unsigned long long& kb) {
  while (from < end && std::isspace(static_cast<unsigned char>(*from))) ++from;
  const char* digits = from;
  if (digits < end && (*digits == '+' || *digits == '-')) ++digits;
  if (digits >= end || !std::isdigit(static_cast<unsigned char>(*digits))) return false;
  kb = std::strtoull(from, nullptr, 10);
  return true;
}

}  // namespace

c_memory_status parse_meminfo(const char* text) {
  uint64_t mem_total = 0, mem_avail = 0, swap_total = 0, swap_free = 0;
  // Line by line; a line counts when it is "<name>: <number>" with a name of 1 to 63 characters
  // before its first colon. Only the four names read matter.
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(end - line)));
    const size_t n = colon ? static_cast<size_t>(colon - line) : 0;
    // The name first: the number of any other line is never needed.
    const std::string_view name(line, n);
    uint64_t* into = name == "MemTotal"       ? &mem_total
                     : name == "MemAvailable" ? &mem_avail
                     : name == "SwapTotal"    ? &swap_total
                     : name == "SwapFree"     ? &swap_free
                                              : nullptr;
    unsigned long long kb = 0;
    if (into && read_kb(colon + 1, end, kb)) *into = static_cast<uint64_t>(kb) * 1024;
    line = *end ? end + 1 : end;
  }
  if (mem_avail > mem_total) mem_avail = mem_total;
  c_memory_status s;
  s.total_phys = mem_total;
  s.avail_phys = mem_avail;
  s.load = mem_total ? static_cast<uint32_t>((mem_total - mem_avail) * 100 / mem_total) : 0;
  s.total_page_file = mem_total + swap_total;
  s.avail_page_file = mem_avail + swap_free;
  s.total_virtual = s.total_page_file;
  s.avail_virtual = s.avail_page_file;
  return s;
}

// The idle passes ask several times a second: the file stays open and each call reads it again
// from its start (the kernel makes the text anew for a read at 0) into a buffer on the stack. One
// read brings the whole text when the buffer holds it; a short read is its end. Should the first
// open fail, every call tries its own.
hook<c_memory_status()> memory_status_hook([] {
  static const int kept = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  const int fd = kept >= 0 ? kept : ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  char text[16384];
  size_t used = 0;
  if (fd >= 0) {
    while (used < sizeof text - 1) {
      const size_t want = sizeof text - 1 - used;
      const ssize_t n = ::pread(fd, text + used, want, static_cast<off_t>(used));
      if (n <= 0) break;
      used += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < want) break;
    }
    if (fd != kept) ::close(fd);
  }
  text[used] = 0;
  return parse_meminfo(text);
});

c_memory_status get_memory_status() { return memory_status_hook(); }
