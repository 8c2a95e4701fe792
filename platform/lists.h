// The list and the string list of the control's state. Item access outside
// 0 to count - 1 raises EListError, as callers rely on.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/exceptions.h"

// A list of references; it does not own what it holds.
template <class T>
class TList {
 public:
  void Add(T* item) { items_.push_back(item); }
  // Removes the first occurrence of item; nothing happens when it is not there.
  void Remove(T* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) items_.erase(it);
  }
  int Count() const { return static_cast<int>(items_.size()); }
  T* Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return items_[static_cast<size_t>(index)];
  }

 private:
  std::vector<T*> items_;
};

// Lines of text; a line may hold bytes of any value, zero included.
class TStringList {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return lines_[static_cast<size_t>(index)];
  }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};
