// standin: plays Authorware's part for a user code document. It opens a
// presentation window, loads the .u32, prints its function catalogue and
// export table, and runs the commands given on the command line, logging
// every message exchanged with the library on standard output.
//
//   standin DLL COMMAND...
//
//   catalogue                     print the DLL_HEADER resources (each function the list
//                                 names, then the list) and the exports
//   answer N                      what the window answers to UCDM_REGISTEROBJECT (default 1)
//   display FILE LEFT TOP COLOR   DisplayAnimatedGif (FILE "-" passes a null pointer)
//   attach | erase-object | query | close-object | notify CODE
//                                 ObjNotifications with code 0, 1, 2, 9 or CODE
//   later CODE                    posts itself a request to call ObjNotifications with CODE
//                                 when the message loop next runs (during a load, say)
//   later-erase | later-destroy | later-display FILE LEFT TOP COLOR
//                                 the same for EraseAnimatedGif, destroying the presentation
//                                 window, or DisplayAnimatedGif
//   destroy                       destroys the presentation window (and every window in
//                                 it), then opens a new one for the commands after it
//   count                         windows in the presentation window and the thread's
//                                 top-level windows, and the process's private bytes
//   erase | exists                EraseAnimatedGif, AnimatedGifExists
//   wait MS                       runs the message loop for MS milliseconds
//   panels                        counts the library's panel windows in the presentation window
//   windows                       lists the windows inside the presentation window
//   capture FILE X Y W H          writes that part of the presentation window as a 24-bit BMP
//   unload                        frees the library
//   show                          runs until the presentation window is closed
//
// The browser family, each logged with its answer:
//   ShowGif FILE LEFT TOP COLOR   ShowGif (FILE "-" passes a null pointer)
//   EraseGif ID | GifExists ID | PauseGif ID | ResumeGif ID | GifFrame ID | GifFrameCount ID
//   ShowGifFrame ID FRAME | MoveGif ID LEFT TOP
//   object N CODE                 calls the callback that the Nth registration named (1 the
//                                 first), found in the library it named; CODE attach, erase,
//                                 query, close or a number
//   later-ShowGif FILE LEFT TOP COLOR
//                                 as later-display, for ShowGif
//   pattern                       paints the presentation window with standin::PatternPixel
//                                 (pattern.h) from then on
//   pattern-shift N               the same, the pattern's pixel x + N at x, and repaints the
//                                 window itself now (not the windows in it)
//   move-window X Y               moves the presentation window to X, Y on the screen (off it too)
//   minimize | restore            minimizes the presentation window, or restores it
//
// Unloading:
//   later-free                    starts a timer that frees the library when it first fires
//                                 (during a load, say); the commands after it must call no
//                                 export
//   free-on register | free-on done
//                                 frees the library from the handler of the next
//                                 UCDM_REGISTEROBJECT (before answering) or UCDM_NOTIFYDONE;
//                                 the commands after the call must call no export
//   loaded                        whether the library is still mapped in the process
//   abi NAME ARG...               calls the export NAME as the host does, with its arguments
//                                 (a number, "window" for the presentation window, or else the
//                                 text itself), and says whether it kept the registers a
//                                 stdcall function keeps and took its arguments off the stack
//
// A fault ends the stand-in with status 99 after a line "crash exception CODE at ADDRESS".
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/private_bytes.h"
#include "tools/standin/pattern.h"

