#include "tools/common/path_text.h"

#include "base/exceptions.h"
#include "base/files.h"

std::filesystem::path ToPath(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string ReadFileBytes(const std::string& path) {
  // Through the class library's files: on Windows the wide calls, which
  // reach a name of any length.
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
  } catch (const Exception&) {
    return {};
  }
}
