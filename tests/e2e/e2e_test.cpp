// End to end: the real gifstage.u32 in the stand-in host under Wine, in an
// X server. Each test runs the stand-in with a list of commands and reads its
// log of every call and message, and its screen captures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/classic/color_codes.h"
#include "platform/memory/memory_platform.h"
#include "tests/e2e/e2e_support.h"
#include "tests/memory_control_test.h"
#include "tools/gifprep/prep.h"
#include "tools/imageio/bmp_reader.h"
#include "tools/play/play.h"

using e2e::Interlaced;
using e2e::Log;
using e2e::Quote;
using e2e::Standin;
using e2e::WinePath;
using gifwriter::GifBuilder;
using gifwriter::Rgb;

namespace {

std::string Fixture(const GifBuilder& b, const std::string& name = "e2e.gif") {
  return WinePath(b.WriteTo(testsupport::ScratchPath(name)));
}

// What the in-memory backend paints for the file's first frame.
memory::Pixels PaintedInMemory(const std::string& native_path, TColor color, TColor button_face) {
  Play play({.Color = color});
  play.System().SystemColors[15] = button_face;
  EXPECT_TRUE(play.Load(native_path)) << *play.Error();
  play.Show();
  return play.Image();
}

TColor ButtonFace(const Log& log) {
  const int i = log.Find("button face ");
  return i < 0 ? 0 : static_cast<TColor>(std::stoul(log.lines[static_cast<size_t>(i)].substr(12), nullptr, 16));
}

GifBuilder Solid(uint16_t w, uint16_t h) { return e2e::Diagonals(w, h, 4, 3); }

TEST(EndToEnd, CatalogueAndExportTable) {
  const Log log = Standin("catalogue");
  std::string display = "\\0I\\0WSIII\\0DisplayAnimatedGif(WindowHandle;FileName;Left;Top;Color)\\r\\n\\r\\n"
                        "This function shows the animated Gif file with the specified background color at "
                        "point Left,Top.\\r\\n\\r\\nColor can be one of these:";
  for (const ColorCode& c : kColorCodes) display += std::string("\\r\\n") + c.CatalogueLine;
  display += "\\0";
  EXPECT_TRUE(log.Has("catalogue DISPLAYANIMATEDGIF 370 " + display)) << log.Text();
  EXPECT_TRUE(log.Has("catalogue ERASEANIMATEDGIF 68 \\0I\\0V\\0EraseAnimatedGif()\\r\\n\\r\\n"
                      "This function destroys the animated Gif.\\0"));
  EXPECT_TRUE(log.Has("catalogue ANIMATEDGIFEXISTS 93 \\0I\\0V\\0AnimatedGifExists()\\r\\n\\r\\n"
                      "This function returns 1 if the animated Gif exists, otherwise 0.\\0"));
  // The list begins with the three; the other family follows (gif_family_test.cpp).
  EXPECT_EQ(log.First("catalogue 1 ").rfind("catalogue 1 145 DisplayAnimatedGif\\0EraseAnimatedGif\\0AnimatedGifExists\\0", 0), 0u);
  for (const char* e : {"export 1 ObjNotifications", "export 2 AnimatedGifExists", "export 3 EraseAnimatedGif",
                        "export 4 DisplayAnimatedGif"})
    EXPECT_TRUE(log.Has(e)) << e;
}

TEST(EndToEnd, RegistrationRecordAndTheHostsAnswer) {
  const Log log = Standin("answer 7 display " + Quote(Fixture(Solid(100, 50))) + " 10 20 1");
  const int i = log.Find("msg UCDM_REGISTEROBJECT");
  ASSERT_GE(i, 0) << log.Text();
  const std::string& r = log.lines[static_cast<size_t>(i)];
  EXPECT_NE(r.find("wparam=0 size=44 bounds=10,20,110,70 callback=ObjNotifications path="), std::string::npos) << r;
  EXPECT_NE(r.find("gifstage.u32 reserved=0,0,0,0,0,0"), std::string::npos) << r;
  EXPECT_TRUE(log.Has("< DisplayAnimatedGif 7"));
}

TEST(EndToEnd, HiddenFormCarriesThePanelUntilAttach) {
  // The form: a visible zero-size child of the host's window at 200, 108;
  // the placed panel inside it, so nothing shows until ObjAttach moves it.
  const Log log = Standin("display " + Quote(Fixture(Solid(100, 50))) + " 10 20 1 windows attach windows");
  const std::string form = "window GifstageHostingForm in StandinPresentation at 200,108 size 0x0 child visible caption \"MainForm\"";
  EXPECT_EQ(log.Count(form), 2) << log.Text();
  const int attach = log.Find("> ObjNotifications 0");
  ASSERT_GE(attach, 0);
  const int before = log.Find("window GifstagePanel in GifstageHostingForm at 10,20 size 100x50 child visible");
  const int after = log.Find("window GifstagePanel in StandinPresentation at 10,20 size 100x50 child visible");
  EXPECT_GE(before, 0);
  EXPECT_LT(before, attach);
  EXPECT_GT(after, attach);
}

TEST(EndToEnd, ExistsAnswersOneOnlyWhileAttached) {
  const Log log = Standin("display " + Quote(Fixture(Solid(8, 8))) + " 0 0 1 exists attach exists erase exists");
  std::vector<std::string> answers;
  for (const std::string& l : log.lines)
    if (l.rfind("< AnimatedGifExists", 0) == 0) answers.push_back(l.substr(20));
  EXPECT_EQ(answers, (std::vector<std::string>{"0", "1", "0"})) << log.Text();
}

TEST(EndToEnd, PixelsOnScreenAreWhatTheInMemoryBackendPaints) {
  // An opaque frame, and a transparent one over the button face and over a
  // colour code.
  GifBuilder transparent;
  transparent.Header().Screen(24, 16, 1, 0, {{10, 20, 30}, {200, 100, 0}, {200, 100, 0}, {0, 90, 180}});
  std::vector<uint8_t> p(24 * 16);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i % 24 / 3 + i / 24 / 2) % 4);
  transparent.GraphicControl(1, 0, 3).Image(0, 0, 24, 16, p).Trailer();
  struct Case {
    GifBuilder gif;
    uint32_t code;
  } cases[] = {{Solid(30, 20), 13}, {transparent, 0}, {transparent, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string native = c.gif.WriteTo(testsupport::ScratchPath("screen.gif"));
    const std::string shot = testsupport::ScratchPath("screen.bmp");
    const int w = static_cast<int>(c.gif.bytes()[6]), h = static_cast<int>(c.gif.bytes()[8]);
    const Log log = Standin("display " + Quote(WinePath(native)) + " 40 30 " + std::to_string(c.code) +
                            " attach wait 300 capture " + Quote(WinePath(shot)) + " 40 30 " + std::to_string(w) +
                            " " + std::to_string(h));
    ASSERT_TRUE(log.Has("capture " + WinePath(shot) + " written")) << log.Text();
    const TColor background = ColorOfCode(c.code).value_or(clBtnFace);
    const memory::Pixels expected = PaintedInMemory(native, background, ButtonFace(log));
    const memory::Pixels shown = ReadBmp24(shot);
    ASSERT_EQ(shown.Width, expected.Width);
    ASSERT_EQ(shown.Height, expected.Height);
    int differing = 0;
    for (size_t i = 0; i < shown.Data.size(); ++i) differing += shown.Data[i] != expected.Data[i];
    EXPECT_EQ(differing, 0);
  }
}

