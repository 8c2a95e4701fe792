// Failures, raised as C++ exceptions that carry the message the user sees
// (the host shows it in the application's error box): the base every error
// derives from, and the class library's errors of files, streams, lists and
// memory.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& file_name)
      : Exception("Cannot open file " + file_name) {}
};

// A read that had to deliver its bytes and could not.
class EReadError : public Exception {
 public:
  EReadError() : Exception("Stream read error") {}
};

// An item access outside 0 to count - 1.
class EListError : public Exception {
 public:
  EListError() : Exception("List index out of bounds") {}
};

// Memory that could not be had.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};
