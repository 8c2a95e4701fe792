/*
 * Runs the check twice: once to learn the rows and their words, once to draw each step as it
 * comes. Between the two, SheetLayout::For picks the scale and the pages from the number of rows
 * and the widest line of text, so every label must be ready before the layout is made. Canvas
 * holds the pixels of one page, which is written out before the next is begun. Labels and drawn
 * rows are matched by position alone, so both passes have to go through steps and unshown frames
 * in the same order.
 */
#include "tools/gifinfo/sheet.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "reference/reference_view.h"
#include "tools/gifinfo/browser_check.h"
#include "tools/gifinfo/check.h"
#include "tools/gifinfo/check_words.h"
#include "tools/gifinfo/sheet_text.h"
#include "tools/imageio/png_writer.h"

namespace {

// Image surfaces (cairo's), and many PNG readers, stop at 32767 pixels a
// side.
constexpr int kLargestSide = 32767;

constexpr double kTextSize = 12;

// The pixels of one page. The layout is copied, but the text drawer is only referred to and must
// outlive the canvas.
class Canvas {
 public:
  Canvas(const SheetLayout& layout, SheetText& text) : layout_(layout), text_(text) {
    try {
      // Both sides are widened before the product, which may not fit an int. The page starts
      // white; if there is no memory for it, it stays empty and Ok() tells.
      pixels_.assign(static_cast<size_t>(layout.Width) * static_cast<size_t>(layout.Height), 0xFFFFFF);
    } catch (const std::bad_alloc&) {
      pixels_.clear();
    }
  }

  // A page without area is rightly empty, so it does not count as a failure.
  bool Ok() const { return !pixels_.empty() || layout_.Width * layout_.Height == 0; }

  // Fills a cell from colour(x, y) of the screen, 0xRRGGBB. With a shrunk
  // layout a cell pixel stands for a block and shows the block's first
  // pixel, or its marked one.
  void Cell(int row, int column, int screen_width, int screen_height,
            const std::function<uint32_t(int, int)>& colour, const std::function<bool(int, int)>& marked = {}) {
    const int left = layout_.CellLeft(column), top = layout_.CellTop(row);
    const int shrink = layout_.Shrink, zoom = layout_.Zoom;
    // Looping while the block's first pixel is on the screen takes in a partial block at the right
    // or lower edge; the std::min below keeps the search for marks inside the screen.
    for (int by = 0; by * shrink < screen_height; ++by)
      for (int bx = 0; bx * shrink < screen_width; ++bx) {
        const int sx = bx * shrink, sy = by * shrink;
        bool mark = false;
        // One marked pixel is enough for the whole block, so that a small difference is not lost
        // when the picture is shrunk.
        if (marked)
          for (int y = sy; y < std::min(sy + shrink, screen_height) && !mark; ++y)
            for (int x = sx; x < std::min(sx + shrink, screen_width) && !mark; ++x) mark = marked(x, y);
        // The fading comes with the marks: a cell drawn without a marked function shows its
        // colours as they are.
        const uint32_t rgb = mark ? SheetLayout::kMarked : marked ? SheetLayout::Faded(colour(sx, sy)) : colour(sx, sy);
        for (int zy = 0; zy < zoom; ++zy) {
          uint32_t* line = pixels_.data() + static_cast<size_t>(top + by * zoom + zy) * layout_.Width;
          for (int zx = 0; zx < zoom; ++zx) line[left + bx * zoom + zx] = rgb;
        }
      }
  }

  void Text(int x, int y, const std::string& text, double size = kTextSize) {
    text_.Draw(pixels_, layout_.Width, layout_.Height, x, y, text, size);
  }

