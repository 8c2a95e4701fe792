#include "gif/browser/browser_shape.h"

#include <algorithm>

#include "gif/browser/browser_compositor.h"

uint64_t TBrowserShape::BytesFor(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // A row of w pixels holds at most (w + 1) / 2 runs.
  const uint64_t most = (static_cast<uint64_t>(width) + 1) / 2 * static_cast<uint64_t>(height);
  return std::min<uint64_t>(most, kMaxRuns) * kBytesPerRun +
         static_cast<uint64_t>(height) * sizeof(std::vector<int32_t>);
}

void TBrowserShape::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = width_ > 0 ? std::max(height, 0) : 0;
  rows_.assign(static_cast<size_t>(height_), {});
  rows_.shrink_to_fit();
  runs_ = 0;
  gave_up_ = false;
  rects_.clear();
  rects_current_ = false;
}

bool TBrowserShape::Update(const uint32_t* canvas, int top, int bottom) {
  if (gave_up_) return false;
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  bool changed = false;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = canvas + static_cast<size_t>(y) * static_cast<size_t>(width_);
    scratch_.clear();
    // Four pixels at a time through the inside of a run.
    constexpr uint32_t kClear = TBrowserCompositor::kClear;
    for (int x = 0; x < width_;) {
      while (x + 4 <= width_ && (row[x] & row[x + 1] & row[x + 2] & row[x + 3] & kClear) != 0) x += 4;
      while (x < width_ && (row[x] & kClear) != 0) ++x;
      if (x == width_) break;
      const int start = x;
      while (x + 4 <= width_ && ((row[x] | row[x + 1] | row[x + 2] | row[x + 3]) & kClear) == 0) x += 4;
      while (x < width_ && (row[x] & kClear) == 0) ++x;
      scratch_.push_back(start);
      scratch_.push_back(x);
    }
    std::vector<int32_t>& kept = rows_[static_cast<size_t>(y)];
    if (kept == scratch_) continue;
    changed = true;
    runs_ = runs_ - kept.size() / 2 + scratch_.size() / 2;
    if (runs_ > kMaxRuns) {
      // Past what the budget counted for the shape: the window shows whole.
      gave_up_ = true;
      rows_ = {};
      runs_ = 0;
      rects_ = {};
      scratch_ = {};
      return true;
    }
    // The kept row takes the scratch's room; a row that shrank gives
    // back what it no longer needs only when it is much smaller.
    kept.swap(scratch_);
    if (kept.capacity() > 2 * kept.size() + 16) kept.shrink_to_fit();
  }
  if (changed) rects_current_ = false;
  return changed;
}

const std::vector<TRect>& TBrowserShape::Rects(int left, int top) {
  if (rects_current_ && left == rects_left_ && top == rects_top_) return rects_;
  rects_.clear();
  for (int y = 0; y < height_;) {
    const std::vector<int32_t>& runs = rows_[static_cast<size_t>(y)];
    int end = y + 1;
    while (end < height_ && rows_[static_cast<size_t>(end)] == runs) ++end;
    for (size_t i = 0; i < runs.size(); i += 2)
      rects_.push_back(TRect{left + runs[i], top + y, left + runs[i + 1], top + end});
    y = end;
  }
  rects_current_ = true;
  rects_left_ = left;
  rects_top_ = top;
  return rects_;
}
