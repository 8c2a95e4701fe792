/*
 * Copies the step with the most differing pixels while a check runs, then draws it as three panels
 * side by side. The hook has to have run through the check before WritePng is called; if it saw no
 * step, WritePng reads the file again for the browser's first frame.
 */
#include "tools/gifinfo/report_picture.h"

#include <algorithm>
#include <optional>

#include "reference/reference_view.h"
#include "tools/gifinfo/sheet.h"
#include "tools/imageio/png_writer.h"

namespace {

constexpr int kGap = 4;
constexpr uint32_t kPaper = 0xFFFFFF;

}  // namespace

// The hook holds this, so the object must stay in place until the check ends.
StepHook WorstStep::Hook() {
  return [this](const CheckStep& step, const memory::Pixels& control, const std::vector<uint32_t>& browser) {
    // Starting from -1, even a step without differences is kept once; a later step with an equal
    // count is not.
    if (step.Differing <= differing_) return;
    differing_ = step.Differing;
    width_ = control.Width;
    height_ = control.Height;
    control_.resize(control.Data.size());
    for (size_t i = 0; i < control_.size(); ++i) control_[i] = PackedRgb(control.Data[i]);
    browser_ = browser;
  };
}

bool WorstStep::WritePng(const CheckReport& report, const std::string& path) const {
  int w = width_, h = height_;
  std::vector<uint32_t> browser = browser_, control = control_;
  if (differing_ < 0) {
    if (!report.ControlError) return false;
    std::string error;
    const std::optional<reference::Animation> a = reference::ReadAnimation(report.File, &error);
    if (!a || a->Frames.empty() || a->Width <= 0 || a->Height <= 0) return false;
    reference::Compositor screens(*a);
    browser = reference::OverPage(screens.Show(0), report.Page);
    w = a->Width;
    h = a->Height;
    control.assign(browser.size(), SheetLayout::kNothingShown);
  }
  // The loops below index both pictures by the same w and h, so their sizes must agree first.
  if (w <= 0 || h <= 0 || browser.size() != static_cast<size_t>(w) * h || control.size() != browser.size())
    return false;
  // Small screens enlarged to about the sheet's size, large ones reduced:
  // a cell pixel then shows the first of its block, or magenta for a block
  // with any differing pixel.
  const int longer = std::max(w, h);
  const int zoom = std::clamp(SheetLayout::kSmallestCell / longer, 1, 32);
  // Rounded up: a 400 x 300 screen gives shrink 3 and 134 x 100 blocks, the last column holding a
  // single pixel's width.
  const int shrink = (longer + kLargestCell - 1) / kLargestCell;
  const int cw = (w + shrink - 1) / shrink * zoom, ch = (h + shrink - 1) / shrink * zoom;
  const int width = 3 * cw + 2 * kGap;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * ch, kPaper);
  for (int by = 0; by < ch / zoom; ++by)
    for (int bx = 0; bx < cw / zoom; ++bx) {
      const size_t first = static_cast<size_t>(by * shrink) * w + static_cast<size_t>(bx * shrink);
      bool marked = false;
      for (int y = by * shrink; y < std::min(h, (by + 1) * shrink) && !marked; ++y)
        for (int x = bx * shrink; x < std::min(w, (bx + 1) * shrink) && !marked; ++x) {
          const size_t p = static_cast<size_t>(y) * w + x;
          // A refused file has every pixel marked, whatever the browser's colour there.
          marked = report.ControlError.has_value() || control[p] != browser[p];
        }
      const uint32_t cells[3] = {browser[first], control[first], marked ? SheetLayout::kMarked : SheetLayout::Faded(browser[first])};
      // Each panel starts cw + kGap pixels after the one before; the gap keeps the paper colour.
      for (int c = 0; c < 3; ++c)
        for (int zy = 0; zy < zoom; ++zy)
          for (int zx = 0; zx < zoom; ++zx)
            pixels[static_cast<size_t>(by * zoom + zy) * width + c * (cw + kGap) + bx * zoom + zx] = cells[c];
    }
  try {
    WritePackedRgbPng(path, width, ch, pixels.data(), width);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}
