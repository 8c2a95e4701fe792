#include "tools/imageio/png_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/files.h"

namespace {

// Where stb's encoder writes: the file, and whether every write went through
// (stb's callback cannot report a failure itself).
struct PngFile {
  std::FILE* file;
  bool failed = false;
};

void WriteToFile(void* context, void* data, int size) {
  auto* out = static_cast<PngFile*>(context);
  if (!out->failed && std::fwrite(data, 1, static_cast<size_t>(size), out->file) != static_cast<size_t>(size))
    out->failed = true;
}

}  // namespace

namespace {

// Encodes width x height pixels (rows pitch values apart, top row first),
// rgb(pixel, bytes) writing each one's red, green and blue.
template <typename Pixel, typename Rgb>
void Write(const std::string& path, int width, int height, const Pixel* pixels, int pitch, Rgb rgb) {
  std::vector<unsigned char> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  unsigned char* to = bytes.data();
  for (int y = 0; y < height; ++y) {
    const Pixel* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (int x = 0; x < width; ++x, to += 3) rgb(row[x], to);
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);
  PngFile out{file.get()};
  const bool encoded = stbi_write_png_to_func(WriteToFile, &out, width, height, 3, bytes.data(), width * 3) != 0;
  if (!encoded || out.failed || std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WritePng(const std::string& path, int width, int height, const TColor* pixels, int pitch) {
  Write(path, width, height, pixels, pitch, [](TColor c, unsigned char* to) {
    to[0] = RedOf(c);
    to[1] = GreenOf(c);
    to[2] = BlueOf(c);
  });
}

void WritePackedRgbPng(const std::string& path, int width, int height, const uint32_t* pixels, int pitch) {
  Write(path, width, height, pixels, pitch, [](uint32_t c, unsigned char* to) {
    to[0] = static_cast<unsigned char>(c >> 16);
    to[1] = static_cast<unsigned char>(c >> 8);
    to[2] = static_cast<unsigned char>(c);
  });
}
