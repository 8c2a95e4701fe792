// bmp2png: turns the stand-in host's screen captures into PNG files.
//   bmp2png IN.bmp OUT.png
#include <cstdio>
#include <exception>

#include "tools/imageio/png_writer.h"
#include "tools/imageio/bmp_reader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bmp2png IN.bmp OUT.png\n");
    return 2;
  }
  const memory::Pixels image = ReadBmp24(argv[1]);
  if (image.Width == 0) {
    std::fprintf(stderr, "bmp2png: %s is not a 24-bit BMP\n", argv[1]);
    return 1;
  }
  try {
    WritePng(argv[2], image.Width, image.Height, image.Data.data(), image.Width);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bmp2png: %s\n", e.what());
    return 1;
  }
  return 0;
}
