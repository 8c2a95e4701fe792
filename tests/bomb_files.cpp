#include "tests/bomb_files.h"

#include <random>

#include "gif/format/gif_decoder.h"

using gifwriter::CodePacker;
using gifwriter::GifBuilder;

namespace bombfiles {
namespace {

// A code stream of minimum code size 2 that fills the table with ever
// longer runs of index 0 (code c is c - 4 zeros), then repeats the longest,
// code 4095 (4091 zeros), against the full table: about 4091 indices for
// each 12 bits of data.
gifwriter::Bytes ZeroRuns(int repeats) {
  CodePacker p;
  uint32_t width = 3, next = 6;
  p.Code(4, width).Code(0, width);
  for (uint32_t c = next; c < 4096; ++c) {
    p.Code(c, width);  // the code not yet in the table: the previous string and one more zero
    next = c + 1;
    if (next == (1u << width) && width < 12) ++width;
  }
  for (int i = 0; i < repeats; ++i) p.Code(4095, 12);
  return p.Finish();
}

}  // namespace


std::vector<Bomb> Bombs() {
  std::vector<Bomb> bombs;
  const gifwriter::Bytes billions = ZeroRuns(1000000);  // 1.5 MB of data, 4 x 10^9 indices
  {
    GifBuilder b;  // a 65535 x 65535 frame on a 16 x 16 screen: all but 16 rows clipped away
    b.Header().Screen(16, 16, 1).Descriptor(0, 0, 65535, 65535).ImageData(2, billions).Trailer();
    bombs.push_back({"HugeFrameOnASmallScreen", b.bytes(), "", 1, 64 * 1024 + billions.size(), 0});
  }
  {
    GifBuilder b;  // the same, interlaced: its passes still come back to the held rows
    b.Header().Screen(16, 16, 1).Descriptor(0, 0, 65535, 65535, 0x40).ImageData(2, billions).Trailer();
    bombs.push_back({"HugeInterlacedFrameOnASmallScreen", b.bytes(), "", 1, 64 * 1024 + billions.size(), 4});
  }
  {
    GifBuilder b;  // a 1 x 2 interlaced frame whose data run on for millions of rows
    const gifwriter::Bytes run_on = ZeroRuns(1000);
    b.Header().Screen(1, 2, 1).Descriptor(0, 0, 1, 2, 0x40).ImageData(2, run_on).Trailer();
    bombs.push_back({"InterlacedDataRunningOnPastTheImage", b.bytes(), "", 1, 64 * 1024 + run_on.size(), 4});
  }
  {
    GifBuilder b;  // a 1920 x 1080 screen and 20,000 frames of 8 x 8
    b.Header().Screen(1920, 1080, 1);
    const gifwriter::Bytes data = gifwriter::LzwEncode(std::vector<uint8_t>(64, 1), 2);
    for (int i = 0; i < 20000; ++i)
      b.Descriptor(static_cast<uint16_t>(i % 200 * 8), static_cast<uint16_t>(i / 200 % 130 * 8), 8, 8).ImageData(2, data);
    bombs.push_back({"LargeScreenManySmallFrames", b.Trailer().bytes(), "", 20000, 20000 * (2048 + data.size()), 0});
  }
  {
    GifBuilder b;  // 26 bytes declaring a 32768 x 32767 screen, with no frame
    b.Header().Screen(32768, 32767, 1).Trailer();
    bombs.push_back({"HugeScreenWithoutFrames", b.bytes(), "", 0, 0, 0});
  }
  {
    GifBuilder b;  // a header, then a megabyte of noise
    b.Header().Screen(4000, 4000, 7);
    std::mt19937 rng(7);
    gifwriter::Bytes junk(1 << 20);
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(rng());
    b.Raw(junk);
    bombs.push_back({"HeaderThenNoise", b.bytes(), nullptr, -1, TGifDecoder::kPixelBudget, 1000});
  }
  return bombs;
}

}  // namespace bombfiles
