// What every window that holds graphic controls does the same way on each
// backend: the list of its controls, and the paint loop that draws each
// control meeting the area being repainted. A control whose paint fails is
// shown through the application's exception display; the others still paint.
#pragma once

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
  // Paints, in insertion order, every control whose bounds meet area.
  void PaintControls(const TRect& area);
  // Called after a control has left the list.
  virtual void ControlRemoved(TGraphicControl&) {}

 private:
  std::vector<TGraphicControl*> controls_;
};
