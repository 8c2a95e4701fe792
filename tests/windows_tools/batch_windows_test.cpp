// The Windows tools over a whole piece under Wine, against the native ones:
// gifinfo.exe --check of a folder gives the native verdicts and counts,
// gifprep.exe --out the native bytes, each file in a child process started
// with CreateProcessW; a folder of Greek and Chinese names gives the native
// verdicts and bytes under those names, and one whose tree goes past MAX_PATH
// the native verdicts, bytes and refusals; the fix command it prints runs in a
// command prompt as printed; and a folder dropped on either writes its
// folder or its report beside the folder dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "tests/gifprep/browser_match.h"
#include "tests/run_command.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) { return testsupport::FileBytes(path.string()); }
std::map<std::string, std::string> Tree(const fs::path& root) { return testsupport::FolderTree(root.string()); }

// What a tool prints, run from cwd; Wine's console ends lines in CR LF.
CommandResult RunIn(const fs::path& cwd, const std::string& command) {
  CommandResult r = RunCommand("cd " + Quote(cwd.string()) + " && " + command + " 2>/dev/null");
  r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
  return r;
}

const std::string kWine = "LC_ALL=C.UTF-8 timeout 300 wine ";

// The corpus in art/, the fixtures in "art/sub dir".
fs::path Piece(const fs::path& dir) {
  const fs::path art = dir / "art", sub = art / "sub dir";
  fs::create_directories(sub);
  testsupport::CopyGifFiles(GIFSTAGE_CORPUS_DIR, art.string());
  testsupport::CopyGifFiles(GIFSTAGE_BROWSER_FIXTURES, sub.string());
  return art;
}

// gifinfo.exe --check --json's document against the native one: the same
// files in the same order, verdicts, causes and frames, and summary (the
// fix command's words, each quoted for its own shell).
void ExpectNativeVerdicts(const std::string& windows, const std::string& native) {
  nlohmann::json n = nlohmann::json::parse(native), w = nlohmann::json::parse(windows);
  for (nlohmann::json* j : {&n, &w})
    if ((*j)["summary"].contains("fix_command")) {
      std::string words = (*j)["summary"]["fix_command"];
      words.erase(std::remove_if(words.begin(), words.end(), [](char c) { return c == '\'' || c == '"'; }),
                  words.end());
      (*j)["summary"]["fix_command"] = words;
    }
  EXPECT_EQ(w["summary"], n["summary"]) << windows.substr(0, 2000);
  ASSERT_EQ(w["files"].size(), n["files"].size());
  for (size_t i = 0; i < n["files"].size(); ++i) {
    std::string name = w["files"][i]["file"];
    std::replace(name.begin(), name.end(), '\\', '/');
    EXPECT_EQ(name, n["files"][i]["file"]);
    EXPECT_EQ(w["files"][i]["status"], n["files"][i]["status"]) << name;
    const nlohmann::json &wd = w["files"][i]["differences"], &nd = n["files"][i]["differences"];
    ASSERT_EQ(wd.size(), nd.size()) << name;
    for (size_t k = 0; k < nd.size(); ++k) {
      EXPECT_EQ(wd[k]["cause"], nd[k]["cause"]) << name;
      EXPECT_EQ(wd[k]["frames"], nd[k]["frames"]) << name;
    }
  }
}

