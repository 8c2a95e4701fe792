// gifinfo --sheet: one PNG to look at instead of reading --check's report.
// A row per frame of the first pass: the browser's view, the control's,
// and the browser's again, faded, with the pixels that differ in magenta.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where things lie on a sheet. Cells show the screen enlarged Zoom times, or
// reduced Shrink times where the sheet would grow past what PNG writers take
// or past kPagePixels. Rows that still do not fit go on further pages of
// RowsPerPage rows each: OUT.png, then OUT-2.png, OUT-3.png, ...
struct SheetLayout {
  static constexpr int kMargin = 8;
  static constexpr int kHeader = 44;  // two lines: the file, the column titles
  static constexpr int kLabel = 18;   // a row's line: frame, delay, share
  static constexpr int kMinWidth = 480;
  static constexpr uint32_t kMarked = 0xFF00FF;  // differing pixels, 0xRRGGBB
  // The control's cell for a file it refuses: the panel, empty.
  static constexpr uint32_t kNothingShown = 0xC0C0C0;
  // The differences' cell: the browser's pixel faded two thirds toward
  // white, where it is not marked.
  static constexpr uint32_t Faded(uint32_t rgb) {
    return ((rgb >> 16 & 0xFF) + 2 * 255) / 3 << 16 | ((rgb >> 8 & 0xFF) + 2 * 255) / 3 << 8 | ((rgb & 0xFF) + 2 * 255) / 3;
  }
  static constexpr long kPagePixels = 16l << 20;
  // All the pages together: a sheet that would take more is not written.
  static constexpr long kSheetPixels = 128l << 20;
  // Cells are shrunk to fit more rows on a page down to this longer side.
  static constexpr int kSmallestCell = 120;

  int Zoom = 1, Shrink = 1;
  int CellWidth = 0, CellHeight = 0;
  int Rows = 0;
  int RowsPerPage = 1, Pages = 1;
  int Width = 0, Height = 0;  // of the first page

  // The top-left corner of a row's cell; column 0 the browser, 1 the
  // control, 2 the differences.
  int CellLeft(int column) const { return kMargin + column * (CellWidth + kMargin); }
  int CellTop(int row) const { return kHeader + row % RowsPerPage * (kLabel + CellHeight + kMargin) + kLabel; }
  int PageOf(int row) const { return row / RowsPerPage; }

  // Small screens are enlarged to about 120 pixels on their longer side;
  // min_width makes room for the longest line of text.
  static SheetLayout For(int screen_width, int screen_height, int rows, int min_width = 0);
};

struct SheetResult {
  bool Written = false;
  std::string Message;  // what was written, or why nothing was
  SheetLayout Layout;
};

// Writes the sheet of file over the colour code's colour (the button face
// without one) to out_png.
// The file of page (0 first) of a sheet written to out_png.
std::string SheetPage(const std::string& out_png, int page);

// With browser, the browser-rule display's pass (ShowGif's) beside the
// browser's, colour 0 over a checkerboard. verbose: the title names the
// causes by their keys.
SheetResult WriteSheet(const std::string& file, std::optional<uint32_t> color_code, const std::string& out_png,
                       bool browser = false, bool verbose = false);
