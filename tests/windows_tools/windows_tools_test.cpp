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
// before it replaces one. Several dropped files each get their own file and
// none is written over; a file that needs the page colour offers the
// colours. Greek and Chinese names work in every mode and show in the
// output (read from a pipe, in UTF-8), as do paths past MAX_PATH, and a name
// that cannot be opened says so.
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
    // The classic control's check over the button face and over a colour code, and
    // the browser control's over the checkerboard.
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
  // The classic control's steps and the browser control's over the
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

namespace {

// A Unix path as Explorer would give it: on Wine's drive Z:, with
// backslashes.
std::string WindowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// The native tools, and the Windows ones with their command line in UTF-8
// (what Wine hands them wide) and both outputs read from a pipe.
struct Tools {
  std::string gifinfo, gifprep;
};
const Tools kNative{Quote(GIFINFO_NATIVE), Quote(GIFPREP_NATIVE)};
const Tools kWindows{"LC_ALL=C.UTF-8 wine " + Quote(GIFINFO_EXE), "LC_ALL=C.UTF-8 wine " + Quote(GIFPREP_EXE)};

// Drops files on tool at once, as one Explorer drop.
CommandResult DropAll(const std::string& tool, const std::vector<std::string>& files, const std::string& answer) {
  std::string words = Quote(tool);
  for (const std::string& file : files) words += " " + Quote(file);
  return RunTool("LC_ALL=C.UTF-8 WINEDLLOVERRIDES=winebrowser.exe=d wine " + Quote(DROP_HELPER) + " " + Quote(answer),
                 words);
}

const char* const kNames[] = {"\xCE\xBA\xCF\x8D\xCE\xBA\xCE\xBB\xCE\xBF\xCF\x82",  // κύκλος
                              "\xE5\x8A\xA8\xE7\x94\xBB"};                          // 动画

TEST(WindowsNames, GreekAndChineseNamesWorkInEveryModeAndShowInTheOutput) {
  const std::filesystem::path dir = testsupport::ScratchFolder("names");
  const std::string fixture = std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif";
  for (const std::string name : kNames) {
    SCOPED_TRACE(name);
    const std::string file = (dir / (name + ".gif")).string();
    std::filesystem::copy_file(fixture, file);
    // Each mode natively and on Windows, writing beside the file under a
    // name of the same script: the same status and words, the name in them
    // where the mode prints it, and the same files written.
    struct Mode {
      const char* what;
      std::string Tools::*tool;
      std::string args;     // $ stands for the tool's own output name
      int status;           // 3: the fixture shows otherwise than in a browser
      bool names_it;        // the output shows the name
      std::string written;  // what the mode writes, $ as in args
      // Where the native words end: nowhere, or before the sheet's width,
      // which follows the text's (GDI's, not cairo's).
      std::string cut;
    } modes[] = {
        {"info", &Tools::gifinfo, Quote(file), 0, false, "", ""},
        {"--json", &Tools::gifinfo, "--json " + Quote(file), 0, false, "", ""},
        {"--check", &Tools::gifinfo, "--check " + Quote(file), 3, true, "", ""},
        {"--check --json", &Tools::gifinfo, "--check --json " + Quote(file), 3, true, "", ""},
        {"--render", &Tools::gifinfo, "--render $ " + Quote(file), 0, true, "$/step-000.png", ""},
        {"--sheet", &Tools::gifinfo, "--sheet $.png " + Quote(file), 0, true, "$.png", " rows, "},
        {"gifprep IN OUT", &Tools::gifprep, Quote(file) + " $.gif", 0, true, "$.gif", ""},
    };
    for (const Mode& m : modes) {
      SCOPED_TRACE(m.what);
      auto with = [&](const std::string& text, const std::string& who) {
        std::string out = text;
        const std::string own = Quote((dir / (name + " " + who)).string());
        for (size_t at; (at = out.find('$')) != std::string::npos;) out.replace(at, 1, own);
        return out;
      };
      const CommandResult native = RunTool(kNative.*m.tool, with(m.args, "native"));
      const CommandResult windows = RunTool(kWindows.*m.tool, with(m.args, "windows"));
      EXPECT_EQ(native.status, m.status) << native.out;
      EXPECT_EQ(windows.status, m.status) << windows.out;
      const std::string native_name = (dir / (name + " native")).string();
      const std::string windows_name = (dir / (name + " windows")).string();
      std::string expected = native.out;
      for (size_t at = 0; (at = expected.find(native_name, at)) != std::string::npos; at += windows_name.size())
        expected.replace(at, native_name.size(), windows_name);
      const size_t words = m.cut.empty() ? std::string::npos : expected.find(m.cut);
      EXPECT_EQ(windows.out.substr(0, words), expected.substr(0, words));
      if (m.names_it) {
        EXPECT_NE(windows.out.find(name), std::string::npos) << windows.out;
      }
      if (!m.written.empty()) {
        std::string written = m.written;
        written.replace(written.find('$'), 1, windows_name);
        EXPECT_TRUE(std::filesystem::is_regular_file(written)) << written;
        if (m.tool == &Tools::gifprep) {
          std::string theirs = m.written;
          theirs.replace(theirs.find('$'), 1, native_name);
          EXPECT_EQ(Contents(written), Contents(theirs));
        }
      }
    }
    // Dropped, as Explorer gives the name: the prepared file beside it, and
    // the name in the box; the sheet beside it.
    const CommandResult prepared = Drop(GIFPREP_EXE, WindowsPath(file), "no");
    EXPECT_EQ(prepared.out.rfind("box gifprep: Wrote " + WindowsPath((dir / (name + "-prepared.gif")).string()), 0),
              0u)
        << prepared.out;
    EXPECT_NE(prepared.out.find("exit 0"), std::string::npos) << prepared.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / (name + "-prepared.gif")));
    const CommandResult sheet = Drop(GIFINFO_EXE, WindowsPath(file), "no");
    EXPECT_EQ(sheet.out, "exit 0\n");
    EXPECT_EQ(testsupport::ReadPng((dir / (name + "-sheet.png")).string()).height, 602);
  }
  std::filesystem::remove_all(dir);
}

