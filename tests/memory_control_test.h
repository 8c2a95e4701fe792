// A control on an in-memory panel, with the backend's record cleared, for
// tests that look at what the control asks of the window system.
#pragma once

#include <memory>

#include "platform/memory/memory_platform.h"
#include "tests/test_support.h"
#include "tools/play/play.h"

namespace testsupport {

class MemoryControlTest : public ControlTest {
 protected:
  void SetUp() override {
    play_ = std::make_unique<Play>(Play::Options{.PanelWidth = 320, .PanelHeight = 240});
    control = &play_->Control();
    panel = &play_->Panel();
    system().Log.clear();
  }
  void TearDown() override {
    control = nullptr;
    panel = nullptr;
    play_.reset();
  }
  memory::System& system() { return memory::System::Instance(); }

  memory::Panel* panel = nullptr;

 private:
  std::unique_ptr<Play> play_;
};

}  // namespace testsupport
