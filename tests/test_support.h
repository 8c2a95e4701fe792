// Shared helpers of the unit tests: writing fixtures to files, loading them
// into a control on an in-memory panel, and reading frames back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gif/animated_gif.h"
#include "gif/gif_image.h"
#include "tests/gif_writer.h"

namespace testsupport {

// A fresh path in the test's scratch folder.
std::string ScratchPath(const std::string& name);

// Writes bytes to a fresh scratch file and returns its path.
std::string WriteFixture(const gifwriter::Bytes& bytes, const std::string& name = "fixture.gif");

// The message the load raised, or "" when it raised nothing.
std::string LoadError(TAnimatedGif& control, const std::string& path);

// A control of its own, on no window: what the decoder does, on any backend.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override { control = std::make_unique<TAnimatedGif>(); }
  void TearDown() override { control.reset(); }
  // Loads bytes written to a scratch file; returns the raised message or "".
  std::string Load(const gifwriter::Bytes& bytes);

  std::unique_ptr<TAnimatedGif> control;
};

}  // namespace testsupport
