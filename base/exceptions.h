// Failures, raised as C++ exceptions that carry the message the user sees
// (the host shows it in the application's error box) and its kind, from
// which the message is derived: the base every error derives from, and the
// class library's errors of files, streams, lists and memory. Whoever
// decides what to do with an error decides by its kind, not by the text.
#pragma once

#include <exception>
#include <string>

enum class ErrorKind {
  Other,        // a message of its own
  FileOpen,     // a file that cannot be opened for reading
  StreamRead,   // a read that had to deliver its bytes and could not
  ListIndex,    // an item access outside 0 to count - 1
  OutOfMemory,  // memory that could not be had
  Window,       // a window the system would not create
  Gif,          // malformed GIF data (EGif tells which)
  LoadRunning,  // a display refused while another load runs (host/protocol.h)
};

// The message of each kind that has one of its own (the class library's,
// and the host's refusal of a second load); a file that cannot be opened
// has its name after this.
constexpr const char* MessageOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::FileOpen: return "Cannot open file ";
    case ErrorKind::StreamRead: return "Stream read error";
    case ErrorKind::ListIndex: return "List index out of bounds";
    case ErrorKind::OutOfMemory: return "Out of memory";
    case ErrorKind::Window: return "Error creating window";
    case ErrorKind::LoadRunning: return "Another animated Gif is still loading";
    case ErrorKind::Other:
    case ErrorKind::Gif: break;
  }
  return "";
}

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Exception(ErrorKind::Other, std::move(message)) {}
  ErrorKind Kind() const noexcept { return kind_; }
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 protected:
  Exception(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

 private:
  ErrorKind kind_;
  std::string message_;
};

class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& file_name)
      : Exception(ErrorKind::FileOpen, MessageOf(ErrorKind::FileOpen) + file_name) {}
};

class EReadError : public Exception {
 public:
  EReadError() : Exception(ErrorKind::StreamRead, MessageOf(ErrorKind::StreamRead)) {}
};

class EListError : public Exception {
 public:
  EListError() : Exception(ErrorKind::ListIndex, MessageOf(ErrorKind::ListIndex)) {}
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception(ErrorKind::OutOfMemory, MessageOf(ErrorKind::OutOfMemory)) {}
};