TEST(WindowsNames, ARenderIntoAUsedFolderOfAnyNameLeavesOnlyItsNewSteps) {
  // The earlier steps that steps.json lists are found and removed through
  // the same names as they were written, in a Greek and a Chinese folder.
  const std::filesystem::path dir = testsupport::ScratchFolder("used");
  auto frames = [&](int n) {
    gifwriter::GifBuilder b;
    b.Header().Screen(2, 1, 0, 0, {{0, 0, 0}, {255, 255, 255}});
    for (int k = 0; k < n; ++k) b.GraphicControl(0, 10).Image(0, 0, 2, 1, {static_cast<uint8_t>(k % 2), 0});
    const std::string file = (dir / ("frames" + std::to_string(n) + ".gif")).string();
    const gifwriter::Bytes bytes = b.Trailer().bytes();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  };
  const std::string six = frames(6), two = frames(2);
  for (const std::string name : kNames)
    for (const Tools* tools : {&kNative, &kWindows}) {
      const std::filesystem::path out = dir / (name + (tools == &kNative ? " native" : " windows"));
      SCOPED_TRACE(out.string());
      std::filesystem::create_directories(out);
      std::ofstream(out / "step-900.png") << "mine";  // the author's own, named like a step
      ASSERT_EQ(RunTool(tools->gifinfo, "--render " + Quote(out.string()) + " " + Quote(six)).status, 0);
      ASSERT_EQ(RunTool(tools->gifinfo, "--render " + Quote(out.string()) + " " + Quote(two)).status, 0);
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename().string());
      std::sort(left.begin(), left.end());
      // Two frames and frame 0 again, where the timer stops.
      EXPECT_EQ(left, (std::vector<std::string>{"step-000.png", "step-001.png", "step-002.png", "step-900.png",
                                                "steps.json"}));
    }
  std::filesystem::remove_all(dir);
}

