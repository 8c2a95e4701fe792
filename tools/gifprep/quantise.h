// Quantising a frame's changed area that holds more colours than one colour
// table: with libimagequant natively; in the win32 build, for which it is
// not packaged, with a median cut of gifprep's own, without dithering.
#pragma once

#include <vector>

#include "reference/reference_view.h"

namespace gifprep {

// Quantises the opaque pixels of an area (width x height, top row first) to
// the colours one table holds beside the key entry: 255 when page pixels
// are among them, else 256. Page pixels stay page.
void Quantise(std::vector<reference::Rgba>& pixels, int width, int height);

// The median cut alone, in both builds (what Quantise is in the win32 build).
void QuantiseByMedianCut(std::vector<reference::Rgba>& pixels);

// How, as the author's warning says it ("quantised " kQuantiser).
extern const char* const kQuantiser;

}  // namespace gifprep
