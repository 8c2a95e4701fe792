#include "tests/rule_fixtures.h"

#include <cstdint>

using gifwriter::Bytes;
using gifwriter::GifBuilder;

namespace rulefixtures {

Bytes LiteralCodes(const std::vector<uint8_t>& indices, int min_code_size, bool broken) {
  const uint32_t clear = 1u << min_code_size;
  const int width = min_code_size + 1;
  gifwriter::CodePacker p;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) p.Code(clear, width);
    p.Code(indices[i], width);
  }
  if (broken) return p.Code(clear, width).Code((1u << width) - 1, width).Finish();
  return p.Code(clear + 1, width).Finish();
}

namespace {

// 16 colours, each its own (images of minimum code size 4).
std::vector<gifwriter::Rgb> Colours() {
  std::vector<gifwriter::Rgb> colours;
  for (int i = 0; i < 16; ++i)
    colours.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 97)});
  return colours;
}

GifBuilder Start(uint16_t width, uint16_t height) {
  GifBuilder b;
  b.Header().Screen(width, height, 3, 0, Colours());
  return b;
}

// An interlaced 3 x 16 image whose row y holds index y, broken off after
// the first `indices` indices of its data.
GifBuilder& BrokenInterlaced(GifBuilder& b, uint16_t left, uint16_t top, size_t indices) {
  std::vector<uint8_t> rows(48);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i / 3);
  std::vector<uint8_t> stream = gifwriter::InterlaceRows(rows, 3, 16);
  stream.resize(indices);
  return b.Descriptor(left, top, 3, 16, 0x40).ImageData(4, LiteralCodes(stream, 4, true));
}

}  // namespace

