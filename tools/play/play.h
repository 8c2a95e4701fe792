// Plays a GIF on the in-memory backend as the plug-in shows it: a fresh
// backend, a panel, the control on it, the load, the first paint, then the
// animation's ticks on the virtual clock. Tests, the fuzz target and the
// tools all set a control up through this one helper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/colors.h"
#include "base/exceptions.h"
#include "gif/classic/animated_gif.h"
#include "gif/format/egif.h"
#include "platform/memory/memory_platform.h"

class Play {
 public:
  struct Options {
    TColor Color = clBtnFace;
    // The panel's size while the file loads. 0 x 0 is the plug-in's way: the
    // panel has no size during the load and takes the control's size after.
    int PanelWidth = 0;
    int PanelHeight = 0;
    // The control's pixel budget (TGifDecoder::kPixelBudget, as shipped).
    size_t PixelBudget = TGifDecoder::kPixelBudget;
  };

  // Resets the backend and puts a control with the colour on a new panel.
  explicit Play(Options options);
  Play() : Play(Options{}) {}
  // Takes the control off its panel and resets the backend.
  ~Play();
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;

  // Loads the file; an error the load raises is kept (Error()), not thrown.
  // Returns whether the load raised nothing.
  bool Load(const std::string& path);
  bool LoadFromMemory(const uint8_t* data, size_t size, const std::string& name = "memory.gif");

  // The first paint: a panel without a size takes the control's, and the
  // messages are processed, as the host's message loop would after the load.
  void Show();
  // Moves the clock to the next timer tick and delivers it. False when no
  // timer runs.
  bool Tick();
  // Show, then a tick at a time over one pass of the animation: step runs
  // after the first paint and after each tick, until the timer stops, or a
  // looping animation shows frame 0 again (that step included), or
  // max_steps steps have run.
  void OnePass(const std::function<void()>& step, int max_steps = 100000);

  const std::optional<std::string>& Error() const { return error_; }
  // The kind of the error the load raised, and for malformed data which:
  // what callers decide by.
  ErrorKind ErrorKindOf() const { return error_kind_; }
  std::optional<GifError> GifErrorOf() const { return gif_error_; }
  TAnimatedGif& Control() { return control_; }
  memory::Panel& Panel() { return panel_; }
  const memory::Pixels& Image() const { return panel_.Image(); }
  memory::System& System() { return memory::System::Instance(); }
  // Milliseconds since the load returned.
  int64_t Elapsed() const { return memory::System::Instance().Now() - load_end_; }

 private:
  bool Loaded(const std::function<void()>& load);

  // The first member: the backend is reset before the panel and the control
  // are made on it.
  struct FreshBackend {
    FreshBackend();
  } fresh_;
  bool sized_by_control_;
  memory::Panel panel_;
  TAnimatedGif control_;
  std::optional<std::string> error_;
  ErrorKind error_kind_ = ErrorKind::Other;
  std::optional<GifError> gif_error_;
  int64_t load_end_ = 0;
};
