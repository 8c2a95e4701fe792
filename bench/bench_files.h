// Files the benchmark writes for itself, each standing for a kind the corpus
// lacks: flat art (few colours, long runs), many small frames, and a large
// interlaced image. The same bytes on every run and in both builds.
#pragma once

#include <string>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

namespace bench {

struct BenchFile {
  std::string Name;
  gifwriter::Bytes Data;
};

std::vector<BenchFile> GeneratedFiles();

}  // namespace bench
