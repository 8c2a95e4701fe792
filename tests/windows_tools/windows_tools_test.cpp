// The authoring tools of the win32 build under Wine against the native ones:
// gifinfo.exe --check gives, word for word, the native report and status on
// every file of the corpus, of tests/fixtures/browser and of the kept fuzz
// finds (its reference view is the project's own reading where the native
// one is libgif's), and its sheet shows the same cells with text drawn
// through GDI.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/imageio/png_reader.h"
#include "tests/run_command.h"
#include "tools/gifinfo/sheet.h"

namespace {

std::vector<std::string> FilesIn(std::initializer_list<const char*> dirs) {
  std::vector<std::string> files;
  for (const char* dir : dirs) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file() && (entry.path().extension() == ".gif" || entry.path().extension().empty()))
        files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A tool's report and status; Wine's console writes lines ending in CR LF.
CommandResult RunTool(const std::string& tool, const std::string& arguments) {
  CommandResult r = RunCommand(tool + " " + arguments + " 2>/dev/null");
  r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
  return r;
}

// The header and logical screen of a GIF.
std::vector<uint8_t> Head(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(13);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string Native() { return Quote(GIFINFO_NATIVE); }
std::string Windows() { return "wine " + Quote(GIFINFO_EXE); }

TEST(WindowsGifinfo, CheckGivesTheNativeVerdictOnEveryFile) {
  const std::vector<std::string> files =
      FilesIn({GIFSTAGE_CORPUS_DIR, GIFSTAGE_BROWSER_FIXTURES, GIFSTAGE_REGRESSIONS_DIR});
  ASSERT_GE(files.size(), 40u) << "the corpus and the fixtures are missing";
  std::vector<int> statuses;
  for (const std::string& file : files) {
    // The control's check over the button face and over a colour code, and
    // the browser-rule control's over the checkerboard.
    for (const std::string& mode : {std::string("--check --json"), std::string("--check --color 13"),
                                    std::string("--check --browser --color 0 --json")}) {
      if (mode.find("--color 13") != std::string::npos && file.find("fixtures") == std::string::npos) continue;
      const CommandResult native = RunTool(Native(), mode + " " + Quote(file));
      const CommandResult windows = RunTool(Windows(), mode + " " + Quote(file));
      EXPECT_EQ(windows.status, native.status) << mode << " " << file;
      EXPECT_EQ(windows.out, native.out) << mode << " " << file;
      statuses.push_back(native.status);
    }
  }
  // The files reach every verdict: shown as in a browser, shown otherwise,
  // unreadable.
  for (const int status : {0, 1, 3})
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), status), statuses.end()) << "no file has status " << status;
}

TEST(WindowsGifinfo, SheetShowsTheNativeCellsAndItsWords) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gifstage-windows-sheet";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  int compared = 0;
  for (const char* name : {"im-previous.gif", "gifsicle-O2.gif", "pillow-disposal2.gif"}) {
    const std::string file = std::string(GIFSTAGE_BROWSER_FIXTURES) + "/" + name;
    const std::string native_png = (dir / ("native-" + std::string(name) + ".png")).string();
    const std::string windows_png = (dir / ("windows-" + std::string(name) + ".png")).string();
    ASSERT_EQ(RunTool(Native(), "--sheet " + Quote(native_png) + " " + Quote(file)).status, 0);
    ASSERT_EQ(RunTool(Windows(), "--sheet " + Quote(windows_png) + " " + Quote(file)).status, 0) << file;
    const testsupport::Png a = testsupport::ReadPng(native_png), b = testsupport::ReadPng(windows_png);
    ASSERT_GT(b.width, 0) << windows_png;
    ASSERT_EQ(a.height, b.height) << file;
    // The cells lie where the layout puts them whatever the text's width.
    const std::vector<uint8_t> head = Head(file);
    const SheetLayout layout = SheetLayout::For(head[6] | head[7] << 8, head[8] | head[9] << 8, 1);
    for (int x = SheetLayout::kMargin; x < std::min(a.width, b.width) - SheetLayout::kMargin; ++x)
      for (int y = SheetLayout::kHeader; y < a.height; ++y) {
        const int band = (y - SheetLayout::kHeader) % (SheetLayout::kLabel + layout.CellHeight + SheetLayout::kMargin);
        if (band < SheetLayout::kLabel || x >= layout.CellLeft(2) + layout.CellWidth) continue;
        ASSERT_EQ(b.At(x, y), a.At(x, y)) << file << " at " << x << "," << y;
        ++compared;
      }
    // Each row's label and the header are drawn: dark pixels on the white
    // above every cell.
    for (int top = 0; top + SheetLayout::kLabel <= a.height - SheetLayout::kHeader;
         top += SheetLayout::kLabel + layout.CellHeight + SheetLayout::kMargin) {
      int dark = 0;
      for (int y = SheetLayout::kHeader + top; y < SheetLayout::kHeader + top + SheetLayout::kLabel - 2; ++y)
        for (int x = 0; x < b.width; ++x) dark += (b.At(x, y) & 0xFF) < 0x60;
      EXPECT_GT(dark, 50) << file << ": no label above the row at " << top;
    }
  }
  EXPECT_GT(compared, 10000);
  std::filesystem::remove_all(dir);
}

}  // namespace
