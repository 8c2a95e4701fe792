// write_rule_fixtures DIR: small GIFs, each showing one rule where Chromium
// and a plain reading of the file part ways, so that chromium_compare
// measures what Chromium shows for it. Every pixel's colour index says where
// it lies: in a frame larger than the screen, its place in the frame; in an
// interlaced frame, its row. Index i is the writer's grey step
// (i, 255 - i, 7i), so each index has a colour of its own.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

using gifwriter::Bytes;
using gifwriter::GifBuilder;

namespace {

constexpr int kColorExponent = 6;  // 128 colours

std::vector<uint8_t> Numbered(int width, int height, int first = 1) {
  std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(first + static_cast<int>(i));
  return indices;
}

std::vector<uint8_t> Rows(int width, int height) {
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) indices.insert(indices.end(), static_cast<size_t>(width), static_cast<uint8_t>(y + 1));
  return indices;
}

std::vector<uint8_t> Solid(int width, int height, uint8_t index) {
  return std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), index);
}

GifBuilder Start(int width, int height) {
  GifBuilder gif;
  gif.Header().Screen(static_cast<uint16_t>(width), static_cast<uint16_t>(height), kColorExponent);
  return gif;
}

// Image data that stop where the file does: the first `pixels` indices in
// stream order, LZW-coded to the last, then neither terminator nor trailer.
void BrokenOff(GifBuilder& gif, const std::vector<uint8_t>& stream, size_t pixels) {
  const Bytes data = gifwriter::LzwEncode({stream.begin(), stream.begin() + static_cast<long>(pixels)},
                                          kColorExponent + 1, {.end_code = false});
  gif.Raw({static_cast<uint8_t>(kColorExponent + 1)});
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    gif.Raw({static_cast<uint8_t>(n)});
    gif.Raw(Bytes(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n)));
  }
}