TEST(WindowsNames, PathsLongerThanTheOldLimitPrepareAndCheck) {
  // Three folders of 100 characters: a path of over 330, past MAX_PATH's 260.
  std::filesystem::path dir = testsupport::ScratchFolder("long");
  const std::filesystem::path top = dir;
  for (char c : {'a', 'b', 'c'}) dir /= std::string(100, c);
  std::filesystem::create_directories(dir);
  const std::string in = (dir / (std::string(kNames[0]) + ".gif")).string();
  std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif", in);
  const std::string out = (dir / "out.gif").string(), native_out = (top / "native.gif").string();
  ASSERT_GT(WindowsPath(out).size(), 330u);
  ASSERT_EQ(RunTool(kNative.gifprep, Quote(in) + " " + Quote(native_out)).status, 0);
  // As a command prompt gives it, and as a Unix shell does under Wine.
  for (const std::string& name : {WindowsPath(in), in}) {
    std::filesystem::remove(out);
    const std::string target = name == in ? out : WindowsPath(out);
    const CommandResult prep = RunTool(kWindows.gifprep, Quote(name) + " " + Quote(target));
    EXPECT_EQ(prep.status, 0) << prep.out;
    EXPECT_EQ(prep.out.rfind("wrote " + target + ": 4 frames", 0), 0u) << prep.out;
    EXPECT_EQ(Contents(out), Contents(native_out));
    const CommandResult check = RunTool(kWindows.gifinfo, "--check " + Quote(target));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out,
              target + " over the button face (#F0F0F0), judged for DisplayAnimatedGif (stored pieces):\n"
                       "  the control shows every frame of the first pass as a browser does\n");
  }
  std::filesystem::remove_all(top);
}

TEST(WindowsNames, ANameThatCannotBeOpenedSaysSoAndBlamesNoGif) {
  const std::filesystem::path dir = testsupport::ScratchFolder("missing");
  const std::string missing = (dir / (std::string(kNames[1]) + ".gif")).string();
  const std::string said = "Cannot open file " + missing;
  struct Case {
    const char* what;
    std::string Tools::*tool;
    std::string args;
  } cases[] = {
      {"--check", &Tools::gifinfo, "--check " + Quote(missing)},
      {"--check --json", &Tools::gifinfo, "--check --json " + Quote(missing)},
      {"--sheet", &Tools::gifinfo, "--sheet " + Quote((dir / "s.png").string()) + " " + Quote(missing)},
      {"gifprep", &Tools::gifprep, Quote(missing) + " " + Quote((dir / "o.gif").string())},
  };
  for (const Tools* tools : {&kNative, &kWindows})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + std::string(tools == &kNative ? " natively" : " on Windows"));
      CommandResult r = RunCommand(tools->*c.tool + " " + c.args + " 2>&1");
      r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
      // And why, the same on both systems (in the JSON as open_error).
      EXPECT_NE(r.out.find("there is no file of that name"), std::string::npos) << r.out;
      for (const char* blame : {"libgif", "cannot read"}) EXPECT_EQ(r.out.find(blame), std::string::npos) << r.out;
    }
  std::filesystem::remove_all(dir);
}

TEST(WindowsNames, AConsoleShowsTheNamesAsTheyAre) {
  // Typed in a console: what the console shows, read back as characters,
  // is what a pipe gets in UTF-8.
  const std::filesystem::path dir = testsupport::ScratchFolder("console");
  const std::string greek = WindowsPath((dir / (std::string(kNames[0]) + ".gif")).string());
  const std::string chinese = WindowsPath((dir / (std::string(kNames[1]) + ".gif")).string());
  std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif",
                             dir / (std::string(kNames[0]) + ".gif"));
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    std::string shown;  // what the console shows
  } cases[] = {
      {GIFINFO_EXE, {"--check", greek},
       greek + " over the button face (#F0F0F0), judged for DisplayAnimatedGif (stored pieces):"},
      {GIFPREP_EXE, {greek, chinese}, "wrote " + chinese + ": 4 frames"},
      {GIFPREP_EXE, {chinese + ".missing", chinese}, "gifprep: Cannot open file " + chinese + ".missing"},
  };
  auto lines = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string words;
    for (const std::string& arg : c.args) words += " " + Quote(arg);
    const CommandResult console =
        RunTool("LC_ALL=C.UTF-8 wine " + Quote(DROP_HELPER) + " console " + Quote(c.tool), words);
    const CommandResult piped = RunCommand("LC_ALL=C.UTF-8 wine " + Quote(c.tool) + words + " 2>&1");
    EXPECT_NE(console.out.find(c.shown), std::string::npos) << console.out;
    EXPECT_EQ(console.out, lines(piped.out) + "exit " + std::to_string(piped.status) + "\n");
  }
  std::filesystem::remove_all(dir);
}

