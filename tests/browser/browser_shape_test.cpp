// The shape of a transparent animation: the rectangles of its window's
// region read from the canvas, rows alike joined in bands, read again only
// where the canvas changed; and the control handing it to its window only
// when it changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/browser/browser_compositor.h"
#include "gif/browser/browser_shape.h"
#include "tools/gifwriter/gif_writer.h"
#include "tools/play/browser_play.h"

namespace {

constexpr uint32_t kClear = TBrowserCompositor::kClear;

// A canvas drawn in text: '#' a pixel that shows, '.' a clear one.
std::vector<uint32_t> CanvasOf(const std::vector<std::string>& rows) {
  std::vector<uint32_t> canvas;
  for (const std::string& row : rows)
    for (const char c : row) canvas.push_back(c == '#' ? 0x123456u : kClear | 0x123456u);
  return canvas;
}

std::string Text(const std::vector<TRect>& rects) {
  std::string out;
  for (const TRect& r : rects)
    out += std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + " ";
  return out;
}

TEST(BrowserShape, RectanglesAreTheRunsThatShowWithRowsAlikeInOneBand) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    std::string rects;  // at an offset of 10, 20
  } cases[] = {
      {"all clear", {"....", "...."}, ""},
      {"all shown", {"####", "####", "####"}, "10,20,14,23 "},
      {"holes", {"#..#", ".##."}, "10,20,11,21 13,20,14,21 11,21,13,22 "},
      {"rows alike joined, then another band", {"##.#", "##.#", "....", "#..."},
       "10,20,12,22 13,20,14,22 10,23,11,24 "},
      {"runs at both edges", {"#.#.#"}, "10,20,11,21 12,20,13,21 14,20,15,21 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = static_cast<int>(c.rows[0].size()), height = static_cast<int>(c.rows.size());
    TBrowserShape shape;
    shape.Reset(width, height);
    const std::vector<uint32_t> canvas = CanvasOf(c.rows);
    EXPECT_EQ(shape.Update(canvas.data(), 0, height), !c.rects.empty());
    EXPECT_EQ(Text(shape.Rects(10, 20)), c.rects);
  }
}

TEST(BrowserShape, OnlyTheRowsGivenAreReadAgainAndAnAlikeRowChangesNothing) {
  TBrowserShape shape;
  shape.Reset(4, 3);
  std::vector<uint32_t> canvas = CanvasOf({"####", "#..#", "####"});
  ASSERT_TRUE(shape.Update(canvas.data(), 0, 3));
  EXPECT_EQ(Text(shape.Rects(0, 0)), "0,0,4,1 0,1,1,2 3,1,4,2 0,2,4,3 ");
  EXPECT_EQ(shape.RunCount(), 4u);
  // Another colour where a pixel showed: the same shape.
  canvas[0] = 0x654321u;
  EXPECT_FALSE(shape.Update(canvas.data(), 0, 3));
  // Row 1 filled: read when given, not before.
  canvas = CanvasOf({"####", "####", "####"});
  EXPECT_FALSE(shape.Update(canvas.data(), 2, 3));
  EXPECT_TRUE(shape.Update(canvas.data(), 1, 2));
  EXPECT_EQ(Text(shape.Rects(0, 0)), "0,0,4,3 ");
  EXPECT_EQ(shape.RunCount(), 3u);
  // Rows past the canvas are not read.
  EXPECT_FALSE(shape.Update(canvas.data(), -5, 40));
}

TEST(BrowserShape, AShapeOfMoreRunsThanItsRoomIsGivenUp) {
  // Every other pixel clear: width / 2 runs a row.
  const int width = 2 * 1050, rows = static_cast<int>(TBrowserShape::kMaxRuns / 1050) + 1;
  std::vector<uint32_t> canvas(static_cast<size_t>(width) * rows, kClear);
  for (size_t i = 0; i < canvas.size(); i += 2) canvas[i] = 0;
  TBrowserShape shape;
  shape.Reset(width, rows);
  ASSERT_TRUE(shape.Update(canvas.data(), 0, rows - 1));
  EXPECT_FALSE(shape.GaveUp()) << "within its room";
  EXPECT_EQ(shape.RunCount(), static_cast<size_t>(rows - 1) * 1050);
  EXPECT_TRUE(shape.Update(canvas.data(), rows - 1, rows));
  EXPECT_TRUE(shape.GaveUp());
  EXPECT_FALSE(shape.Update(canvas.data(), 0, rows)) << "given up, it stays so";
  EXPECT_LE(TBrowserShape::BytesFor(width, rows),
            TBrowserShape::kMaxRuns * TBrowserShape::kBytesPerRun + static_cast<uint64_t>(rows) * 64);
  shape.Reset(width, rows);
  EXPECT_FALSE(shape.GaveUp()) << "a new canvas starts again";
}

