// The sheet's words through GDI, in the system's Tahoma (or what its font
// mapper gives for it): each line drawn into a small DIB section holding the
// part of the sheet beneath it, then copied back.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/win32/file_names.h"
#include "tools/gifinfo/sheet_text.h"

namespace {

constexpr int kOverhang = 4;

class GdiText final : public SheetText {
 public:
  GdiText() : dc_(CreateCompatibleDC(nullptr)) {}
  ~GdiText() override {
    for (auto& [size, font] : fonts_) DeleteObject(font);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  GdiText(const GdiText&) = delete;
  GdiText& operator=(const GdiText&) = delete;

  bool Ok() const { return dc_ != nullptr; }

  int Width(const std::string& text, double size) override {
    SelectObject(dc_, Font(size));
    SIZE extent{};
    const std::wstring wide = WideOfUtf8(text);
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &extent);
    // The extent is the glyphs' advance; smoothed edges reach a little past.
    return extent.cx + kOverhang;
  }

  void Draw(std::vector<uint32_t>& pixels, int width, int height, int x, int y, const std::string& text,
            double size) override {
    SelectObject(dc_, Font(size));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    const int ascent = static_cast<int>(metrics.tmAscent), descent = static_cast<int>(metrics.tmDescent);
    const int left = std::max(x, 0), top = std::max(y - ascent, 0);
    const int right = std::min(width, x + Width(text, size) + kOverhang);
    const int bottom = std::min(height, y + descent + 1);
    if (right <= left || bottom <= top) return;
    const int w = right - left, h = bottom - top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first, as the sheet's pixels
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP box = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (box == nullptr) return;
    // A 32-bit DIB's pixel is 0x00RRGGBB as a 32-bit value, as the sheet's.
    auto* part = static_cast<uint32_t*>(bits);
    for (int row = 0; row < h; ++row)
      std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(top + row) * width + left, w, part + static_cast<ptrdiff_t>(row) * w);
    HGDIOBJ before = SelectObject(dc_, box);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(26, 26, 26));
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    // The sheet's text is UTF-8, as cairo takes it: a file's name of any kind.
    const std::wstring wide = WideOfUtf8(text);
    TextOutW(dc_, x - left, y - top, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        pixels[static_cast<size_t>(top + row) * width + left + col] = part[static_cast<size_t>(row) * w + col] & 0xFFFFFFu;
    SelectObject(dc_, before);
    DeleteObject(box);
  }

 private:
  HFONT Font(double size) {
    const int pixels = static_cast<int>(std::lround(size));
    HFONT& font = fonts_[pixels];
    if (font == nullptr)
      // A negative height is the em size in pixels, as cairo's font size.
      font = CreateFontA(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    return font;
  }

  HDC dc_;
  std::map<int, HFONT> fonts_;
};

}  // namespace

std::unique_ptr<SheetText> MakeSheetText() {
  auto text = std::make_unique<GdiText>();
  if (!text->Ok()) return nullptr;
  return text;
}
