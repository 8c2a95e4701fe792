// The small picture of a file in gifinfo's report: the step of the pass
// that differs most, as a browser shows it, as the control shows it, and
// the browser's again, faded, with the differing pixels in magenta.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifinfo/check.h"

class WorstStep {
 public:
  // For CheckFile and CheckBrowserFile: keeps the first step with the most
  // differing pixels.
  StepHook Hook();
  // Writes the picture as a PNG, its cells no larger than kLargestCell on
  // their longer side; for a refused file (no step), the browser's first
  // frame beside an empty panel. False when there is nothing to show.
  bool WritePng(const CheckReport& report, const std::string& path) const;

  static constexpr int kLargestCell = 160;

 private:
  int differing_ = -1;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> control_, browser_;  // 0xRRGGBB, top row first
};
