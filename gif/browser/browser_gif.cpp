// Loading, playing and painting of the browser family's control.
#include "gif/browser/browser_gif.h"

#include <algorithm>

#include "base/exceptions.h"
#include "base/files.h"
#include "gif/browser/browser_frames.h"
#include "gif/format/gif_image.h"
#include "gif/frame_clock.h"
#include "platform/application.h"

TBrowserGif::TBrowserGif() {
  Decoder_.SetQuirks(kBrowserQuirks);
  Decoder_.SetObserver(this);
  TimerWindow_ = AllocateUtilityWindow([this](TMessage& message) { TimerWndProc(message); });
}

TBrowserGif::~TBrowserGif() {
  StopTimer();
  Unshape();
  TimerWindow_.reset();
}

void TBrowserGif::LoadGif(const std::string& name) {
  ClearGif();
  const std::vector<uint8_t> data = ReadWholeFile(name);
  Load(data.data(), data.size());
}

void TBrowserGif::LoadGifFromMemory(const std::string&, const uint8_t* data, size_t size) {
  ClearGif();
  Load(data, size);
}

void TBrowserGif::Load(const uint8_t* data, size_t size) {
  try {
    Decoder_.Read(data, size);
    Loaded();
  } catch (...) {
    // The frames read before the failure go too, and the size of the
    // animation before.
    ClearGif();
    SetBounds(Left(), Top(), 0, 0);
    throw;
  }
}

void TBrowserGif::PassDone(const TGifImage&, int) { Application().ProcessMessages(); }

void TBrowserGif::ClearGif() {
  StopTimer();
  Paused_ = false;
  Decoder_.Clear();
  Compositor_.Reset(0, 0, 0);
  StandsAlone_.clear();
  CanvasBytes_ = 0;
  Shape_.Reset(0, 0);
  ShapeBytes_ = 0;
  Unshape();
  FrameIndex_ = -1;
  Passes_ = 1;
  Pass_ = 0;
  Invalidate();
}

void TBrowserGif::Loaded() {
  // The canvas: the logical screen, widened to the first frame as Chromium
  // widens it.
  const int width = Decoder_.CanvasWidth(), height = Decoder_.CanvasHeight();
  // Which frames a browser draws on their own, and room to keep what the
  // largest frame that restores covers.
  TFrameDependence dependence(width, height);
  StandsAlone_.reserve(static_cast<size_t>(Decoder_.FrameCount()));
  size_t saved = 0;
  for (int i = 0; i < Decoder_.FrameCount(); ++i) {
    const TBrowserFrameView view = BrowserViewOf(*Decoder_.GetFrame(i));
    StandsAlone_.push_back(dependence.Add(FootprintOf(view, width, height)) ? 1 : 0);
    if (view.Dispose == TBrowserDisposal::Previous)
      saved = std::max(saved, TBrowserCompositor::ShownPixels(view, width, height));
  }
  const uint64_t bytes = TBrowserCompositor::BytesFor(width, height, saved);
  // The canvas within the budget the frames had (kPixelBudget unless set
  // smaller); the shape of a transparent one, as SetTransparent counts it,
  // within kPixelBudget.
  const size_t budget = Decoder_.PixelBudget(), used = Decoder_.BudgetUsed();
  if (bytes > budget - std::min(used, budget)) throw EOutOfMemory();
  const uint64_t shape = Transparent_ ? TBrowserShape::BytesFor(width, height) : 0;
  if (bytes + shape > kPixelBudget - std::min(used, kPixelBudget)) throw EOutOfMemory();
  // The colour as the system gives it now (a system colour may have changed).
  Compositor_.SetColour(PackedRgb(ColorToRGB(Color_)));
  if (!Compositor_.Reset(width, height, saved)) throw EOutOfMemory();
  CanvasBytes_ = static_cast<size_t>(bytes);
  ShapeBytes_ = static_cast<size_t>(shape);
  Shape_.Reset(Transparent_ ? width : 0, height);
  // The control takes the canvas's size once the canvas is there: a file
  // whose canvas is refused leaves no control of that size behind.
  SetBounds(Left(), Top(), width, height);
  Passes_ = BrowserPasses(Decoder_.LoopCount());
  Pass_ = 0;
  FrameIndex_ = -1;
  if (Decoder_.FrameCount() == 0) {
    Reshape(TRect{0, 0, width, height});
    return;
  }
  Composite(0);
  if (Decoder_.FrameCount() > 1) StartTimer(FrameDelay());
  Invalidate();
}

int TBrowserGif::FrameDelay() const {
  if (FrameIndex_ < 0) return 0;
  return BrowserDelayMs(Decoder_.GetFrame(FrameIndex_)->ControlBlock.DelayTime);
}

void TBrowserGif::SetColor(TColor color) {
  Color_ = color;
  if (Transparent_) {
    Transparent_ = false;
    Shape_.Reset(0, 0);
    ShapeBytes_ = 0;
    Unshape();
  }
  SetBackground();
}

