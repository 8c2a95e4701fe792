// gifinfo --check and gifprep --out over a whole piece, run as an author
// runs them: a folder of the corpus with the fixtures in a subfolder whose
// name has a space, in one call each. Each file's verdict in the many-file
// check is the one-file check's; gifprep's outputs show in the control as
// the reference view shows their inputs, a file that shows right is copied
// byte for byte, the inputs are never written, a second run gives the same
// bytes; outputs that would lose an input are refused before anything is
// written; and the fix commands run in a shell as printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "tests/gifprep/browser_match.h"
#include "tests/imageio/png_reader.h"
#include "tests/run_command.h"
#include "tests/test_support.h"
#include "tools/gifinfo/report_picture.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) { return testsupport::FileBytes(path.string()); }
std::map<std::string, std::string> Tree(const fs::path& root) { return testsupport::FolderTree(root.string()); }

// The GIF files below a folder, as the tools take them: ".gif" in any case.
std::vector<std::string> GifsBelow(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (e.is_regular_file() && ext == ".gif") out.push_back(e.path().string());
  }
  return out;
}

// A piece: the corpus in art/, the everyday tools' fixtures in "art/sub
// dir/", one of them named in capitals, and a file that is no GIF by name.
fs::path Piece(const fs::path& dir) {
  const fs::path art = dir / "art", sub = art / "sub dir";
  fs::create_directories(sub);
  testsupport::CopyGifFiles(GIFSTAGE_CORPUS_DIR, art.string());
  testsupport::CopyGifFiles(GIFSTAGE_BROWSER_FIXTURES, sub.string());
  fs::rename(sub / "im-previous.gif", sub / "IM-PREVIOUS.GIF");
  std::ofstream(art / "notes.txt") << "not a GIF, by name";
  return art;
}

CommandResult Tool(const char* tool, const std::string& args, const fs::path& cwd = {}) {
  const std::string cd = cwd.empty() ? "" : "cd " + Quote(cwd.string()) + " && ";
  return RunCommand(cd + Quote(tool) + " " + args + " 2>&1");
}

// The one-file check, run from cwd: its texts name the file as given.
nlohmann::json OneFileCheck(const std::string& file, const fs::path& cwd) {
  const CommandResult r = RunCommand("cd " + Quote(cwd.string()) + " && " + Quote(GIFINFO_PATH) + " --check --json " +
                                     Quote(file) + " 2>/dev/null");
  return nlohmann::json::parse(r.out);
}

// The warnings gifprep printed under a file's line.
std::string WarningsOf(const std::string& out, const std::string& file) {
  const size_t line = out.find("\n" + file + " -> ");
  if (line == std::string::npos) return "";
  std::string warnings;
  for (size_t at = out.find('\n', line + 1); at != std::string::npos && out.compare(at + 1, 11, "  warning: ") == 0;
       at = out.find('\n', at + 1))
    warnings += out.substr(at + 1, out.find('\n', at + 1) - at);
  return warnings;
}

