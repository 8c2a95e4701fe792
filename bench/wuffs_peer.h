// Wuffs' GIF decoder, the benchmark's fastest peer: one load of a file's
// bytes, every frame decoded to colour indices. Only the benchmark links it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

struct PeerLoad {
  int Frames = 0;
  std::string Error;  // empty when the file decoded to its end
};

PeerLoad WuffsLoad(const uint8_t* data, size_t size);

}  // namespace bench