TEST(WindowsDrop, SeveralFilesOnGifprepEachGetTheirOwnAndNoneIsWrittenOver) {
  const std::filesystem::path dir = FreshFolder();
  const std::string a = WindowsPath((dir / "logo.gif").string()), b = WindowsPath((dir / "badge.gif").string());
  std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif", dir / "logo.gif");
  std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/gifsicle-O2.gif", dir / "badge.gif");
  const gifwriter::Bytes logo = Contents((dir / "logo.gif").string()), badge = Contents((dir / "badge.gif").string());
  for (const char* name : {"logo", "badge"})
    ASSERT_EQ(RunTool(kNative.gifprep, Quote((dir / (name + std::string(".gif"))).string()) + " " +
                                           Quote((dir / (name + std::string(".native"))).string()))
                  .status,
              0);

  const CommandResult both = DropAll(GIFPREP_EXE, {a, b}, "no");
  EXPECT_EQ(both.out.rfind("box gifprep: Prepared 2 of 2 dropped files.\n\nWrote " +
                               WindowsPath((dir / "logo-prepared.gif").string()) + ": 4 frames",
                           0),
            0u)
      << both.out;
  EXPECT_NE(both.out.find("\nWrote " + WindowsPath((dir / "badge-prepared.gif").string())), std::string::npos)
      << both.out;
  EXPECT_NE(both.out.find("exit 0"), std::string::npos) << both.out;
  EXPECT_EQ(Contents((dir / "logo.gif").string()), logo);
  EXPECT_EQ(Contents((dir / "badge.gif").string()), badge);
  EXPECT_EQ(Contents((dir / "logo-prepared.gif").string()), Contents((dir / "logo.native").string()));
  EXPECT_EQ(Contents((dir / "badge-prepared.gif").string()), Contents((dir / "badge.native").string()));

  // A name that names nothing is no drop (Explorer drops what is there):
  // two names are IN and OUT, as typed, and OUT is new.
  const std::string fresh = WindowsPath((dir / "fresh.gif").string());
  const CommandResult typed = DropAll(GIFPREP_EXE, {a, fresh}, "no");
  EXPECT_EQ(typed.out.find("box "), std::string::npos) << typed.out;
  EXPECT_EQ(Contents((dir / "fresh.gif").string()), Contents((dir / "logo.native").string()));

  // Again, with a file's own prepared file among the dropped, then a folder
  // of a GIF: one question for the files that exist, answered no; nothing
  // written over anything; a line for each; the folder prepared beside it.
  std::filesystem::resize_file(dir / "badge-prepared.gif", 10);
  const std::string prepared = WindowsPath((dir / "logo-prepared.gif").string());
  const std::string twice = WindowsPath((dir / "logo-prepared-prepared.gif").string());
  const std::string badge_out = WindowsPath((dir / "badge-prepared.gif").string());
  const CommandResult again = DropAll(GIFPREP_EXE, {a, b, prepared}, "no");
  EXPECT_EQ(again.out.rfind("box gifprep: " + badge_out + " already exists.\n\nReplace it? [yes/no]\n"
                            "box gifprep: Prepared 1 of 3 dropped files.\n\n",
                            0),
            0u)
      << again.out;
  EXPECT_NE(again.out.find("\nWrote " + twice + ": 4 frames"), std::string::npos) << again.out;
  std::filesystem::create_directory(dir / "art");
  std::filesystem::copy_file(dir / "logo.gif", dir / "art" / "logo.gif");
  std::ofstream(dir / "art" / "notes.gif") << "not a GIF";
  const std::string art = WindowsPath((dir / "art").string());
  const CommandResult with_folder = DropAll(GIFPREP_EXE, {a, b, prepared, art}, "no");
  EXPECT_EQ(with_folder.out.rfind("box gifprep: These files exist already:\n\n" + badge_out + "\n" + twice +
                                      "\n\nReplace them? [yes/no]\nbox gifprep: Prepared 0 of 3 dropped files and "
                                      "0 of 1 dropped folder.",
                                  0),
            0u)
      << with_folder.out;
  // The box names the file it could not read, which no other line shows.
  EXPECT_NE(with_folder.out.find("\nPrepared " + art + " into " + art + "-prepared:\n    " + art +
                                 "\\notes.gif: cannot be read: "),
            std::string::npos)
      << with_folder.out;
  EXPECT_NE(with_folder.out.find("\n    2 files into "), std::string::npos) << with_folder.out;
  EXPECT_EQ(Contents((dir / "art-prepared" / "logo.gif").string()), Contents((dir / "logo.native").string()));
  // A file and the folder again: one question for both, the folder's its
  // own words; answered no, both kept.
  std::filesystem::resize_file(dir / "art-prepared" / "logo.gif", 10);
  const CommandResult kept = DropAll(GIFPREP_EXE, {a, art}, "no");
  EXPECT_EQ(kept.out, "box gifprep: These exist already:\n\n" + prepared + "\n" + art +
                          "-prepared (a folder)\n\nReplace them, and in each folder the files of the same names? "
                          "[yes/no]\nbox gifprep: Prepared 0 of 1 dropped file and 0 of 1 dropped folder.\n\n" +
                          prepared + " kept as it was.\n" + art + "-prepared kept as it was.\nexit 1\n");
  EXPECT_EQ(std::filesystem::file_size(dir / "art-prepared" / "logo.gif"), 10u);
  for (const CommandResult* r : {&again, &with_folder}) {
    EXPECT_NE(r->out.find("Nothing written for " + a + ": " + prepared + " is one of the files dropped."),
              std::string::npos)
        << r->out;
    EXPECT_NE(r->out.find(badge_out + " kept as it was."), std::string::npos) << r->out;
    EXPECT_NE(r->out.find("exit 1"), std::string::npos) << r->out;
  }
  EXPECT_EQ(Contents((dir / "logo.gif").string()), logo);
  EXPECT_EQ(Contents((dir / "badge.gif").string()), badge);
  EXPECT_EQ(Contents((dir / "logo-prepared.gif").string()), Contents((dir / "logo.native").string()));
  EXPECT_EQ(std::filesystem::file_size(dir / "badge-prepared.gif"), 10u);
  std::filesystem::remove_all(dir);
}

