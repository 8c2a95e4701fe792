// What a load asks of the window system, as the in-memory backend records
// it: repaint requests, message processing, the timer and the busy cursor.
#include <gtest/gtest.h>

#include "tests/memory_control_test.h"

using gifwriter::GifBuilder;
using testsupport::kPixels6;
using testsupport::OneImage;
using testsupport::MemoryControlTest;

namespace {

class LoadEventsTest : public MemoryControlTest {};

TEST_F(LoadEventsTest, WellFormedSingleImageKeepsOneFrameAndRepaintsOnce) {
  ASSERT_EQ(Load(OneImage().Trailer().bytes()), "");
  EXPECT_EQ(control->FrameCount(), 1);  // the trailer's empty frame was dropped
  EXPECT_EQ(control->Version(), "89a");
  EXPECT_EQ(control->Width(), 3);
  EXPECT_EQ(control->Height(), 2);
  EXPECT_EQ(control->RowStride(), 4u);
  EXPECT_EQ(control->GlobalColorCount(), 4);
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), kPixels6);
  EXPECT_EQ(control->TimerInterval(), 0);
  // One repaint request, with the busy cursor around the end of the load.
  EXPECT_EQ(system().Log, (std::vector<std::string>{"Cursor HourGlass", "Invalidate 0,0,3,2",
                                                    "Cursor Default"}));
}

TEST_F(LoadEventsTest, SeveralImagesStartTheTimerWithFrameZerosDelay) {
  GifBuilder b;
  b.Header().Screen(3, 2, 1);
  b.GraphicControl(0, 12).Image(0, 0, 3, 2, kPixels6);
  b.GraphicControl(0, 30).Image(0, 0, 3, 2, kPixels6);
  ASSERT_EQ(Load(b.Trailer().bytes()), "");
  ASSERT_EQ(control->FrameCount(), 2);
  EXPECT_EQ(control->TimerInterval(), 120);
  EXPECT_EQ(control->FrameIndex(), 0);
  EXPECT_EQ(system().Log, (std::vector<std::string>{"Cursor HourGlass", "SetTimer 120",
                                                    "Cursor Default"}));
}

TEST_F(LoadEventsTest, FrameZeroWithoutDelayStartsNoTimerAndRequestsNoRepaint) {
  GifBuilder b;
  b.Header().Screen(3, 2, 1).Image(0, 0, 3, 2, kPixels6).GraphicControl(0, 5).Image(0, 0, 3, 2, kPixels6);
  ASSERT_EQ(Load(b.Trailer().bytes()), "");
  EXPECT_EQ(control->FrameCount(), 2);
  EXPECT_EQ(control->TimerInterval(), 0);
  EXPECT_EQ(system().Log, (std::vector<std::string>{"Cursor HourGlass", "Cursor Default"}));
}

TEST_F(LoadEventsTest, TrailerAloneGivesNoFramesAndNoError) {
  ASSERT_EQ(Load(GifBuilder().Header().Screen(3, 2, 1).Trailer().bytes()), "");
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_EQ(system().Log, (std::vector<std::string>{"Cursor HourGlass", "Cursor Default"}));
}

TEST_F(LoadEventsTest, ClearingAnEmptyControlDoesNothing) {
  control->SetFileName("");
  EXPECT_TRUE(system().Log.empty());
}

TEST_F(LoadEventsTest, FailedLoadLeavesTheCursorAlone) {
  GifBuilder b;
  b.Header().Screen(3, 2, 1).Image(0, 0, 3, 2, kPixels6).GraphicControl(0, 1, 0, 3);
  EXPECT_EQ(Load(b.bytes()), "Invalide Control Block");
  EXPECT_EQ(system().Cursor, TCursor::crDefault);
  EXPECT_EQ(system().Log, std::vector<std::string>{});
}

constexpr uint8_t kBackground = 15;

class InterlaceEventsTest : public MemoryControlTest {
 protected:
  std::string LoadStream(int w, int h, const std::vector<uint8_t>& stream) {
    GifBuilder b;
    b.Header().Screen(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 3, kBackground);
    b.Descriptor(0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0x40);
    b.ImageData(4, gifwriter::LzwEncode(stream, 4)).Trailer();
    return Load(b.bytes());
  }
  const TGifImage& frame() { return *control->GetFrame(0); }
};

// Row y of the image holds index y, so the buffer shows which rows arrived.
std::vector<uint8_t> RowsPresent(const TGifImage& f) {
  std::vector<uint8_t> rows;
  const std::vector<uint8_t> indices = f.HeldIndices();
  for (size_t y = 0; y < indices.size(); ++y)
    if (indices[y] != kBackground) rows.push_back(static_cast<uint8_t>(y));
  return rows;
}

TEST_F(InterlaceEventsTest, InterlacedRowsArriveInPassOrderWithARepaintAfterEachPass) {
  // A 1-pixel-wide frame of 10 rows; the stream carries row numbers in the
  // order the passes want them, then one more index.
  const std::vector<uint8_t> stream = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9, 14};
  std::vector<std::vector<uint8_t>> rows_at_each_pass;
  system().OnProcessMessages = [&] { rows_at_each_pass.push_back(RowsPresent(*control->GetFrame(0))); };
  ASSERT_EQ(LoadStream(1, 10, stream), "");

  EXPECT_EQ(frame().HeldIndices(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // One repaint a pass; the extra index after the last pass changes nothing:
  // the image ends with its fourth pass.
  EXPECT_EQ(rows_at_each_pass, (std::vector<std::vector<uint8_t>>{
                                   {0, 8}, {0, 4, 8}, {0, 2, 4, 6, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}));
  const std::vector<std::string> expected_log = {
      "Invalidate 0,0,1,10", "ProcessMessages", "Update",           "ProcessMessages",     "Update",
      "ProcessMessages",     "Update",          "ProcessMessages",  "Cursor HourGlass",    "Invalidate 0,0,1,10",
      "Cursor Default"};
  EXPECT_EQ(system().Log, expected_log);
  EXPECT_EQ(frame().Placed.PixelY, 11);
  EXPECT_EQ(frame().Placed.Pass, 4);
}

TEST_F(InterlaceEventsTest, ShortInterlacedFramesSkipEmptyPassesWithTheirRepaints) {
  struct Case {
    int height;
    std::vector<uint8_t> row_of_each_index;
  } cases[] = {{1, {0}}, {2, {0, 1}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    control->SetFileName("");
    std::vector<uint8_t> stream(c.row_of_each_index.begin(), c.row_of_each_index.end());
    system().Log.clear();
    ASSERT_EQ(LoadStream(1, c.height, stream), "");
    std::vector<uint8_t> expected(static_cast<size_t>(c.height));
    for (int y = 0; y < c.height; ++y) expected[static_cast<size_t>(y)] = static_cast<uint8_t>(y);
    EXPECT_EQ(frame().HeldIndices(), expected);
    // Every pass ends once, empty or not: one Invalidate and three Updates.
    int updates = 0, processing = 0;
    for (const std::string& e : system().Log) {
      updates += e == "Update";
      processing += e == "ProcessMessages";
    }
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(processing, 4);
  }
}

}  // namespace
