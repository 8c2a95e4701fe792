// What gifinfo reports of a loaded control: a readable summary and JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gif/animated_gif.h"
#include "gif/gif_image.h"

// CRC-32 (IEEE) of the frame's indices as its buffer holds them, top row
// first, as 8 lowercase hex digits.
std::string FrameCrc32(const TGifImage& frame);

// Versions and comments may hold any bytes: dump with the replacing error
// handler, since JSON texts must be UTF-8.
nlohmann::ordered_json ReportJson(const TAnimatedGif& control, const std::optional<std::string>& error);
std::string ReportText(const TAnimatedGif& control, const std::optional<std::string>& error);
