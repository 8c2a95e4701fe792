#include "tests/fuzz/host_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/classic/exports.h"
#include "host/classic/host_state.h"
#include "host/browser/gif_callbacks.h"
#include "host/browser/gif_exports.h"
#include "host/browser/gif_slots.h"
#include "host/classic/main_form.h"
#include "platform/memory/memory_platform.h"

namespace {

using memory::WindowInfo;

// Steps of two bytes: what to do, and its argument.
class Sequence {
 public:
  Sequence(const uint8_t* steps, size_t count, std::string file)
      : steps_(steps, steps + count), file_(std::move(file)), system_(memory::System::Instance()) {
    presentation_ = NewPresentationWindow();
    other_ = NewPresentationWindow();
    object_ = NewObjectWindow();
  }

  void Run() {
    for (size_t at = 0; at + 1 < steps_.size(); at += 2) {
      const uint8_t what = steps_[at], argument = steps_[at + 1];
      if (what < 100 && what % 10 == 8 && at + 3 < steps_.size()) {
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
    return system_.CreateHostWindow([this](uint32_t message, uintptr_t, intptr_t lparam) -> intptr_t {
      if (message != UCDM_REGISTEROBJECT) return 0;
      // As the host: the callback a ShowGif registration names is the one
      // it calls for that object.
      const int callback = GifSlots.CallbackOfRecord(reinterpret_cast<const TRegistrationRecord*>(lparam));
      if (callback >= 0) objects_.push_back(kGifCallbackFunctions[callback]);
      return answer_;
    });
  }
  TWindowHandle NewObjectWindow() {
    return system_.CreateHostWindow([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
  }

  // What the library answers must agree with what is there.
  void CheckAnswers(int32_t displayed) const {
    if (displayed != 0 && !TMainForm::IsLive(HostState.HostingForm)) std::abort();
    if (AnimatedGifExists() == 1 && !TMainForm::IsLive(HostState.AttachedForm)) std::abort();
    for (const int32_t id : ids_) {
      const int32_t exists = GifExists(id), count = GifFrameCount(id), frame = GifFrame(id);
      if (exists != 0 && (exists != 1 || !GifSlots.Attached(id))) std::abort();
      if (GifSlots.Find(id) == nullptr) {
        // Gone, by the piece or the host: the id stays unknown.
        if (exists != 0 || count != 0 || frame != 0) std::abort();
      } else if (count < 0 || frame < 0 || (count > 0 && frame >= count)) {
        std::abort();
      }
    }
  }

  // An id the piece was answered (argument < 192), or one never answered.
  int32_t ChooseId(uint8_t argument) const {
    if (argument < 192 && !ids_.empty()) return ids_[argument % ids_.size()];
    const int32_t unknown[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                               ids_.empty() ? 1 : ids_.back() + 1};
    return unknown[argument % 5];
  }

  // The browser-rule family, what 100 to 199 ((what - 100) mod 10): show in
  // the presentation window (argument >= 128: in the other host window),
  // erase, exists, pause, resume, show a frame (one before the first and
  // past the last too), frame and count, move, the host's notification
  // through a registered object's callback (argument >= 192: any slot's),
  // attach, erase, close or another code as ((what - 100) / 10) mod 4 says,
  // and the other host window destroyed (and replaced).
  void DoGif(uint8_t what, uint8_t argument) {
    const int32_t id = ChooseId(argument);
    const int signed_argument = static_cast<int8_t>(argument);
    switch ((what - 100) % 10) {
      case 0: {
        const auto window = static_cast<uint32_t>(argument >= 128 ? other_ : presentation_);
        const size_t registered = objects_.size();
        const int32_t shown = ShowGif(window, file_.c_str(), argument % 7, argument / 7 % 5, argument % 17);
        if (shown < 0 || (shown > 0 && GifSlots.Find(shown) == nullptr)) std::abort();
        if (shown > 0) ids_.push_back(shown);
        // The object the host now holds is that id's (0: gone already).
        if (objects_.size() != registered) {
          object_ids_.resize(objects_.size(), shown);
          // Refused, the object was never the host's.
          closed_.resize(objects_.size(), answer_ == 0);
        }
        break;
      }
      case 1: {
        const bool known = GifSlots.Find(id) != nullptr;
        if (EraseGif(id) != (known ? 1 : 0)) std::abort();
        if (GifSlots.Find(id) != nullptr || GifExists(id) != 0 || EraseGif(id) != 0) std::abort();
        break;
      }
      case 2:
        if (GifExists(id) != (GifSlots.Attached(id) && GifSlots.Find(id) != nullptr ? 1 : 0)) std::abort();
        break;
      case 3: CheckUnknown(id, PauseGif(id)); break;
      case 4: CheckUnknown(id, ResumeGif(id)); break;
      case 5: {
        const int32_t count = GifFrameCount(id), frame = signed_argument % 4 + (argument / 4 % 2 ? count : 0);
        const int32_t answer = ShowGifFrame(id, frame);
        CheckUnknown(id, answer);
        if (answer != (frame >= 0 && frame < count ? 1 : 0)) std::abort();
        if (answer == 1 && GifFrame(id) != frame) std::abort();
        break;
      }
      case 6: CheckUnknown(id, GifFrame(id) | GifFrameCount(id)); break;
      case 7: CheckUnknown(id, MoveGif(id, signed_argument * 3, -signed_argument)); break;
      case 8: {
        static const uint32_t kCodes[] = {ObjAttach, ObjErase, ObjClose, 7};
        const uint32_t code = kCodes[(what - 100) / 10 % 4];
        const TNotifyRecord record{0, 0x5EED, 0, static_cast<uint32_t>(object_)};
        if (argument < 192 && !objects_.empty()) {
          // However late it comes, it acts on that object's animation alone,
          // while the host has not closed the object.
          const size_t object = argument % objects_.size();
          const std::vector<int> before = States();
          objects_[object](&record, code);
          const std::vector<int> after = States();
          for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] != object_ids_[object] && before[i] != after[i] && !closed_[object]) std::abort();
          // Closed, the object is the host's no more: its callback may be
          // given again, and what the host sends through it then reaches
          // the animation that callback now names.
          if (code == ObjClose) closed_[object] = true;
        } else {
          const TNotifyCallback callback = kGifCallbackFunctions[argument % kGifCallbacks];
          callback(&record, code);
          if (code == ObjClose)
            for (size_t k = 0; k < objects_.size(); ++k) closed_[k] = closed_[k] || objects_[k] == callback;
        }
        break;
      }
      default: system_.DestroyWindow(other_), other_ = NewPresentationWindow(); break;
    }
    CheckAnswers(0);
  }

  // Each answered id's state: 0 gone, 1 shown, 2 attached.
  std::vector<int> States() const {
    std::vector<int> states;
    for (const int32_t id : ids_) states.push_back(GifSlots.Find(id) == nullptr ? 0 : GifSlots.Attached(id) ? 2 : 1);
    return states;
  }

  // An id that is not shown answers 0, whatever it is asked.
  static void CheckUnknown(int32_t id, int32_t answer) {
    if (answer != 0 && GifSlots.Find(id) == nullptr) std::abort();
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
    if (what >= 100) return DoGif(what, argument);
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
  TWindowHandle presentation_ = 0, other_ = 0, object_ = 0;
  intptr_t answer_ = 1;
  std::vector<int32_t> ids_;  // every id ShowGif answered
  // The callback each ShowGif registration named, in order: the host's objects.
  std::vector<TNotifyCallback> objects_;
  std::vector<int32_t> object_ids_;  // the id each of them was registered for
  std::vector<bool> closed_;         // whether the host has closed it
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
  GifSlots.DestroyAll();
  for (auto kind : {WindowInfo::TKind::Form, WindowInfo::TKind::Panel, WindowInfo::TKind::Utility})
    if (!system.Windows(kind).empty()) std::abort();
  system.Reset();
  ResetModule();
}
