// NodeRefArray: the growable array of counted node references in which a
// row keeps its children; and the two carriage-return helpers of typed text.
#pragma once

#include <cstdint>

class MathNode;
class MbString;

// Each element holds one unit of its node's count, like a NodeRef; null
// elements are allowed and skipped by releases. Indexes out of range are
// ignored (or clamped where an operation says so). A failed allocation
// leaves the array as it was.
class NodeRefArray {
 public:
  static constexpr int32_t kMaxCount = 32767;

  NodeRefArray() = default;
  // A new array holding source's elements [from, to), counted again.
  NodeRefArray(const NodeRefArray& source, int32_t from, int32_t to);
  NodeRefArray(NodeRefArray&& other) noexcept;
  NodeRefArray& operator=(NodeRefArray&& other) noexcept;
  NodeRefArray(const NodeRefArray&) = delete;
  NodeRefArray& operator=(const NodeRefArray&) = delete;
  ~NodeRefArray() { RemoveAll(); }

  int16_t Count() const { return count_; }
  int16_t Capacity() const { return capacity_; }

  // Resizes: the growth step is count / 8 kept within 4..1024; a block with
  // more than two steps spare shrinks. With clear every element is released.
  // False (nothing changed) when memory or the 32767 limit refuses.
  bool SetSize(int32_t newCount, bool clear);
  MathNode* GetAt(int32_t index) const;
  void SetAt(MathNode* node, int32_t index);
  // Before index; -1 appends; other indexes outside 0..count do nothing.
  bool InsertAt(MathNode* node, int32_t index);
  // source's [from, to) before at (-1 appends; from below 0 is 0; to -1 or
  // beyond source's count is that count); the number inserted.
  int32_t InsertRange(const NodeRefArray& source, int32_t at, int32_t from, int32_t to);
  void RemoveAt(int32_t index);
  // [from, to) with from below 0 taken as 0 and to -1 or beyond as the count.
  void RemoveRange(int32_t from, int32_t to);
  void RemoveAll();
  // This array becomes a counted copy of other (nothing when other is this
  // array or empty).
  void Copy(const NodeRefArray& other);
  void FreeExtra();
  // Every element replaced by its Clone.
  void CloneAll();
  NodeRefArray Slice(int32_t from, int32_t to) const { return NodeRefArray(*this, from, to); }

 private:
  // The block resized to slots (new slots null); false when memory refuses.
  bool Reallocate(int32_t slots);
  static int32_t GrowthStep(int32_t count);

  int16_t count_ = 0;
  int16_t capacity_ = 0;
  MathNode** items_ = nullptr;
};

// True when text holds a carriage return (13).
bool TextHasReturn(const char* text);
// Removes every carriage return.
void TextStripReturns(MbString* text);
