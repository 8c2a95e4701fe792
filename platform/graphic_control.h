// A windowless control that paints on the window of its parent.
#pragma once

#include <functional>
#include <vector>

#include "platform/drawing.h"
#include "platform/messages.h"

class TGraphicControl;

// A window that holds graphic controls: it paints its own background over
// the area to be repainted, then the controls over it.
class TControlParent {
 public:
  virtual ~TControlParent() = default;
  virtual void InsertControl(TGraphicControl& control) = 0;
  virtual void RemoveControl(TGraphicControl& control) = 0;
  // Marks an area (client coordinates) for repainting; it is painted when
  // messages are next processed.
  virtual void InvalidateRect(const TRect& area) = 0;
  // Carries out at once the painting pending for this window.
  virtual void Update() = 0;
  // Marks the whole client area as drawn, dropping any pending repaint.
  virtual void ValidateClient() = 0;
  // Shapes the window: it is there only in rects (client coordinates; bands
  // of rows from the top, each band's rectangles of one height, left to
  // right, none touching another in its band), and beneath the rest what
  // lies under the window shows: its parent's own pixels, or windows
  // beneath it. Null: the whole window. A control that shapes the window
  // is alone on it; its removal makes the window whole again.
  virtual void SetRegion(const std::vector<TRect>* rects) = 0;
  // SetRegion, with paint drawing the control's part that changed with the
  // new shape: a window system may draw it more cheaply before the window
  // takes the shape, clipped to it, than right after.
  virtual void SetRegionAndPaint(const std::vector<TRect>* rects, const std::function<void()>& paint) {
    SetRegion(rects);
    paint();
  }
  // The control's drawing surface: origin at the control's top-left corner,
  // clipped to its bounds (and to the area being repainted during a repaint).
  virtual TSurface& ControlCanvas(TGraphicControl& control) = 0;
};

class TGraphicControl {
 public:
  TGraphicControl() = default;
  virtual ~TGraphicControl();
  TGraphicControl(const TGraphicControl&) = delete;
  TGraphicControl& operator=(const TGraphicControl&) = delete;

  void SetParent(TControlParent* parent);
  TControlParent* Parent() const { return parent_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

  // Requests a repaint of the control's area on its parent window.
  void Invalidate();
  // Carries out the painting pending for the parent window now.
  void Update();
  // Sends the control a message synchronously.
  void Perform(TMessage& message) { WndProc(message); }

  // Called by the parent whenever the control's area is to be drawn.
  virtual void Paint() = 0;

 protected:
  virtual void WndProc(TMessage& message) { (void)message; }
  // The control's drawing surface; one that draws nothing without a parent.
  TSurface& Canvas();

 private:
  TControlParent* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