// Two frames of 4 x 2: the first with holes; the second as given.
gifwriter::Bytes TwoFrames(const std::vector<uint8_t>& second, int second_flags) {
  gifwriter::GifBuilder gif;
  gif.Header().Screen(4, 2, 1, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}).Looping(0);
  gif.GraphicControl(1 | 2 << 2, 10, 0).Image(0, 0, 4, 2, {0, 1, 1, 0, 2, 0, 0, 2});
  gif.GraphicControl(second_flags, 10, 0).Image(0, 0, 4, 2, second);
  return gif.Trailer().bytes();
}

TEST(BrowserShape, TheControlHandsItsWindowTheShapeOnlyWhenItChanges) {
  const struct {
    const char* name;
    std::vector<uint8_t> second;
    int flags;
    bool reshaped;  // by each tick
  } cases[] = {
      {"other colours, the same holes", {0, 2, 2, 0, 1, 0, 0, 1}, 1 | 2 << 2, false},
      {"other holes", {1, 0, 0, 1, 0, 2, 2, 0}, 1 | 2 << 2, true},
      {"opaque", {1, 1, 1, 1, 2, 2, 2, 2}, 2 << 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserPlay play({.Color = clBtnFace, .Backdrop = Checkerboard});
    const gifwriter::Bytes file = TwoFrames(c.second, c.flags);
    ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size()));
    play.Show();
    ASSERT_TRUE(play.Panel().Region());
    EXPECT_EQ(Text(*play.Panel().Region()), "1,0,3,1 0,1,1,2 3,1,4,2 ");
    const int before = play.Panel().RegionChanges();
    for (int tick = 1; tick <= 4; ++tick) {
      ASSERT_TRUE(play.Tick());
      EXPECT_EQ(play.Panel().RegionChanges(), before + (c.reshaped ? tick : 0)) << "tick " << tick;
      // Where the window is, it shows the canvas; elsewhere the checkerboard.
      const std::vector<uint32_t>& canvas = play.Control().Screen();
      const std::vector<uint32_t> board = Checkerboard(4, 2);
      const memory::Pixels& seen = play.Image();
      for (int i = 0; i < 8; ++i) {
        const bool shows = play.Panel().Shows(i % 4, i / 4);
        EXPECT_EQ(shows, !TBrowserCompositor::IsClear(canvas[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(PackedRgb(seen.Data[static_cast<size_t>(i)]), shows ? canvas[static_cast<size_t>(i)] : board[static_cast<size_t>(i)]) << i;
      }
    }
  }
}

TEST(BrowserShape, AColourMakesTheWindowWholeAndTheShapeTakesRoomOnlyWhenTransparent) {
  BrowserPlay play({.Color = clBtnFace, .Backdrop = Checkerboard});
  const gifwriter::Bytes file = TwoFrames({1, 1, 1, 1, 2, 2, 2, 2}, 0);
  ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size()));
  TBrowserGif& control = play.Control();
  const size_t transparent = control.BytesUsed();
  ASSERT_TRUE(play.Panel().Region());
  control.SetColor(RGBColor(1, 2, 3));
  EXPECT_FALSE(play.Panel().Region());
  EXPECT_EQ(transparent - control.BytesUsed(), TBrowserShape::BytesFor(4, 2));
  control.SetTransparent();
  EXPECT_TRUE(play.Panel().Region());
  EXPECT_EQ(control.BytesUsed(), transparent);
  // Taken off its window, the control leaves it whole.
  control.SetParent(nullptr);
  EXPECT_FALSE(play.Panel().Region());
}

}  // namespace
