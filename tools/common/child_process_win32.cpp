#include <windows.h>

#include <mutex>

#include "base/win32/file_names.h"
#include "tools/common/child_process.h"

namespace {

// One word of a command line as the C run-time splits it again: in double
// quotes, backslashes doubled where a quote follows them.
void AppendWord(std::wstring& line, const std::wstring& word) {
  if (!line.empty()) line += L' ';
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

// Handles are inherited by every child started while they are inheritable:
// one child at a time is started, its pipe's end made inheritable for that
// start alone.
std::mutex starting;

}  // namespace

ChildResult RunSelf(const std::vector<std::string>& arguments) {
  ChildResult r;
  static const std::wstring self = OwnPath();
  std::wstring line;
  AppendWord(line, self);
  for (const std::string& a : arguments) AppendWord(line, WideOfUtf8(a));  // UTF-8, as every word of the tools

  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) {
    r.Failure = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
    return r;
  }
  PROCESS_INFORMATION info{};
  BOOL started = FALSE;
  DWORD start_error = 0;
  {
    const std::lock_guard<std::mutex> lock(starting);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE errors = nullptr;
    const HANDLE own_errors = GetStdHandle(STD_ERROR_HANDLE);
    if (own_errors == nullptr || own_errors == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), own_errors, GetCurrentProcess(), &errors, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
      errors = nullptr;
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = write_end;
    startup.hStdError = errors != nullptr ? errors : nothing;
    // No console window of its own: a tool started without one (a drop)
    // would give each child a new window.
    started = CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &info);
    start_error = GetLastError();
    CloseHandle(write_end);
    if (errors != nullptr) CloseHandle(errors);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  }
  if (!started) {
    CloseHandle(read_end);
    r.Failure = "cannot start the tool again (error " + std::to_string(start_error) + ")";
    return r;
  }
  char chunk[65536];
  DWORD n = 0;
  while (ReadFile(read_end, chunk, sizeof chunk, &n, nullptr) && n > 0) r.Out.append(chunk, n);
  CloseHandle(read_end);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(info.hProcess, &status);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // A crash ends a process with its exception code, far above any status.
  if (status >= 0xC0000000u) {
    char code[16];
    wsprintfA(code, "%08lX", status);
    r.Failure = std::string("stopped by exception 0x") + code;
  } else {
    r.Exited = true;
    r.Status = static_cast<int>(status);
  }
  return r;
}
