// Writing the output whole, on Windows: a temporary file beside it, moved
// into place over the old one in one step. Through the wide calls, as the
// class library's files (base/win32/file_names.h): a name of any kind and
// length.
#include <windows.h>

#include <string>

#include "base/win32/file_names.h"
#include "tools/gifprep/prep.h"

namespace gifprep {
namespace {

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      n > 0 && text != nullptr ? Utf8OfWide(std::wstring(text, n)) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

}  // namespace

void WriteWhole(const std::string& path, const gifwriter::Bytes& bytes) {
  // Beside the output, so that the move stays on one volume; a name no
  // other run takes (the process's id and a count).
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path + ".gifprep-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    file = CreateFileW(WideFileName(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      throw PrepError("cannot write beside " + path + ": " + SystemMessage(GetLastError()));
  }
  if (file == INVALID_HANDLE_VALUE) throw PrepError("cannot write beside " + path + ": no free temporary name");
  std::string failure;
  for (size_t done = 0; done < bytes.size() && failure.empty();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      failure = SystemMessage(GetLastError());
    done += written;
  }
  if (!CloseHandle(file) && failure.empty()) failure = SystemMessage(GetLastError());
  if (failure.empty() &&
      !MoveFileExW(WideFileName(temporary).c_str(), WideFileName(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    failure = SystemMessage(GetLastError());
  if (!failure.empty()) {
    DeleteFileW(WideFileName(temporary).c_str());
    throw PrepError("cannot write " + path + ": " + failure);
  }
}

}  // namespace gifprep