TEST(BatchCheck, AFolderInOneCallGivesEachFileTheOneFileVerdictAndCountsThem) {
  const fs::path dir = testsupport::ScratchFolder("piece");
  const fs::path art = Piece(dir);
  const std::vector<std::string> gifs = GifsBelow(art);
  ASSERT_GE(gifs.size(), 40u) << "the corpus and the fixtures are missing";

  const CommandResult r = Tool(GIFINFO_PATH, "--check --json --jobs 4 art", dir);
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["files"].size(), gifs.size()) << "a file left out or taken twice";
  std::map<int, int> statuses;
  std::map<std::string, int> causes;
  std::vector<std::string> listed;
  for (nlohmann::json f : doc["files"]) {
    const std::string file = f["file"];
    listed.push_back(file);
    SCOPED_TRACE(file);
    const nlohmann::json alone = OneFileCheck(file, dir);
    // A file that differs gets the command that prepares it.
    EXPECT_EQ(f.contains("fix_command"), alone["status"] == 3);
    f.erase("fix_command");
    EXPECT_EQ(f, alone);
    ++statuses[alone["status"].get<int>()];
    std::set<std::string> of_file;
    for (const auto& d : alone["differences"]) of_file.insert(d["cause"]);
    for (const std::string& c : of_file) ++causes[c];
  }
  // In the order given: each folder's files sorted by their path below it.
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  const nlohmann::json& s = doc["summary"];
  EXPECT_EQ(s["files"], gifs.size());
  EXPECT_EQ(s["alike"], statuses[0]);
  EXPECT_EQ(s["differ"], statuses[3]);
  EXPECT_EQ(s["unreadable"], statuses[1]);
  for (const auto& c : s["causes"]) EXPECT_EQ(c["files"], causes[c["cause"]]) << c["cause"];
  EXPECT_EQ(s["causes"].size(), causes.size());
  // The files reach every verdict, and the status is the worst.
  for (const int status : {0, 1, 3}) EXPECT_GT(statuses[status], 0) << status;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(s["status"], 1);

  // As text: a line a file, then the summary with the same counts; and
  // through a pipe, no progress.
  const CommandResult text = Tool(GIFINFO_PATH, "--check --jobs 3 art", dir);
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out.find('\r'), std::string::npos) << "progress written into a pipe";
  for (const std::string& file : listed) EXPECT_NE(("\n" + text.out).find("\n" + file + ": "), std::string::npos) << file;
  EXPECT_NE(text.out.find("checked " + std::to_string(gifs.size()) + " files over the button face"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  " + std::to_string(statuses[0]) + " show as in a browser\n"), std::string::npos);
  EXPECT_NE(text.out.find("  " + std::to_string(statuses[3]) + " need gifprep:\n"), std::string::npos);
  EXPECT_NE(text.out.find("  " + std::to_string(statuses[1]) + " cannot be read\n"), std::string::npos);
  fs::remove_all(dir);
}

TEST(BatchCheck, ShowGifsCheckOfAFolderGivesEachFileTheOneFileVerdict) {
  const fs::path dir = testsupport::ScratchFolder("piece");
  Piece(dir);
  const CommandResult r = Tool(GIFINFO_PATH, "--check --browser --color 0 --json --jobs 4 art", dir);
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["family"], "ShowGif");
  std::map<int, int> statuses;
  for (const nlohmann::json& f : doc["files"]) {
    const std::string file = f["file"];
    const CommandResult alone = RunCommand("cd " + Quote(dir.string()) + " && " + Quote(GIFINFO_PATH) +
                                           " --check --browser --color 0 --json " + Quote(file) + " 2>/dev/null");
    EXPECT_EQ(f, nlohmann::json::parse(alone.out)) << file;
    EXPECT_FALSE(f.contains("fix_command")) << "gifprep does nothing for ShowGif";
    ++statuses[f["status"].get<int>()];
  }
  EXPECT_EQ(doc["summary"]["alike"], statuses[0]);
  EXPECT_EQ(doc["summary"]["differ"], statuses[3]);
  EXPECT_EQ(doc["summary"]["unreadable"], statuses[1]);
  EXPECT_GT(statuses[0], 30);
  fs::remove_all(dir);
}

TEST(BatchCheck, ProgressShowsOnATerminalOnly) {
  const fs::path dir = testsupport::ScratchFolder("progress");
  const fs::path art = Piece(dir);
  // script(1) gives the command a terminal.
  const CommandResult on_terminal =
      RunCommand("cd " + Quote(dir.string()) + " && script -qec " +
                 Quote(Quote(GIFINFO_PATH) + " --check --jobs 2 art") + " /dev/null");
  EXPECT_NE(on_terminal.out.find("\r[1/"), std::string::npos) << on_terminal.out.substr(0, 400);
  EXPECT_NE(on_terminal.out.find("] checking art/"), std::string::npos);
  const CommandResult piped = Tool(GIFINFO_PATH, "--check --jobs 2 art", dir);
  EXPECT_EQ(piped.out.find("] checking"), std::string::npos);
  fs::remove_all(dir);
}

int Counted(const std::string& out, const std::string& what) {
  const std::regex line("\n  ([0-9]+) " + what);
  std::smatch m;
  return std::regex_search(out, m, line) ? std::stoi(m[1]) : -1;
}

