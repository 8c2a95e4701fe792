// Writes RGB images as PNG files (stb_image_write, which builds for both
// builds: Debian packages no libpng for MinGW).
#pragma once

#include <cstdint>
#include <string>

#include "base/colors.h"

// Writes width x height colour values (rows pitch values apart, top row
// first) as an 8-bit RGB PNG; raises std::runtime_error on failure.
void WritePng(const std::string& path, int width, int height, const TColor* pixels, int pitch);
// The same of 0x00RRGGBB values.
void WritePackedRgbPng(const std::string& path, int width, int height, const uint32_t* pixels, int pitch);