void Write(const std::string& dir, const std::string& name, const GifBuilder& gif) {
  gif.WriteTo(dir + "/" + name + ".gif");
  std::printf("%s.gif\n", name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_rule_fixtures DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);

  // A first frame larger than the screen: past its right and bottom edges
  // from inside it, from its corner, and only a later frame past them.
  {
    GifBuilder gif = Start(6, 4);
    gif.GraphicControl(0, 10).Image(2, 1, 8, 6, Numbered(8, 6), kColorExponent + 1);
    gif.GraphicControl(0, 10).Image(0, 0, 2, 2, Solid(2, 2, 100), kColorExponent + 1).Trailer();
    Write(dir, "rule-first-frame-past-the-screen", gif);
  }
  {
    GifBuilder gif = Start(4, 3);
    gif.GraphicControl(0, 10).Image(0, 0, 7, 5, Numbered(7, 5), kColorExponent + 1);
    gif.GraphicControl(0, 10).Image(1, 1, 2, 2, Solid(2, 2, 100), kColorExponent + 1).Trailer();
    Write(dir, "rule-first-frame-wider-from-the-corner", gif);
  }
  {
    GifBuilder gif = Start(4, 4);
    gif.GraphicControl(0, 10).Image(0, 0, 4, 4, Solid(4, 4, 100), kColorExponent + 1);
    gif.GraphicControl(0, 10).Image(2, 2, 5, 5, Numbered(5, 5), kColorExponent + 1).Trailer();
    Write(dir, "rule-second-frame-past-the-screen", gif);
  }

  // Several looping blocks: both before the first frame, one after it, and
  // for ever before a count.
  struct Loops {
    const char* name;
    int first, second;
    bool second_after_first_frame;
  };
  for (const Loops& l : {Loops{"rule-loops-2-then-5", 2, 5, false}, Loops{"rule-loops-2-then-5-after-a-frame", 2, 5, true},
                         Loops{"rule-loops-forever-then-3", 0, 3, false}, Loops{"rule-loops-3-then-forever", 3, 0, false}}) {
    GifBuilder gif = Start(2, 2);
    gif.Looping(static_cast<uint16_t>(l.first));
    if (!l.second_after_first_frame) gif.Looping(static_cast<uint16_t>(l.second));
    gif.GraphicControl(0, 10).Image(0, 0, 2, 2, Solid(2, 2, 10), kColorExponent + 1);
    if (l.second_after_first_frame) gif.Looping(static_cast<uint16_t>(l.second));
    gif.GraphicControl(0, 10).Image(0, 0, 2, 2, Solid(2, 2, 20), kColorExponent + 1).Trailer();
    Write(dir, l.name, gif);
  }

  // A truncated interlaced frame, row y of index y + 1, broken off after so
  // many rows of the stream (0, 8 | 4, 12 | 2, 6, 10, 14 | 1, 3, ... for 16
  // rows), or inside a row.
  struct Cut {
    int height, rows, extra_pixels;
  };
  constexpr int kWidth = 3;
  for (const Cut& c : {Cut{16, 1, 0}, Cut{16, 2, 0}, Cut{16, 3, 0}, Cut{16, 4, 0}, Cut{16, 6, 0}, Cut{16, 8, 0},
                       Cut{16, 12, 0}, Cut{16, 5, 1}, Cut{13, 2, 0}, Cut{13, 5, 0}}) {
    GifBuilder gif = Start(kWidth, c.height);
    gif.Descriptor(0, 0, kWidth, static_cast<uint16_t>(c.height), 0x40);
    const std::vector<uint8_t> stream = gifwriter::InterlaceRows(Rows(kWidth, c.height), kWidth, c.height);
    BrokenOff(gif, stream, static_cast<size_t>(c.rows * kWidth + c.extra_pixels));
    Write(dir, "rule-interlaced-" + std::to_string(c.height) + "-rows-cut-after-" + std::to_string(c.rows) +
                   (c.extra_pixels ? "-and-" + std::to_string(c.extra_pixels) : std::string()),
          gif);
  }
  // The same in a second frame, over a first one of index 100.
  {
    GifBuilder gif = Start(kWidth, 16);
    gif.GraphicControl(0, 10).Image(0, 0, kWidth, 16, Solid(kWidth, 16, 100), kColorExponent + 1);
    gif.GraphicControl(0, 10).Descriptor(0, 0, kWidth, 16, 0x40);
    BrokenOff(gif, gifwriter::InterlaceRows(Rows(kWidth, 16), kWidth, 16), 3 * kWidth);
    Write(dir, "rule-interlaced-second-frame-cut-after-3", gif);
  }
  // A frame smaller than the screen, inside it: how far down its rows repeat.
  {
    GifBuilder gif = Start(kWidth + 2, 20);
    gif.Descriptor(1, 2, kWidth, 16, 0x40);
    BrokenOff(gif, gifwriter::InterlaceRows(Rows(kWidth, 16), kWidth, 16), 3 * kWidth);
    Write(dir, "rule-interlaced-inner-frame-cut-after-3", gif);
  }
  // Not interlaced, for contrast: what the rows the data never reached show,
  // in a first frame and over one.
  {
    GifBuilder gif = Start(kWidth, 16);
    gif.Descriptor(0, 0, kWidth, 16, 0);
    BrokenOff(gif, Rows(kWidth, 16), 3 * kWidth);
    Write(dir, "rule-progressive-16-rows-cut-after-3", gif);
  }
  {
    GifBuilder gif = Start(kWidth, 16);
    gif.GraphicControl(0, 10).Image(0, 0, kWidth, 16, Solid(kWidth, 16, 100), kColorExponent + 1);
    gif.GraphicControl(0, 10).Descriptor(0, 0, kWidth, 16, 0);
    BrokenOff(gif, Rows(kWidth, 16), 3 * kWidth);
    Write(dir, "rule-progressive-second-frame-cut-after-3", gif);
  }

  // A later frame broken off, drawn on its own where nothing below it can
  // show through (opaque over the whole canvas, or over every frame still on
  // it, or wider than the canvas), over the frames below otherwise (a
  // transparent index, or part of the frame below).
  struct Alone {
    const char* name;
    int first_width, first_height;  // frame 0, at 0, 0, index 100
    int left, top, width, height;   // frame 1, rows of index y + 1, cut after 3 rows
    bool transparent;
  };
  for (const Alone& a : {Alone{"rule-opaque-frame-over-the-canvas-cut", kWidth + 2, 8, 0, 0, kWidth + 2, 8, false},
                         Alone{"rule-transparent-frame-over-the-canvas-cut", kWidth + 2, 8, 0, 0, kWidth + 2, 8, true},
                         Alone{"rule-opaque-frame-over-every-frame-cut", 2, 5, 0, 0, kWidth, 6, false},
                         Alone{"rule-opaque-frame-wider-than-the-canvas-cut", kWidth + 2, 8, 0, 0, kWidth + 4, 8, false},
                         Alone{"rule-opaque-frame-over-part-of-one-cut", kWidth + 2, 8, 1, 1, kWidth, 6, false}}) {
    GifBuilder gif = Start(kWidth + 2, 8);
    gif.GraphicControl(0, 10).Image(0, 0, static_cast<uint16_t>(a.first_width), static_cast<uint16_t>(a.first_height),
                                    Solid(a.first_width, a.first_height, 100), kColorExponent + 1);
    if (a.transparent)
      gif.GraphicControl(1, 10, 127);
    else
      gif.GraphicControl(0, 10);
    gif.Descriptor(static_cast<uint16_t>(a.left), static_cast<uint16_t>(a.top), static_cast<uint16_t>(a.width),
                   static_cast<uint16_t>(a.height), 0);
    BrokenOff(gif, Rows(a.width, a.height), static_cast<size_t>(3 * a.width));
    Write(dir, a.name, gif);
  }

  // Image data that are garbage from the first code, with minimum code size
  // 0 (and 1, for contrast), on a 4 x 4 screen.
  struct Garbage {
    const char* name;
    uint8_t min_code_size;
    Bytes data;
  };
  for (const Garbage& g : {Garbage{"rule-code-size-0-ff", 0, Bytes(8, 0xFF)}, Garbage{"rule-code-size-0-00", 0, Bytes(8, 0x00)},
                           Garbage{"rule-code-size-0-55", 0, Bytes(8, 0x55)},
                           Garbage{"rule-code-size-0-mixed", 0, {0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33}},
                           Garbage{"rule-code-size-1-mixed", 1, {0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33}}}) {
    GifBuilder gif = Start(4, 4);
    gif.Descriptor(0, 0, 4, 4).ImageData(g.min_code_size, g.data).Trailer();
    Write(dir, g.name, gif);
  }
  // Chosen codes (code@width), then zeros: where a reading stops tells the
  // widths it reads and the codes it refuses. Minimum code size 0: Clear 1,
  // End 2, the first free code 3; size 2: Clear 4, End 5, first free 6.
  struct Codes {
    const char* name;
    uint8_t min_code_size;
    std::vector<std::pair<uint32_t, int>> codes;
  };
  for (const Codes& c : {Codes{"rule-code-size-0-literal-then-end", 0, {{0, 1}, {2, 2}}},
                         Codes{"rule-code-size-0-past-the-table", 0, {{0, 1}, {0, 2}, {3, 3}, {7, 3}}},
                         Codes{"rule-code-size-0-clear-first-past-the-table", 0, {{1, 1}, {0, 1}, {0, 2}, {6, 3}}},
                         Codes{"rule-code-size-2-past-the-table", 2, {{4, 3}, {1, 3}, {7, 3}}}}) {
    gifwriter::CodePacker packer;
    for (const auto& [code, width] : c.codes) packer.Code(code, width);
    for (int i = 0; i < 24; ++i) packer.Code(0, 4);
    GifBuilder gif = Start(4, 4);
    gif.Descriptor(0, 0, 4, 4).ImageData(c.min_code_size, packer.Finish()).Trailer();
    Write(dir, c.name, gif);
  }
  return 0;
}
