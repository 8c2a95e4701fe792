// The sheet's words, measured and drawn onto its pixels: through cairo in
// the native build, through GDI in the win32 build (one layout, two ways of
// setting text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SheetText {
 public:
  virtual ~SheetText() = default;
  // How far text of that size (pixels) reaches from where it starts.
  virtual int Width(const std::string& text, double size) = 0;
  // Draws text in dark grey with the left end of its baseline at x, y onto
  // pixels (width x height, 0x00RRGGBB, top row first).
  virtual void Draw(std::vector<uint32_t>& pixels, int width, int height, int x, int y, const std::string& text,
                    double size) = 0;
};

// The build's way; null when its font cannot be had.
std::unique_ptr<SheetText> MakeSheetText();
