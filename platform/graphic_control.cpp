/*
 * Ties a windowless control to the parent that shows it, passing repaint requests up and fetching
 * the surface to draw on. Without a parent, requests do nothing and drawing is swallowed.
 */
#include "platform/graphic_control.h"

namespace {

// Where a control without a parent draws: nowhere.
class NullSurface final : public TSurface {
 public:
  void SelectPalette(TPalette&, bool) override {}
  void TransferIndices(const TDibHeader&, const uint8_t*, int, int, int, int) override {}
  void TransferRgb(const uint32_t*, int, int, const TRect&) override {}
};

}  // namespace

TGraphicControl::~TGraphicControl() { SetParent(nullptr); }

void TGraphicControl::SetParent(TControlParent* parent) {
  if (parent == parent_) return;
  // The old parent lets go before the new one takes over. The early return above keeps a repeated
  // call from inserting the control twice.
  if (parent_ != nullptr) parent_->RemoveControl(*this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->InsertControl(*this);
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TGraphicControl::Invalidate() {
  if (parent_ != nullptr) parent_->InvalidateRect(BoundsRect());
}

void TGraphicControl::Update() {
  if (parent_ != nullptr) parent_->Update();
}

TSurface& TGraphicControl::Canvas() {
  static NullSurface nowhere;
  return parent_ != nullptr ? parent_->ControlCanvas(*this) : nowhere;
}
