// Which frames Chromium draws on their own. Its decoder (Skia's codec) works
// out for each frame the earlier frame whose screen it is drawn over, and
// draws a frame that nothing before it can show through (no transparent
// index, and covering the canvas or every earlier frame still on it) onto a
// clear canvas instead. For a frame whose data are whole that changes
// nothing: it covers all that could show. For one whose data break off it
// does: the pixels the data never reached show clear, not the frames below.
#pragma once

#include <cstddef>
#include <vector>

// What the rule reads of a frame.
struct TFrameFootprint {
  // The frame's rectangle clipped to the canvas (empty when off it).
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool HasTransparentIndex = false;
  // Its disposal as a browser reads it.
  bool ClearsToBackground = false;
  bool RestoresPrevious = false;
};

// The frames of one canvas, added in order.
class TFrameDependence {
 public:
  TFrameDependence(int width, int height) : width_(width), height_(height) {}
  // Adds the next frame; true when it is drawn on its own.
  bool Add(const TFrameFootprint& frame);

 private:
  struct Entry {
    TFrameFootprint Frame;
    // The frame it is drawn over; kNone when drawn on its own.
    size_t Required;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Walks over the chain of required frames are cut short past this many
  // steps (the frame is then drawn over the one reached), so that no file
  // makes the rule cost more than linear time.
  static constexpr int kMostSteps = 64;

  bool IsCanvas(const TFrameFootprint& f) const;

  int width_, height_;
  std::vector<Entry> frames_;
  // Per frame, the last frame at or before it that does not restore the
  // previous screen, or kNone: the screen a frame after it starts from.
  std::vector<size_t> last_kept_;
};