TEST(BatchPrep, AFolderInOneCallIsPreparedAsEachFileNeedsAndNoInputChanges) {
  const fs::path dir = testsupport::ScratchFolder("piece");
  const fs::path art = Piece(dir);
  const std::map<std::string, std::string> before = Tree(art);
  const CommandResult r = Tool(GIFPREP_PATH, "--out prepared --jobs 4 art", dir);
  EXPECT_EQ(Tree(art), before) << "an input changed";
  EXPECT_EQ(r.out.find('\r'), std::string::npos);

  int copied = 0, prepared = 0, refused = 0, unreadable = 0;
  for (const std::string& in : GifsBelow(art)) {
    const fs::path relative = fs::relative(in, art), out = dir / "prepared" / relative;
    SCOPED_TRACE(relative.string());
    const int status = OneFileCheck(in, dir)["status"];
    if (status == 1) {
      ++unreadable;
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    if (status == 0) {
      ++copied;
      EXPECT_EQ(Read(out), Read(in)) << "a file that shows right is copied unchanged";
      continue;
    }
    if (!fs::exists(out)) {
      // Not prepared: as the one-file gifprep refuses it.
      ++refused;
      EXPECT_NE(r.out.find("art/" + relative.string() + ": not prepared: "), std::string::npos);
      EXPECT_EQ(Tool(GIFPREP_PATH, Quote(in) + " " + Quote((dir / "alone.gif").string())).status, 1);
      continue;
    }
    ++prepared;
    std::string error;
    const std::optional<reference::Animation> browser = reference::ReadAnimation(in, &error);
    ASSERT_TRUE(browser) << error;
    const std::string written = Read(out);
    const gifpreptest::Comparison c =
        gifpreptest::CompareWithBrowser(gifwriter::Bytes(written.begin(), written.end()), *browser, clBtnFace);
    // Quantised frames are told, and only near.
    if (WarningsOf(r.out, "art/" + relative.string()).find("quantised") == std::string::npos)
      EXPECT_TRUE(c.Alike()) << c.Describe();
    else
      EXPECT_TRUE(c.Problems.empty() && !c.Error) << c.Describe();
  }
  EXPECT_GT(copied, 0);
  EXPECT_GT(prepared, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(unreadable, 0);
  EXPECT_EQ(Counted(r.out, "showed as in a browser already"), copied) << r.out;
  EXPECT_EQ(Counted(r.out, "prepared"), prepared) << r.out;
  EXPECT_EQ(Counted(r.out, "not prepared"), refused) << r.out;
  EXPECT_EQ(Counted(r.out, "cannot be read"), unreadable) << r.out;
  EXPECT_EQ(r.status, 1) << "some files were not prepared";
  // Nothing but the GIFs it wrote: no temporary file, no other file.
  EXPECT_EQ(GifsBelow(dir / "prepared").size(), static_cast<size_t>(copied + prepared));
  EXPECT_EQ(Tree(dir / "prepared").size(), static_cast<size_t>(copied + prepared) + 1) << "the subfolder";

  // Again, over the outputs it wrote: the same bytes.
  const std::map<std::string, std::string> first = Tree(dir / "prepared");
  EXPECT_EQ(Tool(GIFPREP_PATH, "--out prepared --jobs 4 art", dir).status, 1);
  EXPECT_EQ(Tree(dir / "prepared"), first);
  // Its outputs prepared in turn: each shows right, and is copied unchanged.
  const CommandResult again = Tool(GIFPREP_PATH, "--out again --jobs 4 prepared", dir);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(Counted(again.out, "showed as in a browser already"), copied + prepared) << again.out;
  EXPECT_EQ(Tree(dir / "again"), first);
  fs::remove_all(dir);
}

TEST(BatchPrep, AFileGivenGoesToDirByItsNameAndAFolderBelowIt) {
  const fs::path dir = testsupport::ScratchFolder("mirror");
  const fs::path art = Piece(dir);
  const CommandResult r =
      Tool(GIFPREP_PATH, "--color 13 --out out art/hat.gif " + Quote("art/sub dir") + " " + Quote("art/sub dir/IM-*.GIF"),
           dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir / "out" / "hat.gif"));
  EXPECT_TRUE(fs::exists(dir / "out" / "gifsicle-O2.gif"));
  EXPECT_TRUE(fs::exists(dir / "out" / "IM-PREVIOUS.GIF")) << "given by a pattern and below a folder: once";
  // A pattern that matches nothing is told, and the rest still done.
  const CommandResult none = Tool(GIFPREP_PATH, "--out none art/hat.gif " + Quote("art/*.none"), dir);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("art/*.none matches no file"), std::string::npos) << none.out;
  EXPECT_TRUE(fs::exists(dir / "none" / "hat.gif"));
  EXPECT_EQ(GifsBelow(dir / "out").size(), GifsBelow(art / "sub dir").size() + 1);
  fs::remove_all(dir);
}

TEST(BatchPrep, OutputsThatWouldLoseAnInputAreRefusedBeforeAnythingIsWritten) {
  const fs::path dir = testsupport::ScratchFolder("refused");
  const fs::path art = Piece(dir);
  fs::create_directories(dir / "other");
  fs::copy_file(art / "hat.gif", dir / "other" / "hat.gif");
  fs::create_directory_symlink("art", dir / "link");
  const struct Case {
    const char* what;
    std::string args;
    std::string message;
  } cases[] = {
      {"the output folder inside a folder given", "--out art/prepared art",
       "the output folder art/prepared is inside the folder art given as input"},
      {"the output folder is the folder given", "--out art/ art", "the output folder art/ is inside the folder art"},
      {"a file given is its own output", "--out art art/hat.gif", "art/hat.gif is an input"},
      {"a file's output is the file by a link", "--out link art/hat.gif", "link/hat.gif is an input"},
      {"another input's output is an input", "--out art other/hat.gif art/hat.gif", "art/hat.gif is an input"},
      {"two inputs, one output", "--out out art/hat.gif other/hat.gif",
       "both art/hat.gif and other/hat.gif would be written to out/hat.gif"},
      {"the output is a file", "--out art/hat.gif other", "art/hat.gif is not a folder"},
  };
  const std::map<std::string, std::string> before = Tree(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult r = Tool(GIFPREP_PATH, c.args, dir);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("gifprep: " + std::string(c.message)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nothing written"), std::string::npos) << r.out;
    EXPECT_EQ(Tree(dir), before);
  }
  fs::remove_all(dir);
}

std::vector<std::string> Lines(const std::string& out, const std::string& start) {
  return testsupport::LinesStartingWith(out, start);
}

std::string Unescaped(std::string html) {
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                  {"&amp;", "&"}})
    for (size_t at; (at = html.find(entity)) != std::string::npos;) html.replace(at, entity.size(), c);
  return html;
}

