#include "tools/play/load_error.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "base/files.h"

std::optional<LoadError> CatchLoadError(const std::function<void()>& load) {
  try {
    load();
  } catch (const EGif& e) {
    return LoadError{e.Message(), e.Kind(), e.GifKind()};
  } catch (const Exception& e) {
    return LoadError{e.Message(), e.Kind(), std::nullopt};
  } catch (const std::exception& e) {
    return LoadError{e.what(), ErrorKind::Other, std::nullopt};
  }
  return std::nullopt;
}

std::string WhyUnopened(const std::string& path) {
  // The class library opens through the system's calls, not the C
  // library's, so there is no errno to read: what the name still names.
  return NameExists(path) ? "it is there but cannot be read (another program holds it, or reading it is not allowed)"
                          : "there is no file of that name";
}

std::string CannotOpenText(const std::string& path) { return EFOpenError(path).Message() + ": " + WhyUnopened(path); }

std::optional<std::string> NotAGifWords(const std::string& path) {
  // Through the tools' file calls, as the file was read: a name of any kind.
  std::FILE* in = OpenFile(path, "rb");
  if (!in) return std::nullopt;
  char head[3] = {};
  const bool gif = std::fread(head, 1, sizeof head, in) == sizeof head && std::memcmp(head, "GIF", 3) == 0;
  std::fclose(in);
  if (gif) return std::nullopt;
  return "it does not start with GIF, as every GIF file does";
}
