// Compares what headless Chromium shows of a GIF (frames.mjs's folder) with
// what ShowGif shows (gifinfo --render DIR --browser --color 0): each frame of
// the first pass pixel for pixel, the durations, the passes and the canvas,
// and tells what in the file a difference comes from where it can.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a file holds that the known differences come from, read from its
// blocks alone (no decoding): enough to name a difference, nothing more.
struct GifFacts {
  int ScreenWidth = 0, ScreenHeight = 0;
  struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    int MinCodeSize = 0;
    bool BrokenOff = false;  // the file ends inside its image data
  };
  std::vector<Frame> Frames;
  std::vector<int> LoopCounts;  // each looping block's, in file order
};
GifFacts ReadGifFacts(const std::vector<uint8_t>& file);

struct FrameComparison {
  int Frame = 0;
  int DifferingPixels = 0;  // in the area both canvases cover
  int FirstRow = -1, LastRow = -1;  // the rows they lie in, -1 none
  int OpaqueOutside = 0;  // Chromium's opaque pixels past our canvas
  // Of the differing pixels, those where one side shows the checkerboard:
  // transparent there (or, rarely, opaque in the board's own colour).
  int ChromiumTransparent = 0, OursTransparent = 0;
  bool ChromiumPartial = false;  // the ImageDecoder had only part of it
  bool FromImg = false;  // the <img>'s picture: the ImageDecoder gave none
};

struct FileComparison {
  std::string Key, Path;
  std::string ChromiumError;  // what Chromium could not decode, empty when it could
  std::string OursError;      // gifinfo's load error, empty when none
  int ChromiumFrames = 0, OurFrames = 0;
  int ChromiumWidth = 0, ChromiumHeight = 0;  // the ImageDecoder's frames
  int NaturalWidth = 0, NaturalHeight = 0;    // the <img>'s
  int OurWidth = 0, OurHeight = 0;
  std::vector<FrameComparison> Frames;  // each frame both show
  // Durations are compared as an <img> plays them (Chromium's delays of
  // 10 ms or less last 100 ms), and as the ImageDecoder reports them.
  int DurationsCompared = 0, DurationsAgreeing = 0, RawDurationsAgreeing = 0;
  std::vector<std::string> DurationDifferences;  // "frame 2: 100 ms, ours 20 ms"
  // 0 forever; compared where both show an animation (two frames or more):
  // a still picture has no passes, nor a duration.
  std::optional<int> ChromiumPasses, OurPasses;
  bool Animated() const { return ChromiumFrames > 1 && OurFrames > 1; }
  bool ImgDiffers = false;  // the <img>'s first frame is not the ImageDecoder's
  std::vector<std::string> Reasons;  // what the differences come from, where recognised

  int EqualFrames() const;
  // Where neither shows a frame, there is no canvas to compare.
  bool CanvasAgrees() const {
    return (ChromiumFrames == 0 && OurFrames == 0) || (ChromiumWidth == OurWidth && ChromiumHeight == OurHeight);
  }
  bool PassesAgree() const { return !Animated() || ChromiumPasses == OurPasses; }
  bool Agrees() const;
};

// Key: the file's folder name under chromium_dir and ours_dir.
FileComparison CompareFile(const std::string& key, const std::string& path, const std::string& chromium_dir,
                           const std::string& ours_dir);

// The table: a line a file, the totals, then each differing file with its
// differences and their reasons.
std::string ComparisonTable(const std::vector<FileComparison>& files);
