// The bounds of the control's pass that gifinfo --check compares step by
// step, which gifprep's own yes-or-no comparison of a file keeps too.
#pragma once

#include <algorithm>
#include <cstddef>

#include "reference/reference_view.h"

// Beside the reference view, a step holds the browser's screen over the
// page, the control's image and the last one, the analysis' labels and the
// in-memory backend's surfaces: about this much a screen pixel.
constexpr size_t kStepBytesPerPixel = 16;

// Whether the steps of a pass over a's screen fit in what the reference
// view's reading of a left of the budget.
inline bool StepsWithinBudget(const reference::Animation& a) {
  return kStepBytesPerPixel * static_cast<size_t>(a.Width) * static_cast<size_t>(a.Height) <=
         reference::kBudget - std::min(a.BudgetUsed, reference::kBudget);
}
