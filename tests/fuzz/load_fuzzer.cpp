// libFuzzer target: loads a file from memory through the control, paints it
// and lets its animation tick, as the plug-in would show it.
#include <cstddef>
#include <cstdint>

#include "gif/animated_gif.h"
#include "platform/memory/memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  memory::System& system = memory::System::Instance();
  system.Reset();
  memory::Panel panel(96, 96);
  {
    TAnimatedGif control;
    control.SetParent(&panel);
    control.SetColor(0x00FF00);
    try {
      control.LoadGifFromMemory("fuzz.gif", data, size);
    } catch (const std::exception&) {
      // a malformed file: what loaded before the error is painted all the same
    }
    control.Invalidate();
    system.ProcessMessages();
    for (int tick = 0; tick < 4 && system.NextTick() >= 0; ++tick) system.AdvanceClock(system.NextTick() - system.Now());
    control.SetParent(nullptr);
  }
  system.Reset();
  return 0;
}