TEST(WindowsBatch, AFolderIsCheckedAndPreparedInOneCallAsNatively) {
  const fs::path dir = testsupport::ScratchFolder("piece");
  const fs::path art = Piece(dir);
  const std::map<std::string, std::string> before = Tree(art);

  const CommandResult native = RunIn(dir, Quote(GIFINFO_NATIVE) + " --check --json --jobs 4 art");
  const CommandResult windows = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check --json --jobs 4 art");
  EXPECT_EQ(windows.status, native.status);
  ExpectNativeVerdicts(windows.out, native.out);

  const CommandResult native_prep = RunIn(dir, Quote(GIFPREP_NATIVE) + " --out native --jobs 4 art");
  const CommandResult windows_prep = RunIn(dir, kWine + Quote(GIFPREP_EXE) + " --out windows --jobs 4 art");
  EXPECT_EQ(windows_prep.status, native_prep.status) << windows_prep.out;
  EXPECT_GT(Tree(dir / "native").size(), 30u);
  EXPECT_EQ(Tree(dir / "windows"), Tree(dir / "native")) << "the native tool's bytes, file for file";
  // Each output copied unchanged, or shown by the control as the reference
  // view shows its input (near, where frames were quantised).
  int shown = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "windows")) {
    if (!e.is_regular_file()) continue;
    const fs::path in = art / fs::relative(e.path(), dir / "windows");
    const std::string written = Read(e.path());
    if (written == Read(in)) continue;
    std::string error;
    const std::optional<reference::Animation> browser = reference::ReadAnimation(in.string(), &error);
    ASSERT_TRUE(browser) << error;
    const gifpreptest::Comparison c =
        gifpreptest::CompareWithBrowser(gifwriter::Bytes(written.begin(), written.end()), *browser, clBtnFace);
    EXPECT_TRUE(c.Problems.empty() && !c.Error) << in << ": " << c.Describe();
    for (const double m : c.MeanError) EXPECT_LT(m, 4.0) << in;
    ++shown;
  }
  EXPECT_GT(shown, 15);
  EXPECT_EQ(Tree(art), before) << "an input changed";
  // Its own outputs as input folder: refused before anything is written.
  const CommandResult refused = RunIn(dir, kWine + Quote(GIFPREP_EXE) + " --out art\\\\again art");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(Tree(art), before);
  fs::remove_all(dir);
}

// Drops path on tool as Explorer does, answering its questions with answer.
CommandResult Drop(const fs::path& cwd, const std::string& tool, const std::string& path, const std::string& answer) {
  return RunIn(cwd, "LC_ALL=C.UTF-8 WINEDLLOVERRIDES=winebrowser.exe=d timeout 300 wine " + Quote(DROP_HELPER) + " " +
                      answer + " " + Quote(tool) + " " + Quote(path));
}

TEST(WindowsBatch, GreekAndChineseNamesInAFolderGiveTheNativeVerdictsAndBytes) {
  // The names reach each child through its wide command line, and come back
  // in its UTF-8 report: a folder, a subfolder and files of both scripts.
  const std::string greek = "\xCE\xBA\xCF\x8D\xCE\xBA\xCE\xBB\xCE\xBF\xCF\x82";  // κύκλος
  const std::string chinese = "\xE5\x8A\xA8\xE7\x94\xBB";                          // 动画
  const fs::path dir = testsupport::ScratchFolder("names");
  const fs::path art = dir / greek;
  fs::create_directories(art / chinese);
  for (const auto& [from, to] : {std::pair<const char*, fs::path>{"im-previous.gif", art / (chinese + ".gif")},
                                 {"gifsicle-O2.gif", art / (greek + ".gif")},
                                 {"im-delay0.gif", art / chinese / (greek + " " + chinese + ".gif")}})
    fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / from, to);
  const std::map<std::string, std::string> before = Tree(art);

  const CommandResult native = RunIn(dir, Quote(GIFINFO_NATIVE) + " --check --json --jobs 2 " + Quote(greek));
  const CommandResult windows = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check --json --jobs 2 " + Quote(greek));
  EXPECT_EQ(windows.status, native.status) << windows.out;
  EXPECT_EQ(nlohmann::json::parse(windows.out)["summary"]["files"], 3) << windows.out;
  ExpectNativeVerdicts(windows.out, native.out);
  // The lines name each file as it is.
  const CommandResult lines = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check " + Quote(greek));
  EXPECT_NE(lines.out.find(greek + "\\" + chinese + ".gif: "), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find(chinese + "\\" + greek + " " + chinese + ".gif: "), std::string::npos) << lines.out;

  ASSERT_EQ(RunIn(dir, Quote(GIFPREP_NATIVE) + " --out native " + Quote(greek)).status, 0);
  const CommandResult prep = RunIn(dir, kWine + Quote(GIFPREP_EXE) + " --out " + Quote(chinese) + " " + Quote(greek));
  EXPECT_EQ(prep.status, 0) << prep.out;
  EXPECT_EQ(Tree(dir / chinese), Tree(dir / "native")) << prep.out;
  // Dropped: into κύκλος-prepared beside it, the same bytes.
  const CommandResult dropped = Drop(dir, GIFPREP_EXE, art.string(), "no");
  EXPECT_NE(dropped.out.find("box gifprep: Prepared " + art.string()), std::string::npos) << dropped.out;
  EXPECT_NE(dropped.out.find("exit 0"), std::string::npos) << dropped.out;
  EXPECT_EQ(Tree(dir / (greek + "-prepared")), Tree(dir / "native"));
  EXPECT_EQ(Tree(art), before) << "an input changed";
  fs::remove_all(dir);
}

