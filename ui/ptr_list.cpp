// The circular pointer list and its iterator.
#include "ui/ptr_list.h"

#include <new>

// Prepend puts the node between tail and first, so moving tail_ on by one makes it the last.
// Appending C to A B first gives C A B with tail B; with tail C the same ring reads A B C.
int PtrList::Append(void* p) {
  if (Prepend(p) == 0) return 0;
  tail_ = tail_->next;  // the new first node becomes the last
  return 1;
}

int PtrList::Prepend(void* p) {
  if (p == nullptr) return 0;
  PtrListNode* node = new (std::nothrow) PtrListNode{nullptr, p};
  if (node == nullptr) return 0;
  if (tail_ == nullptr) {
    node->next = node;
    tail_ = node;
  } else {
    node->next = tail_->next;
    tail_->next = node;
  }
  ++count_;
  return 1;
}

void* PtrList::RemoveFirst() {
  if (tail_ == nullptr) return nullptr;
  PtrListNode* first = tail_->next;
  void* data = first->data;
  if (first == tail_) {
    tail_ = nullptr;
  } else {
    tail_->next = first->next;
  }
  delete first;
  --count_;
  return data;
}

// Starting at the tail makes the first element the first one tested, so the frontmost match wins.
// The loop tests after its body because it starts on the node where it must stop. In a list of
// one, the node is its own predecessor.
PtrListNode* PtrList::FindPredecessor(void* p) const {
  if (tail_ == nullptr) return nullptr;
  PtrListNode* previous = tail_;
  do {
    if (previous->next->data == p) return previous;
    previous = previous->next;
  } while (previous != tail_);
  return nullptr;
}

PtrListNode* PtrList::Find(void* p) const {
  PtrListNode* previous = FindPredecessor(p);
  return previous ? previous->next : nullptr;
}

void PtrList::Remove(void* p) {
  PtrListNode* previous = FindPredecessor(p);
  if (previous == nullptr) return;
  PtrListNode* node = previous->next;
  if (node == previous) {
    tail_ = nullptr;
  } else {
    previous->next = node->next;
    // The ring is entered only through tail_, so when the last node goes, its predecessor must
    // take over.
    if (node == tail_) tail_ = previous;
  }
  delete node;
  --count_;
}

// With duplicates the order changes: A B A returns A but drops the front node, leaving B A.
void* PtrList::PopLast() {
  if (tail_ == nullptr) return nullptr;
  void* data = tail_->data;
  Remove(data);
  return data;
}

void PtrList::RemoveAll() {
  while (tail_ != nullptr) RemoveFirst();
}

void PtrList::InsertBefore(void* p, void* q) {
  if (q == nullptr) return;
  if (p == nullptr) {
    Append(q);
    return;
  }
  PtrListNode* previous = FindPredecessor(p);
  // Inserting after the tail would make q the last element, so a p in first place needs Prepend
  // instead.
  if (previous == nullptr || previous == tail_) {  // absent, or p is first
    Prepend(q);
    return;
  }
  InsertAfterNode(previous, q);
}

void PtrList::InsertAfterNode(PtrListNode* node, void* q) {
  if (q == nullptr) return;
  if (node == nullptr || tail_ == nullptr) {
    Append(q);
    return;
  }
  PtrListNode* fresh = new (std::nothrow) PtrListNode{node->next, q};
  if (fresh == nullptr) return;
  node->next = fresh;
  if (node == tail_) tail_ = fresh;
  ++count_;
}

bool PtrList::InsertAfter(void* p, void* q) {
  if (q == nullptr) return false;
  if (p == nullptr) {
    Prepend(q);
    return false;
  }
  PtrListNode* node = Find(p);
  if (node == nullptr) {
    Append(q);
    return true;
  }
  InsertAfterNode(node, q);
  // Testing the tail's data alone would mislead when q was already last: in A B Q, putting Q after
  // A gives A Q B Q, and the second test makes the answer false.
  return tail_->data == q && node->next == tail_;
}

bool PtrList::Replace(void* p, void* q) {
  if (p == nullptr || q == nullptr) return false;
  PtrListNode* node = Find(p);
  if (node == nullptr) return false;
  node->data = q;
  return true;
}

void* PtrList::At(int32_t index) const {
  if (tail_ == nullptr || index < 0 || index >= count_) return nullptr;
  PtrListNode* node = tail_->next;
  while (index-- > 0) node = node->next;
  return node->data;
}

// current_ is the node last handed out. It turns null together with the last element, so the
// following Next() returns null, and keeps doing so until First() restarts the walk.
void* PtrListIter::First() {
  current_ = list_->Tail();
  if (current_ == nullptr) return nullptr;
  current_ = current_->next;
  void* data = current_->data;
  if (current_ == list_->Tail()) current_ = nullptr;  // a single element ends the walk
  return data;
}

void* PtrListIter::Next() {
  if (current_ == nullptr) return nullptr;
  current_ = current_->next;
  void* data = current_->data;
  if (current_ == list_->Tail()) current_ = nullptr;
  return data;
}
