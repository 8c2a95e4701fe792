/*
 * Takes the browser control through load, first paint and timer ticks on the shared in-memory
 * backend. A load keeps its error as text, and Show reads it to decide whether the panel takes the
 * control's size, so a load comes first. With a backdrop, the host window's pixels are filled
 * beneath a transparent control, and Image reads what is seen there instead of the panel's own
 * pixels.
 */
#include "tools/play/browser_play.h"

#include "tools/play/load_error.h"

namespace {

// Stops at the shorter of the two and leaves the rest of the image as it was; 0x112233 becomes
// RGBColor(0x11, 0x22, 0x33).
void FillFromPacked(memory::Pixels& image, const std::vector<uint32_t>& pixels) {
  for (size_t i = 0; i < image.Data.size() && i < pixels.size(); ++i) {
    const uint32_t rgb = pixels[i];
    image.Data[i] = RGBColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  }
}

}  // namespace

// At y = 0, x = 7 gives 0 + 0, even and light; x = 8 gives 1 + 0, odd and darker.
std::vector<uint32_t> Checkerboard(int width, int height) {
  constexpr int kSquare = 8;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          (x / kSquare + y / kSquare) % 2 == 0 ? 0xCCCCCCu : 0x999999u;
  return pixels;
}

BrowserPlay::BrowserPlay(Options options)
    : options_(std::move(options)),
      host_(memory::System::Instance().CreateHostWindow(nullptr)),
      panel_(host_, clBtnFace) {
  control_.SetParent(&panel_);
  control_.SetColor(options_.Color);
  if (options_.Backdrop) control_.SetTransparent();
}

BrowserPlay::~BrowserPlay() {
  control_.SetParent(nullptr);
  memory::System::Instance().Reset();
}

bool BrowserPlay::Loaded(const std::function<void()>& load) {
  const std::optional<LoadError> raised = CatchLoadError([&] {
    load();
    // Inside the catch, so a load that throws skips it, and a standard exception from Backdrop
    // itself counts as a load error.
    if (options_.Backdrop) {
      const int w = control_.ScreenWidth(), h = control_.ScreenHeight();
      memory::Pixels& beneath = memory::System::Instance().WindowPixels[host_];
      beneath.Resize(w, h);
      FillFromPacked(beneath, options_.Backdrop(w, h));
    }
  });
  error_ = raised ? std::optional<std::string>(raised->Message) : std::nullopt;
  load_end_ = memory::System::Instance().Now();
  return !error_;
}

bool BrowserPlay::Load(const std::string& path) {
  return Loaded([&] { control_.LoadGif(path); });
}

bool BrowserPlay::LoadFromMemory(const uint8_t* data, size_t size, const std::string& name) {
  return Loaded([&] { control_.LoadGifFromMemory(name, data, size); });
}

// With a backdrop each call refills seen_, so a reference from an earlier call shows the new
// pixels.
const memory::Pixels& BrowserPlay::Image() {
  if (!options_.Backdrop) return panel_.Image();
  const TRect area = panel_.BoundsRect();
  seen_.Resize(area.Width(), area.Height());
  FillFromPacked(seen_, memory::System::Instance().Seen(host_, area));
  return seen_;
}

void BrowserPlay::Show() {
  // After a refused load the control may still name the refused screen:
  // the panel does not take that size (nothing shows on it).
  if (!error_) panel_.Resize(control_.Width(), control_.Height());
  memory::System::Instance().ProcessMessages();
}

bool BrowserPlay::Tick() { return memory::System::Instance().AdvanceToNextTick(); }

void BrowserPlay::OnePass(const std::function<void()>& step, int max_steps) {
  Show();
  step();
  for (int steps = 1; steps < max_steps && control_.Playing(); ++steps) {
    // Read before the tick, to tell a tick that only stops the timer from one that also changes
    // the frame, which still gets its step.
    const int shown = control_.FrameIndex();
    if (!Tick()) break;
    // The tick after the last frame of the last pass only stops the timer.
    if (!control_.Playing() && control_.FrameIndex() == shown) break;
    step();
    if (control_.FrameIndex() == 0) break;  // shown again once
  }
}
