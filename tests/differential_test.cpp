// The fast decoding paths against the straightforward rules
// (tests/oracles/), on generated and randomly damaged code streams: the same
// pixels, the same placement state, the same errors and the same repaint
// and message processing, in the same order.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/memory_control_test.h"
#include "tests/oracles/straightforward_frame.h"
#include "tools/gifwriter/lzw_fast_encode.h"
#include "tools/play/play.h"

using gifwriter::GifBuilder;

namespace {

struct Outcome {
  std::string error;
  std::vector<std::string> log;
  std::vector<std::string> frames;  // each frame's buffer and state, as text
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const TGifImage& f) {
  std::ostringstream out;
  out << "x=" << f.Placed.PixelX << " y=" << f.Placed.PixelY << " pass=" << f.Placed.Pass << " row=" << f.Placed.CachedRow
      << " offset=" << f.Placed.CachedRowOffset << " pixels=";
  out.write(reinterpret_cast<const char*>(f.Pixels), static_cast<std::streamsize>(f.PixelBytes()));
  return out.str();
}

// How a fast path places a frame: the control's own choice by size, every
// plain frame held whole decoded in place, or every frame straight into
// its rows.
enum class Placement { BySize, InPlace, IntoRows };

struct FastPath {
  oracle::Decoding Word;
  Placement Place;
};

Outcome Decode(const std::string& path, oracle::Decoding decoding, Placement placement = Placement::BySize) {
  Play play({.PanelWidth = 64, .PanelHeight = 64});
  TAnimatedGif& control = play.Control();
  std::vector<std::string> states;
  // What a frame holds while it is being decoded is seen at each pass end.
  play.System().OnProcessMessages = [&] {
    states.push_back(Describe(*control.GetFrame(control.FrameCount() - 1)));
  };
  oracle::UseDecoding(control.Decoder(), decoding);
  if (placement == Placement::InPlace) control.Decoder().SetInPlaceMinimum(0);
  if (placement == Placement::IntoRows) {
    control.Decoder().SetInPlaceMinimum(SIZE_MAX);
    control.Decoder().SetRunBufferLimit(0);
  }
  Outcome o;
  if (!play.Load(path)) o.error = *play.Error();
  o.log = play.System().Log;
  o.frames = states;
  for (int i = 0; i < control.FrameCount(); ++i) o.frames.push_back(Describe(*control.GetFrame(i)));
  return o;
}

// A file of one or two frames whose image data are a valid stream, a valid
// stream cut short, a stream with random bytes written over it, or random
// codes of random widths.
GifBuilder RandomFile(std::mt19937& rng, int round) {
  const int min_code_size = 2 + static_cast<int>(rng() % 7);
  const uint16_t sw = static_cast<uint16_t>(1 + rng() % 70), sh = static_cast<uint16_t>(1 + rng() % 70);
  GifBuilder b;
  b.Header().Screen(sw, sh, 7, static_cast<uint8_t>(rng()));
  const int frames = 1 + static_cast<int>(rng() % 2);
  for (int k = 0; k < frames; ++k) {
    // Frames may overhang the screen, or have no width.
    const uint16_t w = static_cast<uint16_t>(rng() % 9 == 0 ? 0 : 1 + rng() % (sw + 20));
    const uint16_t h = static_cast<uint16_t>(1 + rng() % (sh + 20));
    const bool interlaced = rng() % 2;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    const unsigned run = 1 + rng() % 30;
    uint8_t v = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (i % run == 0) v = static_cast<uint8_t>(rng() % (1u << min_code_size));
      pixels[i] = round % 3 ? v : static_cast<uint8_t>(rng() % (1u << min_code_size));
    }
    gifwriter::EncodeOptions options;
    options.clear_when_full = rng() % 4 != 0;
    options.end_code = rng() % 3 != 0;
    gifwriter::Bytes data = gifwriter::LzwEncode(pixels, min_code_size, options);
    switch (rng() % 5) {
      case 0:  // cut short
        data.resize(data.size() * (rng() % 100) / 100);
        break;
      case 1:  // damaged
        for (int n = 0; n < 4; ++n) data[rng() % data.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 2: {  // random codes after a Clear
        gifwriter::CodePacker packer;
        packer.Code(1u << min_code_size, min_code_size + 1);
        for (int n = static_cast<int>(rng() % 2000); n > 0; --n) {
          const int width = min_code_size + 1 + static_cast<int>(rng() % (12 - min_code_size));
          packer.Code(rng() % (1u << width), width);
        }
        data = packer.Finish();
        break;
      }
      default:
        break;
    }
    if (data.empty()) data.push_back(0);
    b.Descriptor(static_cast<uint16_t>(rng() % 4), 0, w, h, interlaced ? 0x40 : 0);
    b.ImageData(static_cast<uint8_t>(min_code_size), data, {static_cast<size_t>(1 + rng() % 255)});
  }
  return b.Trailer();
}

// Both fast paths, whichever this build ships (the 64-bit one natively, the
// 32-bit one in the i686 DLL), each with every placement.
const std::vector<FastPath> kFastPaths = [] {
  std::vector<FastPath> paths;
  for (oracle::Decoding word : {oracle::Decoding::Fast64, oracle::Decoding::Fast32})
    for (Placement place : {Placement::BySize, Placement::InPlace, Placement::IntoRows}) paths.push_back({word, place});
  return paths;
}();
std::string Name(const FastPath& path) {
  return std::string(path.Word == oracle::Decoding::Fast64 ? "fast64" : "fast32") +
         (path.Place == Placement::BySize    ? ""
          : path.Place == Placement::InPlace ? ", in place"
                                             : ", into rows");
}

TEST(Differential, FastPathsDecodeExactlyAsTheStraightforwardRules) {
  std::mt19937 rng(7);
  int differing = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string path = RandomFile(rng, round).WriteTo(testsupport::ScratchPath("diff.gif"));
    const Outcome reference = Decode(path, oracle::Decoding::Straightforward);
    for (const FastPath& fast_path : kFastPaths) {
      const Outcome fast = Decode(path, fast_path.Word, fast_path.Place);
      if (!(reference == fast)) {
        ++differing;
        ADD_FAILURE() << Name(fast_path) << ", round " << round << ": " << reference.error << " / " << fast.error;
      }
    }
    if (differing > 3) break;
  }
}

