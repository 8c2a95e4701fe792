// What a load raised, kept rather than thrown: both players report a file
// the control cannot show this way, and callers decide by its kind.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/exceptions.h"
#include "gif/format/egif.h"

struct LoadError {
  std::string Message;
  ErrorKind Kind = ErrorKind::Other;
  // For malformed data: which fault.
  std::optional<GifError> Gif;
};

// Runs the load; what it raised, or none.
std::optional<LoadError> CatchLoadError(const std::function<void()>& load);

// Why a file cannot be read as a GIF at all, told apart for the author:
// it cannot be opened (Words says why: "there is no file of that name"),
// or it does not start as a GIF does.
struct FileProblem {
  enum Kind { None, CannotOpen, NotAGif } Is = None;
  std::string Words;
};
FileProblem ProblemOpening(const std::string& path);