// StandinCheckedCall(function, args, count): calls the stdcall function
// with the count 32-bit args, and %ebx, %esi, %edi and %ebp set to marks;
// what they, and the stack pointer, held when it returned goes to
// g_abi_after (%esp relative to before the arguments were pushed: 0 when
// the function took them off). The stack pointer is set back whatever it
// was.
extern "C" {
void* g_abi_function = nullptr;
uint32_t g_abi_esp_before = 0;
uint32_t g_abi_after[5] = {};
int32_t StandinCheckedCall(void* function, const uint32_t* args, int count);
}
constexpr uint32_t kAbiMarks[4] = {0x0B0B0B0B, 0x05050505, 0x0D0D0D0D, 0x0E0E0E0E};
asm(R"(
    .text
    .globl _StandinCheckedCall
_StandinCheckedCall:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %eax
    movl %eax, _g_abi_function
    movl 24(%esp), %ecx
    movl 28(%esp), %edx
    movl %esp, _g_abi_esp_before
1:  testl %edx, %edx
    jz 2f
    decl %edx
    pushl (%ecx,%edx,4)
    jmp 1b
2:  movl $0x0B0B0B0B, %ebx
    movl $0x05050505, %esi
    movl $0x0D0D0D0D, %edi
    movl $0x0E0E0E0E, %ebp
    call *_g_abi_function
    movl %ebx, _g_abi_after
    movl %esi, _g_abi_after+4
    movl %edi, _g_abi_after+8
    movl %ebp, _g_abi_after+12
    movl %esp, %ecx
    subl _g_abi_esp_before, %ecx
    movl %ecx, _g_abi_after+16
    movl _g_abi_esp_before, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace {

constexpr UINT UCDM_REGISTEROBJECT = 0x6000;
constexpr UINT UCDM_NOTIFYDONE = 0x6001;
constexpr UINT WM_LATER_NOTIFY = WM_APP + 1;
constexpr UINT WM_LATER_ERASE = WM_APP + 2;
constexpr UINT WM_LATER_DISPLAY = WM_APP + 3;
constexpr UINT WM_LATER_DESTROY = WM_APP + 4;
constexpr UINT WM_LATER_SHOWGIF = WM_APP + 5;
constexpr UINT_PTR kDialogWatch = 1;
constexpr UINT_PTR kLaterFree = 2;

using DisplayFn = int32_t(__stdcall*)(uint32_t, const char*, int32_t, int32_t, uint32_t);
using NoArgsFn = int32_t(__stdcall*)();
using NotifyFn = int32_t(__stdcall*)(const void*, uint32_t);

HMODULE g_library = nullptr;
const char* g_library_path = nullptr;  // as the command line named it
DisplayFn g_display = nullptr;
NoArgsFn g_erase = nullptr, g_exists = nullptr;
NotifyFn g_notify = nullptr;
DisplayFn g_show_gif = nullptr;
HWND g_window = nullptr;
LRESULT g_answer = 1;

struct NotifyRecord {
  uint32_t unused0, reply_param, unused8, object_window;
};
NotifyRecord g_record{0, 0x1234ABCD, 0, 0};
// The display a later-display request makes.
std::string g_later_file;
int32_t g_later_left = 0, g_later_top = 0;
uint32_t g_later_color = 0;
// Set while the presentation window is destroyed on purpose: the stand-in
// goes on with a new one instead of quitting.
bool g_replacing = false;
// Whether the presentation window shows the pattern.
bool g_pattern = false;
// The message whose handler frees the library next (free-on), 0 for none.
UINT g_free_on = 0;
int g_pattern_shift = 0;

// Each registration's callback, as the host keeps it for the object: the
// name the record gave and the function found under it (null when the
// record's library or callback could not be found).
struct HostObject {
  std::string callback;
  NotifyFn function;
};
std::vector<HostObject> g_objects;

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Printable form of a catalogue text: CR, LF and NUL as escapes.
std::string Escaped(const char* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == 0) out += "\\0";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
  return out;
}

void PrintResource(const char* name, const char* shown_name) {
  HRSRC found = FindResourceExA(g_library, "DLL_HEADER", name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  if (found == nullptr) {
    Log("catalogue %s missing", shown_name);
    return;
  }
  const DWORD size = SizeofResource(g_library, found);
  const char* data = static_cast<const char*>(LockResource(LoadResource(g_library, found)));
  Log("catalogue %s %lu %s", shown_name, static_cast<unsigned long>(size), Escaped(data, size).c_str());
}

// Each function the list (resource 1) names, by its descriptor (the name in
// capitals), then the list itself.
void PrintCatalogue() {
  HRSRC found = FindResourceExA(g_library, "DLL_HEADER", MAKEINTRESOURCEA(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  if (found != nullptr) {
    const DWORD size = SizeofResource(g_library, found);
    const char* data = static_cast<const char*>(LockResource(LoadResource(g_library, found)));
    for (DWORD at = 0; at < size && data[at] != 0;) {
      std::string name;
      for (; at < size && data[at] != 0; ++at) name += static_cast<char>(std::toupper(static_cast<unsigned char>(data[at])));
      ++at;
      PrintResource(name.c_str(), name.c_str());
    }
  }
  PrintResource(MAKEINTRESOURCEA(1), "1");
}

void PrintExports() {
  auto* base = reinterpret_cast<const uint8_t*>(g_library);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  Log("exports %lu functions, %lu names", static_cast<unsigned long>(exports->NumberOfFunctions),
      static_cast<unsigned long>(exports->NumberOfNames));
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    Log("export %lu %s", static_cast<unsigned long>(exports->Base + ordinals[i]),
        reinterpret_cast<const char*>(base + names[i]));
}

void CallNotify(uint32_t code) {
  g_record.object_window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_window));
  Log("> ObjNotifications %lu", static_cast<unsigned long>(code));
  const int32_t result = g_notify(&g_record, code);
  Log("< ObjNotifications %ld", static_cast<long>(result));
}

void CallDisplay(const char* file, int32_t left, int32_t top, uint32_t color) {
  Log("> DisplayAnimatedGif %s %ld %ld %lu", file ? file : "(null)", static_cast<long>(left),
      static_cast<long>(top), static_cast<unsigned long>(color));
  const int32_t result =
      g_display(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_window)), file, left, top, color);
  Log("< DisplayAnimatedGif %ld", static_cast<long>(result));
}

