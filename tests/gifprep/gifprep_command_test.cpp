// The gifprep command: exit status, messages, and OUT never half-written.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/gifprep/browser_match.h"
#include "tests/run_command.h"
#include "tests/test_support.h"
#include "tools/gifwriter/gif_writer.h"
#include "tools/play/play.h"

namespace {

namespace fs = std::filesystem;

// What the command writes to stdout and stderr, and its status.
CommandResult Gifprep(const std::string& args) {
  // Error messages go to stderr, so it is merged into stdout for the tests to match in r.out. The
  // arguments are joined unquoted: a path with a space in it would split in two.
  return RunCommand(std::string(GIFPREP_PATH) + " " + args + " 2>&1");
}

// Several tests count a folder's entries, so each test takes a name of its own and needs the
// folder to start with no other files.
fs::path Folder(const std::string& name) { return testsupport::ScratchFolder(name); }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, not as an error.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before a
// command runs.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Two frames, the second drawn through transparency over the first (frames
// that build on the one below), playing once.
gifwriter::GifBuilder Optimised() {
  gifwriter::GifBuilder b;
  b.Header().Screen(4, 4, 1, 0, {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {9, 9, 9}});
  b.GraphicControl(0x04, 10).Image(0, 0, 4, 4, std::vector<uint8_t>(16, 0));
  std::vector<uint8_t> second(16, 3);
  // Index 3 is transparent in the second frame, so it changes one pixel: 5 = 1 * 4 + 1, column 1
  // of row 1, turns from red to green.
  second[5] = 1;
  return b.GraphicControl(0x05, 10, 3).Image(0, 0, 4, 4, second).Trailer();
}

// A shape on the page whose first frame has a shown bottom-left pixel.
gifwriter::GifBuilder ShownCorner() {
  gifwriter::GifBuilder b;
  b.Header().Screen(2, 2, 1, 0, {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {9, 9, 9}});
  // Rows run from the top: 3 3, then 0 3. Index 3 is transparent, so the page shows in three
  // pixels but not at the bottom left, which makes gifprep refuse the file without --color.
  return b.GraphicControl(0x01, 10, 3).Image(0, 0, 2, 2, {3, 3, 0, 3}).Trailer();
}

TEST(GifprepCommand, WritesTheFileAndTellsWhatTheControlCannotShow) {
  const fs::path dir = Folder("writes");
  const std::string in = Optimised().WriteTo((dir / "in.gif").string());
  const fs::path out = dir / "out.gif";
  const CommandResult r = Gifprep("--color 13 " + in + " " + out.string());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("wrote " + out.string() + ": 2 frames"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("gifprep: warning: the file plays once"), std::string::npos) << r.out;
  // Nothing beside OUT but the input and OUT.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

  const std::string written = Read(out);
  std::string error;
  const auto browser = reference::ReadAnimation(in, &error);
  ASSERT_TRUE(browser) << error;
  // The output is held against the browser's view of the input. 0xFF0000 is colour code 13, and
  // must stay the colour given to --color above.
  const gifpreptest::Comparison c =
      gifpreptest::CompareWithBrowser(gifwriter::Bytes(written.begin(), written.end()), *browser, 0xFF0000);
  EXPECT_TRUE(c.Alike()) << c.Describe();
}

TEST(GifprepCommand, BadInputStopsWithAMessageAndLeavesOutAsItWas) {
  const fs::path dir = Folder("bad");
  Write(dir / "text.gif", "not a GIF at all");
  const std::string corner = ShownCorner().WriteTo((dir / "corner.gif").string());
  struct Case {
    const char* what;
    std::string args;  // OUT follows
    std::string message;
  } cases[] = {
      // Told apart: a file that is no GIF, a name that cannot be opened (in
      // the class library's words, and why: nothing said of the GIF).
      {"not a GIF", (dir / "text.gif").string(),
       "gifprep: " + (dir / "text.gif").string() + " is no GIF file: it does not start with GIF"},
      {"no such file", (dir / "none.gif").string(),
       "gifprep: Cannot open file " + (dir / "none.gif").string() + ": there is no file of that name\n"},
      {"the page cannot stay transparent", corner, "gifprep: frame 0 shows the page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool existing : {false, true}) {
      const fs::path out = dir / "out.gif";
      fs::remove(out);
      if (existing) Write(out, "earlier");
      const CommandResult r = Gifprep(c.args + " " + out.string());
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
      EXPECT_EQ(fs::exists(out), existing);
      if (existing) {
        EXPECT_EQ(Read(out), "earlier");
      }
      // Only the command line says how to give the page colour.
      EXPECT_EQ(r.out.find("--color") != std::string::npos, c.message.find("shows the page") != std::string::npos)
          << r.out;
      // No temporary file left behind.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), existing ? 3 : 2);
    }
  }
  // The page colour lets the shape be prepared.
  EXPECT_EQ(Gifprep("--color 16 " + corner + " " + (dir / "out.gif").string()).status, 0);
}

TEST(GifprepCommand, OutThatCannotBeWrittenIsAnErrorNotAHalfFile) {
  const fs::path dir = Folder("unwritable");
  const std::string in = Optimised().WriteTo((dir / "in.gif").string());
  fs::create_directories(dir / "taken.gif");
  // Two ways to fail: the parent folder does not exist, and a directory already has OUT's name.
  for (const fs::path& out : {dir / "missing" / "out.gif", dir / "taken.gif"}) {
    SCOPED_TRACE(out.string());
    const CommandResult r = Gifprep("--color 1 " + in + " " + out.string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.rfind("gifprep: cannot write", 0), 0u) << r.out;
  }
  EXPECT_TRUE(fs::is_directory(dir / "taken.gif"));
  // The two entries are in.gif and taken.gif: neither the missing folder nor a temporary file was
  // made.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST(GifprepCommand, UsageErrorsExitWithTwo) {
  const fs::path dir = Folder("usage");
  const std::string in = Optimised().WriteTo((dir / "in.gif").string());
  // No arguments, no OUT, and the codes just outside 1 to 16. Status 2 sets these apart from the 1
  // of a failed read, preparation or write.
  for (const std::string& args : {std::string(""), in, "--color 0 " + in + " " + (dir / "o.gif").string(),
                                  "--color 17 " + in + " " + (dir / "o.gif").string()}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Gifprep(args).status, 2);
  }
  EXPECT_FALSE(fs::exists(dir / "o.gif"));
}

}  // namespace
