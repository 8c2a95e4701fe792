// THostState: the classic family's state with the host, all zero when the
// library loads. One object for the library: DisplayAnimatedGif tracks one
// display object at a time.
#pragma once

#include <cstdint>
#include <string>

#include "host/protocol.h"
#include "platform/windowing.h"

class TMainForm;

struct THostState {
  TWindowHandle HostWindow = 0;
  TMainForm* HostingForm = nullptr;
  uint8_t ObjectShown = 0;
  // The form the latest ObjAttach put on screen, while ObjectShown is 1:
  // when it goes, however it goes, nothing is shown any more.
  TMainForm* AttachedForm = nullptr;
  TRegistrationRecord RegistrationRecord = {};
  std::string ModulePath;
  // The form whose control is loading, while a display runs its load
  // (TLoadingMark): an erase or close meanwhile abandons that load.
  TMainForm* LoadingForm = nullptr;
  // Displays begun since the library was loaded.
  uint32_t DisplaysBegun = 0;

  // ObjAttach put form on screen: AnimatedGifExists answers 1.
  void Shown(TMainForm* form) {
    ObjectShown = 1;
    AttachedForm = form;
  }
  // What was on screen has gone, or is going: AnimatedGifExists answers 0.
  void ShownNothing() {
    ObjectShown = 0;
    AttachedForm = nullptr;
  }
  // form is destroyed, however it went (a release that waited for a load,
  // its window destroyed): no later call reaches it, and if it was what
  // AnimatedGifExists speaks of, nothing is shown any more.
  void Forget(const TMainForm* form) {
    if (HostingForm == form) HostingForm = nullptr;
    if (AttachedForm == form) ShownNothing();
  }
};
extern THostState HostState;