std::string FromBase64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<uint32_t>(digits.find(c));
    if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xFF);
  }
  return out;
}

TEST(BatchCheck, FixCommandsRunInAShellAsPrintedAndTheReportHoldsThem) {
  // Signs a shell reads, in the folder's and the files' names.
  const fs::path dir = testsupport::ScratchFolder("fix");
  const fs::path art = dir / "My Pieces" / "it's $HOME & more";
  fs::create_directories(art);
  for (const char* name : {"gifsicle-O3.gif", "im-previous.gif", "im-delay0.gif"})
    fs::copy_file(fs::path(GIFSTAGE_BROWSER_FIXTURES) / name, art / (std::string("a \"") + name));
  const std::string folder = "My Pieces/it's $HOME & more";
  const CommandResult r = Tool(GIFINFO_PATH, "--check --color 13 --report report.html " + Quote(folder), dir);
  EXPECT_EQ(r.status, 3) << r.out;
  const std::vector<std::string> fixes = Lines(r.out, "  fix: "), all = Lines(r.out, "to prepare them all: ");
  ASSERT_EQ(fixes.size(), 2u) << r.out;
  ASSERT_EQ(all.size(), 1u) << r.out;

  const std::string path = "PATH=" + Quote(fs::path(GIFPREP_PATH).parent_path().string()) + ":\"$PATH\" ";
  const std::string html = Unescaped(Read(dir / "report.html"));
  EXPECT_NE(html.find("<code>" + all[0] + "</code>"), std::string::npos) << "the report's command is the same";
  const CommandResult run = RunCommand("cd " + Quote(dir.string()) + " && " + path + "sh -c " + Quote(all[0]) + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(GifsBelow(dir / (folder + "-prepared")).size(), 3u) << run.out;
  for (const std::string& fix : fixes) {
    SCOPED_TRACE(fix);
    EXPECT_NE(html.find("<code>" + fix + "</code>"), std::string::npos) << "the report's command is the same";
    const CommandResult one = RunCommand("cd " + Quote(dir.string()) + " && " + path + "sh -c " + Quote(fix) + " 2>&1");
    EXPECT_EQ(one.status, 0) << one.out;
  }
  for (const char* name : {"gifsicle-O3", "im-previous"}) {
    const fs::path out = art / (std::string("a \"") + name + "-prepared.gif");
    const std::string written = Read(out);
    std::string error;
    const auto browser = reference::ReadAnimation((art / (std::string("a \"") + name + ".gif")).string(), &error);
    ASSERT_TRUE(browser) << error;
    const gifpreptest::Comparison c =
        gifpreptest::CompareWithBrowser(gifwriter::Bytes(written.begin(), written.end()), *browser, 0xFF0000);
    EXPECT_TRUE(c.Alike()) << name << ": " << c.Describe();
    // The folder's command wrote the same file.
    EXPECT_EQ(Read(dir / (folder + "-prepared") / (std::string("a \"") + name + ".gif")), written);
  }
  EXPECT_FALSE(fs::exists(art / "a \"im-delay0-prepared.gif")) << "no fix for a file that shows right";

  // One picture a file that differs, inside the page: the step that
  // differs most, its differing pixels in magenta.
  const std::string raw = Read(dir / "report.html");
  const std::string mark = "src=\"data:image/png;base64,";
  int pictures = 0;
  for (size_t at = raw.find(mark); at != std::string::npos; at = raw.find(mark, at + 1)) {
    ++pictures;
    const size_t from = at + mark.size();
    const fs::path png = dir / ("picture-" + std::to_string(pictures) + ".png");
    std::ofstream(png, std::ios::binary) << FromBase64(raw.substr(from, raw.find('"', from) - from));
    const testsupport::Png p = testsupport::ReadPng(png.string());
    ASSERT_GT(p.width, 0);
    EXPECT_LE(p.width, 3 * WorstStep::kLargestCell + 8);
    EXPECT_NE(std::count(p.pixels.begin(), p.pixels.end(), 0xFF00FFu), 0);
  }
  EXPECT_EQ(pictures, 2);
  fs::remove_all(dir);
}

}  // namespace
