// The words that gifinfo --check's findings and its reports share, each
// written once so that the text, the JSON, the sheet, the HTML report and
// the batches' summaries say a colour or a share alike.
#pragma once

#include <cstdint>
#include <string>

// 0xRRGGBB as "#RRGGBB".
std::string HexColor(uint32_t rgb);

// A share of the picture (0 to 1) in whole percent ("12%"); a share that
// rounds to none but is not none is "under 1%".
std::string PercentOf(double share);
