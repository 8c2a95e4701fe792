// gifinfo --check --browser: plays one pass of a file through the
// browser-rule control, as --render --browser does, and compares every step
// with the reference view's screen for that frame over the same colour (or,
// for colour 0, over the same checkerboard). Both follow the browser's
// rules, so any difference is a fault of the control, reported as such.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/gifinfo/check.h"

CheckReport CheckBrowserFile(const std::string& file, std::optional<uint32_t> color_code, const StepHook& hook = {});
