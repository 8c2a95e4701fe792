// WritePng's files as libpng reads them: every pixel where it was, rows taken
// pitch values apart, and a file that cannot be written is an error.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/colors.h"
#include "tests/imageio/png_reader.h"
#include "tests/test_support.h"
#include "tools/imageio/png_writer.h"

namespace {

TEST(PngWriter, LibpngReadsBackEveryPixel) {
  struct Case {
    int width, height, pitch;
  } cases[] = {{1, 1, 1}, {3, 2, 5}, {257, 3, 257}, {2, 300, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " pitch " + std::to_string(c.pitch));
    // Each pixel its own colour; what lies between a row's end and the pitch
    // is magenta, which must not show.
    std::vector<TColor> pixels(static_cast<size_t>(c.pitch) * c.height, RGBColor(255, 0, 255));
    std::vector<uint32_t> expected;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const TColor colour = RGBColor(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13),
                                       static_cast<uint8_t>(x + y));
        pixels[static_cast<size_t>(y) * c.pitch + x] = colour;
        expected.push_back(PackedRgb(colour));
      }
    const std::string path = testsupport::ScratchPath("written.png");
    WritePng(path, c.width, c.height, pixels.data(), c.pitch);
    const testsupport::Png png = testsupport::ReadPng(path);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.pixels, expected);
    // The same picture given as 0x00RRGGBB values.
    std::vector<uint32_t> packed(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) packed[i] = PackedRgb(pixels[i]);
    WritePackedRgbPng(path, c.width, c.height, packed.data(), c.pitch);
    EXPECT_EQ(testsupport::ReadPng(path).pixels, expected);
  }
}

TEST(PngWriter, AFileThatCannotBeWrittenIsAnError) {
  const TColor pixel = 0;
  const std::string folder = testsupport::ScratchPath("no-such-folder");
  EXPECT_THROW(WritePng(folder + "/x.png", 1, 1, &pixel, 1), std::runtime_error);
  // A full device: the file opens, and writing it fails.
  EXPECT_THROW(WritePng("/dev/full", 64, 64, std::vector<TColor>(64 * 64).data(), 64), std::runtime_error);
}

}  // namespace