  bool WritePng(const std::string& path) {
    try {
      WritePackedRgbPng(path, layout_.Width, layout_.Height, pixels_.data(), layout_.Width);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

 private:
  SheetLayout layout_;
  SheetText& text_;
  std::vector<uint32_t> pixels_;  // 0x00RRGGBB, top row first
};

// Below one percent the pixels are counted, since rounding could give 0%. On a 100 x 100 screen 50
// pixels read "50 pixels differ" and 2500 read "25% of the picture differs".
std::string Share(int differing, int pixels) {
  if (differing == 0) return "alike";
  char text[48];
  const double share = 100.0 * differing / std::max(1, pixels);
  if (share < 1)
    std::snprintf(text, sizeof text, "%d pixels differ", differing);
  else
    std::snprintf(text, sizeof text, "%.0f%% of the picture differs", share);
  return text;
}

}  // namespace

// Raises Shrink step by step until all rows fit one page. It stops sooner, and spreads the rows
// over pages, when one row fits and a further step would take the cell's longer side below
// kSmallestCell.
SheetLayout SheetLayout::For(int screen_width, int screen_height, int rows, int min_width) {
  SheetLayout l;
  l.Rows = rows;
  const int longer = std::max({screen_width, screen_height, 1});
  // Small screens are enlarged by whole factors: a longer side of 32 gives 120 / 32 = 3, and
  // anything over 60 stays at 1.
  l.Zoom = std::clamp(120 / longer, 1, 16);
  for (;;) {
    // Rounded up so that a partial block has its place: 101 pixels at Shrink 2 make 51.
    l.CellWidth = (screen_width + l.Shrink - 1) / l.Shrink * l.Zoom;
    l.CellHeight = (screen_height + l.Shrink - 1) / l.Shrink * l.Zoom;
    // Long text may widen the page only up to kLargestSide. Three cells and their margins always
    // get their room, so a width beyond the limit means that the cells are too wide and Shrink
    // must grow.
    l.Width = std::min(std::max({kMinWidth, min_width, 3 * l.CellWidth + 4 * kMargin}),
                       std::max(kLargestSide, 3 * l.CellWidth + 4 * kMargin));
    // The rows a page holds within both limits.
    const long band = kLabel + l.CellHeight + kMargin;
    const long tallest = std::min<long>(kLargestSide, kPagePixels / std::max(1, l.Width));
    const long fit = (tallest - kHeader - kMargin) / band;
    const bool all_fit = l.Width <= kLargestSide && fit >= std::max(rows, 1);
    // The longer side as the next Shrink would leave it: 100 at Shrink 1 becomes 50.
    const int next_longer = std::max(l.CellWidth, l.CellHeight) * l.Shrink / (l.Shrink + 1);
    const bool one_fits = l.Width <= kLargestSide && fit >= 1;
    // The last condition ends the loop for screens that never meet the limits: a cell one pixel
    // high cannot be made lower.
    if (all_fit || (one_fits && next_longer < kSmallestCell) || l.CellHeight <= 1) {
      // Ten rows with room for four give 4 rows a page and (10 + 3) / 4 = 3 pages. With no rows at
      // all there is still one page, which holds the header. fit may be 0 or less here, hence the
      // lower bound.
      l.RowsPerPage = static_cast<int>(std::clamp<long>(fit, 1, std::max(rows, 1)));
      l.Pages = std::max(1, (rows + l.RowsPerPage - 1) / l.RowsPerPage);
      l.Height = kHeader + std::min(rows, l.RowsPerPage) * static_cast<int>(band) + kMargin;
      return l;
    }
    ++l.Shrink;
  }
}

// Pages count from 0 but are named from 2: page 1 of "a.png" is "a-2.png", while page 0 keeps the
// name asked for. Without the ending .png the number goes at the end.
std::string SheetPage(const std::string& out_png, int page) {
  if (page == 0) return out_png;
  const size_t dot = out_png.size() >= 4 && out_png.compare(out_png.size() - 4, 4, ".png") == 0 ? out_png.size() - 4
                                                                                              : out_png.size();
  return out_png.substr(0, dot) + "-" + std::to_string(page + 1) + out_png.substr(dot);
}

SheetResult WriteSheet(const std::string& file, std::optional<uint32_t> color_code, const std::string& out_png,
                       bool browser, bool verbose) {
  SheetResult result;
  // Both passes call this one function, so they play the file by the same rules.
  const auto check = browser ? CheckBrowserFile : CheckFile;
  // A first pass learns the rows, a second draws them as they come: no
  // frame is kept, however long the animation.
  const CheckReport report = check(file, color_code, {});
  if (report.Status == 1) {
    // A name that cannot be opened is named in the words already.
    result.Message = UnreadText(report) + (report.OpenError ? "" : " (" + file + ")");
    return result;
  }
  const int w = report.Width, h = report.Height;
  // With no steps this stays -1, and the unshown frames then begin at 0.
  int furthest = -1;
  for (const CheckStep& s : report.Steps) furthest = std::max(furthest, s.Frame);
  // Frames the control never reaches, or all of them when it refuses the
  // file: the browser's view beside what the control shows instead.
  const int first_unshown = report.ControlError ? 0 : furthest + 1;
  std::optional<reference::Animation> browser_frames;
  // The file is read again only if some frames are left over. Should that fail, the optional stays
  // empty, and both the label loop and the drawing loop skip those rows together.
  if (first_unshown < report.BrowserFrames) {
    std::string error;
    browser_frames = reference::ReadAnimation(file, &error);
  }

  // The words: the file and the verdict, the column titles, each row's frame.
  // The causes in the author's words; their keys only when asked for.
  std::string verdict = report.Differences.empty() ? "every frame shows as in a browser" : "differs:";
  for (size_t i = 0; i < report.Differences.size(); ++i)
    verdict += (i == 0 ? " " : "; ") +
               std::string(verbose ? CauseName(report.Differences[i].Why) : CauseWords(report.Differences[i].Why));
  const std::string header = report.File + " over " + report.PageName +
                             (report.ColorCode != 0u ? " " + HexColor(report.Page) : std::string()) + ": " + verdict;
  std::vector<std::string> labels;
  for (const CheckStep& s : report.Steps) {
    std::string label = "frame " + std::to_string(s.Frame) + (s.Again ? " again, as the animation starts over" : "");
    // A still picture has no timing worth telling. A control time of 0 or less is put as the
    // control stopping there.
    if (report.BrowserFrames > 1)
      label += ": browser " + std::to_string(s.BrowserMs) + " ms, control " +
               (s.ControlMs > 0 ? std::to_string(s.ControlMs) + " ms" : std::string("stops here"));
    label += "; " + Share(s.Differing, w * h);
    labels.push_back(label);
  }
  for (int j = first_unshown; browser_frames && j < report.BrowserFrames; ++j)
    labels.push_back("frame " + std::to_string(j) + ": browser " + std::to_string(browser_frames->Frames[j].ShownMs) +
                     " ms; " +
                     (report.ControlError ? "the control refuses the file (" + *report.ControlError + ")"
                                          : std::string("the control never shows it")));
  const int rows = static_cast<int>(labels.size());
  const std::unique_ptr<SheetText> words = MakeSheetText();
  if (!words) {
    result.Message = "cannot set the sheet's text: no font";
    return result;
  }
  // The widest of the header and the labels sets the width asked of the layout.
  int text_width = words->Width(header, kTextSize);
  for (const std::string& label : labels) text_width = std::max(text_width, words->Width(label, kTextSize));
  result.Layout = SheetLayout::For(w, h, rows, text_width + 2 * SheetLayout::kMargin);
  const SheetLayout& layout = result.Layout;
  // Every page is counted at full height, though the last may be shorter. The test comes before
  // any page is made, so a refused sheet writes no file.
  if (static_cast<long>(layout.Pages) * layout.Width * layout.Height > SheetLayout::kSheetPixels) {
    result.Message = "the sheet of " + file + " would take " + std::to_string(layout.Pages) + " pages of " +
                     std::to_string(layout.Width) + " x " + std::to_string(layout.Height) + ", more than the " +
                     std::to_string(SheetLayout::kSheetPixels >> 20) + " Mi pixels a sheet may hold";
    return result;
  }
  // One page at a time: the words go on when its rows are drawn.
  std::unique_ptr<Canvas> canvas;
  std::string failure;
  auto start_page = [&](int page) {
    // Only the height differs from the shared layout. With ten rows at four a page, page 2 gets 10
    // - 8 = 2 rows and is cut to fit them.
    SheetLayout sized = layout;
    sized.Height = SheetLayout::kHeader +
                   std::min(layout.RowsPerPage, rows - page * layout.RowsPerPage) *
                       (SheetLayout::kLabel + layout.CellHeight + SheetLayout::kMargin) +
                   SheetLayout::kMargin;
    canvas = std::make_unique<Canvas>(sized, *words);
    // The first failure is the one reported; once it is set, no more rows are drawn and no more
    // pages written.
    if (!canvas->Ok() && failure.empty())
      failure = "cannot make a sheet of " + std::to_string(sized.Width) + " x " + std::to_string(sized.Height);
  };
  // Adds the words to a page whose cells are drawn, then writes it. Row i keeps its number over
  // the whole sheet, so it also finds its label.
  auto finish_page = [&](int page) {
    if (!failure.empty()) return;
    canvas->Text(SheetLayout::kMargin, 16, header);
    const char* titles[3] = {"browser", browser ? "ShowGif" : "control", "differences (magenta)"};
    for (int c = 0; c < 3; ++c) canvas->Text(layout.CellLeft(c), SheetLayout::kHeader - 8, titles[c], 11);
    for (int i = page * layout.RowsPerPage; i < std::min(rows, (page + 1) * layout.RowsPerPage); ++i)
      canvas->Text(SheetLayout::kMargin, layout.CellTop(i) - 5, labels[i]);
    if (!canvas->WritePng(SheetPage(out_png, page))) failure = "cannot write " + SheetPage(out_png, page);
  };
  // The first page is begun before any row, because draw_row turns pages only from the second row
  // on. A failure here also spares the second pass.
  start_page(0);
  if (!failure.empty()) {
    result.Message = failure;
    return result;
  }

  int row = 0;
  // What the control shows where the frames it never reaches would show:
  // its furthest frame (not frame 0 again, as it starts over).
  std::vector<uint32_t> last;
  // A refused file shows nothing of its own: all of each frame differs.
  const bool refused = report.ControlError.has_value();
  // Draws the next row, and turns the page first if that row belongs to another. The last page is
  // therefore still open when the rows end and is finished after them.
  auto draw_row = [&](const std::function<uint32_t(int, int)>& browser_at,
                      const std::function<uint32_t(int, int)>& control_at) {
    if (row > 0 && layout.PageOf(row) != layout.PageOf(row - 1)) {
      finish_page(layout.PageOf(row - 1));
      start_page(layout.PageOf(row));
    }
    // The second condition keeps the drawing within the rows that were labelled and laid out, even
    // if the second pass brought more steps.
    if (!failure.empty() || row >= rows) return;
    canvas->Cell(row, 0, w, h, browser_at);
    canvas->Cell(row, 1, w, h, control_at);
    canvas->Cell(row, 2, w, h, browser_at,
                 [&](int x, int y) { return refused || control_at(x, y) != browser_at(x, y); });
    ++row;
  };
  // The step's pictures are read through references during the call, so only what later rows need
  // is copied into last.
  check(file, color_code, [&](const CheckStep& step, const memory::Pixels& control, const std::vector<uint32_t>& seen) {
    draw_row([&](int x, int y) { return seen[static_cast<size_t>(y) * w + x]; },
             [&](int x, int y) { return PackedRgb(control.At(x, y)); });
    // A step of the animation starting over is drawn but not remembered, so last keeps the
    // furthest frame.
    if (step.Again) return;
    last.resize(seen.size());
    for (size_t i = 0; i < last.size(); ++i) last[i] = PackedRgb(control.Data[i]);
  });
  // Nothing was remembered, as for a refused file, so the control's panel gets the colour that
  // stands for nothing shown.
  if (last.empty()) last.assign(static_cast<size_t>(w) * h, SheetLayout::kNothingShown);
  std::optional<reference::Compositor> screens;
  if (browser_frames) screens.emplace(*browser_frames);
  // Must have the same bounds and condition as the label loop, or the rows would stand beside
  // other frames' words.
  for (int j = first_unshown; browser_frames && j < report.BrowserFrames; ++j) {
    const std::vector<uint32_t> shown = reference::OverPage(screens->Show(static_cast<size_t>(j)), report.Page);
    draw_row([&](int x, int y) { return shown[static_cast<size_t>(y) * w + x]; },
             [&](int x, int y) { return last[static_cast<size_t>(y) * w + x]; });
  }

  // Also writes the header-only page of a sheet without rows.
  finish_page(layout.Pages - 1);
  if (!failure.empty()) {
    result.Message = failure;
    return result;
  }
  // Set only after the last page is written; every earlier return leaves Written at its initial
  // value and gives the reason in Message.
  result.Written = true;
  result.Message = "wrote " + out_png + ": " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + ", " +
                   std::to_string(layout.Width) + " x " + std::to_string(layout.Height) +
                   (layout.Shrink > 1 ? ", frames at 1/" + std::to_string(layout.Shrink) + " of their size" : "") +
                   (layout.Pages > 1 ? "; " + std::to_string(layout.Pages) + " pages of " +
                                           std::to_string(layout.RowsPerPage) + " rows, the last " +
                                           SheetPage(out_png, layout.Pages - 1)
                                     : "");
  return result;
}
