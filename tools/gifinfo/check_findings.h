// Between gifinfo --check's pass (check_analysis.cpp) and its findings
// (check_findings.cpp): what the pass keeps of each step, and the findings,
// with their words and fixes, made of it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gif/classic/animated_gif.h"
#include "gif/format/gif_image.h"
#include "platform/memory/memory_platform.h"
#include "reference/reference_view.h"
#include "tools/gifinfo/check.h"

// A step's differing pixels by cause.
using CauseCounts = std::array<int, kCauses>;

// A compared step of the pass.
struct StepRecord {
  CheckStep Step;
  CauseCounts Counts{};
  int Previous = -1;  // the frame shown at the step before
};

// Every step of the pass, compared or not: the frame and when it showed.
struct Shown {
  int Frame;
  int64_t TimeMs;
};

// What one pass of the control leaves for the findings.
struct PassRecord {
  std::vector<StepRecord> Steps;
  std::vector<Shown> AllSteps;
  memory::Pixels Last;  // the control's image at the last step
  // What the control shows at the furthest frame of the pass: where frames
  // it never reaches would have shown.
  memory::Pixels AtFurthest;
  bool RestsOnZero = false;  // after its one pass the control shows frame 0 again
};

// The colour the control gives an index of a frame: its local table, else
// the global one; entries the file does not fill are black.
uint32_t ControlColor(const TAnimatedGif& control, const TGifImage& frame, uint8_t index);

// The control refuses the file (its error in the report): why, in the
// author's words, and the copy gifprep writes.
void AddControlRefusal(CheckReport& report);

// The differences and notes of a pass, and the status they make.
void AddPassFindings(CheckReport& report, const reference::Animation& a, reference::Compositor& screens,
                     const PassRecord& pass, const TAnimatedGif& control);
