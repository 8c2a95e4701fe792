// The host interface natively: the exports and notifications driven as the
// host drives them, with or without its message loop running in between,
// against what the host receives, what AnimatedGifExists answers and which
// windows are left. Each case is a script of host steps, as the stand-in
// host takes them under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/exports.h"
#include "host/main_form.h"
#include "platform/memory/memory_platform.h"
#include "tests/test_support.h"

using gifwriter::GifBuilder;
using memory::WindowInfo;

namespace {

constexpr uint32_t kReplyParam = 0x1234ABCD;

// The files the scripts name.
std::map<std::string, std::string> WriteFiles() {
  std::map<std::string, std::string> files;
  GifBuilder one;  // 3 x 2, one frame
  one.Header().Screen(3, 2, 1).Image(0, 0, 3, 2, testsupport::kPixels6).Trailer();
  files["one"] = testsupport::WriteFixture(one.bytes(), "one.gif");
  GifBuilder two;  // 4 x 3, two looping frames of 50 ms
  two.Header().Screen(4, 3, 1).Looping(0);
  for (uint8_t k = 0; k < 2; ++k) two.GraphicControl(0, 5).Image(0, 0, 4, 3, std::vector<uint8_t>(12, k));
  files["two"] = testsupport::WriteFixture(two.Trailer().bytes(), "two.gif");
  GifBuilder interlaced;  // messages are processed after each pass of its load
  interlaced.Header().Screen(2, 8, 1).Image(0, 0, 2, 8, std::vector<uint8_t>(16, 1), 2, 0x40).Trailer();
  files["interlaced"] = testsupport::WriteFixture(interlaced.bytes(), "interlaced.gif");
  files["bad"] = testsupport::WriteFixture({'G', 'I', 'F', '8', '9', 'a', 1, 0}, "bad.gif");
  files["missing"] = testsupport::ScratchPath("missing.gif");
  return files;
}

class HostScript {
 public:
  HostScript() : system_(memory::System::Instance()), files_(WriteFiles()) {
    system_.Reset();
    system_.ModulePath = "C:\\pieces\\gifstage.u32";
    HostState = THostState{};  // as when the library loads
    for (const char* name : {"presentation", "other", "object"})
      windows_[name] = system_.CreateHostWindow(
          [this, name](uint32_t m, uintptr_t w, intptr_t l) { return Received(name, m, w, l); });
    windows_["invalid"] = 0xDEAD;  // no window has this handle
    object_window_ = windows_["object"];
  }
  ~HostScript() {
    TMainForm::DestroyAll();
    system_.Reset();
  }

  // Runs the steps, separated by ';'. Each step's outcome joins Transcript.
  void Run(const std::string& script) {
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
      Step(Trim(step));
      // What the exception display showed meanwhile.
      for (; shown_ < system_.ShownExceptions.size(); ++shown_)
        Transcript.push_back("shown " + system_.ShownExceptions[shown_]);
    }
  }

  std::vector<std::string> Transcript;

  int Windows(WindowInfo::TKind kind) const { return static_cast<int>(system_.Windows(kind).size()); }
  // Forms, panels and timer windows the library has left.
  std::string WindowsLeft() const {
    return std::to_string(Windows(WindowInfo::TKind::Form)) + " forms, " +
           std::to_string(Windows(WindowInfo::TKind::Panel)) + " panels, " +
           std::to_string(Windows(WindowInfo::TKind::Utility)) + " timer windows";
  }
  memory::System& System() { return system_; }
  TWindowHandle ObjectWindow() const { return object_window_; }

