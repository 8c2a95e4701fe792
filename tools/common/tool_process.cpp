#include "tools/common/tool_process.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <iostream>
#include <streambuf>

#include "base/win32/file_names.h"
#endif

size_t WholeUtf8Prefix(const char* text, size_t size) {
  // A lead byte among the last three whose sequence runs past the end.
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

#ifdef _WIN32
namespace {

// std::cout or std::cerr on a console: UTF-8 in, wide characters out.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override {
    const size_t held = static_cast<size_t>(pptr() - pbase());
    const size_t whole = WholeUtf8Prefix(pbase(), held);
    const std::wstring wide = WideOfUtf8(std::string(pbase(), whole));
    DWORD written = 0;
    const bool ok = wide.empty() || WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                                                  nullptr);
    // The cut sequence's bytes move to the front, for the rest to follow.
    const size_t left = held - whole;
    std::copy(pbase() + whole, pptr(), buffer_);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(left));
    return ok ? 0 : -1;
  }

 private:
  HANDLE console_;
  char buffer_[4096];
};

// A console's handle, or nullptr for a file, a pipe or a device (NUL).
HANDLE Console(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR ||
      !GetConsoleMode(handle, &mode))
    return nullptr;
  return handle;
}

}  // namespace

ToolProcess::ToolProcess(int argc, char** argv) {
  SetFileNameEncoding(FileNameEncoding::Utf8);
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) words_.push_back(Utf8OfWide(wide[i]));
    LocalFree(wide);
  }
  if (words_.empty()) words_.assign(argv, argv + argc);
  // Never freed: the streams flush into them as the process ends.
  if (const HANDLE out = Console(STD_OUTPUT_HANDLE)) std::cout.rdbuf(new ConsoleBuffer(out));
  if (const HANDLE err = Console(STD_ERROR_HANDLE)) {
    std::cerr.rdbuf(new ConsoleBuffer(err));
    std::cerr.setf(std::ios::unitbuf);
  }
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}
#else
ToolProcess::ToolProcess(int argc, char** argv) : words_(argv, argv + argc) {
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}
#endif
