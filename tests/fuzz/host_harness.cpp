#include "tests/fuzz/host_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/exports.h"
#include "host/main_form.h"
#include "platform/memory/memory_platform.h"

namespace {

using memory::WindowInfo;

// Steps of two bytes: what to do, and its argument.
class Sequence {
 public:
  Sequence(const uint8_t* steps, size_t count, std::string file)
      : steps_(steps, steps + count), file_(std::move(file)), system_(memory::System::Instance()) {
    presentation_ = NewPresentationWindow();
    object_ = NewObjectWindow();
  }

  void Run() {
    for (size_t at = 0; at + 1 < steps_.size(); at += 2) {
      const uint8_t what = steps_[at], argument = steps_[at + 1];
      if (what % 10 == 8 && at + 3 < steps_.size()) {
        // The step after this one runs inside the next message processing
        // (during an interlaced load, say).
        const uint8_t later = steps_[at + 2], later_argument = steps_[at + 3];
        system_.OnProcessMessages = [this, later, later_argument] {
          Sequence* self = this;
          const uint8_t w = later, a = later_argument;
          self->system_.OnProcessMessages = nullptr;  // destroys this closure
          self->Do(w, a);
        };
        at += 2;
        continue;
      }
      Do(what, argument);
    }
  }

 private:
  TWindowHandle NewPresentationWindow() {
    return system_.CreateHostWindow([this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
      return message == UCDM_REGISTEROBJECT ? answer_ : 0;
    });
  }
  TWindowHandle NewObjectWindow() {
    return system_.CreateHostWindow([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
  }

  // What the library answers must agree with what is there.
  static void CheckAnswers(int32_t displayed) {
    if (displayed != 0 && !TMainForm::IsLive(HostState.HostingForm)) std::abort();
    if (AnimatedGifExists() == 1 && !TMainForm::IsLive(HostState.AttachedForm)) std::abort();
  }

  void Do(uint8_t what, uint8_t argument) {
    if (what >= 200) {
      // The host's own moves: refuse registrations or accept them again,
      // destroy its presentation or object window (and open a new one).
      switch ((what - 200) % 3) {
        case 0: answer_ = argument % 2; break;
        case 1: system_.DestroyWindow(presentation_), presentation_ = NewPresentationWindow(); break;
        default: system_.DestroyWindow(object_), object_ = NewObjectWindow(); break;
      }
      CheckAnswers(0);
      return;
    }
    const TNotifyRecord record{0, 0x5EED, 0, static_cast<uint32_t>(object_)};
    const auto presentation = static_cast<uint32_t>(presentation_);
    int32_t displayed = 0;
    switch (what % 10) {
      case 0:
        displayed = DisplayAnimatedGif(presentation, file_.c_str(), argument % 7, argument / 7 % 5, argument % 18);
        break;
      case 1: DisplayAnimatedGif(presentation, (file_ + ".missing").c_str(), 0, 0, 1); break;
      case 2: ObjNotifications(&record, ObjAttach); break;
      // Codes whose high 16 bits are set too: only the low 16 bits count.
      case 3: ObjNotifications(&record, argument % 12 | (what & 0x80u) << 9); break;
      case 4: EraseAnimatedGif(); break;
      case 5:
        if (AnimatedGifExists() > 1) std::abort();
        break;
      case 6: system_.ProcessMessages(); break;
      case 7: system_.AdvanceClock(4 * int64_t{argument}); break;
      default: ObjNotifications(nullptr, argument % 12); break;
    }
    CheckAnswers(displayed);
  }

  std::vector<uint8_t> steps_;
  std::string file_;
  memory::System& system_;
  TWindowHandle presentation_ = 0, object_ = 0;
  intptr_t answer_ = 1;
};

void ResetModule() {
  HostState = THostState{};  // as when the library loads
}

}  // namespace

void PlayHostSequence(const uint8_t* data, size_t size) {
  memory::System& system = memory::System::Instance();
  system.Reset();
  ResetModule();
  const size_t count = size > 0 ? std::min<size_t>(data[0], size - 1) : 0;
  std::vector<uint8_t> gif(data + (size > 0 ? 1 + count : 0), data + size);
  // The loader has a fuzzer of its own: here a small logical screen keeps
  // each display quick, whatever the file declares.
  if (gif.size() >= 10) {
    gif[6] %= 48, gif[7] = 0;
    gif[8] %= 48, gif[9] = 0;
  }
  static const std::string file = "/tmp/gifstage-host-fuzz-" + std::to_string(getpid()) + ".gif";
  if (FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(gif.data(), 1, gif.size(), out);
    std::fclose(out);
  }
  Sequence(size > 0 ? data + 1 : data, count, file).Run();

  system.OnProcessMessages = nullptr;
  EraseAnimatedGif();
  system.ProcessMessages();
  TMainForm::DestroyAll();
  for (auto kind : {WindowInfo::TKind::Form, WindowInfo::TKind::Panel, WindowInfo::TKind::Utility})
    if (!system.Windows(kind).empty()) std::abort();
  system.Reset();
  ResetModule();
}
