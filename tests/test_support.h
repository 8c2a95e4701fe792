// Shared helpers of the unit tests: writing fixtures to files, loading them
// into a control on an in-memory panel, and reading frames back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "gif/classic/animated_gif.h"
#include "gif/format/egif.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/gif_image.h"
#include "tools/gifwriter/gif_writer.h"

namespace testsupport {

// A 3 x 2 image of indices 0..3, and a file of it alone over a 4-colour
// global table (without its trailer).
inline const std::vector<uint8_t> kPixels6 = {0, 1, 2, 3, 0, 1};
inline gifwriter::GifBuilder OneImage() {
  gifwriter::GifBuilder b;
  b.Header().Screen(3, 2, 1).Image(0, 0, 3, 2, kPixels6);
  return b;
}

// A fresh path in the test's scratch folder.
std::string ScratchPath(const std::string& name);
// A fresh, empty folder at such a path.
std::string ScratchFolder(const std::string& name);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::string& path);
// Every file below a folder with its bytes (a folder's as "(folder)"), by
// its path below root: what must not change.
std::map<std::string, std::string> FolderTree(const std::string& root);

// Copies the GIF files of folder from (".gif", not below it) into to.
void CopyGifFiles(const std::string& from, const std::string& to);

// The rest of each line of text that starts with start, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start);

// Writes bytes to a fresh scratch file and returns its path.
std::string WriteFixture(const gifwriter::Bytes& bytes, const std::string& name = "fixture.gif");

// The message the load raised, or "" when it raised nothing.
std::string LoadError(TAnimatedGif& control, const std::string& path);
// What the load raised: its message ("" for nothing), its kind, and for
// malformed data which.
struct Failure {
  std::string Message;
  ErrorKind Kind = ErrorKind::Other;
  std::optional<GifError> Gif;
};
Failure LoadFailure(TAnimatedGif& control, const std::string& path);

// A decoder of its own, with no control and no window: what the decoder
// does, on any backend.
class DecoderTest : public ::testing::Test {
 protected:
  // Clears the last load and reads bytes; returns what the read raised.
  Failure ReadFailure(const gifwriter::Bytes& bytes);
  // The same, the raised message or "".
  std::string Load(const gifwriter::Bytes& bytes) { return ReadFailure(bytes).Message; }

  // Reached as ControlTest's control is (decoder->), so that tests read alike.
  const std::unique_ptr<TGifDecoder> decoder = std::make_unique<TGifDecoder>();
};

// A control of its own, on no window: what the control does with what its
// decoder reads, on any backend.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owned_ = std::make_unique<TAnimatedGif>();
    control = owned_.get();
  }
  void TearDown() override {
    control = nullptr;
    owned_.reset();
  }
  // Loads bytes written to a scratch file; returns the raised message or "".
  std::string Load(const gifwriter::Bytes& bytes);

  TAnimatedGif* control = nullptr;

 private:
  std::unique_ptr<TAnimatedGif> owned_;
};

}  // namespace testsupport
