/*
 * Plays the classic control on the shared in-memory backend, keeping what a load raised as text,
 * kind and GIF fault. Every load goes through Loaded, whose result Show then uses when it sizes
 * the panel.
 */
#include "tools/play/play.h"

#include "tools/play/load_error.h"

// Both sizes must be 0 for the panel to follow the control; a 0 x 50 panel stays as given.
Play::Play(Options options)
    : sized_by_control_(options.PanelWidth == 0 && options.PanelHeight == 0),
      panel_(options.PanelWidth, options.PanelHeight) {
  control_.SetParent(&panel_);
  control_.SetColor(options.Color);
  control_.Decoder().SetPixelBudget(options.PixelBudget);
}

Play::FreshBackend::FreshBackend() { memory::System::Instance().Reset(); }

Play::~Play() {
  control_.SetParent(nullptr);
  memory::System::Instance().Reset();
}

bool Play::Loaded(const std::function<void()>& load) {
  const std::optional<LoadError> raised = CatchLoadError(load);
  error_ = raised ? std::optional<std::string>(raised->Message) : std::nullopt;
  // Other also stands for no error, so only error_ tells whether the load failed.
  error_kind_ = raised ? raised->Kind : ErrorKind::Other;
  gif_error_ = raised ? raised->Gif : std::nullopt;
  load_end_ = memory::System::Instance().Now();
  return !error_;
}

bool Play::Load(const std::string& path) {
  return Loaded([&] { control_.SetFileName(path); });
}

bool Play::LoadFromMemory(const uint8_t* data, size_t size, const std::string& name) {
  return Loaded([&] { control_.LoadGifFromMemory(name, data, size); });
}

void Play::Show() {
  // After a refused load the control may still name the refused screen:
  // the panel does not take that size (nothing shows on it).
  if (sized_by_control_ && !error_) panel_.Resize(control_.Width(), control_.Height());
  memory::System::Instance().ProcessMessages();
}

bool Play::Tick() { return memory::System::Instance().AdvanceToNextTick(); }

void Play::OnePass(const std::function<void()>& step, int max_steps) {
  Show();
  step();
  // Tick comes last in the condition, so reaching max_steps or a zero interval leaves the clock
  // where it is. The first step counts: max_steps = 3 allows two ticks.
  for (int steps = 1; steps < max_steps && control_.TimerInterval() > 0 && Tick(); ++steps) {
    step();
    if (control_.Looping() && control_.FrameIndex() == 0) break;  // shown again once
  }
}
