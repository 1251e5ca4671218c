#include "foundation/memory_status.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

c_memory_status parse_meminfo(const char* text) {
  uint64_t mem_total = 0, mem_avail = 0, swap_total = 0, swap_free = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long kb = 0;
    char name[64];
    if (std::sscanf(line.c_str(), "%63[^:]: %llu", name, &kb) != 2) continue;
    uint64_t bytes = static_cast<uint64_t>(kb) * 1024;
    if (!std::strcmp(name, "MemTotal")) mem_total = bytes;
    else if (!std::strcmp(name, "MemAvailable")) mem_avail = bytes;
    else if (!std::strcmp(name, "SwapTotal")) swap_total = bytes;
    else if (!std::strcmp(name, "SwapFree")) swap_free = bytes;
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

hook<c_memory_status()> memory_status_hook([] {
  std::ifstream f("/proc/meminfo");
  std::stringstream text;
  text << f.rdbuf();
  return parse_meminfo(text.str().c_str());
});

c_memory_status get_memory_status() { return memory_status_hook(); }
