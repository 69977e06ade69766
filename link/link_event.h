// An auto-reset event between the port's threads: set wakes one wait, which resets it.
#pragma once

#include <condition_variable>
#include <mutex>

class LinkEvent {
 public:
  // Signals the event; it stays signalled until a wait takes it or Reset.
  void Set();
  void Reset();
  // Waits up to timeoutMs (a negative value: without end) for the signal and takes it;
  // returns whether it came.
  bool Wait(int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};
