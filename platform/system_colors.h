// System colours, which only the window system can resolve.
#pragma once

#include "base/colors.h"

// The colour a value stands for now: system colours resolve to the system's
// current colour (each backend knows its system's), others are returned as
// they are, without the unused top byte.
TColor ColorToRGB(TColor color);
