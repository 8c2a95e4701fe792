// The Win32 backend's own roles, on real GDI and USER under Wine: palette-index
// transfers through the selected palette, the panel's paint loop with a
// failing control, system colours, timers on the utility window and message
// processing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "base/exceptions.h"
#include "base/files.h"
#include "base/win32/file_names.h"
#include "gif/classic/animated_gif.h"
#include "platform/application.h"
#include "platform/windowing.h"
#include "tests/test_support.h"
#include "tests/win32_message_boxes.h"
#include "tests/win32_test_window.h"

namespace {

// A control that draws what a test hands it.
class Probe : public TGraphicControl {
 public:
  std::function<void(TSurface&)> Draw;
  void Paint() override {
    if (Draw) Draw(Canvas());
  }
};

// A visible top-level window with a panel and a probe control in it.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = CreateTestTopWindow("Win32BackendTest", WHITE_BRUSH, 64, 64);
    panel_ = CreatePanelWindow(reinterpret_cast<TWindowHandle>(top_), RGBColor(1, 2, 3));
    panel_->SetBounds(0, 0, 16, 16);
    probe_.SetBounds(4, 4, 8, 8);
    probe_.SetParent(panel_.get());
    Pump();
  }
  void TearDown() override {
    probe_.SetParent(nullptr);
    panel_.reset();
    DestroyWindow(top_);
  }
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      Application().ProcessMessages();
      Sleep(10);
    }
  }
  TColor PixelAt(int x, int y) {
    HDC dc = GetDC(reinterpret_cast<HWND>(panel_->Handle()));
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    const TColor c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(reinterpret_cast<HWND>(panel_->Handle()), dc);
    return c;
  }
  void Repaint() {
    probe_.Invalidate();
    Pump();
  }

  HWND top_ = nullptr;
  std::unique_ptr<TPanelWindow> panel_;
  Probe probe_;
};

// A 2 x 2 bottom-up 8-bit image: stride 4, first row in memory is the bottom.
TDibHeader Header2x2() {
  TDibHeader h{};
  h.biSize = 40;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = 256;
  for (uint16_t i = 0; i < 256; ++i) h.bmiColors[i] = i;
  return h;
}

TEST_F(PanelTest, PanelPaintsItsColourAndTheControlOverIt) {
  probe_.Draw = [](TSurface&) {};
  Repaint();
  EXPECT_EQ(PixelAt(0, 0), RGBColor(1, 2, 3));
  EXPECT_EQ(PixelAt(6, 6), RGBColor(1, 2, 3));
}

TEST_F(PanelTest, TransferResolvesIndicesThroughTheSelectedPalette) {
  PaletteEntry entries[256] = {};
  entries[5] = {200, 100, 50, PC_NOCOLLAPSE};
  entries[7] = {10, 20, 30, PC_NOCOLLAPSE};
  std::unique_ptr<TPalette> palette = CreatePalette(entries);
  const TDibHeader header = Header2x2();
  const uint8_t bits[8] = {5, 7, 0, 0, 9, 5, 0, 0};  // bottom row 5 7, top row 9 5
  probe_.Draw = [&](TSurface& s) {
    s.SelectPalette(*palette, true);
    s.TransferIndices(header, bits, 1, 1, 2, 2);
  };
  Repaint();
  // The control sits at (4, 4); the block at (1, 1) inside it.
  EXPECT_EQ(PixelAt(5, 6), RGBColor(200, 100, 50));
  EXPECT_EQ(PixelAt(6, 6), RGBColor(10, 20, 30));
  EXPECT_EQ(PixelAt(5, 5), 0u);  // entry 9 was never set: black
  EXPECT_EQ(PixelAt(4, 4), RGBColor(1, 2, 3));

  // Entries set on a palette already selected count for the next transfer.
  PaletteEntry changed = {0, 255, 0, PC_NOCOLLAPSE};
  palette->SetEntries(5, 1, &changed);
  Repaint();
  EXPECT_EQ(PixelAt(5, 6), RGBColor(0, 255, 0));
}

TEST_F(PanelTest, AFailingPaintIsShownOnceThePaintIsDoneAndTheOtherControlsStillPaint) {
  // As the in-memory panel does (DisplayTest.AFailingPaintIsShownAndTheOtherControlsStillPaint).
  MessageBoxAnswerer answerer;
  Probe failing;
  failing.SetBounds(0, 0, 2, 2);
  failing.Draw = [](TSurface&) { throw EOutOfMemory(); };
  failing.SetParent(panel_.get());  // painted after the probe
  PaletteEntry entries[256] = {};
  entries[1] = {0, 200, 0, PC_NOCOLLAPSE};
  std::unique_ptr<TPalette> palette = CreatePalette(entries);
  const TDibHeader header = Header2x2();
  const uint8_t bits[8] = {1, 1, 0, 0, 1, 1, 0, 0};
  probe_.Draw = [&](TSurface& s) {
    s.SelectPalette(*palette, true);
    s.TransferIndices(header, bits, 0, 0, 2, 2);
  };
  panel_->InvalidateRect(TRect{0, 0, 16, 16});
  Pump();
  EXPECT_EQ(MessageBoxAnswerer::Texts(), std::vector<std::string>{"Out of memory"});
  EXPECT_EQ(PixelAt(4, 4), RGBColor(0, 200, 0));
  failing.SetParent(nullptr);
}

