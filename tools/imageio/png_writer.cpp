#include "tools/imageio/png_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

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

void WritePng(const std::string& path, int width, int height, const TColor* pixels, int pitch) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  unsigned char* to = rgb.data();
  for (int y = 0; y < height; ++y) {
    const TColor* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (int x = 0; x < width; ++x) {
      *to++ = RedOf(row[x]);
      *to++ = GreenOf(row[x]);
      *to++ = BlueOf(row[x]);
    }
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);
  PngFile out{file.get()};
  const bool encoded = stbi_write_png_to_func(WriteToFile, &out, width, height, 3, rgb.data(), width * 3) != 0;
  if (!encoded || out.failed || std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
}