void TBrowserGif::SetTransparent() {
  if (!Transparent_) {
    const int width = Compositor_.Width(), height = Compositor_.Height();
    const uint64_t shape = TBrowserShape::BytesFor(width, height);
    const size_t used = Decoder_.BudgetUsed() + CanvasBytes_;
    if (shape > kPixelBudget - std::min(used, kPixelBudget)) throw EOutOfMemory();
    Transparent_ = true;
    ShapeBytes_ = static_cast<size_t>(shape);
    Shape_.Reset(width, height);
  }
  SetBackground();
}

void TBrowserGif::SetBackground() {
  Compositor_.SetBackground(PackedRgb(ColorToRGB(Color_)), Transparent_);
  const int shown = FrameIndex_;
  FrameIndex_ = -1;
  if (shown >= 0)
    Composite(shown);
  else
    Reshape(TRect{0, 0, Compositor_.Width(), Compositor_.Height()});
  Invalidate();
}

void TBrowserGif::Reshape(const TRect& changed, const TRect& paint) {
  if (!Transparent_) return PaintPart(paint);
  const bool moved = Shape_.Update(Compositor_.Pixels(), changed.Top, changed.Bottom);
  if (Parent() == nullptr) {
    Shaped_ = nullptr;
    return;
  }
  if (!moved && Shaped_ == Parent()) return PaintPart(paint);
  Parent()->SetRegionAndPaint(Shape_.GaveUp() ? nullptr : &Shape_.Rects(Left(), Top()), [&] { PaintPart(paint); });
  Shaped_ = Parent();
}

void TBrowserGif::Unshape() {
  if (Shaped_ != nullptr && Shaped_ == Parent()) Parent()->SetRegion(nullptr);
  Shaped_ = nullptr;
}

TBrowserFrameView TBrowserGif::View(int i) const {
  TBrowserFrameView view = BrowserViewOf(*Decoder_.GetFrame(i));
  view.StandsAlone = static_cast<size_t>(i) < StandsAlone_.size() && StandsAlone_[static_cast<size_t>(i)] != 0;
  return view;
}

TRect TBrowserGif::Composite(int i, bool paint) {
  if (i == FrameIndex_) return TRect{};
  TRect changed;
  int from = FrameIndex_;
  if (from < 0 || i < from) {
    // Going back starts again from frame 0, as a browser's new pass does.
    Compositor_.Clear();
    changed = TRect{0, 0, Compositor_.Width(), Compositor_.Height()};
    Compositor_.Draw(View(0));
    from = 0;
  }
  for (int j = from + 1; j <= i; ++j) {
    changed = Union(changed, Compositor_.Dispose(View(j - 1)));
    changed = Union(changed, Compositor_.Draw(View(j)));
  }
  FrameIndex_ = i;
  Reshape(changed, paint ? changed : TRect{});
  return changed;
}

bool TBrowserGif::Pause() {
  if (!TimerRunning_) return false;
  StopTimer();
  Paused_ = true;
  return true;
}

bool TBrowserGif::Resume() {
  if (!Paused_) return false;
  Paused_ = false;
  if (Decoder_.FrameCount() > 1) StartTimer(FrameDelay());
  return true;
}

bool TBrowserGif::ShowFrame(int frame) {
  if (frame < 0 || frame >= Decoder_.FrameCount()) return false;
  StopTimer();
  Paused_ = true;
  Composite(frame, true);
  return true;
}

void TBrowserGif::StartTimer(int delay) {
  FrameDue_ = TickCount();
  TimerRunning_ = true;
  SetTimerInterval(delay);
}

void TBrowserGif::SetTimerInterval(int interval) { SetAnimationTimer(TimerWindow_.get(), TimerInterval_, interval); }

void TBrowserGif::StopTimer() {
  TimerRunning_ = false;
  SetTimerInterval(0);
}

void TBrowserGif::TimerWndProc(TMessage& message) {
  // No guard across controls, as the classic family keeps: each animation
  // ticks on its own. A tick already queued when the timer stopped is
  // dropped.
  HandleTimerMessage(
      *TimerWindow_, message, nullptr,
      [this] {
        if (TimerRunning_) Tick();
      },
      [this] { StopTimer(); });
}

void TBrowserGif::Tick() {
  const uint32_t now = TickCount();
  int next = FrameIndex_ + 1;
  if (next >= Decoder_.FrameCount()) {
    // The last pass rests on its last frame.
    if (Passes_ != 0 && Pass_ + 1 >= Passes_) {
      StopTimer();
      return;
    }
    ++Pass_;
    next = 0;
  }
  const int delay = BrowserDelayMs(Decoder_.GetFrame(next)->ControlBlock.DelayTime);
  SetTimerInterval(NextFrameWait(now, FrameDue_, FrameDelay(), delay));
  Composite(next, true);
}

void TBrowserGif::PaintPart(const TRect& part) {
  if (part.IsEmpty() || Parent() == nullptr) return;
  Canvas().TransferRgb(Compositor_.Pixels(), Compositor_.Width(), Compositor_.Height(), part);
}

void TBrowserGif::Paint() {
  // A parent given after the load takes the shape at its first paint.
  if (Transparent_ && Shaped_ != Parent()) Reshape(TRect{});
  // The canvas, made once the load is done: a file without a picture shows
  // it empty, as an <img> of it shows nothing over the page.
  PaintPart(TRect{0, 0, Compositor_.Width(), Compositor_.Height()});
}
