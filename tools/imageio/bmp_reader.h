// Reads the 24-bit bottom-up BMP files that the stand-in host writes.
#pragma once

#include <string>

#include "platform/memory/memory_platform.h"

// An empty image when the file is not such a BMP.
memory::Pixels ReadBmp24(const std::string& path);
