// A lock-free queue of byte strings between exactly one producer and one consumer thread.
#include "link/link_byte_queue.h"

#include <utility>

LinkByteQueue::LinkByteQueue() {
  Node* spent = new Node;
  first_ = spent;
  head_.store(spent, std::memory_order_relaxed);
  tail_.store(spent, std::memory_order_relaxed);
}

LinkByteQueue::~LinkByteQueue() {
  while (first_) {
    Node* next = first_->next.load(std::memory_order_relaxed);
    delete first_;
    first_ = next;
  }
}

void LinkByteQueue::Push(std::span<const uint8_t> bytes) {
  Node* node = new Node;
  node->bytes.assign(bytes.begin(), bytes.end());
  Node* tail = tail_.load(std::memory_order_relaxed);
  tail->next.store(node, std::memory_order_relaxed);
  // Publishes the node's bytes and the link to it.
  tail_.store(node, std::memory_order_release);
  // Only nodes strictly before head are spent for good: the consumer has left them.
  Node* head = head_.load(std::memory_order_acquire);
  while (first_ != head) {
    Node* next = first_->next.load(std::memory_order_relaxed);
    delete first_;
    first_ = next;
  }
}

bool LinkByteQueue::IsEmpty() const {
  return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
}

bool LinkByteQueue::Pop(std::vector<uint8_t>* out) {
  Node* head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return false;
  Node* node = head->next.load(std::memory_order_relaxed);
  out->assign(node->bytes.begin() + std::ptrdiff_t(node->offset), node->bytes.end());
  node->bytes = {};
  // Hands the old head back to the producer for freeing.
  head_.store(node, std::memory_order_release);
  return true;
}

std::span<const uint8_t> LinkByteQueue::Front() const {
  Node* node = head_.load(std::memory_order_relaxed)->next.load(std::memory_order_relaxed);
  return std::span<const uint8_t>(node->bytes).subspan(node->offset);
}

void LinkByteQueue::Consume(size_t n) {
  Node* node = head_.load(std::memory_order_relaxed)->next.load(std::memory_order_relaxed);
  node->offset += n;
  if (node->offset >= node->bytes.size()) DropFront();
}

void LinkByteQueue::DropFront() {
  Node* head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return;
  Node* node = head->next.load(std::memory_order_relaxed);
  node->bytes = {};
  head_.store(node, std::memory_order_release);
}