 private:
  static std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }

  void Step(const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    in >> verb;
    if (verb == "display" || verb == "display-in") {
      // display FILE LEFT TOP COLOR, in the presentation window;
      // display-in WINDOW FILE LEFT TOP COLOR.
      std::string window = "presentation", file;
      if (verb == "display-in") in >> window;
      int32_t left = 0, top = 0;
      uint32_t color = 0;
      in >> file >> left >> top >> color;
      const std::string path = files_.at(file);
      const int32_t result =
          DisplayAnimatedGif(static_cast<uint32_t>(windows_.at(window)), path.c_str(), left, top, color);
      Transcript.push_back("display " + file + " = " + std::to_string(result));
    } else if (verb == "answer") {
      in >> answer_;
    } else if (verb == "attach" || verb == "notify") {
      uint32_t code = 0;
      if (verb == "notify") in >> code;
      const TNotifyRecord record{0, kReplyParam, 0, static_cast<uint32_t>(object_window_)};
      const int32_t result = ObjNotifications(&record, code);
      if (result != 0) Transcript.push_back("notify answered " + std::to_string(result));
    } else if (verb == "erase") {
      EraseAnimatedGif();
    } else if (verb == "exists") {
      Transcript.push_back("exists " + std::to_string(AnimatedGifExists()));
    } else if (verb == "loop") {
      system_.ProcessMessages();
    } else if (verb == "during-load") {
      // The rest of the step, its steps separated by ',', runs the first
      // time messages are processed.
      std::string rest;
      std::getline(in, rest);
      std::replace(rest.begin(), rest.end(), ',', ';');
      system_.OnProcessMessages = [this, rest] {
        HostScript* self = this;
        const std::string steps = rest;
        self->system_.OnProcessMessages = nullptr;  // destroys this closure
        self->Run(steps);
      };
    } else if (verb == "during-register") {
      // The rest of the step, its steps separated by ',', runs while the
      // host handles the next registration, before it answers.
      std::getline(in, during_register_);
      std::replace(during_register_.begin(), during_register_.end(), ',', ';');
    } else if (verb == "destroy") {
      // destroy WINDOW: the host destroys one of its windows, and with it
      // every window inside it.
      std::string window;
      in >> window;
      system_.DestroyWindow(windows_.at(window));
    } else if (verb == "unload") {
      TMainForm::DestroyAll();
    } else {
      ADD_FAILURE() << "unknown step " << step;
    }
  }

  intptr_t Received(const std::string& window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    char line[160];
    if (message == UCDM_REGISTEROBJECT) {
      const auto& r = *reinterpret_cast<const TRegistrationRecord*>(lparam);
      std::snprintf(line, sizeof line, "register %swparam=%u size=%u bounds=%d,%d,%d,%d",
                    window == "presentation" ? "" : ("in " + window + " ").c_str(), static_cast<unsigned>(wparam),
                    r.RecordSize, r.Left, r.Top, r.Right, r.Bottom);
      // The path and the callback's name travel as 32-bit pointers, which
      // a 64-bit test cannot follow: the path is compared where it is kept.
      EXPECT_EQ(std::string(HostState.ModulePath), system_.ModulePath);
      Transcript.push_back(line);
      const std::string steps = std::move(during_register_);
      during_register_.clear();
      Run(steps);
      return answer_;
    }
    if (message == UCDM_NOTIFYDONE) {
      std::snprintf(line, sizeof line, "done wparam=%u lparam=%x", static_cast<unsigned>(wparam),
                    static_cast<unsigned>(lparam));
      Transcript.push_back(line);
      return 0;
    }
    Transcript.push_back("message " + std::to_string(message));
    return 0;
  }
  memory::System& system_;
  std::map<std::string, std::string> files_;
  std::map<std::string, TWindowHandle> windows_;
  TWindowHandle object_window_ = 0;
  size_t shown_ = 0;
  intptr_t answer_ = 1;
  std::string during_register_;
};

}  // namespace

struct HostCase {
  const char* name;
  const char* script;
  std::vector<std::string> transcript;
  const char* windows_left;
};

std::ostream& operator<<(std::ostream& out, const HostCase& c) { return out << c.name; }