// Frames larger than the random ones: rows wider than the blocks the rows
// are turned over in, odd widths that need padding, a thousand rows, plain
// and transparent, interlaced, and cut short.
TEST(Differential, LargeFramesDecodeAlikeOnEveryPath) {
  const struct {
    uint16_t width, height;
    bool interlaced, keyed;
    size_t cut;  // bytes of image data kept; 0 keeps all
  } cases[] = {
      {1000, 1000, false, true, 0}, {5001, 30, false, false, 0}, {333, 777, false, false, 0},
      {640, 480, true, false, 0},   {1000, 1000, false, false, 20000},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> pixels(size_t{c.width} * c.height);
    for (size_t y = 0; y < c.height; ++y)
      for (size_t x = 0; x < c.width; ++x)
        pixels[y * c.width + x] = (x / 10 + y / 10) % 4 == 0 ? 0 : static_cast<uint8_t>(1 + (x / 7 + y / 13) % 15);
    gifwriter::Bytes data = gifwriter::LzwEncodeFast(pixels.data(), pixels.size(), 4);
    if (c.cut) data.resize(c.cut);
    GifBuilder b;
    b.Header().Screen(c.width, c.height, 3, 5);
    if (c.keyed) b.GraphicControl(1, 10);
    b.Descriptor(0, 0, c.width, c.height, c.interlaced ? 0x40 : 0).ImageData(4, data);
    const std::string path = b.Trailer().WriteTo(testsupport::ScratchPath("large.gif"));
    const Outcome reference = Decode(path, oracle::Decoding::Straightforward);
    ASSERT_EQ(reference.error, "");
    ASSERT_FALSE(reference.frames.empty());
    for (const FastPath& fast_path : kFastPaths)
      EXPECT_TRUE(reference == Decode(path, fast_path.Word, fast_path.Place))
          << c.width << " x " << c.height << ", " << Name(fast_path);
  }
}

TEST(Differential, CorpusFilesDecodeAlikeOnEveryPath) {
  const std::string corpus = GIFSTAGE_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".gif") continue;
    const Outcome a = Decode(entry.path().string(), oracle::Decoding::Straightforward);
    for (const FastPath& fast_path : kFastPaths) {
      SCOPED_TRACE(entry.path().filename().string() + ", " + Name(fast_path));
      const Outcome b = Decode(entry.path().string(), fast_path.Word, fast_path.Place);
      EXPECT_EQ(a.error, b.error);
      EXPECT_EQ(a.log, b.log);
      ASSERT_EQ(a.frames.size(), b.frames.size());
      for (size_t i = 0; i < a.frames.size(); ++i)
        EXPECT_EQ(a.frames[i].substr(0, a.frames[i].find("pixels=")),
                  b.frames[i].substr(0, b.frames[i].find("pixels=")));
      EXPECT_TRUE(a == b);
    }
  }
}

}  // namespace
