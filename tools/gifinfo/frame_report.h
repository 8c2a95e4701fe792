// What gifinfo reports of a loaded control: a readable summary and JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gif/classic/animated_gif.h"
#include "gif/browser/browser_gif.h"
#include "gif/format/gif_image.h"

// CRC-32 (IEEE) of the frame's indices as its buffer holds them, top row
// first, as 8 lowercase hex digits.
std::string FrameCrc32(const TGifImage& frame);

// The report as one JSON object (indented by 2), written as it is made.
// Versions and comments may hold any bytes: they are dumped with the
// replacing error handler, since JSON texts must be UTF-8.
void WriteReportJson(std::ostream& out, const TAnimatedGif& control, const std::optional<std::string>& error);
// The readable summary, a line at a time.
void WriteReportText(std::ostream& out, const TAnimatedGif& control, const std::optional<std::string>& error);

// What ShowGif plays, as one JSON object (indented by 2): the canvas (the
// logical screen, widened to the first frame), the loop count and the
// passes, and each frame's place, disposal, transparent index and delay as
// written and as played. A comparison with a browser needs nothing more.
void WriteBrowserReportJson(std::ostream& out, const TBrowserGif& control, const std::optional<std::string>& error);
