// The growable pointer array.
#include "ui/ptr_array.h"

#include <algorithm>
#include <cstring>
#include <new>

PtrArray::~PtrArray() { delete[] data_; }

// There is no result: callers learn of a failed allocation by comparing count_ with what they
// asked for. The step is recorded before anything can fail. A count of 0 or less frees the block,
// unlike RemoveAll.
void PtrArray::SetSize(int32_t count, int32_t step) {
  if (step != -1) growBy_ = step;
  if (count <= 0) {
    delete[] data_;
    data_ = nullptr;
    count_ = capacity_ = 0;
    return;
  }
  if (data_ == nullptr) {
    data_ = new (std::nothrow) void*[static_cast<size_t>(count)]();
    if (data_ == nullptr) return;
    capacity_ = count_ = count;
    return;
  }
  // The block is never shrunk here. Slots past count_ may still hold pointers from before a shrink
  // or RemoveAll, so they are nulled again when the count grows over them.
  if (count <= capacity_) {
    if (count > count_) std::fill(data_ + count_, data_ + count, nullptr);
    count_ = count;
    return;
  }
  int32_t grow = growBy_;
  // Growing from a full 100 to 101 gives a step of 100 / 8 = 12 and a capacity of 112; from 10 the
  // step 1 is raised to 4, giving 14.
  if (grow == 0) grow = std::clamp(count_ / 8, 4, 1024);
  const int32_t newCapacity = std::max(capacity_ + grow, count);
  void** block = new (std::nothrow) void*[static_cast<size_t>(newCapacity)];
  if (block == nullptr) return;
  std::copy(data_, data_ + count_, block);
  std::fill(block + count_, block + newCapacity, nullptr);
  delete[] data_;
  data_ = block;
  capacity_ = newCapacity;
  count_ = count;
}

int32_t PtrArray::Add(void* pointer) {
  const int32_t index = count_;
  SetSize(index + 1);
  if (count_ != index + 1) return -1;
  data_[index] = pointer;
  return index;
}

void PtrArray::SetAtGrow(int32_t index, void* pointer) {
  if (index < 0) return;
  if (index >= count_) SetSize(index + 1);
  if (index < count_) data_[index] = pointer;
}

// With 5 elements, index 2 and n 3, the count becomes 8, the 3 pointers at 2..4 move to 5..7 and
// slots 2..4 are filled. The ranges can overlap, hence memmove.
void PtrArray::InsertAt(int32_t index, void* pointer, int32_t n) {
  if (index < 0 || n <= 0) return;
  const int32_t oldCount = count_;
  if (index >= oldCount) {
    SetSize(index + n);
    if (count_ != index + n) return;
  } else {
    SetSize(oldCount + n);
    if (count_ != oldCount + n) return;
    std::memmove(data_ + index + n, data_ + index, sizeof(void*) * static_cast<size_t>(oldCount - index));
  }
  std::fill(data_ + index, data_ + index + n, pointer);
}

void PtrArray::InsertArrayAt(int32_t index, const PtrArray* other) {
  if (other == nullptr || other->count_ == 0 || other == this) return;
  const int32_t n = other->count_;
  InsertAt(index, nullptr, n);
  if (index + n <= count_) std::copy(other->data_, other->data_ + n, data_ + index);
}

// A range reaching past the end removes nothing rather than being cut short. The capacity stays as
// it was.
void PtrArray::RemoveAt(int32_t index, int32_t n) {
  if (index < 0 || n <= 0 || index + n > count_) return;
  std::memmove(data_ + index, data_ + index + n, sizeof(void*) * static_cast<size_t>(count_ - index - n));
  count_ -= n;
}

int32_t PtrArray::Append(const PtrArray& other) {
  const int32_t oldCount = count_;
  if (&other == this || other.count_ == 0) return oldCount;
  SetSize(oldCount + other.count_);
  if (count_ == oldCount + other.count_) std::copy(other.data_, other.data_ + other.count_, data_ + oldCount);
  return oldCount;
}

void PtrArray::Copy(const PtrArray& other) {
  if (&other == this) return;
  SetSize(other.count_);
  if (count_ == other.count_ && count_ > 0) std::copy(other.data_, other.data_ + count_, data_);
}

// When the smaller block cannot be allocated, the larger one simply stays in use.
void PtrArray::FreeExtra() {
  if (count_ == capacity_) return;
  if (count_ == 0) {
    delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    return;
  }
  void** block = new (std::nothrow) void*[static_cast<size_t>(count_)];
  if (block == nullptr) return;
  std::copy(data_, data_ + count_, block);
  delete[] data_;
  data_ = block;
  capacity_ = count_;
}
