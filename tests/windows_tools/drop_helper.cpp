// drop_helper.exe ANSWER TOOL FILE: starts TOOL with FILE as its one
// argument and no console, as Explorer starts a tool a file is dropped on,
// answers each of its message boxes (a question with ANSWER, yes or no; any
// other box with OK), and prints each box's title and text, then the exit
// status, for the native tests that run it under Wine.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

struct Watch {
  DWORD Process;
  int Answer;
  std::set<HWND> Answered;
};

BOOL CALLBACK AnswerBox(HWND window, LPARAM context) {
  auto& watch = *reinterpret_cast<Watch*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (process != watch.Process || std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(window) ||
      watch.Answered.count(window) != 0)
    return TRUE;
  char title[256] = {}, text[4096] = {};
  GetWindowTextA(window, title, sizeof title);
  GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
  const bool question = GetDlgItem(window, IDYES) != nullptr;
  std::printf("box %s: %s%s\n", title, text, question ? " [yes/no]" : "");
  std::fflush(stdout);
  watch.Answered.insert(window);
  PostMessageA(window, WM_COMMAND, question ? watch.Answer : IDOK, 0);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: drop_helper yes|no TOOL FILE\n");
    return 2;
  }
  std::string command = std::string("\"") + argv[2] + "\" \"" + argv[3] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(argv[2], command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &info)) {
    std::fprintf(stderr, "drop_helper: cannot start %s (%lu)\n", argv[2], GetLastError());
    return 2;
  }
  Watch watch{info.dwProcessId, std::strcmp(argv[1], "yes") == 0 ? IDYES : IDNO, {}};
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
  return 0;
}
