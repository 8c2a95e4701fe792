// A frame's image decoded by the straightforward rules, in place of the
// fast paths (TGifDecoder::SetImageDecoder): each code read a byte at a time, each string written from a
// table of prefixes, each index placed by itself through the frame's row
// writer (whose observer, the control, repaints and processes messages at an
// interlace pass's end). The differential test holds every fast path to it,
// pixels and event log.
#pragma once

#include "gif/format/gif_decoder.h"
#include "gif/format/image_decoding.h"
#include "tests/oracles/lzw_oracle.h"

namespace oracle {

void DecodeImageStraightforward(gifformat::ImageDecoding& image);

// Has the decoder's loads decode by decoding.
void UseDecoding(TGifDecoder& decoder, Decoding decoding);

}  // namespace oracle
