// The list and the string list of the control's state. Item access outside
// 0 to count - 1 raises EListError, as callers rely on.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"

// A list that owns what it holds: removing an item destroys it.
template <class T>
class TObjectList {
 public:
  T& Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return *items_.back();
  }
  // Destroys the first occurrence of item; nothing happens when it is not there.
  void Remove(const T* item) {
    auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
    if (it != items_.end()) items_.erase(it);
  }
  // Destroys every item for which keep_out(item) holds, in one pass: a
  // Remove per item would search the list each time.
  template <class Predicate>
  void RemoveIf(Predicate keep_out) {
    std::erase_if(items_, [&keep_out](const std::unique_ptr<T>& p) { return keep_out(static_cast<const T*>(p.get())); });
  }
  // Destroys every item, the last first.
  void Clear() {
    while (!items_.empty()) items_.pop_back();
  }
  int Count() const { return static_cast<int>(items_.size()); }
  T* Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return items_[static_cast<size_t>(index)].get();
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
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