// As a command prompt names a Unix path under Wine.
std::string WindowsPath(const fs::path& path) {
  std::string out = "Z:" + path.string();
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

TEST(WindowsBatch, AFolderWhoseTreeGoesPastMaxPathIsCheckedAndPreparedAsNatively) {
  // Three folders of 100 characters below art: paths of over 330, past
  // MAX_PATH's 260, for the walk, the output's folders, the copy of a file
  // that shows right and the check of what was written.
  const fs::path dir = testsupport::ScratchFolder("long");
  const fs::path art = dir / "art";
  const std::string below = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
  fs::create_directories(art / below);
  fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / "im-previous.gif", art / below / "trails.gif");
  fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / "im-delay0.gif", art / below / "right.gif");
  ASSERT_GT(WindowsPath(art / below / "trails.gif").size(), 330u);
  const std::map<std::string, std::string> before = Tree(art);

  const CommandResult native = RunIn(dir, Quote(GIFINFO_NATIVE) + " --check --json art");
  const CommandResult windows = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check --json art");
  EXPECT_EQ(windows.status, 3) << windows.out;
  EXPECT_EQ(nlohmann::json::parse(windows.out)["summary"]["files"], 2) << windows.out;
  ExpectNativeVerdicts(windows.out, native.out);
  // As a command prompt gives the folder: each name, the fix and the
  // summary as given, not in the \\?\ form the calls take.
  const std::string folder = WindowsPath(art), deep = WindowsPath(art / below);
  const CommandResult lines = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check " + Quote(folder));
  EXPECT_EQ(lines.out, deep + "\\right.gif: shows as in a browser\n" + deep +
                           "\\trails.gif: needs gifprep: the animation leaves trails\n"
                           "  fix: gifprep " + deep + "\\trails.gif " + deep + "\\trails-prepared.gif\n"
                           "checked 2 files over the button face (#F0F0F0), as DisplayAnimatedGif shows them:\n"
                           "  1 show as in a browser\n"
                           "  1 need gifprep:\n"
                           "    1 the animation leaves trails\n"
                           "to prepare them all: gifprep --out " + folder + "-prepared " + folder + "\n");

  ASSERT_EQ(RunIn(dir, Quote(GIFPREP_NATIVE) + " --out native art").status, 0);
  const std::string out = WindowsPath(dir / "windows"), deep_out = WindowsPath(dir / "windows" / below);
  const CommandResult prep = RunIn(dir, kWine + Quote(GIFPREP_EXE) + " --out " + Quote(out) + " " + Quote(folder));
  ASSERT_EQ(prep.status, 0) << prep.out;
  EXPECT_EQ(prep.out.rfind(deep + "\\right.gif -> " + deep_out + "\\right.gif: shows as in a browser already: "
                           "copied unchanged\n" + deep + "\\trails.gif -> " + deep_out +
                           "\\trails.gif: prepared (the animation leaves trails): 4 frames, ", 0), 0u)
      << prep.out;
  EXPECT_NE(prep.out.find("2 files into " + out + ", for DisplayAnimatedGif over the button face:\n"
                          "  1 showed as in a browser already: copied unchanged\n"
                          "  1 prepared, because:\n"
                          "    1 the animation leaves trails\n"),
            std::string::npos)
      << prep.out;
  EXPECT_EQ(Tree(dir / "windows"), Tree(dir / "native")) << "the native tool's bytes, file for file";
  EXPECT_EQ(Read(dir / "windows" / below / "right.gif"), Read(art / below / "right.gif"));
  // What was written shows as in a browser, checked where it was written.
  const CommandResult written = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check --json windows");
  EXPECT_EQ(written.status, 0) << written.out;
  EXPECT_EQ(nlohmann::json::parse(written.out)["summary"]["alike"], 2) << written.out;

  // The refusals reach as deep: an output folder inside the input, and an
  // output that is an input by another letter case (one file to Windows,
  // two names to a comparison of text).
  const std::string again = deep + "\\again", other = WindowsPath(dir / "ART" / below);
  for (const auto& [args, said] :
       {std::pair<std::string, std::string>{"--out " + Quote(again) + " " + Quote(folder),
                                            "the output folder " + again + " is inside the folder " + folder},
        {"--out " + Quote(other) + " " + Quote(deep + "\\trails.gif"), other + "\\trails.gif is an input"}}) {
    SCOPED_TRACE(args);
    const CommandResult refused = RunCommand("cd " + Quote(dir.string()) + " && " + kWine + Quote(GIFPREP_EXE) + " " +
                                             args + " 2>&1");
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_NE(refused.out.find("gifprep: " + said), std::string::npos) << refused.out;
  }
  EXPECT_EQ(Tree(art), before) << "an input changed";
  fs::remove_all(dir);
}

