// The host interface natively: the exports and notifications driven as the
// host drives them, with or without its message loop running in between,
// against what the host receives, what AnimatedGifExists answers and which
// windows are left. Each case is a script of host steps, as the stand-in
// host takes them under Wine. Both families: DisplayAnimatedGif's, and
// ShowGif's, whose every registration names its own callback, which the
// script's host keeps for that object and calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/classic/exports.h"
#include "host/classic/host_state.h"
#include "host/browser/gif_callbacks.h"
#include "host/browser/gif_exports.h"
#include "host/browser/gif_slots.h"
#include "host/classic/main_form.h"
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
  GifBuilder sticker;  // 6 x 4, index 0 transparent: a frame with holes
  sticker.Header().Screen(6, 4, 1, 0, {{10, 20, 30}, {200, 100, 0}, {0, 90, 180}, {250, 250, 250}});
  std::vector<uint8_t> holes(24);
  for (size_t i = 0; i < holes.size(); ++i) holes[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : 1 + i % 2);
  sticker.GraphicControl(1, 0, 0).Image(0, 0, 6, 4, holes).Trailer();
  files["sticker"] = testsupport::WriteFixture(sticker.bytes(), "sticker.gif");
  files["bad"] = testsupport::WriteFixture({'G', 'I', 'F', '8', '9', 'a', 1, 0}, "bad.gif");
  files["notgif"] = testsupport::WriteFixture({'P', 'N', 'G', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'G', 'I', 'F'}, "notgif.gif");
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
    GifSlots.DestroyAll();
    system_.Reset();
  }

  // Runs the steps, separated by ';' (empty ones skipped). Each step's
  // outcome joins Transcript.
  void Run(const std::string& script) {
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
      if (Trim(step).empty()) continue;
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
  TWindowHandle HostWindow(const std::string& name) const { return windows_.at(name); }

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
      GifSlots.DestroyAll();
    } else if (verb == "show" || verb == "show-in") {
      // show FILE LEFT TOP COLOR, in the presentation window;
      // show-in WINDOW FILE LEFT TOP COLOR.
      std::string window = "presentation", file;
      if (verb == "show-in") in >> window;
      int32_t left = 0, top = 0;
      uint32_t color = 0;
      in >> file >> left >> top >> color;
      const std::string path = files_.at(file);
      const int32_t id = ShowGif(static_cast<uint32_t>(windows_.at(window)), path.c_str(), left, top, color);
      Transcript.push_back("show " + file + " = " + std::to_string(id));
    } else if (verb == "object") {
      // object N CODE: the host calls the callback its Nth registration
      // named (1 the first); CODE attach, erase, close or a number.
      size_t n = 0;
      std::string code;
      in >> n >> code;
      const std::map<std::string, uint32_t> codes = {{"attach", ObjAttach}, {"erase", ObjErase}, {"close", ObjClose}};
      const uint32_t value = codes.count(code) ? codes.at(code) : static_cast<uint32_t>(std::stoul(code));
      ASSERT_TRUE(n >= 1 && n <= objects_.size()) << step;
      const TNotifyRecord record{0, kReplyParam, 0, static_cast<uint32_t>(object_window_)};
      const int32_t result = objects_[n - 1](&record, value);
      if (result != 0) Transcript.push_back("notify answered " + std::to_string(result));
    } else if (verb == "tick") {
      int64_t ms = 0;
      in >> ms;
      system_.AdvanceClock(ms);
    } else if (GifStep(verb, in)) {
    } else {
      ADD_FAILURE() << "unknown step " << step;
    }
  }

  // The family's functions of an id, and of an id and integers: the verb,
  // the function, and how many integers follow the id.
  bool GifStep(const std::string& verb, std::istringstream& in) {
    using Of1 = int32_t (*)(int32_t);
    static const std::map<std::string, Of1> kOfId = {{"erase-gif", &EraseGif},   {"exists-gif", &GifExists},
                                                     {"pause", &PauseGif},       {"resume", &ResumeGif},
                                                     {"frame", &GifFrame},       {"frames", &GifFrameCount}};
    int32_t id = 0, a = 0, b = 0;
    std::string result;
    if (kOfId.count(verb)) {
      in >> id;
      result = std::to_string(kOfId.at(verb)(id));
    } else if (verb == "show-frame") {
      in >> id >> a;
      result = std::to_string(ShowGifFrame(id, a));
    } else if (verb == "move") {
      in >> id >> a >> b;
      result = std::to_string(MoveGif(id, a, b));
    } else {
      return false;
    }
    Transcript.push_back(verb + " " + std::to_string(id) + " = " + result);
    return true;
  }

  intptr_t Received(const std::string& window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    char line[200];
    if (message == UCDM_REGISTEROBJECT) {
      const auto& r = *reinterpret_cast<const TRegistrationRecord*>(lparam);
      std::snprintf(line, sizeof line, "register %swparam=%u size=%u bounds=%d,%d,%d,%d",
                    window == "presentation" ? "" : ("in " + window + " ").c_str(), static_cast<unsigned>(wparam),
                    r.RecordSize, r.Left, r.Top, r.Right, r.Bottom);
      // The path and the callback's name travel as 32-bit pointers, which
      // a 64-bit test cannot follow: they are compared where they are kept.
      const int callback = GifSlots.CallbackOfRecord(&r);
      if (callback < 0) {
        EXPECT_EQ(std::string(HostState.ModulePath), system_.ModulePath);
      } else {
        EXPECT_EQ(GifSlots.ModulePath(), system_.ModulePath);
        EXPECT_EQ(r.LibraryPath, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GifSlots.ModulePath().c_str())));
        const char* named = GifCallbackName(callback);
        EXPECT_EQ(r.CallbackName, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(named)));
        // As the host's GetProcAddress: the export of that name.
        int found = 0;
        while (found < kGifCallbacks && std::strcmp(GifCallbackName(found), named) != 0) ++found;
        EXPECT_EQ(found, callback);
        objects_.push_back(kGifCallbackFunctions[found]);
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " callback=%s", named);
      }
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
  // The callback of each ShowGif registration, in order: the host's objects.
  std::vector<TNotifyCallback> objects_;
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

