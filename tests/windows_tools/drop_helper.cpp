// drop_helper.exe ANSWER TOOL FILE...: starts TOOL with each FILE as an
// argument and no console, as Explorer starts a tool files are dropped on,
// answers each of its boxes (a question with ANSWER's yes or no; a list with
// the item ANSWER names after a comma, "yes,13: Blue", or Cancel without
// one; any other box with OK), and prints each box's title and text, then
// the exit status, in UTF-8, for the native tests that run it under Wine.
//
// drop_helper.exe console TOOL ARG...: starts TOOL with the arguments in a
// console of its own, as a command prompt's, and prints what that console
// shows when the tool has ended, in UTF-8, then the exit status.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

struct Watch {
  DWORD Process;
  int Answer;
  std::wstring Item;  // the list's item to choose; none: Cancel
  std::set<HWND> Answered;
};

BOOL CALLBACK AnswerBox(HWND window, LPARAM context) {
  auto& watch = *reinterpret_cast<Watch*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t cls[16] = {};
  GetClassNameW(window, cls, 16);
  if (process != watch.Process || std::wstring(cls) != L"#32770" || !IsWindowVisible(window) ||
      watch.Answered.count(window) != 0)
    return TRUE;
  wchar_t title[256] = {}, text[8192] = {};
  GetWindowTextW(window, title, 256);
  GetDlgItemTextW(window, 0xFFFF, text, 8192);
  const bool question = GetDlgItem(window, IDYES) != nullptr;
  const HWND list = FindWindowExW(window, nullptr, L"ListBox", nullptr);
  std::string said = "box " + Utf8(title) + ": " + Utf8(text);
  WPARAM press = question ? watch.Answer : IDOK;
  if (question) said += " [yes/no]";
  if (list != nullptr) {
    const LRESULT items = SendMessageW(list, LB_GETCOUNT, 0, 0);
    said += " [a list of " + std::to_string(items) + "]";
    const LRESULT found =
        watch.Item.empty() ? LB_ERR : SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(watch.Item.c_str()));
    if (found == LB_ERR) {
      press = IDCANCEL;
      said += "\ncancelled";
    } else {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      said += "\nchose " + Utf8(watch.Item.c_str());
    }
  }
  std::printf("%s\n", said.c_str());
  std::fflush(stdout);
  watch.Answered.insert(window);
  PostMessageW(window, WM_COMMAND, press, 0);
  return TRUE;
}

// The console's lines as it shows them, trailing blanks cut (no line the
// tools print ends in one).
std::string ConsoleText() {
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return "(no console)\n";
  std::string text;
  // The cursor's row once something is written on it.
  const SHORT rows = static_cast<SHORT>(info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0));
  for (SHORT y = 0; y < rows; ++y) {
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, y}, &got);
    line.resize(got);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    text += Utf8(line.c_str()) + "\n";
  }
  CloseHandle(screen);
  return text;
}

int RunInConsole(int argc, wchar_t** argv) {
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
  // A console of this process's own, which the tool shares as a command
  // prompt's: it lasts past the tool's end, to be read.
  FreeConsole();
  const bool attached = AllocConsole() != 0;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, OPEN_EXISTING, 0, nullptr);
  // Wider than any line the tools print: none wraps.
  SetConsoleScreenBufferSize(screen, COORD{1000, 200});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(argv[2], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    std::fprintf(stderr, "drop_helper: cannot start %s (%lu)\n", Utf8(argv[2]).c_str(), GetLastError());
    return 2;
  }
  DWORD status = 259;
  if (WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 259);
  GetExitCodeProcess(info.hProcess, &status);
  const std::string text = attached ? ConsoleText() : "(not attached)\n";
  std::printf("%sexit %lu\n", text.c_str(), status);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3 || (argc < 4 && std::wstring(argv[1]) != L"console")) {
    std::fprintf(stderr, "usage: drop_helper yes|no[,ITEM] TOOL FILE... | console TOOL ARG...\n");
    return 2;
  }
  if (std::wstring(argv[1]) == L"console") return RunInConsole(argc, argv);
  const std::wstring answer = argv[1];
  const size_t comma = answer.find(L',');
  Watch watch{0, answer.compare(0, comma, L"yes") == 0 ? IDYES : IDNO,
              comma == std::wstring::npos ? L"" : answer.substr(comma + 1), {}};
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(argv[2], command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &info)) {
    std::fprintf(stderr, "drop_helper: cannot start %s (%lu)\n", Utf8(argv[2]).c_str(), GetLastError());
    return 2;
  }
  watch.Process = info.dwProcessId;
  // A minute at most: a box nobody could answer would hold the test.
  for (int waited = 0; waited < 60000; waited += 50) {
    if (WaitForSingleObject(info.hProcess, 50) == WAIT_OBJECT_0) break;
    EnumWindows(AnswerBox, reinterpret_cast<LPARAM>(&watch));
  }
  DWORD status = 259;
  if (WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 259);
  GetExitCodeProcess(info.hProcess, &status);
  std::printf("exit %lu\n", status);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  LocalFree(argv);
  return 0;
}
