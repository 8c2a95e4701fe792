// Plays a file on the in-memory backend as the control would, and writes
// what the control's area shows after the first paint and after each tick.
#pragma once

#include <optional>
#include <string>

#include "base/colors.h"

struct RenderResult {
  int steps = 0;
  std::optional<std::string> error;  // the load's error, if it raised one
  std::optional<std::string> note;   // why steps were not written, the load being fine
};

// Writes DIR/step-NNN.png and DIR/steps.json, first removing the step files
// an earlier render listed there; none when the load fails or the screen
// is empty. background: the control's colour (clBtnFace when no colour code
// is given).
RenderResult RenderAnimation(const std::string& file, const std::string& dir, TColor background);

// The same through the browser family's control: over background, or with none
// (colour 0, transparent) over a checkerboard.
RenderResult RenderBrowserAnimation(const std::string& file, const std::string& dir,
                                    std::optional<TColor> background);