class HostSequences : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostSequences, HostReceivesWhatItMustAndTheWindowsFollow) {
  const HostCase& c = GetParam();
  HostScript host;
  host.Run(c.script);
  EXPECT_EQ(host.Transcript, c.transcript);
  EXPECT_EQ(host.WindowsLeft(), c.windows_left);
}

const std::string kDone = "done wparam=0 lparam=1234abcd";

INSTANTIATE_TEST_SUITE_P(
    Scripts, HostSequences,
    ::testing::Values(
        // Registration: the panel's rectangle at the position, the host's
        // answer as the result; nothing shows until the host attaches.
        HostCase{"DisplayRegistersThePanelsRectangle", "answer 7; display one 10 20 13; exists; attach; exists",
                 {"register wparam=0 size=44 bounds=10,20,13,22", "display one = 7", "exists 0", "exists 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // Erase posts the release: the windows go when the loop runs.
        HostCase{"EraseReleasesOnTheNextLoop", "display two 0 0 1; attach; erase; exists",
                 {"register wparam=0 size=44 bounds=0,0,4,3", "display two = 1", "exists 0"},
                 "1 forms, 1 panels, 1 timer windows"},
        HostCase{"EraseThenLoopLeavesNoWindow", "display two 0 0 1; attach; erase; loop; exists",
                 {"register wparam=0 size=44 bounds=0,0,4,3", "display two = 1", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // Erase, ObjErase and ObjClose remove the current animation whether
        // or not the host has attached it.
        HostCase{"EraseBeforeAttachRemovesTheForm", "display one 0 0 1; erase; loop; exists",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"NotificationsBeforeAttachRemoveTheForm", "display one 0 0 1; notify 1; loop; display two 0 0 1; notify 9; loop",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", kDone,
                  "register wparam=0 size=44 bounds=0,0,4,3", "display two = 1", kDone},
                 "0 forms, 0 panels, 0 timer windows"},
        // Notifications 1 and 9 release and acknowledge; 2 and unknown codes
        // only answer 0.
        HostCase{"ObjEraseReleasesAndAcknowledges", "display one 0 0 1; attach; notify 1; loop; exists",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", kDone, "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"ObjCloseUnloadsReleasesAndAcknowledges", "display two 0 0 1; attach; notify 9; loop",
                 {"register wparam=0 size=44 bounds=0,0,4,3", "display two = 1", kDone},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"ObjEraseWhenNothingIsShownStillAcknowledges", "notify 1; notify 9",
                 {kDone, kDone}, "0 forms, 0 panels, 0 timer windows"},
        HostCase{"QueryAndUnknownCodesChangeNothing", "display one 0 0 1; attach; notify 2; notify 77; exists",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", "exists 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // A display that fails answers 0, registers nothing and leaves
        // nothing behind: the form it made is gone at once.
        HostCase{"MissingFileAnswersZeroAndLeavesNothing", "display missing 0 0 1; exists",
                 {"display missing = 0", "exists 0"}, "0 forms, 0 panels, 0 timer windows"},
        HostCase{"MalformedFileShowsItsMessageAndLeavesNothing", "display bad 0 0 1",
                 {"display bad = 0", "shown No global color map"}, "0 forms, 0 panels, 0 timer windows"},
        HostCase{"AWindowThatCannotBeMadeFailsTheDisplay", "display-in invalid one 0 0 1",
                 {"display one = 0", "shown Error creating window"}, "0 forms, 0 panels, 0 timer windows"},
        // ... and the earlier animation stays the one Erase and Exists speak of.
        HostCase{"AFailedDisplayBetweenGoodOnesLeavesEraseTheShownOne",
                 "display one 0 0 1; attach; display missing 0 0 1; display bad 0 0 1; exists; erase; loop; exists",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", "display missing = 0",
                  "display bad = 0", "shown No global color map", "exists 1", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // A registration the host refuses leaves nothing, and the shown
        // animation stays the one Erase and Exists speak of.
        HostCase{"ARefusedRegistrationLeavesNothing",
                 "display one 0 0 1; attach; answer 0; display two 0 0 1; exists; erase; loop; exists",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1",
                  "register wparam=0 size=44 bounds=0,0,4,3", "display two = 0", "exists 1", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // Only one load at a time: a display that arrives during one is
        // refused with a message, and the interrupted one goes on.
        HostCase{"ADisplayDuringALoadIsRefused",
                 "during-load display-in other one 1 1 1; display interlaced 0 0 1",
                 {"display one = 0", "shown Another animated Gif is still loading",
                  "register wparam=0 size=44 bounds=0,0,2,8", "display interlaced = 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // Erase during a load abandons it (its display answers 0 and leaves
        // nothing), then erases what is shown, as if that display had never
        // been made; an attach meanwhile speaks of the shown one too.
        HostCase{"EraseDuringALoadCancelsItAndErasesTheShownOne",
                 "display one 0 0 1; attach; during-load erase, exists; display interlaced 5 5 1; exists; loop",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", "exists 0",
                  "display interlaced = 0", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"AttachDuringALoadReachesTheShownForm",
                 "display one 0 0 1; attach; during-load erase, attach; display interlaced 5 5 1; loop; exists",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", "display interlaced = 0",
                  "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"ObjCloseDuringALoadCancelsItAndClosesTheShownOne",
                 "display one 0 0 1; attach; during-load notify 9; display interlaced 0 0 1; exists; loop",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1", kDone,
                  "display interlaced = 0", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // The host's window destroyed: the animation in it goes then and
        // there (timer and frames with it), and Exists says so; a load into
        // it is abandoned, and an animation in another window stays current.
        HostCase{"HostWindowDestroyedUnderAShownAnimation", "display two 0 0 1; attach; destroy presentation; exists",
                 {"register wparam=0 size=44 bounds=0,0,4,3", "display two = 1", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"ObjectWindowDestroyedUnderTheAttachedPanel", "display two 0 0 1; attach; destroy object; exists",
                 {"register wparam=0 size=44 bounds=0,0,4,3", "display two = 1", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // The host's window destroyed while it handles the registration:
        // whatever it answers, nothing is there to answer 1 for.
        HostCase{"HostWindowDestroyedDuringTheRegistration",
                 "display-in other one 0 0 1; attach; during-register destroy presentation; display two 0 0 1; exists",
                 {"register in other wparam=0 size=44 bounds=0,0,3,2", "display one = 1",
                  "register wparam=0 size=44 bounds=0,0,4,3", "display two = 0", "exists 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        HostCase{"HostWindowDestroyedDuringALoad",
                 "display-in other two 0 0 1; attach; during-load destroy presentation; display interlaced 0 0 1; "
                 "exists; erase; loop",
                 {"register in other wparam=0 size=44 bounds=0,0,4,3", "display two = 1",
                  "display interlaced = 0", "exists 1"},
                 "0 forms, 0 panels, 0 timer windows"},
        // Unloading the library destroys every form still alive.
        HostCase{"UnloadDestroysEveryForm", "display one 0 0 1; attach; display two 0 0 1; unload",
                 {"register wparam=0 size=44 bounds=0,0,3,2", "display one = 1",
                  "register wparam=0 size=44 bounds=0,0,4,3", "display two = 1"},
                 "0 forms, 0 panels, 0 timer windows"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// The attached panel moves into the host's object window.
TEST(HostWindows, AttachMovesThePanelIntoTheObjectWindow) {
  HostScript host;
  host.Run("display one 10 20 13; attach");
  const auto panels = host.System().Windows(WindowInfo::TKind::Panel);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(host.System().Window(panels[0]).Parent, host.ObjectWindow());
  const TRect bounds = host.System().Window(panels[0]).Bounds;
  EXPECT_EQ((std::vector<int>{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}),
            (std::vector<int>{10, 20, 13, 22}));
}