void CallShowGif(const char* file, int32_t left, int32_t top, uint32_t color) {
  if (g_show_gif == nullptr) {
    Log("missing export ShowGif");
    return;
  }
  Log("> ShowGif %s %ld %ld %lu", file ? file : "(null)", static_cast<long>(left), static_cast<long>(top),
      static_cast<unsigned long>(color));
  const int32_t result =
      g_show_gif(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_window)), file, left, top, color);
  Log("< ShowGif %ld", static_cast<long>(result));
}

// abi NAME ARG...: the export's arguments are as many as its stdcall name
// says (GetProcAddress finds it by the plain name).
void CallChecked(const std::string& name, int argc, char** argv, int& i) {
  static const struct {
    const char* name;
    int args;
  } kExports[] = {{"ObjNotifications", 2}, {"AnimatedGifExists", 0}, {"EraseAnimatedGif", 0},
                  {"DisplayAnimatedGif", 5}, {"ShowGif", 5}, {"EraseGif", 1}, {"GifExists", 1}, {"PauseGif", 1},
                  {"ResumeGif", 1}, {"ShowGifFrame", 2}, {"GifFrame", 1}, {"GifFrameCount", 1}, {"MoveGif", 3}};
  int count = name.rfind("GifNotifications", 0) == 0 ? 2 : -1;
  for (const auto& e : kExports)
    if (name == e.name) count = e.args;
  void* function = count < 0 ? nullptr : reinterpret_cast<void*>(GetProcAddress(g_library, name.c_str()));
  if (function == nullptr) {
    Log("missing export %s", name.c_str());
    return;
  }
  uint32_t args[5] = {};
  for (int k = 0; k < count && i + 1 < argc; ++k) {
    const char* text = argv[++i];
    char* end = nullptr;
    const long number = std::strtol(text, &end, 0);
    args[k] = std::strcmp(text, "window") == 0 ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_window))
              : *end == 0                      ? static_cast<uint32_t>(number)
                                               : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
  }
  Log("> abi %s", name.c_str());
  const int32_t result = StandinCheckedCall(function, args, count);
  std::string changed;
  static const char* const kRegisters[4] = {"ebx", "esi", "edi", "ebp"};
  for (int r = 0; r < 4; ++r)
    if (g_abi_after[r] != kAbiMarks[r]) changed += std::string(" ") + kRegisters[r];
  if (g_abi_after[4] != 0) changed += " esp" + std::to_string(static_cast<int32_t>(g_abi_after[4]));
  Log("< abi %s %ld %s", name.c_str(), static_cast<long>(result), changed.empty() ? "kept" : ("changed" + changed).c_str());
}

