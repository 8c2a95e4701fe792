// Soak on the real window system: many display / attach / erase cycles of
// the exports over files of every kind (opaque, transparent, interlaced,
// animated, malformed, missing), after which the windows, the GDI objects
// the backend made and the committed memory are back where they started.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/classic/exports.h"
#include "host/classic/main_form.h"
#include "platform/application.h"
#include "platform/win32/gdi_ledger.h"
#include "tests/test_support.h"
#include "tests/win32_message_boxes.h"

using gifwriter::GifBuilder;

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == UCDM_REGISTEROBJECT) return 1;
  return DefWindowProcA(window, message, wparam, lparam);
}

BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

BOOL CALLBACK CountWindowAndChildren(HWND window, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  EnumChildWindows(window, CountWindow, counter);
  return TRUE;
}

int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindowAndChildren, reinterpret_cast<LPARAM>(&count));
  return count;
}

size_t CommittedBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  return counters.PrivateUsage;
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    Application().ProcessMessages();
    Sleep(1);
  } while (GetTickCount() - start < ms);
}

std::vector<std::string> Files() {
  const std::vector<gifwriter::Rgb> colors = {{10, 20, 30}, {200, 100, 0}, {0, 90, 180}, {250, 250, 250}};
  std::vector<uint8_t> p(48 * 32);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i % 48 / 4 + i / 48 / 4) % 4);
  std::vector<std::string> files;
  GifBuilder opaque;
  opaque.Header().Screen(48, 32, 1, 0, colors).Image(0, 0, 48, 32, p).Trailer();
  files.push_back(opaque.WriteTo(testsupport::ScratchPath("opaque.gif")));
  GifBuilder transparent;
  transparent.Header().Screen(48, 32, 1, 0, colors).GraphicControl(1, 0).Image(0, 0, 48, 32, p).Trailer();
  files.push_back(transparent.WriteTo(testsupport::ScratchPath("transparent.gif")));
  GifBuilder interlaced;
  interlaced.Header().Screen(48, 32, 1, 0, colors).Image(0, 0, 48, 32, p, 2, 0x40).Trailer();
  files.push_back(interlaced.WriteTo(testsupport::ScratchPath("interlaced.gif")));
  GifBuilder animated;
  animated.Header().Screen(48, 32, 1, 0, colors).Looping(0);
  for (uint8_t k = 0; k < 3; ++k)
    animated.GraphicControl(k == 1 ? 1 : 0, 1).Image(0, 0, 48, 32, std::vector<uint8_t>(48 * 32, k));
  files.push_back(animated.Trailer().WriteTo(testsupport::ScratchPath("animated.gif")));
  GifBuilder malformed;  // decodes one frame, then fails on its control block
  malformed.Header().Screen(48, 32, 1, 0, colors).Image(0, 0, 48, 32, p).GraphicControl(0, 1, 0, 3).Trailer();
  files.push_back(malformed.WriteTo(testsupport::ScratchPath("malformed.gif")));  // files[4]
  files.push_back(testsupport::ScratchPath("missing.gif"));
  return files;
}

TEST(Win32Soak, ManyDisplayCyclesGiveBackWindowsGdiObjectsAndMemory) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "Win32SoakHost";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(host, nullptr);
  MessageBoxAnswerer answerer;
  const std::vector<std::string> files = Files();
  const TNotifyRecord attach{0, 0, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host))};

  // As a piece does: an object the host got is attached, shown a moment
  // and erased; a display that answered 0 gave it nothing to erase.
  auto cycle = [&](const std::string& file) {
    if (DisplayAnimatedGif(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host)), file.c_str(), 5, 5, 9) != 0) {
      ObjNotifications(&attach, ObjAttach);
      PumpFor(3);  // paints, and a tick of the animated file now and then
      EraseAnimatedGif();
    }
    PumpFor(1);  // the release
  };
  for (const std::string& f : files) cycle(f);  // what the first use of each path keeps
  PumpFor(50);
  const int windows = ThreadWindows();
  const TGdiLedger before = GdiLedger();
  const size_t committed = CommittedBytes();

  // The malformed file's message box takes Wine seconds to show: it comes
  // every 40th cycle, the other kinds in turn between.
  const std::string& malformed = files[4];
  std::vector<std::string> others = files;
  others.erase(others.begin() + 4);
  for (int i = 0; i < 200; ++i) cycle(i % 40 == 39 ? malformed : others[static_cast<size_t>(i) % others.size()]);
  PumpFor(50);

  EXPECT_EQ(ThreadWindows(), windows);
  const TGdiLedger after = GdiLedger();
  EXPECT_GT(after.Made, before.Made + 200);  // the cycles did make objects
  EXPECT_EQ(after.Made - after.Deleted, before.Made - before.Deleted);
  EXPECT_EQ(after.RefusedDeletions, 0);
  // 200 loads of 48 x 32 frames would hold hundreds of kilobytes if kept.
  EXPECT_LT(CommittedBytes(), committed + 256 * 1024) << "committed " << committed << " -> " << CommittedBytes();
  EXPECT_EQ(AnimatedGifExists(), 0);

  TMainForm::DestroyAll();
  DestroyWindow(host);
}

}  // namespace
