/*
 * Decodes a PNG through libpng's simplified API, filling in size and pixels only once both read
 * steps succeed.
 */
#include "tests/imageio/png_reader.h"

#include <png.h>

namespace testsupport {

Png ReadPng(const std::string& path) {
  Png out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Must precede the buffer's sizing, since PNG_IMAGE_SIZE depends on the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // Bytes 1, 2, 3 become 0x010203.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return out;
}

}  // namespace testsupport
