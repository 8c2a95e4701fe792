#include "tests/large_shapes.h"

#include <cstdint>

using gifwriter::Bytes;
using gifwriter::GifBuilder;

namespace largeshapes {
namespace {

// A 1 x 1 screen of two colours with one 1 x 1 frame: the file's one image.
GifBuilder Start() {
  GifBuilder b;
  b.Header().Screen(1, 1, 0);
  return b;
}

GifBuilder& OnePixel(GifBuilder& b) { return b.Image(0, 0, 1, 1, {1}); }

// Copies of unit up to about bytes.
GifBuilder& Repeat(GifBuilder& b, const Bytes& unit, size_t bytes) {
  Bytes run;
  run.reserve(bytes + unit.size());
  while (run.size() < bytes) run.insert(run.end(), unit.begin(), unit.end());
  return b.Raw(run);
}

Bytes Frame(uint8_t control_flags, bool interlaced = false) {
  GifBuilder b;
  b.GraphicControl(control_flags, 2).Image(0, 0, 1, 1, {1}, 2, interlaced ? 0x40 : 0);
  return b.bytes();
}

}  // namespace

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      // The screen, then bytes that start no block (0x01) to the trailer:
      // a browser reads past each.
      {"JunkAfterTheScreen", [](size_t n) { GifBuilder b = Start(); return Repeat(b, {0x01}, n).Trailer().bytes(); }},
      // The same after the file's one frame.
      {"JunkAfterAFrame",
       [](size_t n) { GifBuilder b = Start(); return Repeat(OnePixel(b), {0x01}, n).Trailer().bytes(); }},
      // Graphic control blocks without an image, then one frame.
      {"ControlBlocks",
       [](size_t n) {
         GifBuilder b = Start();
         return OnePixel(Repeat(b, GifBuilder().GraphicControl(0, 5).bytes(), n)).Trailer().bytes();
       }},
      // Comment blocks of one byte each, then one frame.
      {"Comments",
       [](size_t n) {
         GifBuilder b = Start();
         return OnePixel(Repeat(b, GifBuilder().Comment({"c"}).bytes(), n)).Trailer().bytes();
       }},
      // One comment block of a million one-byte sub-blocks.
      {"CommentSubBlocks",
       [](size_t n) {
         GifBuilder b = Start();
         b.Raw({0x21, 0xFE});
         return OnePixel(Repeat(b, {0x01, 'c'}, n).Raw({0x00})).Trailer().bytes();
       }},
      // Extensions of a label nobody knows, empty.
      {"UnknownExtensions",
       [](size_t n) {
         GifBuilder b = Start();
         return OnePixel(Repeat(b, GifBuilder().Extension(0x01, {}).bytes(), n)).Trailer().bytes();
       }},
      // Looping blocks, one after another, each with its own count.
      {"LoopingBlocks",
       [](size_t n) {
         GifBuilder b = Start();
         return OnePixel(Repeat(b, GifBuilder().Looping(3).bytes(), n)).Trailer().bytes();
       }},
      // 1 x 1 frames, each with its delay.
      {"TinyFrames", [](size_t n) { GifBuilder b = Start(); return Repeat(b, Frame(0), n).Trailer().bytes(); }},
      // The same, interlaced.
      {"TinyInterlacedFrames",
       [](size_t n) { GifBuilder b = Start(); return Repeat(b, Frame(0, true), n).Trailer().bytes(); }},
      // 1 x 1 frames that each restore what was below them.
      {"RestoringFrames",
       [](size_t n) { GifBuilder b = Start(); return Repeat(b, Frame(3 << 2), n).Trailer().bytes(); }},
      // Images of 0 x 0 with data.
      {"EmptyImages",
       [](size_t n) {
         GifBuilder b = Start();
         return Repeat(b, GifBuilder().Image(0, 0, 0, 0, {}).bytes(), n).Trailer().bytes();
       }},
      // One frame whose data come in sub-blocks of one byte: zero bits,
      // the code for index 0 over and over, past the table's end.
      {"ByteSubBlocks",
       [](size_t n) {
         GifBuilder b = Start();
         return b.Descriptor(0, 0, 1024, 1024).ImageData(2, Bytes(n / 2, 0), {1}).Trailer().bytes();
       }},
      // Extension introducers to the end of the data: each the label of the
      // one before.
      {"Introducers", [](size_t n) { GifBuilder b = Start(); return Repeat(OnePixel(b), {0x21}, n).bytes(); }},
      // Image descriptors without data to the end of the file.
      {"Descriptors",
       [](size_t n) {
         GifBuilder b = Start();
         return Repeat(OnePixel(b), GifBuilder().Descriptor(0, 0, 1, 1).bytes(), n).bytes();
       }},
  };
  return shapes;
}

}  // namespace largeshapes
