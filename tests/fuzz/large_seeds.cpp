// Writes the large hostile shapes (tests/large_shapes.h) as seeds for the
// fuzz campaigns, so that mutations start from inputs of a megabyte:
//   large_seeds browser DIR   each shape as a file
//   large_seeds host DIR      each shape behind a host sequence that shows it
//                             with ShowGif and DisplayAnimatedGif, attaches
//                             and lets the clock run (host_harness.h)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/large_shapes.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "browser") != 0 && std::strcmp(argv[1], "host") != 0)) {
    std::fprintf(stderr, "usage: large_seeds browser|host DIR\n");
    return 2;
  }
  const bool host = std::strcmp(argv[1], "host") == 0;
  // ShowGif, DisplayAnimatedGif, attach, the message loop, 200 ms on the clock.
  const gifwriter::Bytes steps = {10, 100, 0, 0, 0, 2, 0, 6, 0, 7, 50};
  constexpr size_t kBytes = 1000000;
  for (const largeshapes::Shape& shape : largeshapes::Shapes()) {
    gifwriter::Bytes seed = host ? steps : gifwriter::Bytes{};
    const gifwriter::Bytes file = shape.make(kBytes);
    seed.insert(seed.end(), file.begin(), file.end());
    const std::string path = std::string(argv[2]) + "/large-" + shape.name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    if (!out) {
      std::fprintf(stderr, "large_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