TEST(WindowsDrop, SeveralFilesOnGifinfoEachGetTheirSheetUpToAFew) {
  const std::filesystem::path dir = FreshFolder();
  std::vector<std::string> files;
  for (int i = 0; i < 9; ++i) {
    const std::filesystem::path file = dir / ("anim " + std::to_string(i) + ".gif");
    std::filesystem::copy_file(std::string(GIFSTAGE_BROWSER_FIXTURES) + "/im-previous.gif", file);
    files.push_back(WindowsPath(file.string()));
  }
  // More than a few: refused in a box, no sheet written.
  const CommandResult many = DropAll(GIFINFO_EXE, files, "no");
  EXPECT_EQ(many.out.rfind("box gifinfo: No sheet written: 9 files were dropped", 0), 0u) << many.out;
  EXPECT_NE(many.out.find("exit 1"), std::string::npos) << many.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "anim 0-sheet.png"));

  files.resize(3);
  const CommandResult three = DropAll(GIFINFO_EXE, files, "no");
  EXPECT_EQ(three.out, "exit 0\n") << "the sheets open, no box";
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(testsupport::ReadPng((dir / ("anim " + std::to_string(i) + "-sheet.png")).string()).height, 602) << i;

  // Files and folders: each folder's report beside it (the test's prefix
  // has no program for web pages, so each says so), the sheets as before;
  // past eight in all, refused.
  std::vector<std::string> folders;
  for (const char* name : {"piece one", "piece two"}) {
    std::filesystem::create_directory(dir / name);
    std::filesystem::copy_file(dir / "anim 0.gif", dir / name / "anim.gif");
    folders.push_back(WindowsPath((dir / name).string()));
  }
  std::vector<std::string> nine(files.begin(), files.end());
  for (int i = 3; i < 7; ++i) nine.push_back(WindowsPath((dir / ("anim " + std::to_string(i) + ".gif")).string()));
  nine.insert(nine.end(), folders.begin(), folders.end());
  const CommandResult too_many = DropAll(GIFINFO_EXE, nine, "no");
  EXPECT_EQ(too_many.out.rfind("box gifinfo: Nothing written: 9 files and folders were dropped", 0), 0u)
      << too_many.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "anim 6-sheet.png"));
  const std::vector<std::string> mixed = {WindowsPath((dir / "anim 3.gif").string()), folders[0], folders[1]};
  const CommandResult reports = DropAll(GIFINFO_EXE, mixed, "no");
  EXPECT_EQ(reports.out.rfind("box gifinfo: Wrote " + folders[0] + "-report.html, but Windows has no program", 0), 0u)
      << reports.out;
  EXPECT_NE(reports.out.find("\nWrote " + folders[1] + "-report.html, but"), std::string::npos) << reports.out;
  EXPECT_NE(reports.out.find("exit 1"), std::string::npos) << reports.out;
  EXPECT_EQ(testsupport::ReadPng((dir / "anim 3-sheet.png").string()).height, 602);
  for (const char* name : {"piece one", "piece two"}) {
    std::ifstream page(dir / (std::string(name) + "-report.html"));
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("anim.gif</div>"), std::string::npos) << name;
  }
  // Again: one question for the sheet and both reports, answered no.
  const CommandResult asked = DropAll(GIFINFO_EXE, mixed, "no");
  EXPECT_EQ(asked.out.rfind("box gifinfo: These files exist already:\n\n" +
                                WindowsPath((dir / "anim 3-sheet.png").string()) + "\n" + folders[0] +
                                "-report.html\n" + folders[1] + "-report.html\n\nReplace them? [yes/no]\n",
                            0),
            0u)
      << asked.out;
  EXPECT_NE(asked.out.find(folders[1] + "-report.html kept as it was."), std::string::npos) << asked.out;
  std::filesystem::remove_all(dir);
}