std::vector<Fixture> ChromiumRules() {
  std::vector<Fixture> out;
  {
    GifBuilder b = Start(3, 2);  // the canvas widened to 6 x 4; the second frame clipped to it
    b.GraphicControl(0, 20).Image(2, 1, 4, 3, std::vector<uint8_t>(12, 3), 4);
    b.GraphicControl(0, 20).Image(4, 3, 3, 2, std::vector<uint8_t>(6, 4), 4);
    out.push_back({"rule-first-frame-wider-and-taller", b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(0, 0);  // a screen of nothing: the first frame's
    b.Image(1, 1, 2, 2, {5, 6, 7, 8}, 4);
    out.push_back({"rule-first-frame-on-an-empty-screen", b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(4, 4);  // only the first frame widens
    b.GraphicControl(0, 20).Image(0, 0, 2, 2, {1, 2, 3, 4}, 4);
    b.GraphicControl(0, 20).Image(2, 2, 4, 4, std::vector<uint8_t>(16, 9), 4);
    out.push_back({"rule-later-frame-larger", b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(2, 2);  // counts 2 and 5: the last counts, after the frames too
    b.Looping(2).GraphicControl(0, 10).Image(0, 0, 2, 2, {1, 1, 1, 1}, 4);
    b.GraphicControl(0, 10).Image(0, 0, 2, 2, {2, 2, 2, 2}, 4).Looping(5);
    out.push_back({"rule-looping-blocks-2-then-5", b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(2, 2);  // 3, then for ever
    b.Looping(3).Looping(0).GraphicControl(0, 10).Image(0, 0, 2, 2, {1, 1, 1, 1}, 4);
    b.GraphicControl(0, 10).Image(0, 0, 2, 2, {2, 2, 2, 2}, 4);
    out.push_back({"rule-looping-blocks-3-then-forever", b.Trailer().bytes()});
  }
  // Interlaced first frames broken off: after rows 0 and 8, after rows 0,
  // 8, 4, 12, 2, 6, inside row 12 (its first pixel).
  for (const size_t indices : {size_t{6}, size_t{18}, size_t{10}}) {
    GifBuilder b = Start(3, 16);
    BrokenInterlaced(b, 0, 0, indices);
    out.push_back({"rule-interlaced-first-frame-broken-after-" + std::to_string(indices), b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(5, 20);  // placed inside the screen
    BrokenInterlaced(b, 1, 2, 9);
    out.push_back({"rule-interlaced-first-frame-placed-broken", b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(3, 16);  // with a transparent index: not repeated
    b.GraphicControl(1, 0, 15);
    BrokenInterlaced(b, 0, 0, 9);
    out.push_back({"rule-interlaced-transparent-first-frame-broken", b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(3, 16);  // a later frame: not repeated, what was below stays
    b.GraphicControl(0, 10).Image(0, 0, 3, 16, std::vector<uint8_t>(48, 15), 4);
    b.GraphicControl(0, 10);
    BrokenInterlaced(b, 0, 0, 9);
    out.push_back({"rule-interlaced-second-frame-broken", b.Trailer().bytes()});
  }
  // A later frame broken off: drawn on its own where nothing below can show
  // through it (opaque over the whole canvas, or over every frame still on
  // it), over what is below otherwise (a transparent index, part of the
  // frame below).
  struct Alone {
    const char* name;
    uint16_t first_width, first_height, left, top, width, height;
    bool transparent;
  };
  for (const Alone& a : {Alone{"rule-opaque-frame-over-the-canvas-broken", 4, 3, 0, 0, 4, 3, false},
                         Alone{"rule-transparent-frame-over-the-canvas-broken", 4, 3, 0, 0, 4, 3, true},
                         Alone{"rule-opaque-frame-over-every-frame-broken", 2, 2, 0, 0, 3, 3, false},
                         Alone{"rule-opaque-frame-over-part-of-one-broken", 4, 3, 1, 1, 2, 2, false}}) {
    GifBuilder b = Start(4, 3);
    b.GraphicControl(0, 10).Image(0, 0, a.first_width, a.first_height,
                                  std::vector<uint8_t>(size_t{a.first_width} * a.first_height, 15), 4);
    b.GraphicControl(a.transparent ? 1 : 0, 10, 14);
    b.Descriptor(a.left, a.top, a.width, a.height).ImageData(4, LiteralCodes({1, 2, 3}, 4, true));
    out.push_back({a.name, b.Trailer().bytes()});
  }
  // A minimum code size past 8, over the whole canvas and over part of the
  // frame below: a frame of nothing, and the last.
  for (const uint16_t left : {uint16_t{0}, uint16_t{2}}) {
    GifBuilder b = Start(4, 3);
    b.GraphicControl(0, 10).Image(0, 0, 4, 3, std::vector<uint8_t>(12, 15), 4);
    b.GraphicControl(0, 10).Descriptor(left, 0, static_cast<uint16_t>(4 - left), 3);
    b.ImageData(10, gifwriter::CodePacker().Code(1u << 10, 11).Code(3, 11).Finish());
    b.GraphicControl(0, 10).Image(0, 0, 1, 1, {2}, 4);
    out.push_back({left == 0 ? "rule-code-size-10-over-the-canvas" : "rule-code-size-10-over-part", b.Trailer().bytes()});
  }
  {
    // A graphic control of 5 bytes after a frame: the file ends there.
    GifBuilder b = Start(2, 2);
    b.GraphicControl(0, 10).Image(0, 0, 2, 2, {1, 2, 3, 4}, 4);
    b.Raw({0x21, 0xF9, 5, 0, 10, 0, 0, 0, 0}).Image(0, 0, 2, 2, {5, 6, 7, 8}, 4);
    out.push_back({"rule-graphic-control-of-5-bytes-after-a-frame", b.Trailer().bytes()});
  }
  // Garbage from the first code at minimum code size 0 (and 1): where the
  // widening codes stop.
  const Bytes garbage[] = {{0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33},
                           {0x44, 0xB2, 0x40, 0x1F, 0x93, 0xE8, 0x07, 0x5A},
                           {0x22, 0x7A, 0x80, 0x5C, 0x11, 0x09, 0xC4, 0x6D}};
  for (size_t i = 0; i < std::size(garbage); ++i) {
    GifBuilder b = Start(4, 4);
    b.Descriptor(0, 0, 4, 4).ImageData(0, garbage[i]);
    out.push_back({"rule-code-size-0-garbage-" + std::to_string(i), b.Trailer().bytes()});
  }
  {
    GifBuilder b = Start(4, 4);
    b.Descriptor(0, 0, 4, 4).ImageData(1, gifwriter::CodePacker()
                                              .Code(2, 2).Code(1, 2).Code(0, 3).Code(1, 3).Code(0, 3)
                                              .Code(1, 3).Code(0, 3).Code(1, 4).Code(0, 4)
                                              .Finish());
    out.push_back({"rule-code-size-1-literals", b.Trailer().bytes()});
  }
  return out;
}

}  // namespace rulefixtures
