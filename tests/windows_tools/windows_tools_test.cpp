// The authoring tools of the win32 build under Wine against the native ones:
// gifinfo.exe --check gives, word for word, the native report and status on
// every file of the corpus, of tests/fixtures/browser and of the kept fuzz
// finds (its reference view is the project's own reading where the native
// one is libgif's), its --render the same steps, and its sheet the same
// cells with text drawn through GDI; gifprep.exe's output, in a folder whose name has a space and
// a letter of the system code page beyond ASCII, shows in the control as
// the reference view of its input, and where a frame needs more colours
// than a table it quantises by its own median cut and says so. A file
// dropped on either (drop_helper.exe starts the tool as Explorer does and
// answers its message boxes) writes its file beside the input, and asks
// before it replaces one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gifprep/browser_match.h"
#include "tests/imageio/png_reader.h"
#include "tests/run_command.h"
#include "tests/test_support.h"
#include "tools/gifinfo/sheet.h"
#include "tools/gifwriter/gif_writer.h"
#include "tools/gifwriter/lzw_fast_encode.h"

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
// Wine reads the command line in the locale's encoding, UTF-8 here, and
// hands gifprep.exe its words in the system code page.
std::string WindowsGifprep() { return "LC_ALL=C.UTF-8 wine " + Quote(GIFPREP_EXE); }

constexpr TColor kBlue = 0xFF0000;  // colour code 13

gifwriter::Bytes Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return gifwriter::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder for gifprep's files, its name with a space and an e acute (of
// this process and test alone: other runs share the temporary folder).
std::filesystem::path FreshFolder() { return testsupport::ScratchFolder("dossier \xC3\xA9"); }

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

TEST(WindowsGifinfo, RenderWritesTheNativeSteps) {
  // The control's steps and the browser-rule control's over the
  // checkerboard: the same PNG files, byte for byte, and the same steps.
  const std::filesystem::path dir = testsupport::ScratchPath("render");
  int files = 0;
  for (const char* name : {"im-previous.gif", "pillow-disposal2.gif", "gifsicle-O3.gif"})
    for (const std::string& mode : {std::string("--color 13"), std::string("--browser --color 0")}) {
      std::filesystem::remove_all(dir);
      const std::string file = std::string(GIFSTAGE_BROWSER_FIXTURES) + "/" + name;
      const std::string native = (dir / "native").string(), windows = (dir / "windows").string();
      ASSERT_EQ(RunTool(Native(), "--render " + Quote(native) + " " + mode + " " + Quote(file)).status, 0);
      ASSERT_EQ(RunTool(Windows(), "--render " + Quote(windows) + " " + mode + " " + Quote(file)).status, 0) << file;
      for (const auto& entry : std::filesystem::directory_iterator(native)) {
        const std::string step = entry.path().filename().string();
        gifwriter::Bytes theirs = Contents(windows + "/" + step);
        // steps.json in Windows' text mode: lines end in CR LF.
        if (step == "steps.json") theirs.erase(std::remove(theirs.begin(), theirs.end(), '\r'), theirs.end());
        EXPECT_EQ(theirs, Contents(entry.path().string())) << mode << " " << file << " " << step;
        ++files;
      }
    }
  EXPECT_GT(files, 20);
  std::filesystem::remove_all(dir);
}

TEST(WindowsGifinfo, SheetShowsTheNativeCellsAndItsWords) {
  const std::filesystem::path dir = testsupport::ScratchFolder("sheet");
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

TEST(WindowsGifprep, ControlShowsTheOutputAsTheReferenceViewOfTheInput) {
  const std::filesystem::path dir = FreshFolder();
  const std::vector<std::string> files = FilesIn({GIFSTAGE_CORPUS_DIR, GIFSTAGE_BROWSER_FIXTURES});
  int shown = 0;
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    const std::string in = (dir / ("entr\xC3\xA9" "e " + name)).string();
    const std::string out = (dir / ("sortie " + name)).string(), native_out = (dir / ("native " + name)).string();
    std::filesystem::copy_file(file, in);
    const CommandResult windows = RunTool(WindowsGifprep(), "--color 13 " + Quote(in) + " " + Quote(out));
    const CommandResult native = RunTool(Quote(GIFPREP_NATIVE), "--color 13 " + Quote(file) + " " + Quote(native_out));
    ASSERT_EQ(windows.status, native.status) << file;
    if (native.status != 0) continue;
    std::string error;
    const std::optional<reference::Animation> browser = reference::ReadAnimation(file, &error);
    ASSERT_TRUE(browser) << error;
    const gifwriter::Bytes written = Contents(out);
    const gifpreptest::Comparison c = gifpreptest::CompareWithBrowser(written, *browser, kBlue);
    EXPECT_TRUE(c.Alike()) << file << ": " << c.Describe();
    // The same rewriting as the native tool's, to the byte.
    EXPECT_EQ(written, Contents(native_out)) << file;
    ++shown;
  }
  EXPECT_GE(shown, 20);

  // Written over its input: replaced whole, and nothing left beside it.
  const std::string in = (dir / ("entr\xC3\xA9" "e " + std::string("im-previous.gif"))).string();
  ASSERT_EQ(RunTool(WindowsGifprep(), "--color 13 " + Quote(in) + " " + Quote(in)).status, 0);
  EXPECT_EQ(Contents(in), Contents((dir / "native im-previous.gif").string()));
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".gifprep-"), std::string::npos) << entry.path();
  std::filesystem::remove_all(dir);
}

