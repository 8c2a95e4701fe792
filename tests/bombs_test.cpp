// Hostile files that are small but declare a lot: each loads, or fails, in
// bounded time and memory, and makes no repaint or message processing beyond
// what its image can show. The time limits are generous bounds (the loads
// take milliseconds), far below what each of these files once took: seconds
// to minutes of a frozen host.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (sanitizer/allocator_interface.h, which
// GCC does not ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "tests/memory_control_test.h"

using gifwriter::CodePacker;
using gifwriter::GifBuilder;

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

struct Bomb {
  const char* name;
  gifwriter::Bytes file;
  const char* error;        // what the load raises ("" for nothing)
  int frames;               // frames kept
  size_t max_budget_used;   // bytes the frames may hold
  int max_processing;       // message processing the load may run
};

std::ostream& operator<<(std::ostream& out, const Bomb& b) { return out << b.name; }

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
    bombs.push_back({"HeaderThenNoise", b.bytes(), nullptr, -1, TAnimatedGif::kPixelBudget, 1000});
  }
  return bombs;
}

class BombTest : public testsupport::MemoryControlTest, public ::testing::WithParamInterface<Bomb> {};

TEST_P(BombTest, LoadsInBoundedTimeAndMemory) {
  const Bomb& bomb = GetParam();
  int processing = 0;
  size_t peak = 0;
  system().OnProcessMessages = [&] {
    ++processing;
    peak = std::max(peak, control->BudgetUsed());
  };
  const auto start = std::chrono::steady_clock::now();
  const std::string error = Load(bomb.file);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peak = std::max(peak, control->BudgetUsed());
  EXPECT_LT(seconds, 5.0);
  if (bomb.error != nullptr) {
    EXPECT_EQ(error, bomb.error);
  }
  if (bomb.frames >= 0) {
    EXPECT_EQ(control->FrameCount(), bomb.frames);
  }
  EXPECT_LE(peak, bomb.max_budget_used);
  EXPECT_LE(processing, bomb.max_processing);
  // The frames go at once, however many.
  const auto clear_start = std::chrono::steady_clock::now();
  control->SetFileName("");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - clear_start).count(), 1.0);
  EXPECT_EQ(control->BudgetUsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, BombTest, ::testing::ValuesIn(Bombs()),
                         [](const ::testing::TestParamInfo<Bomb>& info) { return std::string(info.param.name); });

// The bytes the heap now holds for the program: what the allocator itself
// counts, which AddressSanitizer's allocator does too (its red zones aside).
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small chunks, and those mapped on their own
#endif
}

// A million frames that meet no image: a 1 x 1 screen, then a million bytes
// at the top level that start no block (the trailer's), each a frame.
struct Flood {
  const char* name;
  size_t budget;
  const char* error;  // what the load raises
  int frames;         // frames kept; -1: fewer than a million, at least one
};

class FrameFloodTest : public testsupport::MemoryControlTest, public ::testing::WithParamInterface<Flood> {};

TEST_P(FrameFloodTest, EachFrameCostsWhatItHoldsWithinTheBudget) {
  const Flood& flood = GetParam();
  constexpr size_t kMegabyte = size_t{1} << 20;
  GifBuilder b;
  b.Header().Screen(1, 1, 1).Raw(gifwriter::Bytes(1000000, 0x3B));
  const gifwriter::Bytes file = b.bytes();
  control->SetPixelBudget(flood.budget);

  const size_t heap_before = HeapInUse();
  std::string error;
  try {
    control->LoadGifFromMemory("flood.gif", file.data(), file.size());
  } catch (const Exception& e) {
    error = e.Message();
  }
  // The frames kept are all still held: this is the load's peak but for
  // the list's last growth, when it held half as many.
  const size_t held = HeapInUse() - heap_before;
  EXPECT_EQ(error, flood.error);
  if (flood.frames >= 0) {
    EXPECT_EQ(control->FrameCount(), flood.frames);
  } else {
    EXPECT_GT(control->FrameCount(), 0);
    EXPECT_LT(control->FrameCount(), 1000000);
  }
  // What the heap holds is what the budget counts, but for the file's copy
  // and the spare room of the list and of the frame memory's last block.
  EXPECT_LE(control->BudgetUsed(), flood.budget);
  EXPECT_LE(held, control->BudgetUsed() + file.size() + control->BudgetUsed() / 8 + kMegabyte)
      << control->FrameCount() << " frames";
  EXPECT_LE(held, 128 * kMegabyte) << control->FrameCount() << " frames";
  control->SetFileName("");
  EXPECT_EQ(control->BudgetUsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, FrameFloodTest,
    ::testing::Values(
        // As shipped: a million empty frames fit, all but the last, which met
        // only the end of the data.
        Flood{"AsShipped", TAnimatedGif::kPixelBudget, "", 999999},
        // A budget smaller than the records: the load ends as a pixel budget
        // spent ends it, keeping the frames before.
        Flood{"EightMegabytes", size_t{8} << 20, "Out of memory", -1}),
    [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

}  // namespace
