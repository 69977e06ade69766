/*
 * Keeps an ordered list of shared nodes in one malloc block and carries their reference counts
 * along with the pointers. Insertions and partial removals go through SetSize, which adjusts the
 * count and, when needed, the size of the block. Slots from count_ up to capacity_ stay null, and
 * growing within the block relies on that. Removed nodes are first taken out of the array and
 * released last, so code run by a release finds it consistent.
 */
#include "math2d/nodes/node_ref_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "math2d/nodes/math_node.h"
#include "numtext/mbtext.h"
#include "ui/mb_string.h"

// Counts below 40 give 4, a count of 100 gives 12, and from 8192 upwards the step stays at 1024.
int32_t NodeRefArray::GrowthStep(int32_t count) { return std::clamp<int32_t>(count / 8, 4, 1024); }

NodeRefArray::NodeRefArray(const NodeRefArray& source, int32_t from, int32_t to) { InsertRange(source, -1, from, to); }

// The references change hands without touching a node's count; the emptied source then has nothing
// to release in its destructor.
NodeRefArray::NodeRefArray(NodeRefArray&& other) noexcept
    : count_(other.count_), capacity_(other.capacity_), items_(other.items_) {
  other.count_ = other.capacity_ = 0;
  other.items_ = nullptr;
}

NodeRefArray& NodeRefArray::operator=(NodeRefArray&& other) noexcept {
  if (this == &other) return *this;
  RemoveAll();
  count_ = other.count_;
  capacity_ = other.capacity_;
  items_ = other.items_;
  other.count_ = other.capacity_ = 0;
  other.items_ = nullptr;
  return *this;
}

// Changes the block and capacity_ but not count_. realloc keeps the old block valid when it fails,
// so items_ is assigned only after the test.
bool NodeRefArray::Reallocate(int32_t slots) {
  if (slots <= 0) {
    std::free(items_);
    items_ = nullptr;
    capacity_ = 0;
    return true;
  }
  auto* block = static_cast<MathNode**>(std::realloc(items_, sizeof(MathNode*) * static_cast<size_t>(slots)));
  if (!block) return false;
  for (int32_t i = capacity_; i < slots; ++i) block[i] = nullptr;
  items_ = block;
  capacity_ = static_cast<int16_t>(slots);
  return true;
}

bool NodeRefArray::SetSize(int32_t newCount, bool clear) {
  if (newCount < 1) {
    RemoveAll();
    return true;
  }
  if (newCount > kMaxCount) return false;
  if (!items_) {
    if (!Reallocate(newCount)) {
      count_ = capacity_ = 0;
      return false;
    }
    count_ = static_cast<int16_t>(newCount);
    return true;
  }
  // The step comes from the old count. Cutting 40 elements in 40 slots down to 10 has step 5: 40 -
  // 15 is more than 5, so 15 slots remain.
  const int32_t step = GrowthStep(count_);
  // What gets released is taken out first, so that nothing a release does
  // can see the array half changed.
  std::vector<MathNode*> released;
  if (newCount <= capacity_) {
    const int32_t firstGone = clear ? 0 : newCount;
    for (int32_t i = firstGone; i < count_; ++i) {
      released.push_back(items_[i]);
      items_[i] = nullptr;
    }
    if (capacity_ - (newCount + step) > step) {
      // Shrinking cannot need more memory; a refusal keeps the larger block.
      if (auto* block = static_cast<MathNode**>(
              std::realloc(items_, sizeof(MathNode*) * static_cast<size_t>(newCount + step)))) {
        items_ = block;
        capacity_ = static_cast<int16_t>(newCount + step);
      }
    }
    count_ = static_cast<int16_t>(newCount);
  } else {
    // With 8 elements in 8 slots, growing to 9 allocates 12 slots, while growing to 28 allocates
    // exactly 28.
    const int32_t slots = std::min<int32_t>(kMaxCount, std::max(capacity_ + step, newCount));
    const int16_t oldCapacity = capacity_;
    if (!Reallocate(slots)) return false;
    if (clear) {
      for (int32_t i = 0; i < count_; ++i) released.push_back(items_[i]);
      for (int32_t i = 0; i < oldCapacity; ++i) items_[i] = nullptr;
    }
    count_ = static_cast<int16_t>(newCount);
  }
  for (MathNode* n : released) ReleaseNodeRaw(n);
  return true;
}

MathNode* NodeRefArray::GetAt(int32_t index) const {
  return index >= 0 && index < count_ ? items_[index] : nullptr;
}