TEST(EndToEnd, MultiFrameFileAnimatesOnTheRealTimer) {
  GifBuilder b;
  b.Header().Screen(8, 8, 1, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}).Looping(0);
  for (uint8_t k = 0; k < 3; ++k) b.GraphicControl(0, 20).Image(0, 0, 8, 8, std::vector<uint8_t>(64, k));
  std::string commands = "display " + Quote(Fixture(b.Trailer())) + " 0 0 1 attach";
  std::vector<std::string> shots;
  // Fifteen looks over 1.5 s: seven ticks or so, even on a busy machine.
  for (int i = 0; i < 15; ++i) {
    shots.push_back(testsupport::ScratchPath("frame" + std::to_string(i) + ".bmp"));
    commands += " wait 100 capture " + Quote(WinePath(shots.back())) + " 0 0 8 8";
  }
  const Log log = Standin(commands);
  ASSERT_EQ(log.status, 0) << log.Text();
  std::vector<TColor> colours;
  for (const std::string& s : shots) colours.push_back(ReadBmp24(s).At(4, 4));
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_EQ(colours, (std::vector<TColor>{RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255)}));
}

TEST(EndToEnd, EraseAndNotificationsRemoveThePanelOnceTheLoopRuns) {
  const std::string gif = Quote(Fixture(Solid(8, 8)));
  struct Case {
    const char* command;
    int notify_done;
  } cases[] = {{"erase", 0}, {"erase-object", 1}, {"close-object", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Log log = Standin("display " + gif + " 0 0 1 attach panels " + c.command + " panels wait 200 panels");
    std::vector<std::string> counts;
    for (const std::string& l : log.lines)
      if (l.rfind("panels ", 0) == 0) counts.push_back(l);
    // Released, not destroyed, until the message loop delivers the request.
    EXPECT_EQ(counts, (std::vector<std::string>{"panels 1", "panels 1", "panels 0"})) << log.Text();
    EXPECT_EQ(log.Count("msg UCDM_NOTIFYDONE"), c.notify_done);
    if (c.notify_done) {
      EXPECT_TRUE(log.Has("msg UCDM_NOTIFYDONE wparam=0 lparam=0x1234abcd"));
    }
  }
}

TEST(EndToEnd, NotificationsWhileNothingIsShownStillAcknowledge) {
  // 0x10009 counts as 9, ObjClose: only the low 16 bits of the code count.
  const Log log = Standin("erase-object close-object query notify 0x10009 exists");
  EXPECT_EQ(log.Count("msg UCDM_NOTIFYDONE wparam=0 lparam=0x1234abcd"), 3) << log.Text();
  EXPECT_EQ(log.Count("< ObjNotifications 0"), 4);
  EXPECT_TRUE(log.Has("done"));
}

TEST(EndToEnd, NoFileGivesZeroAndSendsNothing) {
  const std::string dir = WinePath(::testing::TempDir());
  for (const std::string& file : {Quote(WinePath(testsupport::ScratchPath("missing.gif"))), std::string("''"),
                                  std::string("-"), Quote(dir)}) {
    SCOPED_TRACE(file);
    const Log log = Standin("display " + file + " 0 0 1 panels");
    EXPECT_TRUE(log.Has("< DisplayAnimatedGif 0")) << log.Text();
    EXPECT_EQ(log.Count("msg "), 0);
    EXPECT_TRUE(log.Has("panels 0"));  // the failed display's form is gone
  }
}

TEST(EndToEnd, MalformedFileLeavesTheHostRunningWithTheMessageShown) {
  GifBuilder b;
  b.Header().Screen(4, 4, 1).GraphicControl(0, 1, 0, 3).Trailer();
  const Log log = Standin("display " + Quote(Fixture(b)) + " 0 0 1 exists wait 100");
  EXPECT_TRUE(log.Has("< DisplayAnimatedGif 0")) << log.Text();
  EXPECT_EQ(log.Count("messagebox "), 1);
  EXPECT_NE(log.Text().find("Invalide Control Block"), std::string::npos);
  EXPECT_EQ(log.Count("msg UCDM_REGISTEROBJECT"), 0);
  EXPECT_TRUE(log.Has("done"));
}

TEST(EndToEnd, TwoDisplaysLeaveTwoLiveFormsAndEraseReleasesTheSecond) {
  const std::string gif = Quote(Fixture(Solid(8, 8)));
  const Log log = Standin("display " + gif + " 0 0 1 attach display " + gif + " 20 0 1 attach panels erase "
                          "wait 200 panels exists unload panels");
  std::vector<std::string> counts;
  for (const std::string& l : log.lines)
    if (l.rfind("panels ", 0) == 0) counts.push_back(l);
  EXPECT_EQ(counts, (std::vector<std::string>{"panels 2", "panels 1", "panels 0"})) << log.Text();
  EXPECT_TRUE(log.Has("< AnimatedGifExists 0"));
  EXPECT_TRUE(log.Has("done"));
}

TEST(EndToEnd, HostRemovalDuringALoadCancelsItAndRemovesTheShownOne) {
  // The first display is attached; during the second, interlaced load the
  // host closes or erases its object. The load is abandoned (its display
  // answers 0, nothing of it stays) and the call then removes the first.
  const std::string interlaced = Quote(Fixture(Interlaced(64, 64), "interlaced.gif"));
  for (const char* code : {"9", "1"}) {
    SCOPED_TRACE(code);
    const Log log = Standin("display " + Quote(Fixture(Solid(8, 8))) + " 0 0 1 attach later " + code +
                            " display " + interlaced + " 10 10 1 exists panels wait 300 panels");
    const int second = log.Find("> DisplayAnimatedGif Z:");
    const int delivered = log.Find("later request delivered");
    ASSERT_GE(delivered, 0) << log.Text();
    EXPECT_GT(delivered, second);
    EXPECT_EQ(log.Lines("msg UCDM_REGISTEROBJECT").size(), 1u) << log.Text();  // the first only
    EXPECT_EQ(log.Lines("< DisplayAnimatedGif"),
              (std::vector<std::string>{"< DisplayAnimatedGif 1", "< DisplayAnimatedGif 0"}));
    EXPECT_TRUE(log.Has("msg UCDM_NOTIFYDONE wparam=0 lparam=0x1234abcd"));
    EXPECT_TRUE(log.Has("< AnimatedGifExists 0"));
    EXPECT_EQ(log.Lines("panels "), (std::vector<std::string>{"panels 0", "panels 0"})) << log.Text();
    EXPECT_TRUE(log.Has("done"));
  }
}

// Every host sequence that once stranded an animation, on the real window
// system: the windows inside the presentation window and at the top level,
// and the process's private bytes, come back to where they were, and the
// answers agree with what is on screen.
TEST(EndToEnd, NoHostSequenceStrandsAnAnimation) {
  // 16 frames of 1000 x 1000: 16 MB of frames, well above what the heap's
  // own bookkeeping moves.
  const std::string big = Quote(Fixture(Interlaced(1000, 1000, 16), "big-interlaced.gif"));
  const std::string small = Quote(Fixture(Solid(8, 8), "small.gif"));
  // The display and exists answers, in order.
  const std::vector<e2e::HostSequence> sequences = {
      {"refused registration", "answer 0 display " + big + " 0 0 1 exists", {"< DisplayAnimatedGif 0", "< AnimatedGifExists 0"}},
      {"never attached, erased", "display " + big + " 0 0 1 erase exists",
       {"< DisplayAnimatedGif 1", "< AnimatedGifExists 0"}},
      {"host window destroyed while shown", "display " + big + " 0 0 1 attach wait 50 destroy exists",
       {"< DisplayAnimatedGif 1", "< AnimatedGifExists 0"}},
      {"host window destroyed while loading", "later-destroy display " + big + " 0 0 1 exists",
       {"< DisplayAnimatedGif 0", "< AnimatedGifExists 0"}},
      {"erase during a load", "display " + small + " 0 0 1 attach later-erase display " + big + " 0 0 1 exists",
       {"< DisplayAnimatedGif 1", "< DisplayAnimatedGif 0", "< AnimatedGifExists 0"}},
      {"display during a load", "later-display " + small + " 0 0 1 display " + big +
                                     " 0 0 1 attach exists erase",
       {"< DisplayAnimatedGif 0", "< DisplayAnimatedGif 1", "< AnimatedGifExists 1"}},
  };
  e2e::ExpectSequencesLeaveNothing(sequences, {"< DisplayAnimatedGif", "< AnimatedGifExists"});
}

// A host that frees the library from a handler run inside one of its calls:
// a timer while a load of either family processes messages, the handling
// of a registration, the acknowledgement of a notification. The call goes
// on and answers, the library is gone once it has returned, and nothing of
// it is left.
TEST(EndToEnd, FreedFromAHandlerInsideACallOfTheLibrary) {
  const std::string big = Quote(Fixture(Interlaced(1000, 1000, 16), "big-interlaced.gif"));
  const std::string small = Quote(Fixture(Solid(8, 8), "small.gif"));
  const struct {
    const char* what;
    std::string commands;
    const char* call;    // the call the handler runs inside
    const char* freed;   // the handler's line
    const char* answer;  // the call's answer
  } cases[] = {
      {"timer during DisplayAnimatedGif's load", "later-free display " + big + " 0 0 1", "> DisplayAnimatedGif",
       "later free delivered", "< DisplayAnimatedGif 1"},
      {"timer during ShowGif's load", "later-free ShowGif " + big + " 0 0 1", "> ShowGif", "later free delivered",
       "< ShowGif 1"},
      {"DisplayAnimatedGif's registration", "free-on register display " + small + " 0 0 1", "> DisplayAnimatedGif",
       "freed", "< DisplayAnimatedGif 1"},
      {"ShowGif's registration", "free-on register ShowGif " + small + " 0 0 1", "> ShowGif", "freed", "< ShowGif 1"},
      {"ObjNotifications' acknowledgement", "display " + small + " 0 0 1 attach free-on done close-object",
       "> ObjNotifications 9", "freed", "< ObjNotifications 0"},
      {"a callback's acknowledgement", "ShowGif " + small + " 0 0 1 object 1 attach free-on done object 1 close",
       "> GifNotifications1 9", "freed", "< GifNotifications1 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Log log = Standin("wait 50 count loaded " + c.commands + " loaded wait 200 count");
    EXPECT_EQ(log.status, 0) << log.Text();
    if (log.status != 0) continue;
    const int called = log.Find(c.call), freed = log.Find(c.freed);
    int answered = called;
    while (answered >= 0 && static_cast<size_t>(answered) < log.lines.size() && log.lines[answered] != c.answer)
      ++answered;
    ASSERT_GE(called, 0) << log.Text();
    EXPECT_GT(freed, called) << "freed inside the call\n" << log.Text();
    EXPECT_GT(static_cast<int>(log.lines.size()), answered) << "the call answers " << c.answer << "\n" << log.Text();
    EXPECT_GT(answered, freed) << log.Text();
    EXPECT_EQ(log.Lines("library "), (std::vector<std::string>{"library loaded", "library unloaded"})) << log.Text();
    e2e::ExpectNothingLeft(log, std::string("freed during ") + c.what);
  }
}

// Every export keeps the stdcall rules the host relies on, through the
// thunk that keeps the library loaded: %ebx, %esi, %edi and %ebp as they
// were, its arguments taken off the stack, its answer in %eax; also when the
// library is freed during the call and unloaded as it returns.
TEST(EndToEnd, EveryExportKeepsTheRegistersAndTheStack) {
  const std::string file = Quote(Fixture(Solid(8, 8), "small.gif"));
  const std::string big = Quote(Fixture(Interlaced(1000, 1000, 16), "big-interlaced.gif"));
  const struct {
    std::string commands;
    std::vector<std::string> answers;
  } cases[] = {
      {"abi AnimatedGifExists abi ShowGif window " + file + " 0 0 13 object 1 attach abi GifExists 1 "
       "abi GifFrameCount 1 abi ShowGifFrame 1 0 abi GifFrame 1 abi PauseGif 1 abi ResumeGif 1 abi MoveGif 1 5 5 "
       "abi GifNotifications1024 0 9 abi GifNotifications1 0 2 abi EraseGif 1 abi ObjNotifications 0 2 "
       "abi DisplayAnimatedGif window " + file + " 0 0 13 attach abi AnimatedGifExists "
       "abi EraseAnimatedGif",
       {"< abi AnimatedGifExists 0 kept", "< abi ShowGif 1 kept", "< abi GifExists 1 kept",
        "< abi GifFrameCount 1 kept", "< abi ShowGifFrame 1 kept", "< abi GifFrame 0 kept", "< abi PauseGif 0 kept",
        "< abi ResumeGif 1 kept", "< abi MoveGif 1 kept", "< abi GifNotifications1024 0 kept",
        "< abi GifNotifications1 0 kept", "< abi EraseGif 1 kept", "< abi ObjNotifications 0 kept",
        "< abi DisplayAnimatedGif 1 kept", "< abi AnimatedGifExists 1 kept",
        "< abi EraseAnimatedGif 0 kept"}},
      {"free-on register abi ShowGif window " + file + " 0 0 13 loaded", {"< abi ShowGif 1 kept"}},
      {"free-on register abi DisplayAnimatedGif window " + file + " 0 0 13 loaded", {"< abi DisplayAnimatedGif 1 kept"}},
      {"later-free abi ShowGif window " + big + " 0 0 13 loaded", {"< abi ShowGif 1 kept"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    const Log log = Standin(c.commands);
    EXPECT_EQ(log.status, 0) << log.Text();
    EXPECT_EQ(log.Lines("< abi "), c.answers) << log.Text();
    if (c.commands.find("free") != std::string::npos) {
      EXPECT_TRUE(log.Has("library unloaded")) << log.Text();
    }
    EXPECT_TRUE(log.Has("done"));
  }
}

TEST(EndToEnd, GifpreppedOptimisedFileShowsOnScreenAsInMemory) {
  // An optimised file: frames 1 and 2 cover the screen but are transparent
  // except where the square moved, meaning "keep the frame below"; the
  // control would show its background colour there. gifprep rewrites it.
  constexpr int kW = 12, kH = 8;
  GifBuilder optimised;
  optimised.Header().Screen(kW, kH, 1, 0, {{0, 128, 128}, {0, 96, 96}, {220, 30, 30}, {1, 2, 3}}).Looping(0);
  std::vector<uint8_t> ground(kW * kH);
  for (size_t i = 0; i < ground.size(); ++i) ground[i] = static_cast<uint8_t>(i % kW / 3 % 2);
  optimised.GraphicControl(0x04, 30).Image(0, 0, kW, kH, ground);
  for (int k = 1; k <= 2; ++k) {
    std::vector<uint8_t> moved(kW * kH, 3);
    for (int y = 2; y < 5; ++y)
      for (int x = 3 * k; x < 3 * k + 3; ++x) moved[static_cast<size_t>(y) * kW + x] = 2;
    optimised.GraphicControl(0x05, 30, 3).Image(0, 0, kW, kH, moved);
  }
  const std::string in = optimised.Trailer().WriteTo(testsupport::ScratchPath("optimised.gif"));
  const std::string out = testsupport::ScratchPath("prepared.gif");
  const TColor blue = *ColorOfCode(13);
  gifprep::PrepareFile(in, out, {.PageRgb = 0x0000FF});

  // What the in-memory backend shows of each frame, and that the input
  // alone would show otherwise from frame 1 on.
  std::vector<memory::Pixels> frames;
  {
    Play play({.Color = blue});
    ASSERT_TRUE(play.Load(out)) << *play.Error();
    play.OnePass([&] { frames.push_back(play.Image()); });
  }
  ASSERT_EQ(frames.size(), 4u);  // three frames and the first again
  {
    Play play({.Color = blue});
    ASSERT_TRUE(play.Load(in)) << *play.Error();
    play.Show();
    play.Tick();
    EXPECT_NE(play.Image().Data, frames[1].Data);
  }

  std::string commands = "display " + Quote(WinePath(out)) + " 0 0 13 attach";
  std::vector<std::string> shots;
  for (int i = 0; i < 15; ++i) {
    shots.push_back(testsupport::ScratchPath("prepared" + std::to_string(i) + ".bmp"));
    commands += " wait 100 capture " + Quote(WinePath(shots.back())) + " 0 0 " + std::to_string(kW) + " " +
                std::to_string(kH);
  }
  const Log log = Standin(commands);
  ASSERT_EQ(log.status, 0) << log.Text();
  std::vector<int> seen;
  for (const std::string& s : shots) {
    const memory::Pixels shown = ReadBmp24(s);
    int match = -1;
    for (int f = 0; f < 3 && match < 0; ++f)
      if (shown.Width == kW && shown.Height == kH && shown.Data == frames[static_cast<size_t>(f)].Data) match = f;
    EXPECT_GE(match, 0) << s << " shows no frame as the in-memory backend does";
    seen.push_back(match);
  }
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

}  // namespace
