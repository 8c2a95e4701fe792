// End to end, names of any length: GIF files and the plug-in itself at paths
// past MAX_PATH, the real gifstage.u32 in the stand-in host under Wine. The
// stand-in's log and captures are read as in e2e_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/classic/color_codes.h"
#include "platform/memory/memory_platform.h"
#include "tests/e2e/e2e_support.h"
#include "tests/test_support.h"
#include "tools/imageio/bmp_reader.h"
#include "tools/play/play.h"

using e2e::Log;
using e2e::Quote;
using e2e::Standin;
using e2e::WinePath;
using gifwriter::GifBuilder;

namespace {

// A folder under a fresh scratch folder such that folder + "/" + file_name
// has exactly wine_length characters as Wine names it; made on disk. Its
// parts stay within the 255 bytes a Linux name may have.
std::string FolderFor(size_t wine_length, const std::string& file_name) {
  const std::string root = testsupport::ScratchPath("names");
  std::filesystem::remove_all(root);
  std::string folder = root;
  const auto total = [&] { return WinePath(folder).size() + 1 + file_name.size(); };
  while (total() + 1 + 200 + 1 + 20 < wine_length) folder += "/" + std::string(200, 'n');
  EXPECT_LT(total() + 1, wine_length);
  folder += "/" + std::string(wine_length - total() - 1, 'm');
  std::filesystem::create_directories(folder);
  EXPECT_EQ(total(), wine_length);
  return folder;
}

GifBuilder Pattern(uint16_t w, uint16_t h) { return e2e::Diagonals(w, h, 3, 4); }

// What the in-memory backend paints for the file over colour code 13.
memory::Pixels PaintedInMemory(const std::string& native_path) {
  Play play({.Color = *ColorOfCode(13)});
  EXPECT_TRUE(play.Load(native_path)) << *play.Error();
  play.Show();
  return play.Image();
}

TEST(Names, GifsAtLongPathsDisplayAndShowTheirPixels) {
  const GifBuilder gif = Pattern(20, 12);
  struct Case {
    const char* what;
    size_t length;      // of the path as Wine names it
    std::string form;   // how the host writes it: "plain", "\\?\" or "slashes"
  } cases[] = {{"300", 300, "plain"}, {"1000", 1000, "plain"}, {"\\\\?\\ 300", 300, "\\\\?\\"},
               {"forward slashes and .. at 400", 400, "slashes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string native = gif.WriteTo(FolderFor(c.length, "long.gif") + "/long.gif");
    std::string name = WinePath(native);
    ASSERT_EQ(name.size(), c.length);
    if (c.form == "\\\\?\\") name = "\\\\?\\" + name;
    if (c.form == "slashes") {
      const size_t last = name.rfind('\\');
      name = name.substr(0, last) + "\\..\\" + name.substr(name.rfind('\\', last - 1) + 1);
      std::replace(name.begin(), name.end(), '\\', '/');
    }
    const std::string shot = testsupport::ScratchPath("long.bmp");
    const Log log = Standin("display " + Quote(name) + " 40 30 13 attach wait 300 capture " +
                            Quote(WinePath(shot)) + " 40 30 20 12");
    EXPECT_TRUE(log.Has("< DisplayAnimatedGif 1")) << log.Text();
    EXPECT_EQ(log.Count("messagebox "), 0);
    ASSERT_TRUE(log.Has("capture " + WinePath(shot) + " written")) << log.Text();
    const memory::Pixels expected = PaintedInMemory(native);
    const memory::Pixels shown = ReadBmp24(shot);
    ASSERT_EQ(shown.Width, expected.Width);
    ASSERT_EQ(shown.Height, expected.Height);
    EXPECT_TRUE(shown.Data == expected.Data);
  }
}

TEST(Names, WhatCannotBeOpenedIsReportedAsTheControlReportsIt) {
  // Not there, or a folder: 0 and nothing else, at any length. There but not
  // a file to read (a device): the control's "Cannot open file", whose form
  // the failed display leaves nowhere.
  const std::string folder = WinePath(FolderFor(600, "gone.gif"));
  struct Case {
    std::string name;
    const char* message;  // nullptr: none
  } cases[] = {{folder + "\\gone.gif", nullptr}, {folder, nullptr}, {"NUL", "Cannot open file NUL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Log log = Standin("display " + Quote(c.name) + " 0 0 1 wait 100 panels");
    EXPECT_TRUE(log.Has("< DisplayAnimatedGif 0")) << log.Text();
    EXPECT_EQ(log.Count("msg "), 0);
    EXPECT_TRUE(log.Has("panels 0"));
    if (c.message == nullptr) {
      EXPECT_EQ(log.Count("messagebox "), 0);
    } else {
      EXPECT_EQ(log.Count("messagebox "), 1);
      EXPECT_NE(log.First("messagebox ").find(c.message), std::string::npos) << log.First("messagebox ");
    }
  }
}

TEST(Names, TheRegistrationCarriesThePluginsWholePath) {
  const std::string gif = Quote(WinePath(Pattern(8, 8).WriteTo(testsupport::ScratchPath("small.gif"))));
  // 258: the host loads the plug-in by its path, and loads it again by the
  // path the record gives (cut at 255, that path lost ".u32"). 300 and 1000:
  // past what the stand-in's ANSI LoadLibrary takes, so the stand-in is
  // copied beside the plug-in and loads it by its bare name.
  for (size_t length : {size_t{258}, size_t{300}, size_t{1000}}) {
    SCOPED_TRACE(length);
    const std::string folder = FolderFor(length, "gifstage.u32");
    std::filesystem::copy_file(GIFSTAGE_U32, folder + "/gifstage.u32");
    const std::string plugin = WinePath(folder + "/gifstage.u32");
    ASSERT_EQ(plugin.size(), length);
    Log log;
    if (length < 260) {
      log = Standin("display " + gif + " 0 0 1", plugin);
    } else {
      std::filesystem::copy_file(STANDIN_EXE, folder + "/standin.exe");
      log = Standin("display " + gif + " 0 0 1", "gifstage.u32", folder + "/standin.exe");
    }
    const std::string r = log.First("msg UCDM_REGISTEROBJECT");
    EXPECT_NE(r.find(" path=" + plugin + " reserved="), std::string::npos) << log.Text();
    if (length < 260) {
      EXPECT_TRUE(log.Has("record library is the loaded one, callback found")) << log.Text();
    }
    EXPECT_TRUE(log.Has("< DisplayAnimatedGif 1"));
  }
}

TEST(Names, APluginPathTheCodePageCannotShowFailsTheDisplayWithAMessage) {
  // Letters of three scripts: no ANSI code page but UTF-8 holds them all.
  // Cut or altered to fit, the path would name a library that does not
  // exist; the display fails instead, and leaves nothing.
  const std::string folder = testsupport::ScratchPath("\xe5\x90\x8d\xe5\x89\x8d-\xd0\x98\xd0\xbc\xd1\x8f-\xc3\xa9");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(GIFSTAGE_U32, folder + "/gifstage.u32");
  std::filesystem::copy_file(STANDIN_EXE, folder + "/standin.exe");
  const std::string gif = Quote(WinePath(Pattern(8, 8).WriteTo(testsupport::ScratchPath("small.gif"))));
  const Log log = Standin("display " + gif + " 0 0 1 wait 100 panels", "gifstage.u32", folder + "/standin.exe");
  ASSERT_TRUE(log.Has("done")) << log.Text();
  if (log.Count("msg UCDM_REGISTEROBJECT") == 1) {
    // A system whose code page is UTF-8 holds the path whole.
    EXPECT_NE(log.First("msg UCDM_REGISTEROBJECT").find(" path=" + WinePath(folder) + "\\gifstage.u32 "),
              std::string::npos) << log.Text();
  } else {
    EXPECT_TRUE(log.Has("< DisplayAnimatedGif 0")) << log.Text();
    EXPECT_NE(log.First("messagebox ").find("The path of the library's own file has characters the system code "
                                            "page cannot show"),
              std::string::npos) << log.Text();
    EXPECT_TRUE(log.Has("panels 0"));
  }
}

}  // namespace