// The browser-rule family: ShowGif and the functions of its ids, and the
// host's notifications through each registration's own callback.
const std::string kRegisterOne = "register wparam=0 size=44 bounds=0,0,3,2 callback=GifNotifications";

class GifSequences : public ::testing::TestWithParam<HostCase> {};

TEST_P(GifSequences, HostReceivesWhatItMustAndTheWindowsFollow) {
  const HostCase& c = GetParam();
  HostScript host;
  host.Run(c.script);
  EXPECT_EQ(host.Transcript, c.transcript);
  EXPECT_EQ(host.WindowsLeft(), c.windows_left);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, GifSequences,
    ::testing::Values(
        // Each animation its own object: its own id, its own callback; on
        // screen once the host attaches that one.
        HostCase{"SeveralIdsAtOnce",
                 "show one 0 0 1; show two 10 5 13; show one 20 0 0; object 1 attach; object 3 attach; "
                 "exists-gif 1; exists-gif 2; exists-gif 3",
                 {kRegisterOne + "1", "show one = 1", "register wparam=0 size=44 bounds=10,5,14,8 callback=GifNotifications2",
                  "show two = 2", "register wparam=0 size=44 bounds=20,0,23,2 callback=GifNotifications3", "show one = 3",
                  "exists-gif 1 = 1", "exists-gif 2 = 0", "exists-gif 3 = 1"},
                 "3 forms, 3 panels, 3 timer windows"},
        // EraseGif removes that one at once, attached or not; its id is
        // unknown from then on, and the others stay.
        HostCase{"EraseById",
                 "show one 0 0 1; show two 0 0 1; object 1 attach; object 2 attach; erase-gif 1; erase-gif 1; "
                 "exists-gif 1; exists-gif 2; erase-gif 2; exists-gif 2",
                 {kRegisterOne + "1", "show one = 1", "register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications2",
                  "show two = 2", "erase-gif 1 = 1", "erase-gif 1 = 0", "exists-gif 1 = 0", "exists-gif 2 = 1",
                  "erase-gif 2 = 1", "exists-gif 2 = 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // Pause answers whether it was playing, Resume whether it was
        // paused; a single frame never plays.
        HostCase{"PauseAndResume",
                 "show two 0 0 1; show one 0 0 1; pause 1; pause 1; resume 1; resume 1; pause 2; resume 2",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  kRegisterOne + "2", "show one = 2", "pause 1 = 1", "pause 1 = 0", "resume 1 = 1", "resume 1 = 0",
                  "pause 2 = 0", "resume 2 = 0"},
                 "2 forms, 2 panels, 2 timer windows"},
        // The frame shown follows the clock while playing; ShowGifFrame
        // pauses on a frame that exists and refuses one that does not.
        HostCase{"FramesShownAndChosen",
                 "show two 0 0 1; frames 1; frame 1; tick 60; frame 1; show-frame 1 0; tick 200; frame 1; "
                 "show-frame 1 2; show-frame 1 -1; frame 1; pause 1; resume 1; tick 60; frame 1",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  "frames 1 = 2", "frame 1 = 0", "frame 1 = 1", "show-frame 1 = 1", "frame 1 = 0",
                  "show-frame 1 = 0", "show-frame 1 = 0", "frame 1 = 0", "pause 1 = 0", "resume 1 = 1",
                  "frame 1 = 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // Every function answers 0 for an id it never gave, an erased one,
        // 0 and negative ones, and changes nothing.
        HostCase{"UnknownIdsAnswerZeroAndChangeNothing",
                 "show two 0 0 1; object 1 attach; show-frame 1 1; erase-gif 7; erase-gif 0; erase-gif -1; "
                 "exists-gif 2; pause 2; resume 2; show-frame 2 0; frame 2; frames 2; move 2 5 5; frames 0; "
                 "move -1 0 0; exists-gif 1; frame 1",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  "show-frame 1 = 1", "erase-gif 7 = 0", "erase-gif 0 = 0", "erase-gif -1 = 0", "exists-gif 2 = 0",
                  "pause 2 = 0", "resume 2 = 0", "show-frame 2 = 0", "frame 2 = 0", "frames 2 = 0", "move 2 = 0",
                  "frames 0 = 0", "move -1 = 0", "exists-gif 1 = 1", "frame 1 = 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // The host's erase and close each reach the one object they are
        // for, at once, and are acknowledged; the one between stays.
        HostCase{"HostErasesOneAndClosesAnother",
                 "show one 0 0 1; show two 0 0 1; show one 0 0 1; object 1 attach; object 2 attach; object 3 attach; "
                 "object 1 erase; object 3 close; exists-gif 1; exists-gif 2; exists-gif 3; erase-gif 1; frames 3",
                 {kRegisterOne + "1", "show one = 1", "register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications2",
                  "show two = 2", kRegisterOne + "3", "show one = 3", kDone, kDone, "exists-gif 1 = 0",
                  "exists-gif 2 = 1", "exists-gif 3 = 0", "erase-gif 1 = 0", "frames 3 = 0"},
                 "1 forms, 1 panels, 1 timer windows"},
        // A notification for a slot emptied meanwhile finds nothing and is
        // still acknowledged; query and unknown codes change nothing.
        HostCase{"NotificationsForAnErasedOne",
                 "show one 0 0 1; erase-gif 1; object 1 attach; exists-gif 1; object 1 erase; object 1 9; "
                 "show two 0 0 1; object 2 2; object 2 77; exists-gif 2; frames 2",
                 {kRegisterOne + "1", "show one = 1", "erase-gif 1 = 1", "exists-gif 1 = 0", kDone, kDone,
                  "register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 2",
                  "exists-gif 2 = 0", "frames 2 = 2"},
                 "1 forms, 1 panels, 1 timer windows"},
        // Unloading the library takes every animation, of both families.
        HostCase{"UnloadWithSeveralLive",
                 "show one 0 0 1; show two 0 0 1; show one 0 0 1; object 1 attach; object 2 attach; "
                 "display one 0 0 1; attach; unload; exists-gif 1; exists-gif 2; exists",
                 {kRegisterOne + "1", "show one = 1", "register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications2",
                  "show two = 2", kRegisterOne + "3", "show one = 3", "register wparam=0 size=44 bounds=0,0,3,2",
                  "display one = 1", "exists-gif 1 = 0", "exists-gif 2 = 0", "exists 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        // The same failures as DisplayAnimatedGif, each leaving nothing; the
        // shown one stays.
        HostCase{"FailuresLeaveNothing",
                 "show one 0 0 1; show missing 0 0 1; show notgif 0 0 1; show-in invalid one 0 0 1; exists-gif 1; "
                 "object 1 attach; exists-gif 1",
                 {kRegisterOne + "1", "show one = 1", "show missing = 0", "show notgif = 0", "shown Not a GIF File",
                  "show one = 0", "shown Error creating window", "exists-gif 1 = 0", "exists-gif 1 = 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // A refused registration leaves nothing and frees its slot; its id
        // is never given again.
        HostCase{"ARefusedRegistrationLeavesNothing",
                 "answer 0; show one 0 0 1; answer 1; show one 0 0 1; exists-gif 1",
                 {kRegisterOne + "1", "show one = 0", kRegisterOne + "1", "show one = 2", "exists-gif 1 = 0"},
                 "1 forms, 1 panels, 1 timer windows"},
        // One load at a time, of either family: a display of either during a
        // load is refused with a message, and the load goes on.
        HostCase{"ADisplayOfEitherFamilyDuringALoadIsRefused",
                 "during-load show-in other one 1 1 1, display-in other one 1 1 1; show interlaced 0 0 1; "
                 "during-load show-in other one 1 1 1; display interlaced 0 0 1",
                 {"show one = 0", "shown Another animated Gif is still loading", "display one = 0",
                  "shown Another animated Gif is still loading",
                  "register wparam=0 size=44 bounds=0,0,2,8 callback=GifNotifications1", "show interlaced = 1",
                  "show one = 0", "shown Another animated Gif is still loading", "register wparam=0 size=44 bounds=0,0,2,8",
                  "display interlaced = 1"},
                 "2 forms, 2 panels, 2 timer windows"},
        // During a load the others answer and go as ever: none is the one
        // loading, which no id names yet.
        HostCase{"EraseAndHostEraseDuringALoadActOnTheirOwn",
                 "show one 0 0 1; show two 0 0 1; object 1 attach; during-load erase-gif 1, object 2 erase, "
                 "exists-gif 1; show interlaced 0 0 1; exists-gif 3; object 3 attach; exists-gif 3",
                 {kRegisterOne + "1", "show one = 1", "register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications2",
                  "show two = 2", "erase-gif 1 = 1", kDone, "exists-gif 1 = 0",
                  "register wparam=0 size=44 bounds=0,0,2,8 callback=GifNotifications3", "show interlaced = 3",
                  "exists-gif 3 = 0", "exists-gif 3 = 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        // The host's windows destroyed: the animation in them goes at once;
        // a load into them is abandoned; one elsewhere stays.
        HostCase{"HostWindowDestroyedUnderShownAnimations",
                 "show two 0 0 1; show-in other one 0 0 1; object 1 attach; destroy presentation; exists-gif 1; "
                 "frames 1; frames 2",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  "register in other wparam=0 size=44 bounds=0,0,3,2 callback=GifNotifications2", "show one = 2",
                  "exists-gif 1 = 0", "frames 1 = 0", "frames 2 = 1"},
                 "1 forms, 1 panels, 1 timer windows"},
        HostCase{"ObjectWindowDestroyedUnderAttachedPanels",
                 "show two 0 0 1; show one 0 0 1; object 1 attach; object 2 attach; destroy object; exists-gif 1; "
                 "exists-gif 2",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  kRegisterOne + "2", "show one = 2", "exists-gif 1 = 0", "exists-gif 2 = 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"HostWindowDestroyedDuringALoad",
                 "show-in other two 0 0 1; during-load destroy presentation; show interlaced 0 0 1; frames 1",
                 {"register in other wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  "show interlaced = 0", "frames 1 = 2"},
                 "1 forms, 1 panels, 1 timer windows"},
        // Whatever the host does with the object while it handles the
        // registration (destroys its window, erases or closes it), nothing
        // is left to answer an id for.
        HostCase{"HostWindowDestroyedDuringTheRegistration",
                 "during-register destroy presentation; show two 0 0 1; frames 1",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 0",
                  "frames 1 = 0"},
                 "0 forms, 0 panels, 0 timer windows"},
        HostCase{"HostErasesTheObjectDuringItsRegistration",
                 "during-register object 1 attach, object 1 erase; show two 0 0 1; frames 1; show one 0 0 1",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", kDone, "show two = 0",
                  "frames 1 = 0", kRegisterOne + "2", "show one = 2"},
                 "1 forms, 1 panels, 1 timer windows"},
        // Attached during its registration, it is on screen once ShowGif
        // answers.
        HostCase{"AttachedDuringItsRegistration",
                 "during-register object 1 attach; show two 0 0 1; exists-gif 1",
                 {"register wparam=0 size=44 bounds=0,0,4,3 callback=GifNotifications1", "show two = 1",
                  "exists-gif 1 = 1"},
                 "1 forms, 1 panels, 1 timer windows"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// Panels of the family: attached into the host's object window at their
// place; MoveGif moves that one alone.
TEST(GifWindows, AttachAndMoveReachTheirOwnPanel) {
  HostScript host;
  host.Run("show one 10 20 13; show two 40 0 13; object 1 attach; object 2 attach; move 2 5 6");
  const auto panels = host.System().Windows(WindowInfo::TKind::Panel);
  ASSERT_EQ(panels.size(), 2u);
  std::vector<std::vector<int>> bounds;
  for (TWindowHandle panel : panels) {
    EXPECT_EQ(host.System().Window(panel).Parent, host.ObjectWindow());
    const TRect b = host.System().Window(panel).Bounds;
    bounds.push_back({b.Left, b.Top, b.Right, b.Bottom});
  }
  EXPECT_EQ(bounds, (std::vector<std::vector<int>>{{10, 20, 13, 22}, {5, 6, 9, 9}}));
}

// 64 at once; the 65th answers 0 with a message and leaves nothing. A slot
// the piece or the host emptied is taken again, with a new id and a
// callback the host holds for no object.
TEST(GifSlotsTable, SixtyFourAtOnceThenAClearRefusal) {
  HostScript host;
  std::string script;
  for (int i = 0; i < kGifSlots; ++i) script += "show one 0 0 1; ";
  host.Run(script + "show one 0 0 1");
  ASSERT_EQ(host.Transcript.size(), 2u * kGifSlots + 2);
  for (int i = 0; i < kGifSlots; ++i) {
    EXPECT_EQ(host.Transcript[2 * i], kRegisterOne + std::to_string(i + 1));
    EXPECT_EQ(host.Transcript[2 * i + 1], "show one = " + std::to_string(i + 1));
  }
  EXPECT_EQ(host.Transcript[2 * kGifSlots], "show one = 0");
  EXPECT_EQ(host.Transcript[2 * kGifSlots + 1], "shown No more than 64 animated Gifs can be shown at once");
  EXPECT_EQ(host.Windows(WindowInfo::TKind::Panel), kGifSlots);

  host.Transcript.clear();
  host.Run("erase-gif 20; erase-gif 7; object 40 erase; show one 0 0 1; show one 0 0 1; show one 0 0 1; "
           "show one 0 0 1");
  EXPECT_EQ(host.Transcript,
            (std::vector<std::string>{"erase-gif 20 = 1", "erase-gif 7 = 1", kDone,
                                      kRegisterOne + "65", "show one = 65", kRegisterOne + "66", "show one = 66",
                                      kRegisterOne + "67", "show one = 67", "show one = 0",
                                      "shown No more than 64 animated Gifs can be shown at once"}));
  host.Run("unload");
  EXPECT_EQ(host.WindowsLeft(), "0 forms, 0 panels, 0 timer windows");
}

// The steps with # replaced by each number from first to last.
std::string Times(int first, int last, const std::string& steps) {
  std::string out;
  for (int n = first; n <= last; ++n) {
    std::string one = steps;
    for (size_t at = one.find('#'); at != std::string::npos; at = one.find('#', at))
      one.replace(at, 1, std::to_string(n));
    out += one + "; ";
  }
  return out;
}

// The host's notifications for an object it registered earlier, however it
// orders its erases, closes and re-attaches and however late they come,
// never act on a later animation. After the script, each check step's
// answer.
struct LateNotificationCase {
  const char* name;
  std::string script;
  std::string checks;
  std::vector<std::string> answers;
};

std::ostream& operator<<(std::ostream& out, const LateNotificationCase& c) { return out << c.name; }

class LateNotifications : public ::testing::TestWithParam<LateNotificationCase> {};

TEST_P(LateNotifications, ReachNoLaterAnimation) {
  const LateNotificationCase& c = GetParam();
  HostScript host;
  host.Run(c.script);
  host.Transcript.clear();
  host.Run(c.checks);
  EXPECT_EQ(host.Transcript, c.answers);
}

std::vector<std::string> Answers(int first, int last, const std::string& answer) {
  std::vector<std::string> out;
  std::istringstream steps(Times(first, last, answer));
  for (std::string line; std::getline(steps, line, ';');)
    if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line.substr(line.find_first_not_of(' ')));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LateNotifications,
    ::testing::Values(
        // The host erases A's object; B is shown; the host closes A's
        // object: B stays.
        LateNotificationCase{"EraseThenCloseOfOneObject",
                             "show one 0 0 1; object 1 attach; object 1 erase; show two 0 0 1; object 2 attach; "
                             "object 1 close",
                             "exists-gif 2; frames 2; erase-gif 2",
                             {"exists-gif 2 = 1", "frames 2 = 2", "erase-gif 2 = 1"}},
        // 64 erased by the piece while the host holds their objects, two
        // new ones, then the host erases and closes its 64 old objects.
        LateNotificationCase{"SixtyFourErasedByThePieceThenByTheHost",
                             Times(1, 64, "show one 0 0 1; object # attach; erase-gif #") +
                                 "show two 0 0 1; show one 0 0 1; object 65 attach; object 66 attach; " +
                                 Times(1, 64, "object # erase") + Times(1, 64, "object # close"),
                             "exists-gif 65; exists-gif 66; frames 65; frames 66",
                             {"exists-gif 65 = 1", "exists-gif 66 = 1", "frames 65 = 2", "frames 66 = 1"}},
        // The host re-attaches an old object, erased by it or by the piece:
        // the animation shown since, never attached, stays unattached.
        LateNotificationCase{"ReattachOfAnObjectTheHostErased",
                             "show one 0 0 1; object 1 attach; object 1 erase; show two 0 0 1; object 1 attach",
                             "exists-gif 2; exists-gif 1; object 2 attach; exists-gif 2",
                             {"exists-gif 2 = 0", "exists-gif 1 = 0", "exists-gif 2 = 1"}},
        LateNotificationCase{"ReattachOfAnObjectThePieceErased",
                             "show one 0 0 1; object 1 attach; erase-gif 1; show two 0 0 1; object 1 attach",
                             "exists-gif 2; exists-gif 1", {"exists-gif 2 = 0", "exists-gif 1 = 0"}},
        // The host window destroyed with 64 live; 64 new in another window;
        // the host then erases and closes the old window's 64 objects.
        LateNotificationCase{"HostWindowDestroyedWithSixtyFourLiveThenSixtyFourNew",
                             Times(1, 64, "show one 0 0 1; object # attach") + "destroy presentation; " +
                                 Times(65, 128, "show-in other two 0 0 1; object # attach") +
                                 Times(1, 64, "object # erase") + Times(1, 64, "object # close"),
                             Times(65, 128, "exists-gif #"), Answers(65, 128, "exists-gif # = 1")},
        // The host closes the object while it handles its registration,
        // shows another (which may take the callback it let go of), then
        // refuses the first: the callback stays the second one's.
        LateNotificationCase{"ClosedAndTakenAgainDuringARefusedRegistration",
                             "during-register object 1 close, show two 0 0 1, answer 0; show one 0 0 1; answer 1",
                             "show one 0 0 1; object 2 attach; exists-gif 2",
                             {kRegisterOne + "2", "show one = 3", "exists-gif 2 = 1"}},
        // Once the host has closed an object its callback may be given
        // again: the host let go of it.
        LateNotificationCase{"ACallbackIsGivenAgainOnceItsObjectIsClosed",
                             "show one 0 0 1; object 1 attach; object 1 erase; object 1 close; show two 0 0 1",
                             "object 2 attach; exists-gif 2; object 1 attach",
                             {"exists-gif 2 = 1"}}),
    [](const ::testing::TestParamInfo<LateNotificationCase>& info) { return std::string(info.param.name); });

// The callbacks whose objects the host still holds are never given again:
// when it holds them all, ShowGif answers 0 with a message and leaves
// nothing, until the host closes one of them.
TEST(GifSlotsTable, NoCallbackGivenTwiceWhileTheHostHoldsItsObject) {
  HostScript host;
  host.Run(Times(1, kGifCallbacks, "show one 0 0 1; erase-gif #"));
  ASSERT_EQ(host.Transcript.size(), 3u * kGifCallbacks);
  for (int n = 1; n <= kGifCallbacks; ++n) {
    EXPECT_EQ(host.Transcript[3 * (n - 1)], kRegisterOne + std::to_string(n));
    EXPECT_EQ(host.Transcript[3 * (n - 1) + 1], "show one = " + std::to_string(n));
  }
  host.Transcript.clear();
  const std::string last = std::to_string(kGifCallbacks + 1);
  host.Run("show one 0 0 1; object 5 erase; show one 0 0 1; object 5 close; show one 0 0 1; exists-gif " + last);
  EXPECT_EQ(host.Transcript,
            (std::vector<std::string>{"show one = 0",
                                      "shown No more animated Gifs can be shown until the host closes those it "
                                      "still holds",
                                      kDone, "show one = 0",
                                      "shown No more animated Gifs can be shown until the host closes those it "
                                      "still holds",
                                      kDone, kRegisterOne + "5", "show one = " + last, "exists-gif " + last + " = 0"}));
  EXPECT_EQ(host.WindowsLeft(), "1 forms, 1 panels, 1 timer windows");
}

// Colour 0: where the sticker is transparent its window is not there, so
// what lies beneath shows as it is now: the host's window painted again
// after ShowGif, the sticker moved (nothing of it left at its old place),
// another animation beneath that plays on. Opaque pixels show the frame's.
TEST(GifWindows, ColourZeroShowsWhatLiesBeneathLive) {
  HostScript host;
  memory::System& system = host.System();
  const TWindowHandle object = host.ObjectWindow();
  constexpr int kWidth = 40, kHeight = 30;
  auto paint = [&](int k) {
    memory::Pixels& p = system.WindowPixels[object];
    p.Resize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        p.At(x, y) = RGBColor(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), static_cast<uint8_t>(77 + 50 * k));
  };
  const struct {
    const char* script;
    int painted;  // the host window's picture from this step on
    int left, top;  // the sticker's place
  } steps[] = {
      {"show two 18 8 13; object 1 attach; show sticker 7 5 0; object 2 attach; loop", 0, 7, 5},
      {"loop", 1, 7, 5},
      {"move 2 16 7; loop", 1, 16, 7},
      {"tick 60", 2, 16, 7},
  };
  const TColor colours[3] = {0, RGBColor(200, 100, 0), RGBColor(0, 90, 180)};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.script);
    paint(step.painted);
    host.Run(step.script);
    const auto panels = system.Windows(WindowInfo::TKind::Panel);
    ASSERT_EQ(panels.size(), 2u);
    const memory::Pixels& other = *system.WindowImage(panels[0]);
    const TRect other_at = system.Window(panels[0]).Bounds;
    ASSERT_EQ(other_at.Left, 18);
    const std::vector<uint32_t> seen = system.Seen(object, TRect{0, 0, kWidth, kHeight});
    int transparent_over_other = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int sx = x - step.left, sy = y - step.top;
        const bool in_sticker = sx >= 0 && sx < 6 && sy >= 0 && sy < 4;
        const size_t i = static_cast<size_t>(sy) * 6 + static_cast<size_t>(sx);
        const bool in_other = x >= other_at.Left && x < other_at.Right && y >= other_at.Top && y < other_at.Bottom;
        TColor expected = system.WindowPixels[object].At(x, y);
        if (in_sticker && i % 3 != 0) {
          expected = colours[1 + i % 2];
        } else if (in_other) {
          expected = other.At(x - other_at.Left, y - other_at.Top);
          transparent_over_other += in_sticker;
        }
        ASSERT_EQ(seen[static_cast<size_t>(y) * kWidth + x], PackedRgb(expected)) << x << "," << y;
      }
    if (step.left == 16) {
      EXPECT_GT(transparent_over_other, 0) << "the sticker's holes over the other animation";
    }
  }
}
