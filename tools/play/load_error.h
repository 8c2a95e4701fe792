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

// Why a file cannot be read as a GIF at all, told apart for the author.
// A name the class library's files cannot open (the reference reading's
// ReadFailure::Unopened, whose error is the class library's "Cannot open
// file NAME"): why, as far as the system says ("there is no file of that
// name").
std::string WhyUnopened(const std::string& path);
// What every tool says of such a name: "Cannot open file NAME: there is no
// file of that name".
std::string CannotOpenText(const std::string& path);
// A file that opens but does not start as a GIF does: the words that say
// so; none for one that starts as a GIF (or no longer opens).
std::optional<std::string> NotAGifWords(const std::string& path);
