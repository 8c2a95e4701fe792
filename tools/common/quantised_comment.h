// The comment in which gifprep names the frames it quantised, and from
// which gifinfo --check reads them back to say that those frames are not the
// original's pixels: "gifprep quantised frames: 1-3, 7", a line a sub-block.
#pragma once

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/frame_ranges.h"

inline const std::string kQuantisedMark = "gifprep quantised frames: ";

// The comment's lines naming frames (sorted): every run, the runs past the
// mark cut at a run's end to about 200 characters a line, under the 255
// bytes of a sub-block.
inline std::vector<std::string> QuantisedLines(const std::vector<int>& frames) {
  const std::string list = FrameRanges(frames, 0);
  const std::string runs = list.substr(list.find(' ') + 1);
  std::vector<std::string> lines;
  for (size_t at = 0; at < runs.size();) {
    size_t end = runs.size();
    if (end - at > 200) end = runs.rfind(", ", at + 200);
    if (end == std::string::npos || end <= at) end = runs.size();
    lines.push_back(kQuantisedMark + runs.substr(at, end - at));
    at = end == runs.size() ? end : end + 2;
  }
  return lines;
}

// The frames below frame_count that the comment's lines name, sorted, each
// once; lines without the mark, and runs that are no frame numbers, are
// passed over.
inline std::vector<int> QuantisedFrames(const std::vector<std::string>& lines, int frame_count) {
  std::vector<int> frames;
  for (const std::string& line : lines) {
    if (line.compare(0, kQuantisedMark.size(), kQuantisedMark) != 0) continue;
    std::istringstream runs(line.substr(kQuantisedMark.size()));
    std::string run;
    while (std::getline(runs, run, ',')) {
      int first = 0, last = 0;
      const int n = std::sscanf(run.c_str(), " %d-%d", &first, &last);
      if (n < 1 || first < 0 || first >= frame_count) continue;
      if (n < 2) last = first;
      for (int j = first; j <= std::min(last, frame_count - 1); ++j)
        if (std::find(frames.begin(), frames.end(), j) == frames.end()) frames.push_back(j);
    }
  }
  std::sort(frames.begin(), frames.end());
  return frames;
}
