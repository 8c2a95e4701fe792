// Frame numbers as an author reads them: runs as ranges ("3-200, 205").
#pragma once

#include <string>
#include <vector>

// "frame 4" or "frames 0, 1, 3-200"; frames ascending.
inline std::string FrameRanges(const std::vector<int>& frames) {
  std::string out = frames.size() == 1 ? "frame " : "frames ";
  for (size_t i = 0; i < frames.size();) {
    size_t j = i;
    while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
    if (i > 0) out += ", ";
    out += std::to_string(frames[i]);
    if (j > i) out += (j == i + 1 ? ", " : "-") + std::to_string(frames[j]);
    i = j + 1;
  }
  return out;
}