void NodeRefArray::SetAt(MathNode* node, int32_t index) {
  if (index < 0 || index >= count_) return;
  AssignNodeRaw(&items_[index], node);
}

bool NodeRefArray::InsertAt(MathNode* node, int32_t index) {
  if (index == -1) index = count_;
  if (index < 0 || index > count_) return false;
  // SetSize changes count_, so the old count is kept to tell how many elements to shift. The
  // node's own count rises only once the slot exists, so a refusal leaves it untouched.
  const int32_t oldCount = count_;
  if (!SetSize(oldCount + 1, false)) return false;
  std::memmove(items_ + index + 1, items_ + index, sizeof(MathNode*) * static_cast<size_t>(oldCount - index));
  items_[index] = node;
  if (node) ++node->refCount;
  return true;
}

int32_t NodeRefArray::InsertRange(const NodeRefArray& source, int32_t at, int32_t from, int32_t to) {
  // Shifting elements to open the gap would change which nodes the source indexes name, so an
  // array is not inserted into itself.
  if (&source == this) return 0;
  if (from < 0) from = 0;
  if (to == -1 || to > source.count_) to = source.count_;
  if (at == -1) at = count_;
  if (from >= to || at < 0 || at > count_) return 0;
  const int32_t n = to - from;
  const int32_t oldCount = count_;
  if (!SetSize(oldCount + n, false)) return 0;
  // With 5 elements, at 2 and n 3, elements 2 to 4 move to 5 to 7 and the new references fill 2 to
  // 4.
  std::memmove(items_ + at + n, items_ + at, sizeof(MathNode*) * static_cast<size_t>(oldCount - at));
  for (int32_t i = 0; i < n; ++i) {
    MathNode* node = source.items_[from + i];
    items_[at + i] = node;
    if (node) ++node->refCount;
  }
  return n;
}

void NodeRefArray::RemoveAt(int32_t index) {
  // This test must come before the range call: index -2 would become the range -2 to -1, which
  // RemoveRange reads as the whole array.
  if (index < 0 || index >= count_) return;
  RemoveRange(index, index + 1);
}

void NodeRefArray::RemoveRange(int32_t from, int32_t to) {
  if (from < 0) from = 0;
  if (to == -1 || to > count_) to = count_;
  if (from >= to) return;
  if (from == 0 && to == count_) {
    RemoveAll();
    return;
  }
  std::vector<MathNode*> released(items_ + from, items_ + to);
  const int32_t n = to - from;
  std::memmove(items_ + from, items_ + to, sizeof(MathNode*) * static_cast<size_t>(count_ - to));
  // The tail slots still hold pointers that were moved down. Nulling them keeps SetSize from
  // releasing those nodes, which are still in the array.
  for (int32_t i = count_ - n; i < count_; ++i) items_[i] = nullptr;
  SetSize(count_ - n, false);
  for (MathNode* node : released) ReleaseNodeRaw(node);
}

void NodeRefArray::RemoveAll() {
  MathNode** block = items_;
  const int32_t n = count_;
  items_ = nullptr;
  count_ = capacity_ = 0;
  for (int32_t i = 0; i < n; ++i) ReleaseNodeRaw(block[i]);
  std::free(block);
}

void NodeRefArray::Copy(const NodeRefArray& other) {
  if (&other == this || other.count_ == 0) return;
  RemoveAll();
  InsertRange(other, -1, 0, -1);
}

// With no elements left this is Reallocate(0), which frees the block.
void NodeRefArray::FreeExtra() {
  if (capacity_ > count_) Reallocate(count_);
}

// Separates this array from others that share its nodes after Copy or Slice; null elements stay
// null.
void NodeRefArray::CloneAll() {
  for (int32_t i = 0; i < count_; ++i) {
    if (!items_[i]) continue;
    MathNode* copy = items_[i]->Clone();
    AssignNodeRaw(&items_[i], copy);
  }
}

// The test of p[1] keeps a lead byte at the very end from stepping over the terminator.
bool TextHasReturn(const char* text) {
  if (!text) return false;
  // A 13 that is the second byte of a two-byte character is not a return.
  for (const char* p = text; *p != '\0'; p += (MbIsSpecialLead(static_cast<uint8_t>(*p)) && p[1] != '\0') ? 2 : 1)
    if (*p == 13) return true;
  return false;
}

void TextStripReturns(MbString* text) {
  if (text) text->RemoveChar(13);
}