TEST(WindowsGifprep, QuantisesByItsOwnMedianCutAndSaysSo) {
  gifwriter::GifBuilder gif = gifpreptest::MoreColoursThanATable();
  const std::filesystem::path dir = FreshFolder();
  const std::string in = gif.WriteTo((dir / "many colours.gif").string());
  const std::string out = (dir / "sortie \xC3\xA9.gif").string();
  const CommandResult r = RunCommand(WindowsGifprep() + " --color 13 " + Quote(in) + " " + Quote(out) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  // It names the frames and how, and warns.
  EXPECT_NE(r.out.find("warning: frame 1: more colours changed than one colour table holds; quantised to the "
                       "colours one table holds, without dithering (a smooth gradient may show bands)"),
            std::string::npos)
      << r.out;
  std::string error;
  const std::optional<reference::Animation> browser = reference::ReadAnimation(in, &error);
  ASSERT_TRUE(browser) << error;
  const gifpreptest::Comparison c = gifpreptest::CompareWithBrowser(Contents(out), *browser, kBlue);
  EXPECT_TRUE(c.Problems.empty() && !c.Error) << c.Describe();
  ASSERT_GE(c.Differing.size(), 2u) << c.Describe();
  EXPECT_EQ(c.Differing[0], 0) << "frame 0 was not quantised";
  for (const double e : c.MeanError) EXPECT_LT(e, 4.0) << c.Describe();
  std::filesystem::remove_all(dir);
}

// Drops file on tool, answering its questions with answer; the boxes' lines
// and the exit status.
CommandResult Drop(const std::string& tool, const std::string& file, const std::string& answer) {
  // No program opens the sheet under Wine's test prefix: winebrowser would
  // hand it to the desktop's viewer.
  return RunTool("LC_ALL=C.UTF-8 WINEDLLOVERRIDES=winebrowser.exe=d wine " + Quote(DROP_HELPER) + " " + answer,
                 Quote(tool) + " " + Quote(file));
}

TEST(WindowsDrop, GifprepWritesNamePreparedBesideAndAsksBeforeReplacing) {
  const std::filesystem::path dir = FreshFolder();
  const std::string in = (dir / "my logo.gif").string(), out = (dir / "my logo-prepared.gif").string();
  std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif", in);
  const std::string native_out = (dir / "native.gif").string();
  ASSERT_EQ(RunTool(Quote(GIFPREP_NATIVE), Quote(in) + " " + Quote(native_out)).status, 0);

  const CommandResult first = Drop(GIFPREP_EXE, in, "no");
  EXPECT_EQ(first.out.rfind("box gifprep: Wrote ", 0), 0u) << first.out;
  EXPECT_NE(first.out.find("my logo-prepared.gif: 4 frames, "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("exit 0"), std::string::npos) << first.out;
  EXPECT_EQ(Contents(out), Contents(native_out));

  // Dropped again: asked, answered no, nothing written; answered yes, replaced.
  std::filesystem::resize_file(out, 10);
  const CommandResult refused = Drop(GIFPREP_EXE, in, "no");
  EXPECT_NE(refused.out.find("my logo-prepared.gif already exists.\n\nReplace it? [yes/no]\nexit 1"), std::string::npos)
      << refused.out;
  EXPECT_EQ(std::filesystem::file_size(out), 10u);
  const CommandResult replaced = Drop(GIFPREP_EXE, in, "yes");
  EXPECT_NE(replaced.out.find("[yes/no]\nbox gifprep: Wrote "), std::string::npos) << replaced.out;
  EXPECT_EQ(Contents(out), Contents(native_out));

  // A file gifprep cannot read: told why in a box, nothing written.
  const std::string bad = (dir / "not a gif.gif").string();
  std::ofstream(bad) << "not a GIF";
  const CommandResult failed = Drop(GIFPREP_EXE, bad, "no");
  EXPECT_EQ(failed.out.rfind("box gifprep: Nothing written.", 0), 0u) << failed.out;
  EXPECT_NE(failed.out.find("exit 1"), std::string::npos) << failed.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "not a gif-prepared.gif"));
  std::filesystem::remove_all(dir);
}

TEST(WindowsDrop, GifinfoWritesNameSheetBesideAndAsksBeforeReplacing) {
  const std::filesystem::path dir = FreshFolder();
  const std::string in = (dir / "my logo.gif").string(), sheet = (dir / "my logo-sheet.png").string();
  std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif", in);
  const CommandResult first = Drop(GIFINFO_EXE, in, "no");
  EXPECT_EQ(first.out, "exit 0\n") << "the sheet opens, no box";
  const testsupport::Png png = testsupport::ReadPng(sheet);
  EXPECT_EQ(png.height, 602) << "five rows of a 20 x 14 screen";

  std::filesystem::resize_file(sheet, 10);
  const CommandResult refused = Drop(GIFINFO_EXE, in, "no");
  EXPECT_EQ(refused.out.rfind("box gifinfo: ", 0), 0u) << refused.out;
  EXPECT_NE(refused.out.find("my logo-sheet.png already exists."), std::string::npos) << refused.out;
  EXPECT_EQ(std::filesystem::file_size(sheet), 10u);
  const CommandResult replaced = Drop(GIFINFO_EXE, in, "yes");
  EXPECT_NE(replaced.out.find("[yes/no]\nexit 0"), std::string::npos) << replaced.out;
  EXPECT_EQ(testsupport::ReadPng(sheet).height, 602);

  // From a command line with one file, as before: the summary, no sheet.
  std::filesystem::remove(sheet);
  const CommandResult typed = RunTool(Windows(), Quote(in));
  EXPECT_EQ(typed.status, 0);
  EXPECT_NE(typed.out.find("logical screen  20 x 14"), std::string::npos) << typed.out;
  EXPECT_FALSE(std::filesystem::exists(sheet));
  std::filesystem::remove_all(dir);
}

}  // namespace
