// Frame numbers as an author reads them: runs as ranges ("3-200, 205").
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Runs shown before the rest is counted ("and 40 more"): a message stays
// readable however many frames it names.
constexpr size_t kFrameRuns = 12;

// "frame 4" or "frames 0, 1, 3-200"; frames in any order, each named once.
// Past most_runs runs, how many more frames; most_runs 0 names every run
// (for a list a program reads back).
inline std::string FrameRanges(std::vector<int> frames, size_t most_runs = kFrameRuns) {
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  std::string out = frames.size() == 1 ? "frame " : "frames ";
  size_t runs = 0;
  for (size_t i = 0; i < frames.size(); ++runs) {
    if (most_runs != 0 && runs == most_runs) {
      out += " and " + std::to_string(frames.size() - i) + " more";
      break;
    }
    size_t j = i;
    while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
    if (i > 0) out += ", ";
    out += std::to_string(frames[i]);
    if (j > i) out += (j == i + 1 ? ", " : "-") + std::to_string(frames[j]);
    i = j + 1;
  }
  return out;
}