std::vector<std::string> Lines(const std::string& out, const std::string& start) {
  return testsupport::LinesStartingWith(out, start);
}

TEST(WindowsBatch, FixCommandsRunInACommandPromptAsPrinted) {
  // Signs a command prompt reads: spaces, &, and % (which it would expand
  // in %NAME%).
  const fs::path dir = testsupport::ScratchFolder("fix");
  const std::string folder = "My Pieces & 100%PATH%";
  fs::create_directories(dir / folder);
  fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / "im-previous.gif", dir / folder / "a b.gif");
  const CommandResult check = RunIn(dir, kWine + Quote(GIFINFO_EXE) + " --check " + Quote(folder));
  EXPECT_EQ(check.status, 3) << check.out;
  const std::vector<std::string> fixes = Lines(check.out, "  fix: "), all = Lines(check.out, "to prepare them all: ");
  ASSERT_EQ(fixes.size(), 1u) << check.out;
  ASSERT_EQ(all.size(), 1u) << check.out;
  const CommandResult native = RunIn(dir, Quote(GIFPREP_NATIVE) + " " + Quote(folder + "/a b.gif") + " native.gif");
  ASSERT_EQ(native.status, 0) << native.out;

  // Typed into a command prompt: cmd reading its standard input.
  std::string gifprep_folder = "Z:" + fs::path(GIFPREP_EXE).parent_path().string();
  std::replace(gifprep_folder.begin(), gifprep_folder.end(), '/', '\\');
  const std::string path = "WINEPATH=" + Quote(gifprep_folder) + " ";
  for (const std::string& fix : {fixes[0], all[0]}) {
    SCOPED_TRACE(fix);
    const CommandResult run = RunIn(dir, "printf '%s\\r\\n' " + Quote(fix) + " | " + path + kWine + "cmd");
    EXPECT_NE(run.out.find("231 bytes"), std::string::npos) << "gifprep's words: " << run.out;
  }
  EXPECT_EQ(Read(dir / folder / "a b-prepared.gif"), Read(dir / "native.gif"));
  EXPECT_EQ(Read(dir / (folder + "-prepared") / "a b.gif"), Read(dir / "native.gif"));
  fs::remove_all(dir);
}

