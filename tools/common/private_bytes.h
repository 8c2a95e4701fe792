// The process's private committed memory, summed region by region: Wine
// leaves the counters of GetProcessMemoryInfo empty. The stand-in host and
// the paint benchmark report what an animation holds with it.
#pragma once

#include <windows.h>

#include <cstddef>

inline size_t PrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;  // past the top of the address space
    at = next;
  }
  return total;
}
