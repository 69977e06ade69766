// PtrArray: the growable array of untyped pointers.
#pragma once

#include <cstdint>

// Holds pointers it does not own. Slots between an old and a larger new
// count are null. Indexes passed in are the caller's to keep in range unless
// an operation says it grows the array. A failed allocation leaves the array
// as it was.
class PtrArray {
 public:
  PtrArray() = default;
  PtrArray(const PtrArray&) = delete;
  PtrArray& operator=(const PtrArray&) = delete;
  virtual ~PtrArray();

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  void* At(int32_t index) const { return data_[index]; }
  void SetAt(int32_t index, void* pointer) { data_[index] = pointer; }
  void** Data() const { return data_; }

  // A step other than -1 replaces the growth step (0: automatic, count / 8
  // kept within 4..1024); then resizes to `count`.
  void SetSize(int32_t count, int32_t step = -1);
  // Appends; returns the new element's index (-1 when memory ran out).
  int32_t Add(void* pointer);
  // Stores at index, growing the count to index + 1 when needed.
  void SetAtGrow(int32_t index, void* pointer);
  // Inserts n copies of the pointer at index; an index at or beyond the count
  // grows the array to index + n first.
  void InsertAt(int32_t index, void* pointer, int32_t n = 1);
  // Inserts every element of another array at index (nothing for null/empty).
  void InsertArrayAt(int32_t index, const PtrArray* other);
  // Removes n elements at index, moving the rest down.
  void RemoveAt(int32_t index, int32_t n = 1);
  // Count 0; the block stays allocated.
  void RemoveAll() { count_ = 0; }
  // Appends all elements of another array; returns the old count. Appending
  // an array to itself does nothing.
  int32_t Append(const PtrArray& other);
  // Makes this array a copy of another.
  void Copy(const PtrArray& other);
  // Shrinks the block to exactly the count (frees it at 0).
  void FreeExtra();

 private:
  void** data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t growBy_ = 0;
};