TEST(Win32Backend, SystemColoursResolveToTheSystemsColour) {
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(0x12345678), 0x345678u);
}

TEST(Win32Backend, UtilityWindowTimerTicksFromTheMessageLoopAndStops) {
  int ticks = 0;
  TUtilityWindow* window_ptr = nullptr;
  std::unique_ptr<TUtilityWindow> window = AllocateUtilityWindow([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ++ticks;
    else m.Result = window_ptr->DefaultHandling(m);
  });
  window_ptr = window.get();
  window->SetTimer(1, 20);
  const DWORD start = GetTickCount();
  while (ticks < 3 && GetTickCount() - start < 5000) {
    Application().ProcessMessages();
    Sleep(5);
  }
  EXPECT_GE(ticks, 3);
  window->KillTimer(1);
  Application().ProcessMessages();
  const int after = ticks;
  Sleep(100);
  Application().ProcessMessages();
  EXPECT_EQ(ticks, after);
}

TEST(Win32Backend, FileExistsAcceptsFilesOnly) {
  const std::string file = testsupport::WriteFixture({1, 2, 3});
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(file + ".missing"));
  EXPECT_FALSE(FileExists(::testing::TempDir()));
  EXPECT_FALSE(FileExists(""));
}

TEST(Win32Backend, ModuleFileNameIsTheWholePath) {
  wchar_t wide[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::string path = ModuleFileName();
  EXPECT_EQ(CodePageFileName(std::wstring(wide, n)), path);
  EXPECT_GE(path.size(), std::strlen("win32_tests.exe"));
  EXPECT_EQ(path.substr(path.size() - std::strlen("win32_tests.exe")), "win32_tests.exe") << path;
}

// A path of the given length: prefix, then folders of 40 characters, then
// a file name that makes up the rest.
std::string PathOfLength(const std::string& prefix, size_t length) {
  std::string path = prefix;
  while (path.size() + 41 + 8 < length) path += std::string(40, 'd') + "\\";
  path += std::string(length - path.size() - 4, 'f') + ".gif";
  return path;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring CurrentDirectory() {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
  std::wstring dir(buffer, n);
  if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
  return dir;
}

TEST(Win32FileNames, LongNamesTakeTheUnlimitedForm) {
  const std::string long_path = PathOfLength("C:\\", 300);
  std::string slashes = long_path;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  const std::string rest = long_path.substr(3);
  const std::string relative = PathOfLength("", 300);
  // The full path's length decides: 259 characters and a NUL fit MAX_PATH.
  const std::string fits = PathOfLength("C:\\", MAX_PATH - 1), just_over = PathOfLength("C:\\", MAX_PATH);
  struct Case {
    std::string name;
    std::wstring expected;
  } cases[] = {
      {"", L""},
      {"C:\\pieces\\a.gif", L"C:\\pieces\\a.gif"},
      {"C:/pieces/../a.gif", L"C:/pieces/../a.gif"},  // short: the system resolves it as before
      {"a.gif", L"a.gif"},
      {"NUL", L"NUL"},
      {fits, Wide(fits)},
      {just_over, L"\\\\?\\" + Wide(just_over)},
      {long_path, L"\\\\?\\" + Wide(long_path)},
      {slashes, L"\\\\?\\" + Wide(long_path)},
      {"C:\\x\\.\\y\\..\\..\\" + rest, L"\\\\?\\" + Wide(long_path)},
      {"\\\\server\\share\\" + rest, L"\\\\?\\UNC\\server\\share\\" + Wide(rest)},
      {"//server/share/" + rest.substr(0, 40) + "/" + rest.substr(41),
       L"\\\\?\\UNC\\server\\share\\" + Wide(rest)},
      {relative, L"\\\\?\\" + CurrentDirectory() + Wide(relative)},
      {"\\\\?\\" + slashes + "\\..", L"\\\\?\\" + Wide(slashes) + L"\\.."},  // taken literally
      {"\\\\.\\pipe\\" + rest, L"\\\\.\\pipe\\" + Wide(rest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(WideFileName(c.name) == c.expected);
  }
}

TEST(Win32FileNames, CodePageNamesReadBackOrAreRefused) {
  EXPECT_EQ(CodePageFileName(L"C:\\pieces\\a.gif"), std::string("C:\\pieces\\a.gif"));
  EXPECT_EQ(CodePageFileName(L""), std::string());
  // Letters of four scripts: no code page but UTF-8 holds them all.
  if (GetACP() != CP_UTF8) {
    EXPECT_EQ(CodePageFileName(L"C:\\\u4e2d\u0416\u00e9\u05d0.gif"), std::nullopt);
  }
  // A character of the code page comes back as the byte the host passed.
  if (!IsDBCSLeadByte(0xE9)) {
    const std::string name = "C:\\caf\xe9.gif";
    EXPECT_EQ(CodePageFileName(WideFileName(name)), name);
  }
}

TEST(Win32FileNames, TheToolsUtf8NamesReachWhatNoCodePageHolds) {
  // Greek and Chinese, written once wide: what the tools' UTF-8 names, and
  // only those, reach. The host's names stay in the code page.
  const std::vector<uint8_t> bytes = {'G', 'I', 'F'};
  std::string dir = ::testing::TempDir();
  if (dir.back() != '\\') dir += '\\';
  const std::wstring wide = Wide(dir) + L"\u03ba\u03cd\u03ba\u03bb\u03bf\u03c2 \u52a8\u753b.gif";
  const std::string utf8 = dir + "\xCE\xBA\xCF\x8D\xCE\xBA\xCE\xBB\xCE\xBF\xCF\x82 \xE5\x8A\xA8\xE7\x94\xBB.gif";
  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  struct Case {
    FileNameEncoding encoding;
    bool reaches;
  } cases[] = {{FileNameEncoding::Utf8, true}, {FileNameEncoding::FileCodePage, GetACP() == CP_UTF8}};
  for (const Case& c : cases) {
    SetFileNameEncoding(c.encoding);
    SCOPED_TRACE(c.encoding == FileNameEncoding::Utf8 ? "UTF-8" : "code page");
    EXPECT_EQ(WideFileName(utf8) == wide, c.reaches);
    EXPECT_EQ(FileExists(utf8), c.reaches);
    EXPECT_EQ(NameExists(utf8), c.reaches);
    if (c.reaches) {
      EXPECT_EQ(ReadWholeFile(utf8), bytes);
      EXPECT_EQ(CodePageFileName(wide), utf8);
    }
    std::FILE* opened = OpenFile(utf8, "rb");
    EXPECT_EQ(opened != nullptr, c.reaches);
    if (opened != nullptr) std::fclose(opened);
  }
  SetFileNameEncoding(FileNameEncoding::FileCodePage);
  DeleteFileW(wide.c_str());
}

// A folder of TempDir whose path has about that many characters, made
// through the unlimited form, and a file in it.
std::string MakeFileAtLength(size_t length, const std::vector<uint8_t>& bytes) {
  std::string dir = ::testing::TempDir();
  if (dir.back() != '\\') dir += '\\';
  std::string path = PathOfLength(dir, length);
  for (size_t slash = path.find('\\', dir.size()); slash != std::string::npos; slash = path.find('\\', slash + 1))
    CreateDirectoryW((L"\\\\?\\" + Wide(path.substr(0, slash))).c_str(), nullptr);
  const HANDLE file = CreateFileW((L"\\\\?\\" + Wide(path)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

TEST(Win32FileNames, FilesOfAnyLengthExistAndRead) {
  const std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 0, 255};
  for (size_t length : {size_t{300}, size_t{1000}, size_t{4000}}) {
    SCOPED_TRACE(length);
    const std::string path = MakeFileAtLength(length, bytes);
    EXPECT_EQ(path.size(), length);
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_TRUE(FileExists("\\\\?\\" + path));
    EXPECT_EQ(ReadWholeFile("\\\\?\\" + path), bytes);
    EXPECT_FALSE(FileExists(path + ".missing"));
    EXPECT_FALSE(FileExists(path.substr(0, path.rfind('\\'))));  // its folder
  }
}

TEST(Win32FileNames, WhatExistsButCannotBeReadIsACannotOpenError) {
  const std::string file = testsupport::WriteFixture({1, 2, 3}, "held.gif");
  const std::string dir = file.substr(0, file.rfind('\\'));
  // Held by a writer that shares it: read as it stands.
  HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadWholeFile(file), (std::vector<uint8_t>{1, 2, 3}));
  CloseHandle(writer);
  // Held without sharing, a device, a folder.
  HANDLE holder = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  for (const std::string& name : {file, std::string("NUL"), dir}) {
    SCOPED_TRACE(name);
    try {
      ReadWholeFile(name);
      ADD_FAILURE() << "read";
    } catch (const EFOpenError& error) {
      EXPECT_EQ(error.Message(), "Cannot open file " + name);
    }
  }
  CloseHandle(holder);
}

}  // namespace
