/*
 * Keeps a window's controls as plain pointers that it neither owns nor deletes, and loops over
 * copies of the list because a control's own code may change it midway.
 */
#include "platform/control_host.h"

#include "base/rect.h"

void TControlHost::InsertControl(TGraphicControl& control) { controls_.push_back(&control); }

void TControlHost::RemoveControl(TGraphicControl& control) {
  auto it = std::find(controls_.begin(), controls_.end(), &control);
  // A control that isn't listed is ignored, and ControlRemoved is not called for it.
  if (it == controls_.end()) return;
  controls_.erase(it);
  ControlRemoved(control);
}

void TControlHost::DetachControls() {
  for (TGraphicControl* control : std::vector<TGraphicControl*>(controls_)) control->SetParent(nullptr);
}

std::exception_ptr TControlHost::PaintControls(const TRect& area) {
  std::exception_ptr failure;
  // A paint may take controls off this window: paint from a copy, skipping
  // those that have left.
  for (TGraphicControl* control : std::vector<TGraphicControl*>(controls_)) {
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) continue;
    if (Intersect(control->BoundsRect(), area).IsEmpty()) continue;
    try {
      control->Paint();
    } catch (...) {
      // A later failure is dropped; the loop goes on either way.
      if (!failure) failure = std::current_exception();
    }
  }
  return failure;
}