// The family's functions of ids and integers: name and argument count.
bool CallIdFunction(const std::string& name, int argc, char** argv, int& i) {
  static const struct {
    const char* name;
    int args;
  } kFunctions[] = {{"EraseGif", 1}, {"GifExists", 1},    {"PauseGif", 1}, {"ResumeGif", 1}, {"GifFrame", 1},
                    {"GifFrameCount", 1}, {"ShowGifFrame", 2}, {"MoveGif", 3}};
  for (const auto& f : kFunctions) {
    if (name != f.name) continue;
    int32_t a[3] = {0, 0, 0};
    std::string shown;
    for (int k = 0; k < f.args; ++k) {
      a[k] = i + 1 + k < argc ? static_cast<int32_t>(std::atol(argv[i + 1 + k])) : 0;
      shown += " " + std::to_string(a[k]);
    }
    i += f.args;
    void* address = reinterpret_cast<void*>(GetProcAddress(g_library, f.name));
    if (address == nullptr) {
      Log("missing export %s", f.name);
      return true;
    }
    Log("> %s%s", f.name, shown.c_str());
    int32_t result = 0;
    if (f.args == 1) result = reinterpret_cast<int32_t(__stdcall*)(int32_t)>(address)(a[0]);
    if (f.args == 2) result = reinterpret_cast<int32_t(__stdcall*)(int32_t, int32_t)>(address)(a[0], a[1]);
    if (f.args == 3)
      result = reinterpret_cast<int32_t(__stdcall*)(int32_t, int32_t, int32_t)>(address)(a[0], a[1], a[2]);
    Log("< %s %ld", f.name, static_cast<long>(result));
    return true;
  }
  return false;
}

// Calls the callback the Nth registration named, with the record of
// CallNotify.
void CallObject(int n, const std::string& code_name) {
  static const struct {
    const char* name;
    uint32_t code;
  } kCodes[] = {{"attach", 0}, {"erase", 1}, {"query", 2}, {"close", 9}};
  uint32_t code = static_cast<uint32_t>(std::strtoul(code_name.c_str(), nullptr, 0));
  for (const auto& c : kCodes)
    if (code_name == c.name) code = c.code;
  if (n < 1 || n > static_cast<int>(g_objects.size()) || g_objects[n - 1].function == nullptr) {
    Log("no callback for object %d", n);
    return;
  }
  const HostObject object = g_objects[n - 1];  // a copy: the call may free the library
  g_record.object_window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_window));
  Log("> %s %lu", object.callback.c_str(), static_cast<unsigned long>(code));
  const int32_t result = object.function(&g_record, code);
  Log("< %s %ld", object.callback.c_str(), static_cast<long>(result));
}

// The pattern over the whole client area, as one top-down 32-bit DIB.
void PaintPattern(HDC dc) {
  RECT client{};
  GetClientRect(g_window, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = standin::PatternPixel(x + g_pattern_shift, y);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                    pixels.data(), &info, DIB_RGB_COLORS);
}

void CallErase() {
  Log("> EraseAnimatedGif");
  Log("< EraseAnimatedGif %ld", static_cast<long>(g_erase()));
}

HWND OpenPresentationWindow();

// Frees the library; nothing calls it again (their callbacks go with it).
void FreeTheLibrary() {
  FreeLibrary(g_library);
  g_library = nullptr;
  g_display = g_show_gif = nullptr;
  g_objects.clear();
}

// From a handler run inside one of the library's calls, which goes on.
void FreeFromHandler() {
  FreeTheLibrary();
  Log("freed");
}

// The handler of message frees the library if free-on asked for it.
void FreeIfAskedOn(UINT message) {
  if (g_free_on != message) return;
  g_free_on = 0;
  FreeFromHandler();
}

// Destroys the presentation window with everything in it, as a host closing
// its window does, and opens a new one.
void ReplacePresentationWindow() {
  Log("> DestroyWindow presentation");
  g_replacing = true;
  DestroyWindow(g_window);
  g_replacing = false;
  g_window = OpenPresentationWindow();
  Log("< DestroyWindow presentation");
}

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

void CountWindowsAndMemory() {
  int inside = 0, top_level = 0;
  EnumChildWindows(g_window, CountWindow, reinterpret_cast<LPARAM>(&inside));
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&top_level));
  Log("count inside %d top-level %d private-kb %lu", inside, top_level,
      static_cast<unsigned long>(PrivateBytes() / 1024));
}

