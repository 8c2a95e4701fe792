// Plays a GIF through the browser family's control on the in-memory backend: a
// fresh backend, a host window, a panel in it, the control on the panel over
// a colour or transparent over what the host window shows, the load, the
// first paint, then the ticks on the virtual clock. gifinfo's --browser
// views and the tests set the control up through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/colors.h"
#include "gif/browser/browser_gif.h"
#include "platform/memory/memory_platform.h"

// What the tools show beneath a transparent animation (colour 0): squares of
// light and darker grey, 0x00RRGGBB, top row first.
std::vector<uint32_t> Checkerboard(int width, int height);

class BrowserPlay {
 public:
  struct Options {
    TColor Color = clBtnFace;
    // Colour 0: the control transparent, over a host window that shows
    // this, made for the screen's size once the file has loaded (0x00RRGGBB,
    // top row first). None: the colour shows.
    std::function<std::vector<uint32_t>(int width, int height)> Backdrop;
  };

  explicit BrowserPlay(Options options);
  BrowserPlay() : BrowserPlay(Options{}) {}
  ~BrowserPlay();
  BrowserPlay(const BrowserPlay&) = delete;
  BrowserPlay& operator=(const BrowserPlay&) = delete;

  // As Play's (tools/play/play.h): a load that keeps its error; the first
  // paint (the panel takes the screen's size); one tick on the clock; and a
  // pass, a step after the first paint and after each tick until the
  // animation rests or shows frame 0 again.
  bool Load(const std::string& path);
  bool LoadFromMemory(const uint8_t* data, size_t size, const std::string& name = "memory.gif");
  void Show();
  bool Tick();
  void OnePass(const std::function<void()>& step, int max_steps = 100000);

  const std::optional<std::string>& Error() const { return error_; }
  TBrowserGif& Control() { return control_; }
  // What is seen of the animation: the panel's pixels, and with a backdrop
  // the host window's where the panel is not there.
  const memory::Pixels& Image();
  const memory::Panel& Panel() const { return panel_; }
  TWindowHandle HostWindow() const { return host_; }
  // Milliseconds since the load returned.
  int64_t Elapsed() const { return memory::System::Instance().Now() - load_end_; }

 private:
  bool Loaded(const std::function<void()>& load);

  struct FreshBackend {
    FreshBackend() { memory::System::Instance().Reset(); }
  } fresh_;
  Options options_;
  TWindowHandle host_;
  memory::Panel panel_;
  TBrowserGif control_;
  memory::Pixels seen_;
  std::optional<std::string> error_;
  int64_t load_end_ = 0;
};
