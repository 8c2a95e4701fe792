#include "base/win32/file_names.h"

#include <windows.h>

#include <algorithm>

namespace {

FileNameEncoding g_encoding = FileNameEncoding::FileCodePage;

// The code page names are read in: the ANSI file calls' (the host's), or
// UTF-8 (the tools').
UINT FileCodePage() {
  if (g_encoding == FileNameEncoding::Utf8) return CP_UTF8;
  return AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

std::wstring Widened(const std::string& text, UINT code_page) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), n);
  return wide;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void SetFileNameEncoding(FileNameEncoding encoding) { g_encoding = encoding; }

std::wstring WideOfUtf8(const std::string& text) { return Widened(text, CP_UTF8); }

std::string Utf8OfWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::wstring WideFileName(const std::string& name) {
  const std::wstring wide = Widened(name, FileCodePage());
  if (StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
  // The size asked for counts the terminating NUL.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed <= MAX_PATH) return wide;  // short enough, or a name the system refuses anyway
  std::wstring full(needed, L'\0');
  const DWORD n = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (n == 0 || n >= needed) return wide;
  full.resize(n);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (StartsWith(full, L"\\\\") && !StartsWith(full, L"\\\\?\\") && !StartsWith(full, L"\\\\.\\"))
    return L"\\\\?\\UNC\\" + full.substr(2);
  return wide;
}

std::optional<std::string> CodePageFileName(const std::wstring& name) {
  if (name.empty()) return std::string();
  const UINT code_page = FileCodePage();
  const int size = static_cast<int>(name.size());
  const int n = WideCharToMultiByte(code_page, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, name.data(), size, text.data(), n, nullptr, nullptr);
  // What the code page lacks comes out as a look-alike or a '?': only text
  // that reads back as the same name names the same file.
  if (Widened(text, code_page) != name) return std::nullopt;
  return text;
}