TEST(WindowsDrop, AFileThatNeedsThePageColourOffersTheColoursAndNoCommandLine) {
  // Four frames, each of a new colour but for its top-left pixel, which
  // stays transparent: every frame shows the page there, and none can have
  // page at its bottom-left, the only colour the control keys out.
  std::vector<gifwriter::Rgb> table = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 0, 0}, {0, 0, 0},
                                       {0, 0, 0},   {9, 9, 9}};
  gifwriter::GifBuilder gif;
  gif.Header().Screen(3, 2, 2, 0, table).Looping(0);
  for (uint8_t k = 0; k < 4; ++k) gif.GraphicControl(0x01, 10, 7).Image(0, 0, 3, 2, {7, k, k, k, k, k}, 3);
  gif.Trailer();
  const std::filesystem::path dir = FreshFolder();
  const std::string in = gif.WriteTo((dir / (std::string(kNames[0]) + ".gif")).string());
  const std::string native = (dir / "native.gif").string();
  const std::string out = (dir / (std::string(kNames[0]) + "-prepared.gif")).string();
  ASSERT_EQ(RunTool(kNative.gifprep, "--color 13 " + Quote(in) + " " + Quote(native)).status, 0);

  // Cancelled: nothing written, and said so.
  const CommandResult cancelled = Drop(GIFPREP_EXE, WindowsPath(in), "no");
  EXPECT_EQ(cancelled.out.rfind("box gifprep: " + WindowsPath(in) + " lets the page show through in frames 0-3, ", 0),
            0u)
      << cancelled.out;
  EXPECT_NE(cancelled.out.find("[a list of 16]\ncancelled\nbox gifprep: Nothing written."), std::string::npos)
      << cancelled.out;
  EXPECT_NE(cancelled.out.find("exit 1"), std::string::npos) << cancelled.out;
  EXPECT_EQ(cancelled.out.find("--color"), std::string::npos) << cancelled.out;
  EXPECT_FALSE(std::filesystem::exists(out));

  // A colour chosen: the file as `gifprep --color 13` writes it.
  const CommandResult chosen = DropAll(GIFPREP_EXE, {WindowsPath(in)}, "yes,13: Blue");
  EXPECT_NE(chosen.out.find("chose 13: Blue\nbox gifprep: Wrote " + WindowsPath(out) + ": 4 frames"),
            std::string::npos)
      << chosen.out;
  EXPECT_NE(chosen.out.find("Filled with colour 13 (Blue): the file shows right over that colour only."),
            std::string::npos)
      << chosen.out;
  EXPECT_NE(chosen.out.find("exit 0"), std::string::npos) << chosen.out;
  EXPECT_EQ(Contents(out), Contents(native));

  // In a dropped folder: not prepared, and the box says how to choose the
  // colour for it, never with a command-line flag.
  const std::filesystem::path piece = dir / "piece";
  std::filesystem::create_directories(piece);
  std::filesystem::copy_file(in, piece / "sticker.gif");
  const CommandResult folder = Drop(GIFPREP_EXE, WindowsPath(piece.string()), "no");
  EXPECT_NE(folder.out.find("sticker.gif: not prepared: "), std::string::npos) << folder.out;
  EXPECT_NE(folder.out.find("drop the file on gifprep.exe by itself"), std::string::npos) << folder.out;
  EXPECT_EQ(folder.out.find("--color"), std::string::npos) << folder.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
