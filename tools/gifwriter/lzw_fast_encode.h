// LZW encoding for whole images: the same code stream as LzwEncode with its
// default options (a Clear code first, a Clear code whenever the table
// fills, the end code last), byte for byte, with a hashed string table
// instead of an ordered map, so that screen-sized images encode in
// milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/gifwriter/gif_writer.h"

namespace gifwriter {

Bytes LzwEncodeFast(const uint8_t* indices, size_t count, int min_code_size);

}  // namespace gifwriter
