// A control on an in-memory panel, with the backend's record cleared, for
// tests that look at what the control asks of the window system.
#pragma once

#include "platform/memory/memory_platform.h"
#include "tests/test_support.h"

namespace testsupport {

class MemoryControlTest : public ControlTest {
 protected:
  void SetUp() override {
    system().Reset();
    panel = std::make_unique<memory::Panel>(320, 240);
    ControlTest::SetUp();
    control->SetParent(panel.get());
    system().Log.clear();
  }
  void TearDown() override {
    ControlTest::TearDown();
    panel.reset();
    system().Reset();
  }
  memory::System& system() { return memory::System::Instance(); }

  std::unique_ptr<memory::Panel> panel;
};

}  // namespace testsupport