BOOL CALLBACK CloseMessageBox(HWND window, LPARAM) {
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") != 0) return TRUE;
  char text[1024] = {}, caption[256] = {};
  GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
  GetWindowTextA(window, caption, sizeof caption);
  Log("messagebox \"%s\" %s", caption, text);
  PostMessageA(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

LRESULT CALLBACK PresentationProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case UCDM_REGISTEROBJECT: {
      auto* r = reinterpret_cast<const uint8_t*>(lparam);
      uint16_t size, res2, res36, res38;
      uint32_t path, callback, res28, res32, res40;
      int32_t bounds[4];
      std::memcpy(&size, r, 2);
      std::memcpy(&res2, r + 2, 2);
      std::memcpy(&path, r + 4, 4);
      std::memcpy(&callback, r + 8, 4);
      std::memcpy(bounds, r + 12, 16);
      std::memcpy(&res28, r + 28, 4);
      std::memcpy(&res32, r + 32, 4);
      std::memcpy(&res36, r + 36, 2);
      std::memcpy(&res38, r + 38, 2);
      std::memcpy(&res40, r + 40, 4);
      Log("msg UCDM_REGISTEROBJECT wparam=%lu size=%u bounds=%ld,%ld,%ld,%ld callback=%s path=%s "
          "reserved=%u,%lu,%lu,%u,%u,%lu",
          static_cast<unsigned long>(wparam), size, static_cast<long>(bounds[0]), static_cast<long>(bounds[1]),
          static_cast<long>(bounds[2]), static_cast<long>(bounds[3]),
          reinterpret_cast<const char*>(static_cast<uintptr_t>(callback)),
          reinterpret_cast<const char*>(static_cast<uintptr_t>(path)), res2, static_cast<unsigned long>(res28),
          static_cast<unsigned long>(res32), res36, res38, static_cast<unsigned long>(res40));
      // As a host does: load the library the record names, find the callback
      // in it and keep it for the object.
      const char* callback_name = reinterpret_cast<const char*>(static_cast<uintptr_t>(callback));
      NotifyFn function = nullptr;
      if (HMODULE named = LoadLibraryA(reinterpret_cast<const char*>(static_cast<uintptr_t>(path)))) {
        function = reinterpret_cast<NotifyFn>(reinterpret_cast<void*>(GetProcAddress(named, callback_name)));
        Log("record library %s, callback %s", named == g_library ? "is the loaded one" : "is another one",
            function ? "found" : "missing");
        // The host holds the library already: this load only counted it.
        FreeLibrary(named);
      } else {
        Log("record library cannot load (error %lu)", static_cast<unsigned long>(GetLastError()));
      }
      g_objects.push_back({callback_name, function});
      Log("object %u callback %s", static_cast<unsigned>(g_objects.size()), callback_name);
      FreeIfAskedOn(UCDM_REGISTEROBJECT);
      return g_answer;
    }
    case UCDM_NOTIFYDONE:
      Log("msg UCDM_NOTIFYDONE wparam=%lu lparam=0x%lx", static_cast<unsigned long>(wparam),
          static_cast<unsigned long>(lparam));
      FreeIfAskedOn(UCDM_NOTIFYDONE);
      return 0;
    case WM_LATER_NOTIFY:
      Log("later request delivered");
      CallNotify(static_cast<uint32_t>(wparam));
      return 0;
    case WM_LATER_ERASE:
      Log("later request delivered");
      CallErase();
      return 0;
    case WM_LATER_DISPLAY:
      Log("later request delivered");
      CallDisplay(g_later_file.c_str(), g_later_left, g_later_top, g_later_color);
      return 0;
    case WM_LATER_DESTROY:
      Log("later request delivered");
      ReplacePresentationWindow();
      return 0;
    case WM_LATER_SHOWGIF:
      Log("later request delivered");
      CallShowGif(g_later_file.c_str(), g_later_left, g_later_top, g_later_color);
      return 0;
    case WM_PAINT:
      if (!g_pattern) return DefWindowProcA(window, message, wparam, lparam);
      {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        PaintPattern(dc);
        EndPaint(window, &paint);
      }
      return 0;
    case WM_TIMER:
      if (wparam == kDialogWatch) EnumThreadWindows(GetCurrentThreadId(), CloseMessageBox, 0);
      if (wparam == kLaterFree) {
        KillTimer(window, kLaterFree);
        Log("later free delivered");
        FreeFromHandler();
      }
      return 0;
    case WM_DESTROY:
      if (!g_replacing) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

// Runs the message loop for ms milliseconds (or until quit).
bool Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const DWORD now = GetTickCount();
    if (static_cast<int32_t>(end - now) <= 0) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

// Each window inside the presentation window: class, parent, position in
// the parent, size, and whether it is a visible child.
BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  char cls[64] = {}, parent_cls[64] = {}, caption[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  HWND parent = GetParent(window);
  GetClassNameA(parent, parent_cls, sizeof parent_cls);
  GetWindowTextA(window, caption, sizeof caption);
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  Log("window %s in %s at %ld,%ld size %ldx%ld%s%s caption \"%s\"", cls, parent_cls, r.left, r.top,
      r.right - r.left, r.bottom - r.top, (style & WS_CHILD) ? " child" : "", IsWindowVisible(window) ? " visible" : "",
      caption);
  return TRUE;
}

BOOL CALLBACK CountPanel(HWND window, LPARAM count) {
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "GifstagePanel") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

bool Capture(const char* file, int x, int y, int w, int h) {
  HDC window_dc = GetDC(g_window);
  HDC memory_dc = CreateCompatibleDC(window_dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory_dc, dib);
  BitBlt(memory_dc, 0, 0, w, h, window_dc, x, y, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = header.bfOffBits + stride * static_cast<DWORD>(h);
  bool ok = false;
  if (FILE* out = std::fopen(file, "wb")) {
    ok = std::fwrite(&header, sizeof header, 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
         std::fwrite(bits, stride * static_cast<DWORD>(h), 1, out) == 1;
    ok = std::fclose(out) == 0 && ok;
  }
  SelectObject(memory_dc, old);
  DeleteObject(dib);
  DeleteDC(memory_dc);
  ReleaseDC(g_window, window_dc);
  return ok;
}

HWND OpenPresentationWindow() {
  static const char* const kClass = "StandinPresentation";
  WNDCLASSA existing;
  if (!GetClassInfoA(GetModuleHandleA(nullptr), kClass, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PresentationProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  RECT frame{0, 0, 640, 480};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, kClass, "gifstage stand-in host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetTimer(window, kDialogWatch, 30, nullptr);
  return window;
}

// A fault anywhere in the process ends it at once with status 99 and a line
// that says where, instead of waiting on a debugger.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  Log("crash exception 0x%08lx at 0x%08lx", static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress)));
  TerminateProcess(GetCurrentProcess(), 99);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: standin DLL COMMAND...\n");
    return 2;
  }
  SetUnhandledExceptionFilter(ReportCrash);
  g_window = OpenPresentationWindow();
  Log("presentation window 0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(g_window)));
  Log("button face 0x%06lx", static_cast<unsigned long>(GetSysColor(COLOR_BTNFACE)));

  g_library_path = argv[1];
  g_library = LoadLibraryA(argv[1]);
  if (g_library == nullptr) {
    Log("cannot load %s (error %lu)", argv[1], static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  auto address = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(g_library, name)); };
  g_display = reinterpret_cast<DisplayFn>(address("DisplayAnimatedGif"));
  g_erase = reinterpret_cast<NoArgsFn>(address("EraseAnimatedGif"));
  g_exists = reinterpret_cast<NoArgsFn>(address("AnimatedGifExists"));
  g_notify = reinterpret_cast<NotifyFn>(address("ObjNotifications"));
  g_show_gif = reinterpret_cast<DisplayFn>(address("ShowGif"));
  if (!g_display || !g_erase || !g_exists || !g_notify) {
    Log("missing export");
    return 1;
  }
  Pump(50);

  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : "0"; };
    if (command == "catalogue") {
      PrintCatalogue();
      PrintExports();
    } else if (command == "answer") {
      g_answer = std::atol(arg(1));
      i += 1;
    } else if (command == "display") {
      const char* file = std::strcmp(arg(1), "-") == 0 ? nullptr : arg(1);
      CallDisplay(file, std::atol(arg(2)), std::atol(arg(3)), static_cast<uint32_t>(std::strtoul(arg(4), nullptr, 0)));
      i += 4;
    } else if (command == "later-display") {
      g_later_file = arg(1);
      g_later_left = std::atol(arg(2));
      g_later_top = std::atol(arg(3));
      g_later_color = static_cast<uint32_t>(std::strtoul(arg(4), nullptr, 0));
      PostMessageA(g_window, WM_LATER_DISPLAY, 0, 0);
      i += 4;
    } else if (command == "ShowGif" || command == "later-ShowGif") {
      const char* file = std::strcmp(arg(1), "-") == 0 ? nullptr : arg(1);
      const int32_t left = std::atol(arg(2)), top = std::atol(arg(3));
      const auto color = static_cast<uint32_t>(std::strtoul(arg(4), nullptr, 0));
      if (command == "ShowGif") {
        CallShowGif(file, left, top, color);
      } else {
        g_later_file = arg(1);
        g_later_left = left;
        g_later_top = top;
        g_later_color = color;
        PostMessageA(g_window, WM_LATER_SHOWGIF, 0, 0);
      }
      i += 4;
    } else if (CallIdFunction(command, argc, argv, i)) {
    } else if (command == "object") {
      CallObject(std::atoi(arg(1)), arg(2));
      i += 2;
    } else if (command == "pattern") {
      g_pattern = true;
      InvalidateRect(g_window, nullptr, FALSE);
      UpdateWindow(g_window);
    } else if (command == "pattern-shift") {
      g_pattern = true;
      g_pattern_shift = std::atoi(arg(1));
      RedrawWindow(g_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
      i += 1;
    } else if (command == "move-window") {
      SetWindowPos(g_window, nullptr, std::atoi(arg(1)), std::atoi(arg(2)), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      i += 2;
    } else if (command == "minimize" || command == "restore") {
      ShowWindow(g_window, command == "minimize" ? SW_MINIMIZE : SW_RESTORE);
    } else if (command == "later-erase") {
      PostMessageA(g_window, WM_LATER_ERASE, 0, 0);
    } else if (command == "later-destroy") {
      PostMessageA(g_window, WM_LATER_DESTROY, 0, 0);
    } else if (command == "destroy") {
      ReplacePresentationWindow();
    } else if (command == "count") {
      CountWindowsAndMemory();
    } else if (command == "attach") {
      CallNotify(0);
    } else if (command == "erase-object") {
      CallNotify(1);
    } else if (command == "query") {
      CallNotify(2);
    } else if (command == "close-object") {
      CallNotify(9);
    } else if (command == "notify") {
      CallNotify(static_cast<uint32_t>(std::strtoul(arg(1), nullptr, 0)));
      i += 1;
    } else if (command == "later") {
      PostMessageA(g_window, WM_LATER_NOTIFY, std::strtoul(arg(1), nullptr, 0), 0);
      i += 1;
    } else if (command == "erase") {
      CallErase();
    } else if (command == "exists") {
      Log("> AnimatedGifExists");
      Log("< AnimatedGifExists %ld", static_cast<long>(g_exists()));
    } else if (command == "wait") {
      if (!Pump(static_cast<DWORD>(std::atol(arg(1))))) break;
      i += 1;
    } else if (command == "windows") {
      EnumChildWindows(g_window, PrintWindow, 0);
    } else if (command == "panels") {
      int count = 0;
      EnumChildWindows(g_window, CountPanel, reinterpret_cast<LPARAM>(&count));
      Log("panels %d", count);
    } else if (command == "capture") {
      const bool ok = Capture(arg(1), std::atoi(arg(2)), std::atoi(arg(3)), std::atoi(arg(4)), std::atoi(arg(5)));
      Log("capture %s %s", arg(1), ok ? "written" : "failed");
      i += 5;
    } else if (command == "unload") {
      Log("> FreeLibrary");
      FreeTheLibrary();
      Log("< FreeLibrary");
    } else if (command == "later-free") {
      SetTimer(g_window, kLaterFree, USER_TIMER_MINIMUM, nullptr);
    } else if (command == "free-on") {
      g_free_on = std::strcmp(arg(1), "register") == 0 ? UCDM_REGISTEROBJECT
                  : std::strcmp(arg(1), "done") == 0   ? UCDM_NOTIFYDONE
                                                       : 0;
      i += 1;
    } else if (command == "abi") {
      const std::string name = arg(1);
      i += 1;
      CallChecked(name, argc, argv, i);
    } else if (command == "loaded") {
      Log("library %s", GetModuleHandleA(g_library_path) != nullptr ? "loaded" : "unloaded");
    } else if (command == "show") {
      while (Pump(1000)) {
      }
      break;
    } else {
      Log("unknown command %s", command.c_str());
      return 2;
    }
  }
  Log("done");
  return 0;
}
