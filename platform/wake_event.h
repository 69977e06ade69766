// An auto-reset event on a futex: the cheapest hand-off between two threads.
#pragma once

#include <atomic>
#include <cstdint>

// Set wakes one wait, which resets it; a Set with no one waiting stays until a wait takes it
// or Reset. Unlike a condition variable with its mutex, a hand-off costs one wake and one
// sleep, and the woken thread never blocks again on a lock its waker still holds; a Set
// while nobody sleeps makes no system call at all.
class WakeEvent {
 public:
  void Set();
  void Reset();
  // Waits up to timeoutMs (a negative value: without end) for the signal and takes it;
  // returns whether it came.
  bool Wait(int timeoutMs);

 private:
  std::atomic<uint32_t> signalled_{0};  // the futex word: 1 while set
  std::atomic<int> sleepers_{0};
};
