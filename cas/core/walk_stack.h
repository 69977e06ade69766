// The explicit stack of the engine's non-recursive tree walks: its first entries live in the
// walker's own frame, so the walk of a small tree (nearly every walk) allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

// Last in, first out, as std::vector's back/push_back/pop_back; entries beyond kInline go to
// the heap and come back first.
template <class T, size_t kInline = 32>
class CasWalkStack {
 public:
  CasWalkStack() = default;
  explicit CasWalkStack(const T& first) { push_back(first); }
  CasWalkStack(const CasWalkStack&) = delete;
  CasWalkStack& operator=(const CasWalkStack&) = delete;

  bool empty() const { return size_ == 0; }
  void push_back(const T& v) {
    if (size_ < kInline && spill_.empty())
      inline_[size_] = v;
    else
      spill_.push_back(v);
    ++size_;
  }
  const T& back() const { return spill_.empty() ? inline_[size_ - 1] : spill_.back(); }
  void pop_back() {
    if (spill_.empty()) {
      --size_;
    } else {
      spill_.pop_back();
      --size_;
    }
  }

 private:
  T inline_[kInline];
  size_t size_ = 0;  // all entries, inline and spilled
  std::vector<T> spill_;
};
