// The fast paths of the LZW decoder, as free functions over one image's
// codes (ImageDecoding), its row writer and a string table that the caller
// keeps from image to image. The decoder chooses one per image
// (image_decoding.cpp); each is built for both words (lzw::Path).
#pragma once

#include <cstdint>

#include "gif/format/image_decoding.h"
#include "gif/format/lzw.h"

namespace gifformat {

// A plain frame held whole, decoded as one run into its own buffer, made
// with lzw::kRunSlack bytes of slack, then put in row order there.
template <class Word>
void DecodeInPlace(ImageDecoding& image, lzw::HistoryTable& table);
// A frame held whole, decoded as one run into run (the image's area and
// lzw::kRunSlack bytes), its rows filled from it as it goes.
template <class Word>
void DecodeHeld(ImageDecoding& image, lzw::HistoryTable& table, uint8_t* run);
// Any frame, its strings written straight into its rows in chunks, what the
// buffer does not hold skipped by arithmetic.
template <class Word>
void DecodeClipped(ImageDecoding& image, lzw::ChunkedTable<Word>& table);

extern template void DecodeInPlace<uint64_t>(ImageDecoding&, lzw::HistoryTable&);
extern template void DecodeInPlace<uint32_t>(ImageDecoding&, lzw::HistoryTable&);
extern template void DecodeHeld<uint64_t>(ImageDecoding&, lzw::HistoryTable&, uint8_t*);
extern template void DecodeHeld<uint32_t>(ImageDecoding&, lzw::HistoryTable&, uint8_t*);
extern template void DecodeClipped<uint64_t>(ImageDecoding&, lzw::ChunkedTable<uint64_t>&);
extern template void DecodeClipped<uint32_t>(ImageDecoding&, lzw::ChunkedTable<uint32_t>&);

}  // namespace gifformat
