// What every window that holds graphic controls does the same way on each
// backend: the list of its controls, and the paint loop that draws each
// control meeting the area being repainted. A control whose paint fails does
// not stop the others; its failure is handed back, to be shown once the
// window's paint is complete.
#pragma once

#include <exception>
#include <vector>

#include "platform/graphic_control.h"

class TControlHost : public TControlParent {
 public:
  void InsertControl(TGraphicControl& control) override;
  void RemoveControl(TGraphicControl& control) override;

 protected:
  // Takes every control off this window; each backend's destructor calls it
  // before its window goes.
  void DetachControls();
  // Paints, in insertion order, every control whose bounds meet area, and
  // returns the first failure. Show it (ShowFailure) only after the paint
  // has ended: the exception display runs a message loop, in which the
  // window may be destroyed.
  [[nodiscard]] std::exception_ptr PaintControls(const TRect& area);
  // Called after a control has left the list.
  virtual void ControlRemoved(TGraphicControl&) {}

 private:
  std::vector<TGraphicControl*> controls_;
};
