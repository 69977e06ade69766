// PtrList: the circular singly chained list of untyped pointers.
#pragma once

#include <cstdint>

struct PtrListNode {
  PtrListNode* next;
  void* data;
};

// Keeps only its last node (whose next is the first), so appending and
// prepending are both constant time. Null pointers are never stored. The
// list does not own what its elements point to.
class PtrList {
 public:
  PtrList() = default;
  explicit PtrList(void* pointer) { Append(pointer); }
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;
  virtual ~PtrList() { RemoveAll(); }

  // Null is ignored (result 0); otherwise the new element becomes the last /
  // the first. Results: 1 stored, 0 not (null or no memory).
  int Append(void* p);
  virtual int Prepend(void* p);
  // Detaches the first element and returns it; null when empty.
  void* RemoveFirst();
  // Detaches the first node (from the front) holding p; absent: nothing.
  void Remove(void* p);
  // Returns the last element and removes the first node holding it; null
  // when empty. Drains a list: take and free until null.
  void* PopLast();
  void RemoveAll();
  // q before the first node holding p: a null p appends, an absent p
  // prepends; a null q does nothing.
  void InsertBefore(void* p, void* q);
  // q after `node` (a node of this list); without one, or in an empty list,
  // appends.
  void InsertAfterNode(PtrListNode* node, void* q);
  // q after the first node holding p. A null p prepends (false); an empty
  // list or an absent p appends (true); otherwise true when q became the
  // last element. A null q: false.
  bool InsertAfter(void* p, void* q);
  // Stores q in the first node holding p; false when p is absent or either
  // is null.
  bool Replace(void* p, void* q);

  void* First() const { return tail_ ? tail_->next->data : nullptr; }
  bool Contains(void* p) const { return Find(p) != nullptr; }
  int32_t Count() const { return count_; }
  // Element `index` counted from the first (0); null beyond the end.
  void* At(int32_t index) const;
  PtrListNode* Tail() const { return tail_; }

 private:
  // The node before the first node holding p (the tail when p is first);
  // null when absent.
  PtrListNode* FindPredecessor(void* p) const;
  PtrListNode* Find(void* p) const;

  PtrListNode* tail_ = nullptr;
  int32_t count_ = 0;
};

// Walks a list from the first element: First(), then Next() until null.
// The list must not change during the walk.
class PtrListIter {
 public:
  explicit PtrListIter(const PtrList& list) : current_(list.Tail()), list_(&list) {}
  void* First();
  void* Next();

 private:
  PtrListNode* current_;
  const PtrList* list_;
};
