// Hostile files that are small but declare a lot: each loads, or fails, in
// bounded time and memory, and makes no repaint or message processing beyond
// what its image can show. The time limits are generous bounds (the loads
// take milliseconds), far below what each of these files once took: seconds
// to minutes of a frozen host.
#include <gtest/gtest.h>

#include <chrono>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (sanitizer/allocator_interface.h, which
// GCC does not ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "tests/bomb_files.h"
#include "tests/memory_control_test.h"

using gifwriter::GifBuilder;

namespace {

using bombfiles::Bomb;
using bombfiles::Bombs;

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
  control->Decoder().SetPixelBudget(flood.budget);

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
        Flood{"AsShipped", TGifDecoder::kPixelBudget, "", 999999},
        // A budget smaller than the records: the load ends as a pixel budget
        // spent ends it, keeping the frames before.
        Flood{"EightMegabytes", size_t{8} << 20, "Out of memory", -1}),
    [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

}  // namespace
