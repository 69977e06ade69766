// A lock-free queue of byte strings between exactly one producer and one consumer thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A singly linked list that always keeps one spent node at its head. The producer links new
// nodes behind tail and frees the nodes the consumer has passed; the consumer moves head. The
// release store of tail hands a filled node over, the release store of head hands a spent one
// back, so neither side takes a lock.
class LinkByteQueue {
 public:
  LinkByteQueue();
  ~LinkByteQueue();
  LinkByteQueue(const LinkByteQueue&) = delete;
  LinkByteQueue& operator=(const LinkByteQueue&) = delete;

  // Producer side: appends a copy of bytes (an empty string is queued too) and frees the
  // nodes the consumer is done with.
  void Push(std::span<const uint8_t> bytes);

  // Consumer side. Pop moves the oldest string into out; false when the queue is empty.
  bool Pop(std::vector<uint8_t>* out);
  // The unread bytes of the oldest string; only when not IsEmpty.
  std::span<const uint8_t> Front() const;
  // Removes n (at most Front().size()) bytes from the oldest string, and the string itself
  // when none are left.
  void Consume(size_t n);
  // Drops the oldest string; nothing when empty.
  void DropFront();
  bool IsEmpty() const;

 private:
  struct Node {
    std::vector<uint8_t> bytes;
    size_t offset = 0;  // bytes already consumed from the front
    std::atomic<Node*> next{nullptr};
  };

  Node* first_;              // oldest node still allocated; producer only
  std::atomic<Node*> head_;  // the spent node; stored by the consumer only
  std::atomic<Node*> tail_;  // the newest node; stored by the producer only
};