TEST(WindowsBatch, AFolderDroppedOnGifprepGoesToNamePreparedBesideIt) {
  const fs::path dir = testsupport::ScratchFolder("drop");
  const fs::path art = dir / "my art";
  fs::create_directories(art / "sub");
  for (const char* name : {"im-previous.gif", "im-delay0.gif", "gifsicle-O2.gif"})
    fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / name, art / "sub" / name);
  const std::map<std::string, std::string> before = Tree(art);
  ASSERT_EQ(RunIn(dir, Quote(GIFPREP_NATIVE) + " --out native " + Quote(art.string())).status, 0);

  const CommandResult first = Drop(dir, GIFPREP_EXE, art.string(), "no");
  EXPECT_NE(first.out.find("box gifprep: Prepared "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("3 files into "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("exit 0"), std::string::npos) << first.out;
  EXPECT_EQ(Tree(dir / "my art-prepared"), Tree(dir / "native"));
  EXPECT_EQ(Tree(art), before);

  // Dropped again: asked first; answered no, nothing written.
  fs::resize_file(dir / "my art-prepared" / "sub" / "im-previous.gif", 10);
  const CommandResult again = Drop(dir, GIFPREP_EXE, art.string(), "no");
  EXPECT_NE(again.out.find("my art-prepared already exists."), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("[yes/no]\nexit 1"), std::string::npos) << again.out;
  EXPECT_EQ(fs::file_size(dir / "my art-prepared" / "sub" / "im-previous.gif"), 10u);
  const CommandResult replaced = Drop(dir, GIFPREP_EXE, art.string(), "yes");
  EXPECT_NE(replaced.out.find("exit 0"), std::string::npos) << replaced.out;
  EXPECT_EQ(Tree(dir / "my art-prepared"), Tree(dir / "native"));
  fs::remove_all(dir);
}

TEST(WindowsBatch, AFolderDroppedOnGifinfoWritesItsReportBesideIt) {
  const fs::path dir = testsupport::ScratchFolder("drop");
  // An e acute: the page is UTF-8, as the tool's names.
  const fs::path art = dir / "my art \xC3\xA9";
  fs::create_directories(art);
  for (const char* name : {"im-previous.gif", "im-delay0.gif"})
    fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / name, art / name);
  const CommandResult first = Drop(dir, GIFINFO_EXE, art.string(), "no");
  // The test's prefix has no program for web pages: the box says so.
  EXPECT_TRUE(first.out == "exit 0\n" ||
              first.out.rfind("box gifinfo: Wrote " + art.string() +
                                  "-report.html, but Windows has no program to open it with",
                              0) == 0)
      << first.out;
  const std::string page = Read(dir / "my art \xC3\xA9-report.html");
  EXPECT_NE(page.find("my art \xC3\xA9"), std::string::npos);
  EXPECT_NE(page.find("im-previous.gif</div>"), std::string::npos);
  EXPECT_NE(page.find("im-delay0.gif</td>"), std::string::npos);
  EXPECT_NE(page.find("data:image/png;base64,"), std::string::npos);
  std::ofstream(dir / "my art \xC3\xA9-report.html") << "earlier";
  const CommandResult refused = Drop(dir, GIFINFO_EXE, art.string(), "no");
  EXPECT_NE(refused.out.find("-report.html already exists."), std::string::npos) << refused.out;
  EXPECT_EQ(Read(dir / "my art \xC3\xA9-report.html"), "earlier");
  fs::remove_all(dir);
}

}  // namespace
