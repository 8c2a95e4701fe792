#include "tools/play/load_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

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

FileProblem ProblemOpening(const std::string& path) {
  errno = 0;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    const int why = errno;
    return {FileProblem::CannotOpen, why == ENOENT   ? "there is no file of that name"
                                     : why == EACCES ? "permission to read it is denied"
                                                     : std::strerror(why)};
  }
  char head[3] = {};
  const bool gif = std::fread(head, 1, sizeof head, in) == sizeof head && std::memcmp(head, "GIF", 3) == 0;
  std::fclose(in);
  if (!gif) return {FileProblem::NotAGif, "it does not start with GIF, as every GIF file does"};
  return {};
}
